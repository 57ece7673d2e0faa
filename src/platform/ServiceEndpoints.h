#pragma once
// Where the network clients send their requests.
//
// The built-in bases are compiled in. For tests only, an environment variable
// may point a base at a loopback server (127.0.0.0/8, ::1 or "localhost", over
// http or https). Any other value refuses the base altogether (requests to it
// fail as network failures, and the log says why once), so a stray variable
// can neither send tokens or keys to another host nor let a test reach the
// real service.
#include <QString>
#include <QUrl>

namespace ServiceEndpoints {

// The product's service: VANTOREL_SERVICE_BASE_URL, or VANTOREL_TEST_SERVICE_URL
// when that is a loopback URL.
QString serviceBaseUrl();
// The chat-completions API: "https://api.openai.com", or VANTOREL_TEST_OPENAI_URL
// when that is a loopback URL.
QString chatCompletionsBaseUrl();

// `builtIn` while the environment variable `envName` is unset or blank; its
// value when that is an http or https URL whose host is loopback; otherwise
// an empty base, which no request can be made to (logged once per variable).
QString loopbackOverride(const char* envName, const QString& builtIn);

// True for an http or https URL whose host is 127.0.0.0/8, ::1 or "localhost".
bool isLoopbackHttpUrl(const QUrl& url);

// Whether a bearer token or key may be sent to `url`: https to any host, or
// plain http to a loopback host only.
bool mayCarryCredentials(const QUrl& url);

// `base` without leading and trailing "/" followed by `path` ("/translate").
// Invalid when the result is not an http(s) URL with a host.
QUrl endpoint(const QString& base, const QString& path);

} // namespace ServiceEndpoints

#pragma once
// Why a summarize call failed. Thrown by MeetingSummaryClient::summarize; the
// coordinator records it by description(): the case name, with the status in
// parentheses for `server` ("rateLimited", "server(503)").
#include <QString>

#include <exception>
#include <string>

class MeetingSummaryClientError : public std::exception {
public:
    enum class Kind {
        server,                  // an HTTP status no other case covers
        invalidRequest,          // the request could not be written
        requestTooLarge,         // the written request exceeds 61440 bytes; nothing was sent
        unauthorized,            // no session token, or HTTP 401
        rateLimited,             // HTTP 429 "rate_limited"
        requestInProgress,       // HTTP 409 "request_in_progress"
        requestAlreadyCompleted, // HTTP 409 "request_already_completed"
        requestBodyMismatch,     // HTTP 409 "request_body_mismatch"
        invalidResponse,         // no HTTP answer, or a 200 answer too large, unreadable or invalid
        network,                 // the transport failed (not by cancellation), or the whole exchange took too long
        cancelled,               // the call was cancelled
    };

    explicit MeetingSummaryClientError(Kind kind);
    static MeetingSummaryClientError server(int status);

    Kind kind() const { return m_kind; }
    // The HTTP status of `server`; 0 for the other cases.
    int status() const { return m_status; }
    QString description() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    bool operator==(const MeetingSummaryClientError& other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status;
    }

private:
    MeetingSummaryClientError(Kind kind, int status);

    Kind m_kind;
    int m_status = 0;
    std::string m_what;
};

#pragma once
// How one translation request ended, before anything is said about it.
#include "platform/NetworkFailure.h"

#include <QString>
#include <optional>

struct ExchangeOutcome {
    enum class Kind {
        answered,     // the answer streamed to a complete translation: `text`
        incomplete,   // a 200 answer ended without a complete translation
        unreadable,   // a 200 answer without a single event (an HTML page, garbage)
        endedQuietly, // nothing to report: cancelled while streaming, or nothing was sent
        transport,    // the transport failed, timed out or was cancelled first: `transport`
        tooLong,      // a line or the whole body passed its limit
        overlong,     // the streamed translation grew past the length allowed for its source
        status,       // a status other than 200: `status`, and for the service the body's `errorCode`
        noStatus,     // the reply finished without an HTTP status
    };

    Kind kind = Kind::endedQuietly;
    QString text;
    NetworkFailure transport;
    int status = 0;
    std::optional<QString> errorCode;

    static ExchangeOutcome answered(QString text) { return {Kind::answered, std::move(text), {}, 0, {}}; }
    static ExchangeOutcome of(Kind kind) { return {kind, {}, {}, 0, {}}; }
    static ExchangeOutcome failed(NetworkFailure failure) { return {Kind::transport, {}, std::move(failure), 0, {}}; }
    static ExchangeOutcome httpStatus(int status, std::optional<QString> errorCode = std::nullopt)
    {
        return {Kind::status, {}, {}, status, std::move(errorCode)};
    }
};

#pragma once
// A calendar provider whose answers the test scripts: the access state it
// reports, what an access request answers, the events or failure of each
// fetch, and whether fetches and requests are held open. It records what it
// was asked and hands out change streams the test can fire.
#include "calendar/CalendarChangeProviding.h"
#include "calendar/CalendarProviding.h"
#include "support/FakeCalendarGate.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>

class FakeCalendarProvider final : public CalendarProviding, public CalendarChangeProviding {
public:
    using Authorization = CalendarProviderAuthorization;
    // The events of one fetch, or none for a failed fetch.
    using FetchOutcome = std::optional<QList<CalendarEventCandidate>>;
    struct Window {
        QDateTime from;
        QDateTime to;
    };

    explicit FakeCalendarProvider(CalendarSource source = CalendarSource::macOS)
        : m_source(source)
    {
    }

    // --- script ---
    Authorization authorization = Authorization::authorized; // what currentAuthorization() reports
    Authorization accessAnswer = Authorization::authorized;  // what requestAccess() answers; a decision
                                                             // also becomes the reported state
    QList<CalendarEventCandidate> events;                    // what a fetch returns ...
    std::deque<FetchOutcome> fetchScript;                    // ... unless a scripted outcome is left
    FakeCalendarGate fetchGate;                              // hold() keeps fetches open
    FakeCalendarGate accessGate;                             // hold() keeps access requests open

    // --- record ---
    QList<Window> fetches;
    int accessRequests = 0;
    QStringList calls; // "authorization", "fetch", "request", in call order

    CalendarSource source() const override { return m_source; }

    QCoro::Task<Authorization> currentAuthorization() override
    {
        calls << QStringLiteral("authorization");
        co_return authorization;
    }

    QCoro::Task<Authorization> requestAccess() override
    {
        calls << QStringLiteral("request");
        ++accessRequests;
        co_await accessGate.wait();
        if (accessAnswer != Authorization::notDetermined)
            authorization = accessAnswer;
        co_return accessAnswer;
    }

    QCoro::Task<QList<CalendarEventCandidate>> fetchEvents(QDateTime from, QDateTime to) override
    {
        calls << QStringLiteral("fetch");
        fetches.append({from, to});
        // The query reads the calendar when it is made: data changed while it
        // is held open is not in its answer.
        FetchOutcome outcome = events;
        if (!fetchScript.empty()) {
            outcome = std::move(fetchScript.front());
            fetchScript.pop_front();
        }
        co_await fetchGate.wait();
        if (!outcome)
            throw std::runtime_error("the calendar cannot be read");
        co_return *outcome;
    }

    std::unique_ptr<CalendarChangeStream> changeStream() override
    {
        auto stream = std::make_unique<CalendarChangeStream>();
        m_streams.emplace_back(stream.get());
        return stream;
    }

    // Signals a change on every stream still subscribed.
    void emitChange()
    {
        for (const QPointer<CalendarChangeStream>& stream : m_streams) {
            if (stream)
                Q_EMIT stream->changed();
        }
    }
    int liveStreams() const
    {
        return int(std::count_if(m_streams.begin(), m_streams.end(), [](const auto& s) { return !s.isNull(); }));
    }

private:
    const CalendarSource m_source;
    std::vector<QPointer<CalendarChangeStream>> m_streams;
};

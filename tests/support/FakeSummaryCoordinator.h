#pragma once
// A meeting-summary coordinator for session tests: records every call as a
// line ("begin 3 <record> <path>", "accept 3 <id> <seconds> <text>",
// "tick 3", "retract 3 <ids>", "finalize 3 <n> <path>", "retryFinal 3 <path>"),
// reports the snapshots a test sets, and holds finalize and retryFinal open
// while `hold` is set (until release()).
#include "summaries/coordinator/MeetingSummaryDriving.h"

#include <QStringList>
#include <coroutine>
#include <functional>
#include <vector>

class FakeSummaryCoordinator final : public MeetingSummaryDriving {
public:
    using OnChange = std::function<void(const MeetingSummaryCoordinatorSnapshot&)>;

    QStringList calls;
    QList<SummarySourceSegment> accepted;
    QList<SummarySourceSegment> finalized;
    QSet<QString> working;
    MeetingSummaryCoordinatorSnapshot current;
    OnChange onChange;
    bool hold = false;
    // Called as finalize begins, with the transcript it names.
    std::function<void(const QString& transcriptPath)> onFinalize;

    // Reports `snapshot` as the coordinator's change.
    void report(const MeetingSummaryCoordinatorSnapshot& snapshot)
    {
        current = snapshot;
        if (onChange)
            onChange(snapshot);
    }
    // Lets every held finalize and retryFinal end.
    void release()
    {
        hold = false;
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto handle : waiting)
            handle.resume();
    }
    int heldCount() const { return int(m_waiting.size()); }

    void begin(qint64 generation, const QString& recordID, const QString& transcriptPath, const QDateTime&,
               const QString&, const QStringList&) override
    {
        calls.append(QStringLiteral("begin %1 %2 %3").arg(generation).arg(recordID, transcriptPath));
    }
    void accept(const SummarySourceSegment& segment, qint64 generation) override
    {
        accepted.append(segment);
        calls.append(QStringLiteral("accept %1 %2 %3 %4")
                         .arg(generation)
                         .arg(segment.id)
                         .arg(segment.startSeconds)
                         .arg(segment.text));
    }
    QCoro::Task<> retract(QSet<QString> ids, qint64 generation) override
    {
        QStringList sorted(ids.begin(), ids.end());
        sorted.sort();
        calls.append(QStringLiteral("retract %1 %2").arg(generation).arg(sorted.join(u',')));
        co_return;
    }
    QCoro::Task<> tick(QDateTime, qint64 generation) override
    {
        calls.append(QStringLiteral("tick %1").arg(generation));
        co_return;
    }
    QCoro::Task<> finalize(QList<SummarySourceSegment> remaining, QString transcriptPath, qint64 generation) override
    {
        finalized.append(remaining);
        if (onFinalize)
            onFinalize(transcriptPath);
        calls.append(QStringLiteral("finalize %1 %2 %3").arg(generation).arg(remaining.size()).arg(transcriptPath));
        if (hold) {
            Held held{this}; // named: g++ 12 and co_await temporaries
            co_await held;
        }
    }
    QCoro::Task<> retryFinal(QString transcriptPath, qint64 generation) override
    {
        calls.append(QStringLiteral("retryFinal %1 %2").arg(generation).arg(transcriptPath));
        if (hold) {
            Held held{this};
            co_await held;
        }
    }
    MeetingSummaryCoordinatorSnapshot snapshot() const override { return current; }
    bool isWorking(const QString& recordID) const override { return working.contains(recordID); }

private:
    struct Held {
        FakeSummaryCoordinator* self;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { self->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> m_waiting;
};

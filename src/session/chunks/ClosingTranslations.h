#pragma once
// The translations a stopped session still owes its record.
//
// Stopping cancels every request, and the last words the engine drains can
// revise rows that were already on screen with a translation. Before the
// final save, the rows that a person saw translated (or saw being translated)
// and that now have no complete translation are sent once more: rows whose
// translation was streaming at the stop, rows a revision changed after their
// translation was shown, and pieces that the end of the session cut from text
// that had been shown translated before a revision withdrew it. The final
// save waits for them, at most `limit`, and when the end of the session has a
// deadline (a shutdown, a log-out), no later than `saveMargin` before it; what
// has no translation then is written without one.
//
// Requests go out at once, past the in-flight limit (the retry queue no longer
// runs once the session stopped). Main thread only.
#include <QList>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;
class TranslationDispatch;

class ClosingTranslations {
public:
    static constexpr std::chrono::milliseconds limit{10000};
    static constexpr std::chrono::milliseconds pollInterval{100};
    // What the final save keeps for itself before a deadline.
    static constexpr std::chrono::milliseconds saveMargin{1000};

    ClosingTranslations(CaptionState& state, TranslationDispatch& dispatch);

    // A piece or a revised row that owes its translation to the record.
    void owe(const QUuid& id) { m_owed.insert(id); }
    void clear();
    // The end of this session must be written by `uptime` (seconds on the
    // session's clock): the closing wait ends `saveMargin` before it, also when
    // it is under way already. The earliest deadline holds; clear() forgets it.
    void finishBy(double uptime);

    // The stopped session's chunks that go out once more: owed ones and
    // those whose translation was streaming, unless complete.
    QList<QUuid> pending() const;
    // Sends them (once the stop's bookkeeping is done); returns how many went.
    qsizetype send();
    // Completes when none of the sent requests is in flight any more, or after
    // `within` on the session's clock, or at the deadline less `saveMargin`.
    QCoro::Task<> settled(std::chrono::milliseconds within = limit);

private:
    bool inFlight() const;

    CaptionState& m_state;
    TranslationDispatch& m_dispatch;
    QSet<QUuid> m_owed;
    QList<QUuid> m_sent;
    std::optional<double> m_deadline;
};

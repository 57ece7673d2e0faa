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
// save waits for them, at most `limit`; what has no translation then is
// written without one.
//
// Requests go out at once, past the in-flight limit (the retry queue no longer
// runs once the session stopped). Main thread only.
#include <QList>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <qcoro/qcorotask.h>

class CaptionState;
class TranslationDispatch;

class ClosingTranslations {
public:
    static constexpr std::chrono::milliseconds limit{10000};
    static constexpr std::chrono::milliseconds pollInterval{100};

    ClosingTranslations(CaptionState& state, TranslationDispatch& dispatch);

    // A piece or a revised row that owes its translation to the record.
    void owe(const QUuid& id) { m_owed.insert(id); }
    void clear();

    // The stopped session's chunks that go out once more: owed ones and
    // those whose translation was streaming, unless complete.
    QList<QUuid> pending() const;
    // Sends them (once the stop's bookkeeping is done); returns how many went.
    qsizetype send();
    // Completes when none of the sent requests is in flight any more, or after
    // `limit` on the session's clock.
    QCoro::Task<> settled(std::chrono::milliseconds within = limit);

private:
    bool inFlight() const;

    CaptionState& m_state;
    TranslationDispatch& m_dispatch;
    QSet<QUuid> m_owed;
    QList<QUuid> m_sent;
};

#pragma once
// The running source text of a session and its reconciliation with the chunks
// cut from it.
//
// The running text is the committed (final) text, one space and the volatile
// hypothesis, with spaces and tabs trimmed at both ends. It is kept segmented
// into characters and brought up to date from the last revision: the committed
// front only grows between trims, so a volatile change or an appended final
// re-segments only the changed tail, never the whole session.
//
// refreshPending() withdraws chunks whose text the engine revised (through
// the withdrawal handler, which cancels their requests), marks chunks whose
// text became final, clamps the cut position and recomputes the pending text,
// its clock and draft. trimCommitted() drops already-cut committed text beyond
// 2,000 characters.
//
// Main thread only.
#include "pipeline/text/GraphemeText.h"
#include "pipeline/text/TranslationSourceLedger.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <span>

class CaptionState;

class RunningText {
public:
    static constexpr qsizetype trimAfter = 2000; // cut characters kept before a trim

    explicit RunningText(CaptionState& state);

    // Chunks the revised text broke: their requests are cancelled and their
    // attempts dropped (translation dispatch owns that).
    void setWithdrawalHandler(std::function<void(const QSet<QUuid>&)> handler) { m_onWithdrawn = std::move(handler); }
    // The pending text changed (the extension mirror).
    void setPendingHook(std::function<void(const QString&)> hook) { m_pendingHook = std::move(hook); }
    // Further steps after a withdrawal (transcript save, summary retraction);
    // the set holds the withdrawn and the revised chunks.
    void setWithdrawnHook(std::function<void(const QSet<QUuid>&)> hook) { m_withdrawnHook = std::move(hook); }
    // A revision changed the text of a chunk in place (its translation is
    // gone): its old request is to be dropped and the new text translated.
    // `shown`: the old text was on screen with a translation.
    void setRevisionHandler(std::function<void(const QUuid&, const QString&, bool shown)> handler)
    {
        m_onRevised = std::move(handler);
    }

    // The running text, segmented.
    const GraphemeText& text();
    QString fullText() { return text().string(); }
    // Characters of the running text that are committed.
    qsizetype committedChars();

    // Reconciles the chunks with the running text. Chunks a revision broke are
    // realigned with the revised text (ChunkRealignment): those that read the
    // same keep their place and translation, one in front of them is revised
    // in place, the rest are withdrawn and their text is cut anew, keeping the
    // times its characters were first seen.
    void refreshPending();
    void trimCommitted();
    // Offset of the running text up to which uncut text was on screen with a
    // translation before a revision withdrew its chunks (0 when none).
    qsizetype shownThrough() const { return m_shownThrough; }
    // Empties the running text, the cut position, the pending text and the
    // ledger (a resume or a language switch starts a fresh text); the chunks
    // and their translations stay.
    void resetText();

    // Spaces (Unicode Zs) and tabs; line breaks are not trimmed.
    static bool isHorizontalSpace(QChar c);
    static QStringView trimmed(QStringView text);

private:
    void syncSession();
    void realign(const GraphemeText& current, qsizetype rewind,
                 std::span<const TranslationSourceLedger::Span> broken, qsizetype sourceBefore, qsizetype doneBefore);
    void withdraw(const QSet<QUuid>& removed);
    void markFinal();

    CaptionState& m_state;
    std::function<void(const QSet<QUuid>&)> m_onWithdrawn;
    std::function<void(const QSet<QUuid>&)> m_withdrawnHook;
    std::function<void(const QString&)> m_pendingHook;
    std::function<void(const QUuid&, const QString&, bool)> m_onRevised;

    // What the segmented text was built from.
    quint64 m_session = 0;
    QString m_committed;
    QString m_volatile;
    qsizetype m_frontUnits = 0;   // units of the committed part inside the running text
    qsizetype m_frontChars = 0;   // its characters
    GraphemeText m_text;
    qsizetype m_markedThrough = 0; // ledger offset up to which chunks are marked final
    qsizetype m_shownThrough = 0;  // see shownThrough()
};

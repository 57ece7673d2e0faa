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

#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>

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
    // Further steps after a withdrawal (transcript save, summary retraction).
    void setWithdrawnHook(std::function<void(const QSet<QUuid>&)> hook) { m_withdrawnHook = std::move(hook); }

    // The running text, segmented.
    const GraphemeText& text();
    QString fullText() { return text().string(); }
    // Characters of the running text that are committed.
    qsizetype committedChars();

    void refreshPending();
    void trimCommitted();
    // Empties the running text, the cut position, the pending text and the
    // ledger (a resume or a language switch starts a fresh text); the chunks
    // and their translations stay.
    void resetText();

    // Spaces (Unicode Zs) and tabs; line breaks are not trimmed.
    static bool isHorizontalSpace(QChar c);
    static QStringView trimmed(QStringView text);

private:
    void syncSession();
    void withdraw(const QSet<QUuid>& removed, qsizetype rewind);
    void markFinal();

    CaptionState& m_state;
    std::function<void(const QSet<QUuid>&)> m_onWithdrawn;
    std::function<void(const QSet<QUuid>&)> m_withdrawnHook;
    std::function<void(const QString&)> m_pendingHook;

    // What the segmented text was built from.
    quint64 m_session = 0;
    QString m_committed;
    QString m_volatile;
    qsizetype m_frontUnits = 0;   // units of the committed part inside the running text
    qsizetype m_frontChars = 0;   // its characters
    GraphemeText m_text;
    qsizetype m_markedThrough = 0; // ledger offset up to which chunks are marked final
};

#pragma once
// The island's content for both island engines: while the session wants the
// island open, the caption feed hosted in the island; otherwise the pill (the
// status dot left, the level bars right, 14 in from each side). The two swap
// with a cross-fade of opacity and blur on a spring (0.48, 0.86).
//
// Its ideal size is the island's content size (IslandGeometry::contentSize)
// less the hosting shape's side insets; a change of that size, of the open
// wish and any caption activity are reported through signals, which the
// hosting engine connects (resize or re-frame, sync and reveal, the collapse
// timer). Reads the session object and the display context (both must outlive it).
#include "BrimwellKit/SnapshotBlurs.h"
#include "surfaces/rules/IslandGeometry.h"

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class CaptionFeedView;
class CaptionState;
class IslandCompactLeading;
class IslandCompactTrailing;
class IslandDisplayContext;

class IslandExpandedView final : public QWidget {
    Q_OBJECT
public:
    IslandExpandedView(CaptionState& state, IslandDisplayContext& display, QWidget* parent = nullptr);
    ~IslandExpandedView() override;

    // The open island's content height for the session's current state.
    static double contentHeight(const CaptionState& state);
    static IslandGeometry::HeightInputs heightInputs(const CaptionState& state);

    bool open() const { return m_open; }
    // The island's content size (open or pill) on the display's screen.
    QSizeF contentSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    CaptionFeedView* feed() const;
    QWidget* pill() const { return m_pill; }
    IslandCompactLeading* leading() const { return m_leading; }
    IslandCompactTrailing* trailing() const { return m_trailing; }
    bool transitioning() const { return m_swap.state() == QAbstractAnimation::Running; }
    // Jumps a running swap and the bars to their end (still pictures).
    void finishTransitions();

Q_SIGNALS:
    // The content size changed (not initially).
    void contentSizeChanged();
    // The session's open wish changed.
    void openChanged(bool open);
    // A caption came or changed, the pending text, the banner or the pause
    // changed, or the view came on screen.
    void activity();
    // Passed on from the hosted feed.
    void revealCheckWanted();
    void appearanceWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void wishChanged();
    void sizeInputsChanged();
    void checkActivity();
    void makeFeed();
    void dropFeed();
    void startSwap(QWidget* leaving);
    void endSwap();
    void layOutChildren();
    QWidget* current() const;

    CaptionState& m_state;
    IslandDisplayContext& m_display;
    bool m_open = false;
    QSizeF m_size;
    QPointer<CaptionFeedView> m_feed;
    QWidget* m_pill = nullptr;
    IslandCompactLeading* m_leading = nullptr;
    IslandCompactTrailing* m_trailing = nullptr;

    // The swap: both sides painted from snapshots while it runs.
    QVariantAnimation m_swap;
    QPixmap m_leavingShot;
    QPixmap m_arrivingShot;
    SnapshotBlurs m_leavingBlurs;
    SnapshotBlurs m_arrivingBlurs;
    double m_presence = 1;

    // What the activity check last saw.
    std::optional<QString> m_lastTranslation;
    QString m_pendingEn;
    QString m_pendingDraft;
    std::optional<QString> m_bannerText;
    bool m_paused = false;
};

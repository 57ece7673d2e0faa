#pragma once
// The first-run page that asks which languages meetings are usually held in.
// A tile per locale: the common ten (those the speech models cover, all ten
// while none are known), or every supported one with "显示全部 %@ 种"; a
// chosen locale outside the common ten stays listed. Choosing appends it to
// the meeting languages and asks for its model; the first chosen one is the
// meeting language, set through the session's live switch. Unchoosing drops
// it and its download progress (no model is released). The download switch
// and its note follow the session's automatic downloads.
//
// Every display loads the installed and the supported models; on a first
// visit (no meeting languages yet) it fills in English and the UI language's
// own locale where supported. Nothing lands on a page that is gone.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"

#include <QStringList>
#include <QWidget>

class AdaptiveTileGrid;
class CaptionState;
class MeetingLocaleTile;
class VTButton;
class VTLabel;
class VTNativeSwitch;

class MeetingLanguagesPage : public QWidget {
    Q_OBJECT
public:
    // The common meeting locales, in display order.
    static const QStringList& commonLocales();

    explicit MeetingLanguagesPage(CaptionState& state, QWidget* parent = nullptr);
    ~MeetingLanguagesPage() override;

    // The supported locales as loaded (sorted), empty until the load ends.
    QStringList supported() const { return m_all; }
    bool showAll() const { return m_showAll; }
    void setShowAll(bool on);
    // The locales the grid lists now, in order.
    QStringList listedLocales() const;
    MeetingLocaleTile* tile(const QString& localeID) const;
    VTButton* showAllButton() const { return m_showAllButton; }
    VTLabel* summaryLabel() const { return m_summary; }
    VTNativeSwitch* downloadSwitch() const { return m_download; }
    VTLabel* downloadNote() const { return m_note; }
    // Shown while the model catalogue could not be reached: why only the
    // installed languages are listed, and "重试".
    QWidget* catalogueRow() const { return m_catalogueRow; }
    VTLabel* catalogueNote() const { return m_catalogueNote; }
    VTButton* retryButton() const { return m_retry; }
    // Whether the load started by the last display has ended.
    bool isLoaded() const { return !m_load.isRunning(); }

    void toggleLocale(const QString& localeID);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startLoad();
    QCoro::Task<> load(Generation::Ticket ticket);
    void applyDefaults();
    void rebuild();
    void refreshTexts();

    CaptionState& m_state;
    QStringList m_all;
    bool m_showAll = false;

    VTLabel* m_title;
    VTLabel* m_explanation;
    AdaptiveTileGrid* m_grid;
    VTButton* m_showAllButton;
    VTLabel* m_summary;
    VTNativeSwitch* m_download;
    VTLabel* m_note;
    QWidget* m_catalogueRow;
    VTLabel* m_catalogueNote;
    VTButton* m_retry;
    bool m_catalogueUnavailable = false;

    Generation m_life;
    OwnedTask m_load;
};

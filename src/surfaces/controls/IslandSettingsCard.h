#pragma once
// The caption settings card: font size, width, the island's height, font
// family and, on the island, the collapse delay after silence, edited straight
// on the session object. Every pick goes through the session's setter (which
// stores and applies it) and every control mirrors the stored value, so a
// change made elsewhere shows at once. "高度" and, after a divider, "无人说话后收回"
// are present only while the captions use the island. 300 wide, padding 14.
// Main thread; the session must outlive the card.
#include "foundation/ui/VTSegmentedPicker.h"
#include "surfaces/controls/CaptionSizeLevelPicker.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CaptionState;

class IslandSettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 300;

    explicit IslandSettingsCard(CaptionState& state, QWidget* parent = nullptr);

    // What the card shows now, for tests and hosts: the heading and the section
    // titles top to bottom, with "—" where the divider stands.
    QStringList rows() const;
    CaptionSizeLevelPicker* fontSizePicker() const { return m_fontSize; }
    CaptionSizeLevelPicker* widthPicker() const { return m_width; }
    CaptionSizeLevelPicker* heightPicker() const { return m_height; }
    VTSegmentedPicker* fontFamilyPicker() const { return m_fontFamily; }
    VTSegmentedPicker* collapsePicker() const { return m_collapse; }

private:
    void build();
    void refreshValues();
    void refreshIslandRows();
    QWidget* addSection(const QString& title, QWidget* control);

    CaptionState& m_state;
    QPointer<QWidget> m_body;
    QPointer<CaptionSizeLevelPicker> m_fontSize;
    QPointer<CaptionSizeLevelPicker> m_width;
    QPointer<CaptionSizeLevelPicker> m_height;
    QPointer<VTSegmentedPicker> m_fontFamily;
    QPointer<VTSegmentedPicker> m_collapse;
    QPointer<QWidget> m_heightSection;
    QPointer<QWidget> m_divider;
    QPointer<QWidget> m_collapseSection;
};

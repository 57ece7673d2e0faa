/*
 * Builds the caption settings card: a heading, then one labelled section per setting, each holding
 * a picker wired to a CaptionState setter, with a divider before the collapse setting. build()
 * creates the whole body afresh, and runs again, queued, on each UI language change.
 * refreshValues() copies stored values into the pickers without writing them back.
 * refreshIslandRows() shows the height, divider and collapse rows only when the island surface is
 * used. rows() reports the visible rows as text.
 */
#include "surfaces/controls/IslandSettingsCard.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "session/CaptionState.h"
#include "surfaces/controls/CaptionSizeLevelPicker.h"
#include "surfaces/rules/CaptionSurfaceChoice.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 14;
constexpr int kSpacing = 12;
constexpr int kSectionSpacing = 4;

// A one-pixel rule across the card in the tertiary text colour.
class CardDivider : public QWidget {
public:
    // Fixed at 1 px high; the body's layout stretches it across the content width.
    explicit CardDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor colour = VTColor::textTertiary().resolve(this);
        colour.setAlphaF(colour.alphaF() * 0.5);
        QPainter(this).fillRect(rect(), colour);
    }
};

// Labels go through L10n::tr while values are kept as given, so {"关", "off"} gives a segment
// showing the looked-up label with value "off".
QList<VTSegmentedPicker::Option> lookedUp(const QList<std::pair<const char*, const char*>>& options)
{
    QList<VTSegmentedPicker::Option> out;
    for (const auto& [label, value] : options)
        out.append({L10n::tr(QString::fromUtf8(label)), QString::fromUtf8(value)});
    return out;
}

QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
} // namespace

IslandSettingsCard::IslandSettingsCard(CaptionState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    // With a fixed width only the height varies; CaptionSettingsPopover sizes itself from this
    // card's hint and size limits.
    setFixedWidth(cardWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
    vtNeutralControls(this);

    // Value changes only update the pickers, and mode or surface changes only toggle rows; neither
    // rebuilds the body.
    for (auto signal : {&CaptionState::captionFontLevelChanged, &CaptionState::captionWidthLevelChanged,
                        &CaptionState::islandHeightLevelChanged, &CaptionState::captionFontFamilyChanged,
                        &CaptionState::islandCollapseLevelChanged})
        connect(&m_state, signal, this, &IslandSettingsCard::refreshValues);
    for (auto signal : {&CaptionState::effectiveModeChanged, &CaptionState::captionSurfaceChanged})
        connect(&m_state, signal, this, &IslandSettingsCard::refreshIslandRows);
    // Queued: the session switches the text lookups after telling its observers.
    connect(&m_state, &CaptionState::uiLanguageChanged, this, &IslandSettingsCard::build, Qt::QueuedConnection);
}

void IslandSettingsCard::build()
{
    // Deleting the old body deletes all its sections and pickers and removes it from the outer
    // layout before the new body is added.
    delete m_body;
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    // SetMinimumSize keeps the body at least as large as its contents' minimum, so rows shown
    // again by refreshIslandRows() are not squeezed.
    column->setSizeConstraint(QLayout::SetMinimumSize);

    auto* heading = new VTLabel(L10n::tr(QStringLiteral("字幕设置")), VTColor::textPrimary(), m_body);
    heading->setObjectName(QStringLiteral("caption-settings-heading"));
    heading->setFont(pixelFont(font(), 13, QFont::DemiBold));
    column->addWidget(heading);

    CaptionState& s = m_state;
    // The pickers are created without a parent; addSection() reparents each into its section.
    m_fontSize = new CaptionSizeLevelPicker(L10n::tr(QStringLiteral("字号")), s.captionFontLevel(),
                                            QStringLiteral("小"), QStringLiteral("大"));
    connect(m_fontSize, &CaptionSizeLevelPicker::levelPicked, &s, &CaptionState::setCaptionFontLevel);
    // Each section is named by its source title, which rows() turns back into the shown text
    // through L10n::tr.
    addSection(QStringLiteral("字号"), m_fontSize);

    m_width = new CaptionSizeLevelPicker(L10n::tr(QStringLiteral("宽度")), s.captionWidthLevel(),
                                         QStringLiteral("窄"), QStringLiteral("宽"));
    connect(m_width, &CaptionSizeLevelPicker::levelPicked, &s, &CaptionState::setCaptionWidthLevel);
    addSection(QStringLiteral("宽度"), m_width);

    m_height = new CaptionSizeLevelPicker(L10n::tr(QStringLiteral("高度")), s.islandHeightLevel(),
                                          QStringLiteral("低"), QStringLiteral("高"));
    connect(m_height, &CaptionSizeLevelPicker::levelPicked, &s, &CaptionState::setIslandHeightLevel);
    m_heightSection = addSection(QStringLiteral("高度"), m_height);

    m_fontFamily = new VTSegmentedPicker(
        L10n::tr(QStringLiteral("字体")),
        lookedUp({{"系统", "system"}, {"圆体", "rounded"}, {"衬线", "serif"}, {"等宽", "mono"}}));
    // Unlike the size pickers, these plain pickers report every selectionChanged, so
    // refreshValues() blocks their signals instead.
    connect(m_fontFamily, &VTSegmentedPicker::selectionChanged, &s,
            [&s](const QVariant& value) { s.setCaptionFontFamily(value.toString()); });
    addSection(QStringLiteral("字体"), m_fontFamily);

    m_divider = new CardDivider(m_body);
    column->addWidget(m_divider);
    m_collapse = new VTSegmentedPicker(L10n::tr(QStringLiteral("无人说话后收回")),
                                       lookedUp({{"关", "off"}, {"快", "fast"}, {"中", "medium"}, {"慢", "slow"}}));
    connect(m_collapse, &VTSegmentedPicker::selectionChanged, &s,
            [&s](const QVariant& value) { s.setIslandCollapseLevel(value.toString()); });
    m_collapseSection = addSection(QStringLiteral("无人说话后收回"), m_collapse);

    // Both refreshes run last because they read and toggle members assigned above; rows are hidden
    // here before adjustSize() measures.
    refreshValues();
    refreshIslandRows();
    m_body->show();
    adjustSize();
}

QWidget* IslandSettingsCard::addSection(const QString& title, QWidget* control)
{
    auto* section = new QWidget(m_body);
    section->setObjectName(title);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);
    auto* label = new VTLabel(L10n::tr(title), VTColor::textSecondary(), section);
    label->setFont(pixelFont(font(), 12, QFont::Normal));
    column->addWidget(label);
    control->setParent(section);
    column->addWidget(control);
    m_body->layout()->addWidget(section);
    return section;
}

void IslandSettingsCard::refreshValues()
{
    // Showing the stored values is no pick: nothing is written back.
    m_fontSize->setLevel(m_state.captionFontLevel());
    m_width->setLevel(m_state.captionWidthLevel());
    m_height->setLevel(m_state.islandHeightLevel());
    {
        // The blocker silences this picker for its scope, so showing the stored family does not
        // call setCaptionFontFamily() again.
        const QSignalBlocker quiet(m_fontFamily);
        m_fontFamily->setSelection(m_state.captionFontFamily());
    }
    // This blocker lasts until the function returns.
    const QSignalBlocker quiet(m_collapse);
    m_collapse->setSelection(m_state.islandCollapseLevel());
}

void IslandSettingsCard::refreshIslandRows()
{
    const bool island = CaptionSurfaceChoice::usesIsland(m_state);
    // Only the island surface uses these three rows. Both the body and the card are then resized
    // so the card shrinks or grows to the rows shown.
    for (QWidget* row : {m_heightSection.data(), m_divider.data(), m_collapseSection.data()})
        row->setVisible(island);
    m_body->adjustSize();
    adjustSize();
}

QStringList IslandSettingsCard::rows() const
{
    QStringList out;
    const auto* column = m_body->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* w = column->itemAt(i)->widget();
        // Hidden rows are skipped; without the island surface this lists the heading and the size,
        // width and font sections.
        if (!w || w->isHidden())
            continue;
        // The divider is reported as a dash and a QLabel by its text; every section falls through
        // to its translated object name.
        if (w == m_divider)
            out.append(QStringLiteral("—"));
        else if (auto* heading = qobject_cast<QLabel*>(w))
            out.append(heading->text());
        else
            out.append(L10n::tr(w->objectName()));
    }
    return out;
}

/*
 * Lays out the session buttons beside a column holding the compact switch and the line-display
 * choice. The line choice exists twice, as a segmented picker and as a combo box with the same
 * options, and only one is visible. setFlags stores the flags and calls refreshButtons, which
 * restyles the buttons and then runs arrange. Each resize runs arrange too. arrange picks one row
 * or stacked groups, and picker or menu, from the current width. sizeHint, minimumSizeHint and
 * heightForWidth repeat the same width test, so the height asked of the parent layout matches the
 * arrangement.
 */
#include "mainwindow/home/HomeCaptionControls.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "views/HomeSymbolButton.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QResizeEvent>

namespace {

// Used both as layout spacing and in every width sum below, so the arithmetic matches what the
// layout actually places.
constexpr int groupSpacing = 12;

QList<VTSegmentedPicker::Option> displayOptions()
{
    // The second value of each option ("both", "translation", "source") is what displayChosen
    // carries and what setDisplay expects.
    return {{L10n::tr(QStringLiteral("双语")), QStringLiteral("both")},
            {L10n::tr(QStringLiteral("仅译文")), QStringLiteral("translation")},
            {L10n::tr(QStringLiteral("仅原文")), QStringLiteral("source")}};
}

} // namespace

HomeCaptionControls::HomeCaptionControls(QWidget* parent)
    : QWidget(parent)
    , m_actions(new QWidget)
    , m_options(new QWidget)
    , m_primary(new HomeSymbolButton(VTButton::Style::Filled, QStringLiteral("play.fill")))
    , m_pause(new HomeSymbolButton(VTButton::Style::Quiet, QStringLiteral("pause.fill")))
    , m_compact(new VTNativeSwitch(L10n::tr(QStringLiteral("紧凑字幕"))))
    , m_picker(new VTSegmentedPicker(L10n::tr(QStringLiteral("显示内容")), displayOptions()))
    , m_menu(new QComboBox)
{
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(groupSpacing);

    auto* actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    QFont primaryFont = m_primary->font();
    primaryFont.setPixelSize(14);
    primaryFont.setWeight(QFont::DemiBold);
    m_primary->setFont(primaryFont);
    m_primary->setExtraHeight(5);
    m_primary->setMinimumWidth(132);
    m_pause->setExtraHeight(5);
    actionRow->addWidget(m_primary, 0, Qt::AlignVCenter);
    actionRow->addWidget(m_pause, 0, Qt::AlignVCenter);

    auto* optionColumn = new QVBoxLayout(m_options);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(7);
    m_compact->setControlSize(VTControlSize::Small);
    m_compact->setObjectName(QStringLiteral("vt-compact-captions"));
    m_compact->setAccessibleName(L10n::tr(QStringLiteral("紧凑字幕")));
    m_compact->setToolTip(L10n::tr(QStringLiteral("紧凑字幕（只显示最近两句）")));
    m_compact->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    optionColumn->addWidget(m_compact, 0, Qt::AlignLeft);
    // The menu copies the picker's options so that both controls emit the same value strings.
    for (const VTSegmentedPicker::Option& option : m_picker->options())
        m_menu->addItem(option.first, option.second);
    m_menu->setAccessibleName(m_picker->title());
    m_menu->setToolTip(m_picker->title());
    // Hidden from the start to match m_usesMenu being false; arrange swaps the two only when that
    // flag flips.
    m_menu->hide();
    optionColumn->addWidget(m_picker, 0, Qt::AlignLeft);
    optionColumn->addWidget(m_menu, 0, Qt::AlignLeft);

    m_layout->addWidget(m_actions, 0, Qt::AlignVCenter | Qt::AlignLeft);
    m_layout->addWidget(m_options, 0, Qt::AlignVCenter | Qt::AlignLeft);
    m_layout->addStretch();

    connect(m_primary, &QAbstractButton::clicked, this, &HomeCaptionControls::toggleRequested);
    connect(m_pause, &QAbstractButton::clicked, this, &HomeCaptionControls::pauseRequested);
    connect(m_compact, &VTNativeSwitch::changed, this, &HomeCaptionControls::compactToggled);
    connect(m_picker, &VTSegmentedPicker::selectionChanged, this,
            [this](const QVariant& value) { Q_EMIT displayChosen(value.toString()); });
    connect(m_menu, &QComboBox::activated, this,
            [this](int index) { Q_EMIT displayChosen(m_menu->itemData(index).toString()); });

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshButtons();
}

void HomeCaptionControls::setFlags(const HomeCaptionControlFlags& flags)
{
    m_flags = flags;
    refreshButtons();
}

void HomeCaptionControls::setCompact(bool compact)
{
    // Compared first so that an equal value leaves the switch untouched.
    if (m_compact->isChecked() != compact)
        m_compact->setChecked(compact);
}

void HomeCaptionControls::setDisplay(const QString& display)
{
    m_picker->setSelection(display);
    // findData gives -1 for an unknown value, which leaves the menu with no current item.
    m_menu->setCurrentIndex(m_menu->findData(display));
}

void HomeCaptionControls::refreshButtons()
{
    m_primary->setText(L10n::tr(m_flags.active ? QStringLiteral("停止字幕") : QStringLiteral("开始字幕")));
    m_primary->setSymbol(m_flags.active ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    // Active (running or starting) turns the primary button into the stop button, and its styling
    // follows that flag.
    vtPrimaryButton(m_primary, m_flags.active);

    const QString pauseText = L10n::tr(m_flags.paused ? QStringLiteral("继续字幕") : QStringLiteral("暂停字幕"));
    m_pause->setSymbol(m_flags.paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    m_pause->setAccessibleName(pauseText);
    m_pause->setToolTip(pauseText);
    // While running, the pause button stays visible during a transition but cannot be pressed.
    m_pause->setEnabled(!m_flags.transition);
    m_pause->setVisible(m_flags.running);
    // The pause button's visibility changes the width of the actions group, so its size and this
    // widget's hint are refreshed before rearranging at the current width.
    m_actions->adjustSize();
    updateGeometry();
    arrange(width());
}

int HomeCaptionControls::actionWidth() const
{
    return m_actions->sizeHint().width();
}

int HomeCaptionControls::optionWidth(bool withMenu) const
{
    return qMax(m_compact->sizeHint().width(), (withMenu ? m_menu->sizeHint() : m_picker->sizeHint()).width());
}

void HomeCaptionControls::arrange(int width)
{
    // A width of zero or less leaves the current arrangement as it is.
    if (width <= 0)
        return;
    // Stacked only when neither the picker nor the menu fits beside the actions. For example,
    // actions 200, picker 260, menu 150 and width 400 give 472 > 400 but 362 ≤ 400, so the row is
    // kept.
    const bool narrow = actionWidth() + groupSpacing + optionWidth(false) > width
                        && actionWidth() + groupSpacing + optionWidth(true) > width;
    const int room = narrow ? width : width - actionWidth() - groupSpacing;
    // With the numbers above, the room is 400 − 200 − 12 = 188, and the picker's 260 exceeds it,
    // so the menu is shown.
    const bool useMenu = m_picker->sizeHint().width() > room;
    // The direction and alignments change only when the arrangement flips, so ordinary resizes do
    // not relayout the box.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        m_layout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_layout->setAlignment(m_actions, narrow ? Qt::AlignLeft : Qt::AlignVCenter | Qt::AlignLeft);
        m_layout->setAlignment(m_options, narrow ? Qt::AlignLeft : Qt::AlignVCenter | Qt::AlignLeft);
        updateGeometry();
    }
    if (useMenu != m_usesMenu) {
        m_usesMenu = useMenu;
        m_picker->setVisible(!useMenu);
        m_menu->setVisible(useMenu);
    }
}

QSize HomeCaptionControls::sizeHint() const
{
    const int wideHeight = qMax(m_actions->sizeHint().height(), m_options->sizeHint().height());
    // The preferred size is the single row with the segmented picker.
    return QSize(actionWidth() + groupSpacing + optionWidth(false), wideHeight);
}

QSize HomeCaptionControls::minimumSizeHint() const
{
    // The smallest width is the stacked form with the menu: the wider of the two groups.
    return QSize(qMax(actionWidth(), optionWidth(true)), sizeHint().height());
}

int HomeCaptionControls::heightForWidth(int width) const
{
    // Same test as in arrange, so the reported height matches the arrangement that width produces.
    const bool narrow = actionWidth() + groupSpacing + optionWidth(false) > width
                        && actionWidth() + groupSpacing + optionWidth(true) > width;
    if (!narrow)
        return sizeHint().height();
    // Stacked height is both groups plus one spacing.
    return m_actions->sizeHint().height() + groupSpacing + m_options->sizeHint().height();
}

void HomeCaptionControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

/*
 * Shows the meeting-language drop-down, an arrow, the target picker and a link to the languages
 * page, all tied to a CaptionState held through a QPointer. User choices write straight into the
 * state. State signals come back into refreshMeetingRows, which rebuilds the drop-down items, and
 * refreshEnabled, which decides which pickers accept input. Supported locales arrive later through
 * setSupportedLocales. Until then the drop-down lists only the meeting locales and the current
 * one.
 */
#include "mainwindow/home/HomeLanguagePickers.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTComboBox.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/home/CaptionsHomeRules.h"
#include "mainwindow/home/TargetLanguagePicker.h"
#include "session/CaptionState.h"
#include "views/HomeSymbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The small secondary-colour plain-text caption placed above each picker.
VTLabel* caption(const QString& text)
{
    auto* label = new VTLabel(text, VTColor::textSecondary());
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QVBoxLayout* pickerColumn(const QString& title, QWidget* picker)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(caption(title));
    column->addWidget(picker);
    return column;
}

} // namespace

HomeLanguagePickers::HomeLanguagePickers(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_meeting(new VTComboBox)
    , m_target(new TargetLanguagePicker)
    , m_more(new VTButton(VTButton::Style::Link, L10n::tr(QStringLiteral("更多语言…"))))
{
    auto* block = new QVBoxLayout(this);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_meeting->setAccessibleName(L10n::tr(QStringLiteral("会议语言")));
    m_meeting->setMaximumWidth(maximumPickerWidth);
    // Grows with its longest row, but never past maximumPickerWidth.
    m_meeting->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    VTFocusRing::attach(m_meeting, 6);
    row->addLayout(pickerColumn(L10n::tr(QStringLiteral("会议语言")), m_meeting), 0);
    auto* arrowColumn = new QVBoxLayout;
    // The 14 px top inset lowers the arrow below the top of the columns, where the captions sit.
    arrowColumn->setContentsMargins(0, 14, 0, 0);
    arrowColumn->addWidget(new HomeSymbolView(QStringLiteral("arrow.right"), VTColor::textTertiary(), 14));
    row->addLayout(arrowColumn);
    row->setAlignment(arrowColumn, Qt::AlignTop);
    row->addLayout(pickerColumn(L10n::tr(QStringLiteral("译文语言")), m_target), 0);
    row->addStretch();
    block->addLayout(row);
    block->addWidget(m_more, 0, Qt::AlignLeft);

    connect(m_meeting, &QComboBox::activated, this, [this](int index) {
        const QString identifier = m_meeting->itemData(index).toString();
        // Picking the language already in use does nothing. The m_state checks cover the state
        // being destroyed, since the QPointer then reads null.
        if (m_state && identifier != m_state->localeID())
            m_state->selectMeetingLanguage(identifier);
    });
    connect(m_target, &TargetLanguagePicker::targetChosen, this, [this](const QString& englishName) {
        if (m_state)
            m_state->setTargetLang(englishName);
    });
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        if (m_state)
            m_state->setMainSection(MainSection::languages);
    });

    // A change to the meeting list, current locale, installed models or UI language rebuilds every
    // row, because each of these alters a row's text or the selection.
    for (auto signal : {&CaptionState::meetingLocalesChanged, &CaptionState::localeIDChanged,
                        &CaptionState::installedModelLocalesChanged, &CaptionState::uiLanguageChanged})
        connect(&state, signal, this, &HomeLanguagePickers::refreshMeetingRows);
    // Changes to these flags only alter which pickers accept input.
    for (auto signal : {&CaptionState::runningChanged, &CaptionState::startingChanged,
                        &CaptionState::switchingMeetingLanguageChanged, &CaptionState::resumingChanged})
        connect(&state, signal, this, &HomeLanguagePickers::refreshEnabled);
    connect(&state, &CaptionState::targetLangChanged, this,
            [this] { m_target->setTargetLanguage(m_state ? m_state->targetLang() : QString()); });
    // Brings the pickers in line with the state once, since the signals above only report later
    // changes.
    m_target->setTargetLanguage(state.targetLang());
    refreshMeetingRows();
    refreshEnabled();
}

void HomeLanguagePickers::setSupportedLocales(const QStringList& identifiers)
{
    m_allLocales = identifiers;
    refreshMeetingRows();
}

void HomeLanguagePickers::refreshMeetingRows()
{
    if (!m_state)
        return;
    const QStringList locales = CaptionsHomeRules::homeLocales(m_state->meetingLocales(), m_allLocales,
                                                               m_state->localeID());
    const QSet<QString> installed = m_state->installedModelLocales();
    // Blocks the combo's signals while its items are replaced and reselected.
    const QSignalBlocker quiet(m_meeting);
    m_meeting->clear();
    for (const QString& identifier : locales)
        m_meeting->addItem(CaptionsHomeRules::meetingLanguageRow(identifier, installed), identifier);
    // homeLocales always includes the current locale, so findData finds its row once the list is
    // built.
    m_meeting->setCurrentIndex(m_meeting->findData(m_state->localeID()));
}

void HomeLanguagePickers::refreshEnabled()
{
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    // The meeting drop-down stays usable while a session runs, but not while it starts, switches
    // language or resumes. The target picker is locked for the whole time a session runs or
    // starts.
    m_meeting->setEnabled(!s.starting() && !s.switchingMeetingLanguage() && !s.resuming());
    m_target->setLocked(s.running() || s.starting() || s.switchingMeetingLanguage());
}

/*
 * The languages page: a scrollable form with the UI-language picker, the frequent meeting
 * languages with their download switch and add menu, and the meeting, target and caption-size
 * pickers. build creates the form and fills every control from CaptionState through the refresh
 * methods. After that, each session signal runs only the refresh for its own part, while a
 * UI-language change discards the form and builds it again in the new texts. The supported locales
 * come from an asynchronous load started each time the page is shown, and a generation ticket
 * drops the result of a load that a newer one has overtaken. User actions write to the state, and
 * the state's signals carry the change back into the controls.
 */
#include "mainwindow/languages/LanguagesView.h"

#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTComboBox.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/common/PageScrollArea.h"
#include "mainwindow/home/TargetLanguagePicker.h"
#include "mainwindow/home/TargetLanguages.h"
#include "mainwindow/languages/LanguageRelaunchPrompt.h"
#include "mainwindow/languages/LanguagesRules.h"
#include "mainwindow/languages/MeetingLocaleRow.h"
#include "mainwindow/settings/CaptionSettingRow.h"
#include "mainwindow/settings/CaptionWindowRules.h"
#include "mainwindow/settings/SettingsSection.h"
#include "session/CaptionState.h"
#include "session/MeetingLanguages.h"
#include "session/ports/SpeechModels.h"
#include "session/preferences/LocaleIdentifier.h"
#include "surfaces/controls/CaptionSizeLevelPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// This equals TargetLanguagePicker::maximumPickerWidth, so every picker on the page has the same
// maximum width.
constexpr int pickerWidth = 240;

QComboBox* picker(const QString& title)
{
    auto* combo = new VTComboBox;
    combo->setAccessibleName(title);
    combo->setMaximumWidth(pickerWidth);
    // The combo grows to fit its longest item, up to pickerWidth.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    VTFocusRing::attach(combo, 6);
    return combo;
}

// A group of rows without a header.
SettingsSection* untitledGroup()
{
    // The section gets an empty title and its header is hidden, leaving only the grouped rows.
    auto* group = new SettingsSection(QString());
    group->header()->hide();
    return group;
}

} // namespace

LanguagesView::LanguagesView(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_body(new QWidget)
{
    // The form is rebuilt inside the body when the UI language changes.
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    m_scroll = vtPageScrollArea(this, m_body);

    // Queued: the session signals the change before the text tables follow it,
    // and the UI-language picker may be the sender (the old form goes once
    // control is back in the event loop).
    connect(&state, &CaptionState::uiLanguageChanged, this, &LanguagesView::rebuild, Qt::QueuedConnection);
    // The switch is updated with its signals blocked, so this refresh does not write the value
    // back to the state.
    connect(&state, &CaptionState::autoDownloadModelsChanged, this, &LanguagesView::refreshDownloadSwitch);
    connect(&state, &CaptionState::meetingLocalesChanged, this, [this] {
        refreshRows();
        refreshAddMenu();
    });
    // Both signals change each row's status, and the installed set also changes the " · 需下载"
    // suffixes of the meeting choices.
    for (auto signal : {&CaptionState::installedModelLocalesChanged, &CaptionState::modelProgressChanged})
        connect(&state, signal, this, &LanguagesView::refreshModelStates);
    connect(&state, &CaptionState::installedModelLocalesChanged, this, &LanguagesView::refreshMeetingChoices);
    connect(&state, &CaptionState::localeIDChanged, this, &LanguagesView::refreshMeetingChoices);
    connect(&state, &CaptionState::targetLangChanged, this, &LanguagesView::refreshTarget);
    connect(&state, &CaptionState::captionFontLevelChanged, this, &LanguagesView::refreshFontSize);
    for (auto signal : {&CaptionState::runningChanged, &CaptionState::startingChanged, &CaptionState::resumingChanged,
                        &CaptionState::switchingMeetingLanguageChanged})
        connect(&state, signal, this, &LanguagesView::refreshLocks);
    // The prompt is created after the first build and is a child of this view, not of the form, so
    // it survives every rebuild.
    build();
    m_prompt = new LanguageRelaunchPrompt(state, this);
}

QList<QWidget*> LanguagesView::formChildren() const
{
    return {m_uiLanguageRow, m_localesSection, m_meetingRow, m_targetRow, m_fontSizeRow};
}

void LanguagesView::build()
{
    // Every control below is a descendant of m_form, so deleting the form in rebuild removes them
    // all; the next build reassigns every member pointer.
    m_form = new QWidget;
    QFont body = m_form->font();
    body.setPixelSize(13);
    m_form->setFont(body);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(32, 4, 32, 24);
    column->setSpacing(18);

    // 1. The UI language.
    m_uiLanguage = picker(L10n::tr(QStringLiteral("界面语言")));
    for (const UILang& language : UILang::all())
        m_uiLanguage->addItem(language.native, language.code);
    connect(m_uiLanguage, &QComboBox::activated, this, [this](int index) {
        // Picking the language that is already set writes nothing.
        const QString code = m_uiLanguage->itemData(index).toString();
        if (m_state && code != m_state->uiLanguage())
            m_state->setUiLanguage(code);
    });
    m_uiLanguageRow = new CaptionSettingRow(L10n::tr(QStringLiteral("界面语言")), QString(), m_uiLanguage);
    SettingsSection* first = untitledGroup();
    first->addRow(m_uiLanguageRow);
    column->addWidget(first);

    // 2. Frequent meeting languages.
    auto* locales = new SettingsSection(L10n::tr(QStringLiteral("常用会议语言")));
    m_localesSection = locales;
    m_download = new VTNativeSwitch(L10n::tr(QStringLiteral("选了就下载模型（建议在 Wi-Fi 下）")));
    m_download->setControlSize(VTControlSize::Small);
    connect(m_download, &VTNativeSwitch::changed, this, [this](bool on) {
        // A user toggle goes to the state; the state's signal then runs refreshDownloadSwitch,
        // which blocks signals and so ends the round trip.
        if (m_state)
            m_state->setAutoDownloadModels(on);
    });
    locales->addRow(m_download);
    auto* list = new QWidget;
    m_rowList = new QVBoxLayout(list);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(4);
    // The hint sits in the row list, and refreshRows shows it only while no meeting locale is
    // listed.
    m_empty = settingsText(VTColor::textSecondary(), 11,
                           L10n::tr(QStringLiteral("还没选。开始字幕时会按需下载当前会议语言的模型。")));
    m_rowList->addWidget(m_empty);
    // The old rows die with the old form, so their pointers are dropped here and refreshRows does
    // not touch them.
    m_rows.clear();
    locales->addRow(list);
    m_add = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("添加会议语言")) + QStringLiteral(" ▾"));
    m_add->setAccessibleName(L10n::tr(QStringLiteral("添加会议语言")));
    VTFocusRing::attach(m_add, 6);
    m_addMenu = new QMenu(m_add);
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        // An empty menu is not opened. When it opens, it drops down from the button's lower left
        // corner.
        if (!m_addMenu->isEmpty())
            m_addMenu->popup(m_add->mapToGlobal(QPoint(0, m_add->height())));
    });
    // The retry action carries no data, so it arrives here as an empty identifier, which addLocale
    // ignores; startLoad handles the retry itself.
    connect(m_addMenu, &QMenu::triggered, this, [this](QAction* action) { addLocale(action->data().toString()); });
    auto* addRow = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 2, 0, 2);
    addLayout->addWidget(m_add);
    addLayout->addStretch(1);
    locales->addRow(addRow);
    column->addWidget(locales);

    // 3-5. The meeting language, the target language and the caption size.
    SettingsSection* last = untitledGroup();
    m_meeting = picker(L10n::tr(QStringLiteral("会议语言（转写）")));
    connect(m_meeting, &QComboBox::activated, this, [this](int index) {
        const QString identifier = m_meeting->itemData(index).toString();
        // Picking the meeting language already in use asks for no switch.
        if (m_state && identifier != m_state->localeID())
            m_state->selectMeetingLanguage(identifier);
    });
    m_meetingRow = new CaptionSettingRow(L10n::tr(QStringLiteral("会议语言（转写）")), QString(), m_meeting);
    last->addRow(m_meetingRow);

    m_target = new TargetLanguagePicker;
    connect(m_target, &TargetLanguagePicker::targetChosen, this, [this](const QString& englishName) {
        if (m_state)
            m_state->setTargetLang(englishName);
    });
    m_targetRow = new CaptionSettingRow(L10n::tr(QStringLiteral("译文语言")), QString(), m_target);
    last->addRow(m_targetRow);

    const QString sizeTitle = L10n::tr(QStringLiteral("译文字号"));
    // Without a state the picker starts with an empty level; refreshFontSize sets the real one.
    m_fontSize = new CaptionSizeLevelPicker(sizeTitle, m_state ? m_state->captionFontLevel() : QString(),
                                            QStringLiteral("小"), QStringLiteral("大"));
    VTFocusRing::attach(m_fontSize, 6);
    connect(m_fontSize, &CaptionSizeLevelPicker::levelPicked, this, [this](const QString& level) {
        if (m_state)
            m_state->setCaptionFontLevel(level);
    });
    m_fontSizeRow = new CaptionSettingRow(sizeTitle, QString(), m_fontSize);
    last->addRow(m_fontSizeRow);
    column->addWidget(last);
    column->addStretch(1);

    // The body layout holds only the current form; rebuild removes the old one before this line
    // runs again.
    m_body->layout()->addWidget(m_form);

    // Each refresh reads the current state into its control, so a rebuilt form shows the same
    // values as the form it replaces. refreshLocks comes last and needs both the meeting and the
    // target pickers.
    refreshUiLanguage();
    refreshDownloadSwitch();
    refreshRows();
    refreshAddMenu();
    refreshMeetingChoices();
    refreshTarget();
    refreshFontSize();
    refreshLocks();
}

void LanguagesView::rebuild()
{
    // Focus is read before the old picker goes, so a user who changed the language from the
    // keyboard keeps focus on the new picker.
    const bool focused = m_uiLanguage && m_uiLanguage->hasFocus();
    if (m_form) {
        // The old form is hidden and removed at once, so it never shows beside the new one while
        // its deletion waits for the event loop.
        m_form->hide();
        m_body->layout()->removeWidget(m_form);
        m_form->deleteLater();
    }
    build();
    if (focused)
        m_uiLanguage->setFocus(Qt::OtherFocusReason);
}

void LanguagesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window; only a show
    // made by the application starts a new load.
    if (!event->spontaneous())
        startLoad();
}

void LanguagesView::startLoad()
{
    // Each load gets a fresh ticket. m_loadTask holds the coroutine under the ticket's value until
    // the coroutine releases it.
    const Generation::Ticket ticket = m_loads.advance();
    m_loadTask.hold(ticket.value(), load(ticket));
}

QCoro::Task<> LanguagesView::load(Generation::Ticket ticket)
{
    if (!m_state)
        co_return;
    // The installed locales are refreshed before the catalogue is awaited; the catalogue result
    // arrives later.
    m_state->meetingLanguages().refreshInstalledLocales();
    const ModelStore::SupportedLocales supported = co_await m_state->models().supportedLocales();
    if (!ticket || !m_state)
        co_return; // shown again meanwhile, or the page is gone
    // Catalogue model keys become identifiers sorted by display name, code point by code point. An
    // unreached catalogue turns on the add menu's notice and retry entries.
    setSourceLocales(LanguagesRules::sortedByName(LocaleIdentifier::fromModelKeys(supported.locales),
                                                  [](const QString& id) { return localeName(id); }),
                     !supported.catalogueReached);
    ++m_completedLoads;
    // Only a load that got past the ticket check releases its hold; a stale one ends at the check
    // above.
    m_loadTask.release(ticket.value());
    Q_EMIT localesLoaded();
}

void LanguagesView::setSourceLocales(const QStringList& identifiers, bool catalogueUnavailable)
{
    m_sourceLocales = identifiers;
    m_catalogueUnavailable = catalogueUnavailable;
    // The add menu and the meeting choices are the two controls that depend on m_sourceLocales.
    refreshAddMenu();
    refreshMeetingChoices();
}

void LanguagesView::addLocale(const QString& identifier)
{
    if (!m_state || identifier.isEmpty())
        return;
    // The whole list is written back with the new identifier last, and the models are requested
    // for that identifier alone.
    QStringList listed = m_state->meetingLocales();
    listed.append(identifier);
    m_state->setMeetingLocales(listed);
    m_state->predownloadModels({identifier});
}

void LanguagesView::refreshUiLanguage()
{
    if (!m_state || !m_uiLanguage)
        return;
    // A language that is not among the items gives index -1, which leaves the row value empty.
    m_uiLanguage->setCurrentIndex(m_uiLanguage->findData(m_state->uiLanguage()));
    m_uiLanguageRow->setValue(m_uiLanguage->currentText());
}

void LanguagesView::refreshDownloadSwitch()
{
    if (!m_state || !m_download)
        return;
    const QSignalBlocker quiet(m_download);
    m_download->setChecked(m_state->autoDownloadModels());
}

void LanguagesView::refreshRows()
{
    if (!m_state || !m_rowList)
        return;
    // as_const iterates the member list without detaching it.
    for (MeetingLocaleRow* row : std::as_const(m_rows)) {
        row->hide();
        m_rowList->removeWidget(row);
        row->deleteLater(); // its remove button may be the sender
    }
    m_rows.clear();
    const QStringList listed = m_state->meetingLocales();
    m_empty->setVisible(listed.isEmpty());
    // Rows are recreated for the whole list on every change, keeping the state's order.
    for (const QString& identifier : listed) {
        auto* row = new MeetingLocaleRow(identifier, localeName(identifier));
        connect(row, &MeetingLocaleRow::removeRequested, this, [this](const QString& id) {
            if (m_state)
                m_state->removeMeetingLocale(id);
        });
        m_rowList->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    // New rows start without a model state, so every state is applied here.
    refreshModelStates();
}

void LanguagesView::refreshModelStates()
{
    if (!m_state)
        return;
    const QSet<QString> installed = m_state->installedModelLocales();
    const QMap<QString, double> progress = m_state->modelProgress();
    for (MeetingLocaleRow* row : std::as_const(m_rows))
        row->setModelState(LanguagesRules::modelState(row->identifier(), installed, progress));
}

void LanguagesView::refreshAddMenu()
{
    if (!m_state || !m_addMenu)
        return;
    m_addMenu->clear();
    for (const QString& identifier : LanguagesRules::addMenuLocales(m_sourceLocales, m_state->meetingLocales()))
        m_addMenu->addAction(localeName(identifier))->setData(identifier);
    if (m_catalogueUnavailable) {
        // Without the catalogue only installed languages can be offered: say
        // why the list is short, and offer to ask again.
        if (!m_addMenu->isEmpty())
            m_addMenu->addSeparator();
        m_addMenu->addAction(L10n::tr(QStringLiteral("无法访问语言模型目录，只能添加已安装的语言")))->setEnabled(false);
        QAction* retry = m_addMenu->addAction(L10n::tr(QStringLiteral("重试")));
        retry->setObjectName(QStringLiteral("vt-languages-catalogue-retry"));
        connect(retry, &QAction::triggered, this, &LanguagesView::startLoad);
    }
}

void LanguagesView::refreshMeetingChoices()
{
    if (!m_state || !m_meeting)
        return;
    // The combo's signals stay blocked while it is emptied and refilled, and while the current row
    // is set.
    const QSignalBlocker quiet(m_meeting);
    m_meeting->clear();
    for (const LanguagesRules::MeetingChoice& choice :
         LanguagesRules::meetingChoices(m_sourceLocales, m_state->installedModelLocales()))
        m_meeting->addItem(choice.text, choice.identifier);
    // A localeID that is not among the choices selects no row and leaves the row value empty.
    m_meeting->setCurrentIndex(m_meeting->findData(m_state->localeID()));
    m_meetingRow->setValue(m_meeting->currentText());
}

void LanguagesView::refreshTarget()
{
    if (!m_state || !m_target)
        return;
    m_target->setTargetLanguage(m_state->targetLang());
    // The row reads the native name, or the stored text when it matches none of the ten languages.
    m_targetRow->setValue(TargetLanguages::nativeName(m_state->targetLang()));
}

void LanguagesView::refreshFontSize()
{
    if (!m_state || !m_fontSize)
        return;
    const QString level = m_state->captionFontLevel();
    m_fontSize->setLevel(level);
    m_fontSizeRow->setValue(L10n::tr(CaptionWindowRules::sizeLabel(level, QStringLiteral("小"), QStringLiteral("大"))));
}

void LanguagesView::refreshLocks()
{
    // Only m_meeting is checked, because build creates m_target together with it.
    if (!m_state || !m_meeting)
        return;
    const CaptionState& s = *m_state;
    const LanguagesRules::PickerLocks locks =
        LanguagesRules::pickerLocks({s.running(), s.starting(), s.resuming(), s.switchingMeetingLanguage()});
    m_meeting->setEnabled(!locks.meeting);
    m_target->setLocked(locks.target);
}

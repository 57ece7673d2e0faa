/*
 * Builds every widget of the tray panel once, in the constructor, and keeps them in step with
 * CaptionState through three refreshers. refreshRows covers the session-driven rows and calls
 * refreshFooter; refreshSettings covers the pickers and the switch. User actions go straight to
 * CaptionState or to the TrayPanelServices callbacks. Device listings are read by a coroutine
 * guarded by a generation ticket, so only the newest read updates the status card. setPresented
 * drives keyboard access, and on opening it refreshes the rows, focuses start/stop, prewarms the
 * session and reads the devices again.
 */
#include "shell/traypanel/MenuContent.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTElision.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTMenuKeyboardAccess.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "shell/HotkeyDisplayRevision.h"
#include "shell/HotkeyInForce.h"
#include "shell/traypanel/AccessibleMenuCommand.h"
#include "shell/traypanel/CaptionWindowControl.h"
#include "shell/traypanel/HotkeyFooterText.h"
#include "shell/traypanel/MenuStatusBlock.h"
#include "shell/traypanel/PanelText.h"
#include "shell/traypanel/OutputDeviceSource.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The caption-2 size of the footer and warning rows.
constexpr int captionTwoPx = 11;

// A 9 px spacer with a 1 px line across its middle, drawn in the primary text colour at 12%
// opacity.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at every paint, so an appearance change shows on the next
        // repaint.
        QColor line = VTColor::textPrimary().resolve(this);
        line.setAlphaF(0.12);
        painter.fillRect(QRectF(0, height() / 2.0, width(), 1), line);
    }
};
} // namespace

MenuContent::MenuContent(CaptionState& state, TrayPanelServices services, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("vt-menu-content"));
    setFixedWidth(panelWidth);
    build();

    // Every row signal goes to refreshRows, which also calls refreshFooter; this is how
    // sessionTokenChanged reaches the sign-in hint.
    const auto rowSignals = {&CaptionState::runningChanged,   &CaptionState::startingChanged,
                             &CaptionState::pausedChanged,    &CaptionState::resumingChanged,
                             &CaptionState::switchingMeetingLanguageChanged, &CaptionState::audioStalledChanged,
                             &CaptionState::silentTooLongChanged, &CaptionState::sessionTokenChanged,
                             &CaptionState::localeIDChanged,  &CaptionState::meetingLocalesChanged,
                             &CaptionState::uiLanguageChanged};
    for (auto signal : rowSignals)
        connect(&state, signal, this, &MenuContent::refreshRows);
    // These three signals touch only the position picker, the compact switch and the display
    // picker.
    for (auto signal : {&CaptionState::captionSurfaceChanged, &CaptionState::compactCaptionsChanged,
                        &CaptionState::captionDisplayChanged})
        connect(&state, signal, this, &MenuContent::refreshSettings);
    // The revision object is optional; without it, the footer is refreshed only through
    // refreshRows.
    if (m_services.hotkeyRevision)
        connect(m_services.hotkeyRevision, &HotkeyDisplayRevision::valueChanged, this, &MenuContent::refreshFooter);
    // build() must already have run, because both refreshers use the widget pointers. The first
    // fill is needed because the signals only report later changes.
    refreshRows();
    refreshSettings();
}

MenuContent::~MenuContent() = default;

QWidget* MenuContent::divider()
{
    return new Divider(this);
}

AccessibleMenuCommand* MenuContent::command(const char* key, const QString& title, bool activatesApp,
                                            bool dismissesMenu, std::function<void()> action)
{
    // Each command row gets its own copies of the services' dismiss and activate hooks.
    AccessibleMenuCommand::Hooks hooks{m_services.dismissMenu, m_services.activateApp};
    auto* row = new AccessibleMenuCommand(title, activatesApp, dismissesMenu, std::move(action), hooks, this);
    // The key becomes the object name, so each row can be found by name.
    row->setObjectName(QString::fromLatin1(key));
    return row;
}

void MenuContent::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    // 1. Status card.
    m_statusBlock = new MenuStatusBlock(m_state, this);
    connect(m_statusBlock, &MenuStatusBlock::deviceChosen, this, &MenuContent::chooseDevice);
    column->addWidget(m_statusBlock);

    // 2. Start / stop: the default action.
    m_primary = new MenuRowButton(VTButton::Style::Filled, QString(), this);
    m_primary->setObjectName(QStringLiteral("vt-menu-primary"));
    m_primary->setFont(PanelText::sized(font(), 13, QFont::DemiBold));
    m_primary->setMinimumHeight(34);
    // Start and stop share one toggle; only the label and symbol, set in refreshRows, reflect the
    // state.
    connect(m_primary, &QAbstractButton::clicked, this, [this] { m_state.toggle(); });
    column->addWidget(m_primary);

    // 3. Pause / resume.
    m_pauseResume = new MenuRowButton(VTButton::Style::Quiet, QString(), this);
    m_pauseResume->setObjectName(QStringLiteral("vt-menu-pause"));
    // The choice between pause and resume is made from the session at click time, not from the
    // row's label.
    connect(m_pauseResume, &QAbstractButton::clicked, this, [this] {
        if (m_state.paused())
            m_state.resume();
        else
            m_state.pause();
    });
    column->addWidget(m_pauseResume);

    // 4. Footer: the hotkey and, signed out, the sign-in hint.
    auto* footer = new QHBoxLayout;
    m_hotkey = new VTLabel(QString(), VTColor::textTertiary(), this);
    m_hotkey->setObjectName(QStringLiteral("vt-menu-hotkey"));
    m_hotkey->setFont(PanelText::sized(font(), captionTwoPx));
    m_hotkey->setTextFormat(Qt::PlainText);
    m_hotkey->setWordWrap(true);
    m_signInHint = new VTLabel(QString(), VTColor::textSecondary(), this);
    m_signInHint->setObjectName(QStringLiteral("vt-menu-signin-hint"));
    m_signInHint->setFont(PanelText::sized(font(), captionTwoPx));
    m_signInHint->setTextFormat(Qt::PlainText);
    m_signInHint->setWordWrap(true); // beside the hotkey it may take two lines
    footer->addWidget(m_hotkey, 1);
    footer->addWidget(m_signInHint, 1);
    column->addLayout(footer);

    // 5. Audio warning.
    m_warning = new VTLabel(QString(), VTColor::warning(), this);
    m_warning->setObjectName(QStringLiteral("vt-menu-warning"));
    m_warning->setFont(PanelText::sized(font(), captionTwoPx));
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    column->addWidget(m_warning);

    column->addWidget(divider());

    // 7. Meeting language.
    m_language = new MenuRowButton(VTButton::Style::Quiet, QString(), this);
    m_language->setObjectName(QStringLiteral("vt-menu-language"));
    m_language->setSymbol(QStringLiteral("globe"));
    m_language->setLeading(true);
    // The menu is parented to the button, so it is deleted with the button.
    m_languageMenu = new QMenu(m_language);
    connect(m_language, &QAbstractButton::clicked, this, [this] {
        // The menu is rebuilt at each click, so it shows the current locale list and checkmark.
        rebuildLanguageMenu();
        // Pops up below the button: mapping (0, height) gives the button's bottom-left corner in
        // screen coordinates.
        m_languageMenu->popup(m_language->mapToGlobal(QPoint(0, m_language->height())));
    });
    column->addWidget(m_language);

    // 8. Caption position.
    m_position = new VTSegmentedPicker(L10n::tr(QStringLiteral("字幕位置")),
                                       {{L10n::tr(QStringLiteral("灵动岛")), QStringLiteral("island")},
                                        {L10n::tr(QStringLiteral("桌面窗口")), QStringLiteral("window")}},
                                       this);
    m_position->setObjectName(QStringLiteral("vt-menu-position"));
    // The surface is selected only when the value differs from the session's. A selection equal to
    // the current one, such as the one refreshSettings sets, therefore does nothing.
    connect(m_position, &VTSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
        if (value.toString() != m_state.captionSurface())
            m_state.selectCaptionSurface(value.toString());
    });
    column->addWidget(m_position);

    // 9. Compact captions.
    m_compact = new VTNativeSwitch(L10n::tr(QStringLiteral("紧凑字幕")), this);
    m_compact->setObjectName(QStringLiteral("vt-menu-compact"));
    m_compact->setControlSize(VTControlSize::Small);
    m_compact->setAccessibleName(L10n::tr(QStringLiteral("紧凑字幕")));
    // Unlike the pickers, every change of the switch is passed on without comparing it to the
    // session.
    connect(m_compact, &VTNativeSwitch::changed, this, [this](bool on) { m_state.setCompactCaptions(on); });
    column->addWidget(m_compact);

    // 10. Caption display.
    m_display = new VTSegmentedPicker(L10n::tr(QStringLiteral("显示内容")),
                                      {{L10n::tr(QStringLiteral("双语")), QStringLiteral("both")},
                                       {L10n::tr(QStringLiteral("仅译文")), QStringLiteral("translation")},
                                       {L10n::tr(QStringLiteral("仅原文")), QStringLiteral("source")}},
                                      this);
    m_display->setObjectName(QStringLiteral("vt-menu-display"));
    // The same comparison as the position picker: setCaptionDisplay is called only for a value
    // that differs from the current one.
    connect(m_display, &VTSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
        if (value.toString() != m_state.captionDisplay())
            m_state.setCaptionDisplay(value.toString());
    });
    column->addWidget(m_display);

    // 11. Quick glossary term.
    const QString termTitle = L10n::tr(QStringLiteral("这场会的词（回车添加到术语表）"));
    m_term = new QLineEdit(this);
    m_term->setObjectName(QStringLiteral("vt-menu-term"));
    m_term->setPlaceholderText(termTitle);
    m_term->setAccessibleName(termTitle);
    m_term->setFont(PanelText::sized(font(), 12));
    // Input-method composition is turned on so terms can be typed through an input method.
    m_term->setAttribute(Qt::WA_InputMethodEnabled, true);
    connect(m_term, &QLineEdit::returnPressed, this, &MenuContent::submitTerm);
    VTFocusRing::attach(m_term, 6);
    column->addWidget(m_term);

    column->addWidget(divider());

    // 13 - 15.
    m_captionWindow = command("vt-menu-caption-window", QString(), false, false, [this] {
        m_services.captionWindow->toggleVisible();
        refreshRows();
    });
    column->addWidget(m_captionWindow);
    // Reset and the records folder close the panel without bringing the application forward. Open,
    // settings and updates do both, and quit only closes the panel.
    column->addWidget(command("vt-menu-reset-position", L10n::tr(QStringLiteral("重置字幕位置")), false, true,
                              [this] { resetCaptionPosition(); }));
    column->addWidget(command("vt-menu-records", L10n::tr(QStringLiteral("打开记录文件夹")), false, true,
                              [this] { openRecordsFolder(); }));

    column->addWidget(divider());

    // 17 - 20.
    column->addWidget(command("vt-menu-open", L10n::tr(QStringLiteral("打开 Vantorel")), true, true,
                              [this] { m_services.enter(std::nullopt); }));
    column->addWidget(command("vt-menu-settings", L10n::tr(QStringLiteral("设置…")), true, true,
                              [this] { m_services.enter(MainSection::settings); }));
    column->addWidget(command("vt-menu-updates", L10n::tr(QStringLiteral("检查更新…")), true, true,
                              [this] { m_services.checkForUpdates(); }));
    column->addWidget(command("vt-menu-quit", L10n::tr(QStringLiteral("退出")), false, true, [this] { quit(); }));

    // Applied after every child exists, so the neutral control styling reaches them all.
    vtNeutralControls(this);
    // Behind everything: makes the panel window take the keys while presented.
    m_keyboard = new VTMenuKeyboardAccess(this);
}

void MenuContent::refreshRows()
{
    const bool running = m_state.running();
    const bool starting = m_state.starting();
    // Starting counts as running for the label: with starting true and running false the button
    // offers stop, while the pause row stays hidden because it needs running.
    const bool stopNow = running || starting;

    m_primary->setText(L10n::tr(stopNow ? QStringLiteral("停止字幕") : QStringLiteral("开始字幕")));
    m_primary->setSymbol(stopNow ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    m_primary->setAccessibleName(m_primary->text());
    vtPrimaryButton(m_primary, stopNow);

    m_pauseResume->setVisible(running);
    const bool paused = m_state.paused();
    m_pauseResume->setText(L10n::tr(paused ? QStringLiteral("继续字幕") : QStringLiteral("暂停字幕")));
    m_pauseResume->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.circle.fill"));
    m_pauseResume->setAccessibleName(m_pauseResume->text());
    // Pause and resume are blocked while the meeting language is switching or the session is
    // resuming.
    m_pauseResume->setEnabled(!m_state.switchingMeetingLanguage() && !m_state.resuming());

    refreshFooter();

    const bool stalled = m_state.audioStalled();
    // One label serves both warnings. When the audio has stalled and has also been silent too
    // long, the stall text wins.
    m_warning->setVisible(stalled || m_state.silentTooLong());
    m_warning->setText(stalled ? L10n::tr(QStringLiteral("音频输入停止了：检查输出设备是否被拔掉"))
                               : L10n::tr(QStringLiteral("20 秒没听到声音：检查会议是否在播放、输出设备是否正确")));

    m_language->setText(L10n::tr(QStringLiteral("会议语言：%@"), {localeName(m_state.localeID())}));
    VTElision::describe(m_language, m_language->text());
    // The language cannot be changed while the session is starting, switching language or
    // resuming.
    m_language->setEnabled(!starting && !m_state.switchingMeetingLanguage() && !m_state.resuming());

    m_captionWindow->setTitle(L10n::tr(m_services.captionWindow->visible() ? QStringLiteral("隐藏字幕窗")
                                                                           : QStringLiteral("显示字幕窗")));
}

void MenuContent::refreshFooter()
{
    // The double-tap text is read once and passed twice, so HotkeyFooterText can tell whether the
    // double tap is what is in force.
    const QString doubleTap = m_services.doubleTapDisplay();
    // The portal trigger is optional; without it an empty string is passed.
    const QString portal = m_services.portalTrigger ? m_services.portalTrigger() : QString();
    m_hotkey->setText(HotkeyFooterText::of(
        HotkeyInForce::name(m_services.hotkeyAvailable(), m_services.hotkeyMode(), m_services.comboDisplay(), doubleTap, portal),
        doubleTap));
    // Signed out means an empty session token; the hint text is set every time, but shown only
    // then.
    const bool signedOut = m_state.sessionToken().isEmpty();
    m_signInHint->setVisible(signedOut);
    m_signInHint->setText(L10n::tr(QStringLiteral("未登录 · 点「打开 Vantorel」登录")));
}

void MenuContent::refreshSettings()
{
    m_position->setSelection(m_state.captionSurface());
    m_compact->setChecked(m_state.compactCaptions());
    m_display->setSelection(m_state.captionDisplay());
}

void MenuContent::rebuildLanguageMenu()
{
    QMenu* menu = m_languageMenu;
    // Old actions are taken out of the menu and deleted through the event loop rather than at
    // once.
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    const QString current = m_state.localeID();
    for (const QString& id : meetingLocaleChoices()) {
        QAction* item = menu->addAction(PanelText::menuItem(localeName(id)));
        item->setCheckable(true);
        // Because the current locale is always among the choices, exactly one item carries the
        // checkmark, unless the list holds that id more than once.
        item->setChecked(id == current);
        item->setData(id);
        // id is captured by value, so each item selects its own locale.
        connect(item, &QAction::triggered, this, [this, id] { m_state.selectMeetingLanguage(id); });
    }
    menu->addSeparator();
    // The extra entry opens the main window at its languages section.
    connect(menu->addAction(L10n::tr(QStringLiteral("更多会议语言…"))), &QAction::triggered, this,
            [this] { m_services.enter(MainSection::languages); });
}

bool MenuContent::warning() const
{
    return m_state.silentTooLong() || m_state.audioStalled();
}

QStringList MenuContent::meetingLocaleChoices(const QStringList& meetingLocales, const QString& localeID)
{
    // Example: stored [en, ja] with current fr gives [fr, en, ja]; with current ja it gives [en,
    // ja] unchanged.
    if (meetingLocales.contains(localeID))
        return meetingLocales;
    return QStringList{localeID} + meetingLocales;
}

QStringList MenuContent::meetingLocaleChoices() const
{
    return meetingLocaleChoices(m_state.meetingLocales(), m_state.localeID());
}

QString MenuContent::currentDevice() const
{
    return m_statusBlock->currentDevice();
}

QString MenuContent::quickTerm() const
{
    return m_term->text();
}

void MenuContent::setPresented(bool presented)
{
    // A repeated value returns early, so keyboard access changes and onAppear runs only on a real
    // transition.
    if (presented == m_presented)
        return;
    m_presented = presented;
    m_keyboard->setPresented(presented);
    if (presented)
        onAppear();
}

void MenuContent::onAppear()
{
    refreshRows();
    // Focus goes to start/stop, so the keyboard begins at the default action.
    m_primary->setFocus(Qt::OtherFocusReason);
    m_state.prewarm();
    refreshDevices();
}

void MenuContent::refreshDevices()
{
    // Each read advances the generation, so any earlier read still awaiting sees its ticket go
    // stale and leaves the widgets alone. The task is held under the ticket's value until that
    // read releases it.
    const Generation::Ticket ticket = m_deviceGen.advance();
    m_deviceTask.hold(ticket.value(), readDevices(ticket, std::nullopt));
}

void MenuContent::chooseDevice(uint32_t id)
{
    // The same guard as refreshDevices; the chosen id is written before the listing is read.
    const Generation::Ticket ticket = m_deviceGen.advance();
    m_deviceTask.hold(ticket.value(), readDevices(ticket, id));
}

QCoro::Task<> MenuContent::devicesSettled()
{
    return m_deviceTask.finished();
}

QCoro::Task<> MenuContent::readDevices(Generation::Ticket ticket, std::optional<uint32_t> choice)
{
    OutputDeviceSource* source = m_services.devices;
    // The answer of the write is not shown: the listing after it is.
    if (choice)
        co_await source->choose(*choice);
    // Awaited after the write, so the listing shows the device that was just chosen.
    const AudioDevices::Listing listing = co_await source->listing();
    // A stale read returns without writing and without releasing; the newer read that replaced it
    // does the release.
    if (!ticket)
        co_return;
    m_devices = listing.devices;
    // With no default device, the current id is cleared and the card gets no current device.
    m_currentId = listing.defaultDevice ? std::optional(listing.defaultDevice->id) : std::nullopt;
    m_statusBlock->setDevices(m_devices, m_currentId);
    m_deviceTask.release(ticket.value());
}

void MenuContent::submitTerm()
{
    // Whatever text the field holds is handed to the session, and the field is emptied afterwards.
    m_state.addGlossaryTerm(m_term->text());
    m_term->clear();
}

void MenuContent::resetCaptionPosition()
{
    // The surface is shown first, the user-moved flag is cleared, and then placement is forced, so
    // the placing also applies to a surface the user had dragged.
    m_services.captionWindow->show();
    m_state.settings().setValue(QStringLiteral("captionUserAdjusted"), false);
    m_services.captionWindow->place(true);
}

void MenuContent::openRecordsFolder()
{
    const QString folder = CaptionState::transcriptDir();
    // The folder is created first, so it can be opened before any record has been written.
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MenuContent::quit()
{
    // The session is stopped before the quit request, so captions end before the application is
    // asked to exit.
    m_state.stop(trAny(QStringLiteral("已停止")));
    m_services.requestQuit();
}

void MenuContent::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The panel is hidden here only when this widget's window is the panel and is active;
        // dismissRequested is emitted in every case.
        if (QWidget* panel = window(); panel->objectName() == VTMenuKeyboardAccess::panelIdentifier && panel->isActiveWindow())
            panel->hide();
        Q_EMIT dismissRequested();
        return;
    }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The term field submits its own Return (and lets the key travel on).
    if (isReturn && focusWidget() != m_term && m_primary->isEnabled()) {
        m_primary->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The base surface colour is resolved at each paint, like the dividers.
    painter.fillRect(rect(), VTColor::surfaceBase().resolve(this));
}

bool MenuContent::event(QEvent* event)
{
    // An appearance change schedules a repaint, so the background colour is resolved again.
    if (event->type() == VTAppearance::changeEventType())
        update();
    return QWidget::event(event);
}

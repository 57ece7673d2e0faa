/*
 * Keeps three PermissionRow objects and a warning label in step with what PermissionServices
 * answers. Showing the page starts a visible audio probe, and each return to the application calls
 * refresh(true). Probes go through startProbe and runProbe one at a time, and a ticket from m_life
 * drops any result that arrives after the page is gone. m_hintFor records whose hint panel is up,
 * so the panel can be hidden once that row turns granted.
 */
#include "onboarding/PermissionsPage.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/PermissionDropHelper.h"
#include "onboarding/PermissionRow.h"

#include <QGuiApplication>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {


// Title for the hint panel: the row's own name for each of the three row ids, and a general
// privacy heading for any other anchor.
QString listNameFor(const QString& anchor)
{
    if (anchor == PermissionsPage::audioRowId)
        return L10n::tr(QStringLiteral("系统音频录制"));
    if (anchor == PermissionsPage::speechRowId)
        return L10n::tr(QStringLiteral("语音识别"));
    if (anchor == PermissionsPage::inputRowId)
        return L10n::tr(QStringLiteral("输入监控"));
    return L10n::tr(QStringLiteral("隐私与安全性"));
}

} // namespace

// m_services is declared before the rows, so it is set up first, and the input row's text relies
// on that: comboDisplay fills its placeholder, or an empty string when no function is given.
PermissionsPage::PermissionsPage(PermissionServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_audioRow(new PermissionRow(audioRowId, PermissionGlyphs::Glyph::speaker, L10n::tr(QStringLiteral("系统音频录制")),
                                   true, L10n::tr(QStringLiteral("听到会议里对方的声音。这是唯一途径。"))))
    , m_speechRow(new PermissionRow(speechRowId, PermissionGlyphs::Glyph::waveform, L10n::tr(QStringLiteral("语音识别")),
                                    true, L10n::tr(QStringLiteral("把声音转成文字，全程在本机完成。"))))
    , m_inputRow(new PermissionRow(inputRowId, PermissionGlyphs::Glyph::keyboard, L10n::tr(QStringLiteral("输入监控")),
                                   false,
                                   L10n::tr(QStringLiteral("识别「双击左 Super」这个快捷键。不给的话用 %@。"),
                                            {m_services.comboDisplay ? m_services.comboDisplay() : QString()})))
    , m_warning(onboardingText(L10n::tr(QStringLiteral("系统声音还没确认：现在跳过也行，开始字幕时会再检查一次。")),
                         VTColor::warning(), 11))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(12);
    column->addWidget(onboardingText(L10n::tr(QStringLiteral("几项权限")), VTColor::textPrimary(), 20, true));
    column->addWidget(onboardingText(L10n::tr(QStringLiteral("Vantorel 通过声音服务（PulseAudio 或 PipeWire）听系统播放的声音，"
                                                       "只在字幕运行时使用，音频不会离开这台电脑。")),
                               VTColor::textSecondary(), 13));
    for (PermissionRow* row : {m_audioRow, m_speechRow, m_inputRow})
        column->addWidget(row);
    column->addWidget(m_warning);
    column->addStretch();

    connect(m_audioRow, &PermissionRow::actionTriggered, this, &PermissionsPage::audioAction);
    connect(m_speechRow, &PermissionRow::actionTriggered, this, &PermissionsPage::requestSpeech);
    connect(m_inputRow, &PermissionRow::actionTriggered, this, &PermissionsPage::inputAction);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationBecameActive();
    });
    requestSpeech(); // granted from the start: there is nothing to ask
}

PermissionsPage::~PermissionsPage() = default;

// Returns nullptr for an id that is not one of the three rows.
PermissionRow* PermissionsPage::row(const QString& id) const
{
    for (PermissionRow* row : {m_audioRow, m_speechRow, m_inputRow}) {
        if (row->id() == id)
            return row;
    }
    return nullptr;
}

void PermissionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window came back from being minimised: not a new display
    // A new display of the page asks again and listens again.
    m_autoAsked = false;
    m_audioHeard = false;
    // Reads speech and input without probing; the probe follows through requestAudio, so the audio
    // row shows prompted while it runs.
    refresh(false);
    if (!m_autoAsked) {
        m_autoAsked = true;
        // Runs once the probe's result is applied and asks for speech only if it is still unknown
        // and not already being asked for.
        requestAudio([this] {
            if (m_speech == PermissionStatus::unknown && m_busyItem != speechItem)
                requestSpeech();
        });
    }
}

void PermissionsPage::applicationBecameActive()
{
    if (isVisible())
        refresh(true);
}

// While a probe runs this returns without running done, so the caller's follow-up is dropped.
void PermissionsPage::requestAudio(std::function<void()> done)
{
    if (m_audioProbeInFlight)
        return;
    setAudio(PermissionStatus::prompted);
    startProbe(std::move(done));
}

void PermissionsPage::startProbe(std::function<void()> done)
{
    // The flag and the busy audio row are set before the coroutine starts, so refresh and
    // requestAudio start nothing more meanwhile. m_probe holds the task under the ticket's value
    // until runProbe releases it.
    m_audioProbeInFlight = true;
    setBusyItem(audioItem);
    const Generation::Ticket ticket = m_life.ticket();
    m_probe.hold(ticket.value(), runProbe(ticket, std::move(done)));
}

QCoro::Task<> PermissionsPage::runProbe(Generation::Ticket ticket, std::function<void()> done)
{
    const SystemAudioTap::PermissionProbe probe = co_await m_services.probeAudio();
    if (!ticket)
        co_return; // the page is gone
    // The evidence is applied before the flag is cleared. The busy item is cleared only if no
    // other item has taken it over, and done runs last, after the task is released.
    applyAudioEvidence(probe);
    m_audioProbeInFlight = false;
    if (m_busyItem == audioItem)
        setBusyItem(QString());
    m_probe.release(ticket.value());
    if (done)
        done();
}

void PermissionsPage::applyAudioEvidence(const SystemAudioTap::PermissionProbe& probe)
{
    // verified sets m_audioHeard, which stops later activations from probing again during this
    // display; failed puts the probe's reason into the status line.
    switch (probe.evidence) {
    case SystemAudioTap::PermissionEvidence::verified:
        m_audioHeard = true;
        setAudio(PermissionStatus::granted);
        break;
    case SystemAudioTap::PermissionEvidence::unconfirmed:
        setAudio(PermissionStatus::unconfirmed);
        break;
    case SystemAudioTap::PermissionEvidence::failed:
        setAudio(PermissionStatus::needsSettings, L10n::tr(QStringLiteral("无法录制系统声音：%@"), {probe.reason}));
        break;
    }
    if (m_audio == PermissionStatus::granted && m_hintFor == audioItem) {
        m_services.hints->hide();
        m_hintFor.clear();
    }
}

void PermissionsPage::requestSpeech()
{
    // Busy is set and cleared within this one call, so the row never shows busy; speech is always
    // granted, with its own status line in place of the status text.
    setBusyItem(speechItem);
    m_speech = PermissionStatus::granted;
    m_speechRow->setStatus(m_speech, L10n::tr(QStringLiteral("本机识别，无需授权")));
    setBusyItem(QString());
    updateWarning();
}

void PermissionsPage::openSettings(const QString& anchor, const QString& item)
{
    // Recorded so that refresh and applyAudioEvidence can hide the panel once that item is
    // granted.
    m_hintFor = item;
    QString whatToDo;
    QString command;
    if (anchor == audioRowId) {
        whatToDo = L10n::tr(QStringLiteral("请确认 PulseAudio 或 PipeWire 正在运行并有默认输出设备，播放一段声音后回到这里。"));
    } else if (anchor == inputRowId) {
        whatToDo = L10n::tr(
            QStringLiteral("这个桌面不允许应用监听按键。请在系统设置 › 键盘 › 自定义快捷键里添加下面的命令。"));
        command = toggleCommand;
    }
    // The speech anchor, or any other anchor, gets an empty explanation and no command; only input
    // monitoring passes toggleCommand.
    m_services.hints->show(listNameFor(anchor), whatToDo, command);
}

void PermissionsPage::refresh(bool probeAudio)
{
    // No speech permission exists here: recognition runs on this computer.
    if (m_speech != PermissionStatus::granted)
        requestSpeech();
    // Input is read fresh each time, and any answer but granted becomes needsSettings.
    setInput(m_services.inputMonitoringGranted() ? PermissionStatus::granted : PermissionStatus::needsSettings);

    // Hides the hint once the item it was shown for is granted; the audio case is handled in
    // applyAudioEvidence.
    if (m_hintFor == inputItem && m_input == PermissionStatus::granted) {
        m_services.hints->hide();
        m_hintFor.clear();
    } else if (m_hintFor == speechItem && m_speech == PermissionStatus::granted) {
        m_services.hints->hide();
        m_hintFor.clear();
    }

    // Checks again only when audio was not heard during this display, no probe is running and no
    // row is busy.
    if (probeAudio && !m_audioHeard && !m_audioProbeInFlight && m_busyItem.isEmpty())
        startProbe({}); // the row keeps its status while it is checked again
}

void PermissionsPage::audioAction()
{
    // unknown, prompted, granted and denied all start a probe through requestAudio, which is
    // dropped while one is already running.
    if (m_audio == PermissionStatus::needsSettings || m_audio == PermissionStatus::unconfirmed)
        openSettings(audioRowId, audioItem);
    else
        requestAudio();
}

void PermissionsPage::inputAction()
{
    // The state before the request decides whether the hint opens. refresh(true) then sets the row
    // from a fresh read, so if the request made listening possible, the hint just opened is hidden
    // again.
    const bool grantedBefore = m_services.inputMonitoringGranted();
    m_services.requestInputMonitoring();
    if (!grantedBefore)
        openSettings(inputRowId, inputItem);
    refresh(true);
}

void PermissionsPage::setAudio(PermissionStatus status, const QString& detail)
{
    m_audio = status;
    m_audioRow->setStatus(status, detail);
    updateWarning();
}

void PermissionsPage::setInput(PermissionStatus status)
{
    // Computed before m_input changes, so the hotkey is reinstalled only on the step into granted,
    // not on every refresh that finds it already granted.
    const bool turnedGranted = status == PermissionStatus::granted && m_input != PermissionStatus::granted;
    m_input = status;
    m_inputRow->setStatus(
        status, status == PermissionStatus::needsSettings
                    ? L10n::tr(QStringLiteral("这个桌面不允许应用监听按键；可以在系统设置的键盘快捷键里添加命令 vantorel --toggle。"))
                    : QString());
    // The double tap can take over from the combination now.
    if (turnedGranted)
        m_services.reinstallHotkey();
}

void PermissionsPage::setBusyItem(const QString& item)
{
    m_busyItem = item;
    m_audioRow->setBusy(item == audioItem);
    m_speechRow->setBusy(item == speechItem);
    m_inputRow->setBusy(item == inputItem);
}

void PermissionsPage::updateWarning()
{
    // Input monitoring is optional and never shows the warning.
    m_warning->setVisible(m_audio != PermissionStatus::granted || m_speech != PermissionStatus::granted);
}

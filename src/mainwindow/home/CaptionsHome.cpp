/*
 * Builds the captions home page inside a scroll area and keeps every part of it in step with the
 * session state. Signals from the quick controls are forwarded to the state as toggle, pause or
 * resume, compact and display. State signals drive five refresh methods; each reads the state
 * afresh and does nothing once the state is gone. The supported meeting locales load
 * asynchronously each time the page is shown, and a generation ticket discards any load overtaken
 * by a newer one.
 */
#include "mainwindow/home/CaptionsHome.h"

#include "calendar/views/CalendarMeetingCard.h"
#include "calendar/views/CalendarMeetingPicker.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/PageScrollArea.h"
#include "mainwindow/home/CaptionsHomeRules.h"
#include "mainwindow/home/HomeCaptionControls.h"
#include "mainwindow/home/HomeLanguagePickers.h"
#include "mainwindow/home/RecentTranscripts.h"
#include "mainwindow/home/SummaryConsentCard.h"
#include "session/CaptionState.h"
#include "session/MeetingLanguages.h"
#include "session/ports/SpeechModels.h"
#include "session/preferences/LocaleIdentifier.h"
#include "shell/GlobalHotkey.h"
#include "views/HomeCaptionPreview.h"
#include "views/HomeSymbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A 1 px rule across the column.
class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor ink = VTColor::textPrimary().resolve(this);
        // The alpha is set outright, not scaled, so the rule is drawn at 12 % whatever the text
        // colour's own alpha.
        ink.setAlphaF(0.12f);
        QPainter(this).fillRect(rect(), ink);
    }
};

} // namespace

CaptionsHome::CaptionsHome(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_status(new VTLabel({}, VTColor::textSecondary()))
    , m_hint(new QWidget)
    , m_hintText(new VTLabel({}, VTColor::warning()))
    , m_preview(new HomeCaptionPreview)
    , m_controls(new HomeCaptionControls)
    , m_hotkey(new VTLabel({}, VTColor::textSecondary()))
    , m_pickers(new HomeLanguagePickers(state))
    , m_meeting(new CalendarMeetingCard(state.calendarCoordinator(), state.running() || state.starting()))
    , m_consent(new SummaryConsentCard(state))
    , m_recent(new RecentTranscripts(state, 2))
{
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(32, 0, 32, 32);
    auto* columnHolder = new QWidget;
    columnHolder->setMaximumWidth(maximumColumnWidth);
    // The column takes the page's width up to its maximum and stays at the
    // left; the space past its maximum is left empty.
    pageLayout->addWidget(columnHolder, 1);
    pageLayout->addStretch(0);
    vtPageScrollArea(this, page);

    auto* column = new QVBoxLayout(columnHolder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    QFont statusFont = m_status->font();
    statusFont.setPixelSize(13);
    m_status->setFont(statusFont);
    m_status->setObjectName(QStringLiteral("vt-main-listening-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    auto* hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(6);
    hintRow->addWidget(new HomeSymbolView(QStringLiteral("person.crop.circle.badge.exclamationmark"),
                                          VTColor::warning(), 16));
    m_hintText->setTextFormat(Qt::PlainText);
    m_hintText->setWordWrap(true);
    hintRow->addWidget(m_hintText, 1);
    column->addWidget(m_hint);

    column->addWidget(m_preview);

    auto* controlsBlock = new QVBoxLayout;
    controlsBlock->setSpacing(8);
    controlsBlock->addWidget(m_controls);
    QFont small = m_hotkey->font();
    small.setPixelSize(11);
    m_hotkey->setFont(small);
    m_hotkey->setTextFormat(Qt::PlainText);
    controlsBlock->addWidget(m_hotkey);
    column->addLayout(controlsBlock);

    column->addWidget(new Divider);
    column->addWidget(m_pickers);
    column->addWidget(m_meeting);
    column->addWidget(m_consent);
    column->addWidget(m_recent);
    column->addStretch();

    connect(m_controls, &HomeCaptionControls::toggleRequested, this, [this] {
        if (m_state)
            m_state->toggle();
    });
    // Pause works as a toggle: it resumes when paused, pauses otherwise, and is ignored once the
    // state is gone.
    connect(m_controls, &HomeCaptionControls::pauseRequested, this, [this] {
        if (!m_state)
            return;
        if (m_state->paused())
            m_state->resume();
        else
            m_state->pause();
    });
    connect(m_controls, &HomeCaptionControls::compactToggled, this, [this](bool compact) {
        if (m_state)
            m_state->setCompactCaptions(compact);
    });
    connect(m_controls, &HomeCaptionControls::displayChosen, this, [this](const QString& display) {
        if (m_state)
            m_state->setCaptionDisplay(display);
    });

    // refreshStatus follows both the status text and silentTooLong, because silentTooLong picks
    // the line's colour.
    connect(&state, &CaptionState::statusChanged, this, &CaptionsHome::refreshStatus);
    connect(&state, &CaptionState::silentTooLongChanged, this, &CaptionsHome::refreshStatus);
    // The hint depends on both the session token and the hint text, so a change to either
    // re-evaluates it.
    connect(&state, &CaptionState::sessionTokenChanged, this, &CaptionsHome::refreshHint);
    connect(&state, &CaptionState::loginHintChanged, this, &CaptionsHome::refreshHint);
    // Any of these signals rebuilds the whole preview from the state. A state field read by
    // refreshPreview but missing from this list would leave the preview stale until a listed
    // signal fires.
    for (auto signal : {&CaptionState::chunksChanged, &CaptionState::pendingEnChanged,
                        &CaptionState::pendingDraftChanged, &CaptionState::translationPausedChanged,
                        &CaptionState::runningChanged, &CaptionState::startingChanged, &CaptionState::statusChanged,
                        &CaptionState::silentTooLongChanged, &CaptionState::compactCaptionsChanged,
                        &CaptionState::captionDisplayChanged, &CaptionState::captionSurfaceChanged,
                        &CaptionState::targetLangChanged})
        connect(&state, signal, this, &CaptionsHome::refreshPreview);
    // The same holds for the controls and the meeting card's running flag. Running and starting
    // are both listed because refreshControls combines them.
    for (auto signal : {&CaptionState::runningChanged, &CaptionState::startingChanged, &CaptionState::pausedChanged,
                        &CaptionState::switchingMeetingLanguageChanged, &CaptionState::resumingChanged,
                        &CaptionState::compactCaptionsChanged, &CaptionState::captionDisplayChanged})
        connect(&state, signal, this, &CaptionsHome::refreshControls);
    connect(&GlobalHotkey::displayRevision(), &HotkeyDisplayRevision::valueChanged, this, &CaptionsHome::refreshHotkey);

    // Each refresh runs once here, so the page is complete before any signal arrives.
    refreshStatus();
    refreshHint();
    refreshPreview();
    refreshControls();
    refreshHotkey();
}

void CaptionsHome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A new load starts on every show; the coroutine is not awaited, so the show event returns at
    // once.
    loadLocales();
}

QCoro::Task<> CaptionsHome::loadLocales()
{
    // Advancing first invalidates the ticket of any load still waiting, so only the newest load
    // reaches the pickers.
    const Generation::Ticket ticket = m_loads.advance();
    if (!m_state)
        co_return;
    m_state->meetingLanguages().refreshInstalledLocales();
    const QStringList keys = (co_await m_state->models().supportedLocales()).locales;
    if (!ticket || !m_state)
        co_return; // shown again meanwhile, or the page is gone
    // Model keys become locale identifiers, sorted so the pickers list them in a stable order.
    QStringList identifiers = LocaleIdentifier::fromModelKeys(keys);
    identifiers.sort();
    m_pickers->setSupportedLocales(identifiers);
    // Counted and signalled only for loads that completed without being overtaken.
    ++m_localeLoads;
    Q_EMIT localesLoaded();
}

void CaptionsHome::refreshStatus()
{
    if (!m_state)
        return;
    m_status->setText(m_state->status());
    m_status->setColour(m_state->silentTooLong() ? VTColor::warning() : VTColor::textSecondary());
}

void CaptionsHome::refreshHint()
{
    if (!m_state)
        return;
    m_hintText->setText(m_state->loginHint());
    // The hint shows only while there is no session token and the hint text is non-empty; an empty
    // hint hides the row even when signed out.
    const bool shown = m_state->sessionToken().isEmpty() && !m_state->loginHint().isEmpty();
    m_hint->setHidden(!shown);
}

void CaptionsHome::refreshPreview()
{
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    const CaptionsHomeRules::PreviewLines lines = CaptionsHomeRules::previewLines(s);
    HomeCaptionPreviewContent content;
    content.source = lines.source;
    content.translation = lines.translation;
    content.status = s.status();
    content.warning = s.silentTooLong();
    content.compact = s.compactCaptions();
    content.display = s.captionDisplay();
    // desktop is true only for the surface named "window"; any other surface value counts as not
    // desktop.
    content.desktop = s.captionSurface() == QLatin1String("window");
    content.isExample = CaptionsHomeRules::previewIsIdle(s);
    m_preview->setContent(content);
}

void CaptionsHome::refreshControls()
{
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    // The four flags are passed by position: running or starting, running, paused, and switching
    // language or resuming. Their order must match the flags type of HomeCaptionControls.
    m_controls->setFlags({s.running() || s.starting(), s.running(), s.paused(),
                          s.switchingMeetingLanguage() || s.resuming()});
    m_controls->setCompact(s.compactCaptions());
    m_controls->setDisplay(s.captionDisplay());
    // The meeting card gets the same running-or-starting value it was given at construction.
    m_meeting->setRunning(s.running() || s.starting());
}

void CaptionsHome::refreshHotkey()
{
    // The text follows only the hotkey in force; unlike the help page, the double-tap display is
    // not consulted here.
    m_hotkey->setText(CaptionsHomeRules::hotkeyHint(GlobalHotkey::inForceDisplay()));
}

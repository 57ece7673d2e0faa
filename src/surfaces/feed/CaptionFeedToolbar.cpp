/*
 * The constructor builds four symbol buttons in Action order, stores them indexed by the enum,
 * chains their tab order, and sends each click to press(). refresh() derives every symbol, text,
 * enabled flag and visibility from the session again; it runs on each listed session signal, with
 * the UI-language signal queued. The settings popover is created on first open and held in a
 * QPointer. Its dismissal is reported as settingsDismissed only when it did not close through
 * setSettingsOpen(false), which m_closing marks. paintEvent draws a translucent pill inset by
 * kOuter, with a hairline outline.
 */
#include "surfaces/feed/CaptionFeedToolbar.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "session/CaptionState.h"
#include "session/ports/CaptionSurfaces.h"
#include "surfaces/controls/CaptionSettingsPopover.h"
#include "surfaces/feed/CaptionSymbolButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
// kOuter is the transparent margin around the capsule; kPaddingX and kPaddingY are the padding
// inside it.
constexpr int kSpacing = 6;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 5;
constexpr int kOuter = 8;
constexpr double kCapsuleOpacity = 0.55;
constexpr double kOutlineOpacity = 0.45;
constexpr int kButtonRadius = 6;
} // namespace

CaptionFeedToolbar::CaptionFeedToolbar(CaptionState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("caption-toolbar"));
    auto* row = new QHBoxLayout(this);
    // Each margin is the outer margin plus the capsule padding: 16 px left and right, 13 px top
    // and bottom.
    row->setContentsMargins(kOuter + kPaddingX, kOuter + kPaddingY, kOuter + kPaddingX, kOuter + kPaddingY);
    row->setSpacing(kSpacing);
    // This list must follow the enum's order, since m_buttons is indexed by the enum's value. The
    // symbol stays empty until refresh() sets it.
    for (const Action action : {Action::pause, Action::stop, Action::compact, Action::settings}) {
        auto* button = new CaptionSymbolButton({}, symbolSize, this);
        button->setRadius(kButtonRadius);
        button->setLabelColour(VTColor::textSecondary());
        connect(button, &QAbstractButton::clicked, this, [this, action] { press(action); });
        row->addWidget(button);
        m_buttons[std::size_t(action)] = button;
    }
    // The tab order follows the array order; Qt's focus chain skips hidden buttons.
    for (std::size_t i = 1; i < m_buttons.size(); ++i)
        setTabOrder(m_buttons[i - 1], m_buttons[i]);

    for (auto signal : {&CaptionState::runningChanged, &CaptionState::pausedChanged, &CaptionState::resumingChanged,
                        &CaptionState::switchingMeetingLanguageChanged, &CaptionState::compactCaptionsChanged})
        connect(&m_state, signal, this, &CaptionFeedToolbar::refresh);
    // Queued: the session switches the text lookups after telling its observers.
    connect(&m_state, &CaptionState::uiLanguageChanged, this, &CaptionFeedToolbar::refresh, Qt::QueuedConnection);
    // The first refresh fills in symbols and texts before the toolbar is first shown.
    refresh();
}

CaptionFeedToolbar::~CaptionFeedToolbar()
{
    // Deleting the open popover closes it: that is no dismissal to report.
    if (m_popover)
        m_popover->disconnect(this);
}

void CaptionFeedToolbar::refresh()
{
    const bool running = m_state.running();
    const bool paused = m_state.paused();
    // The tooltip and the accessible name get the same translated text.
    auto set = [](CaptionSymbolButton* button, const QString& symbol, const QString& source) {
        const QString text = L10n::tr(source);
        button->setSymbol(symbol);
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    CaptionSymbolButton* pause = button(Action::pause);
    set(pause, paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"),
        paused ? QStringLiteral("继续字幕") : QStringLiteral("暂停字幕"));
    // The enabled state is kept up to date even while the button is hidden.
    pause->setEnabled(!m_state.resuming() && !m_state.switchingMeetingLanguage());
    set(button(Action::stop), QStringLiteral("stop.fill"), QStringLiteral("停止字幕"));
    set(button(Action::compact),
        m_state.compactCaptions() ? QStringLiteral("rectangle.expand.vertical")
                                  : QStringLiteral("rectangle.compress.vertical"),
        QStringLiteral("紧凑字幕"));
    set(button(Action::settings), QStringLiteral("gearshape"), QStringLiteral("字幕设置"));
    // These two are hidden, not disabled, while not running, so presentActions() leaves them out.
    pause->setVisible(running);
    button(Action::stop)->setVisible(running);
    // Resizing and updating the geometry let the host pick up the narrower size when two buttons
    // vanish.
    adjustSize();
    updateGeometry();
}

void CaptionFeedToolbar::press(Action action)
{
    switch (action) {
    case Action::pause:
        // Decides from the session's paused state at the moment of the click, not from the symbol
        // shown.
        if (m_state.paused())
            m_state.resume();
        else
            m_state.pause();
        break;
    case Action::stop:
        // The session stops first, then the surfaces hide, within the same click.
        m_state.stop(trAny(QStringLiteral("已停止")));
        m_state.surfaces().hide();
        break;
    case Action::compact:
        // The setter stores it, restyles the panel and places it again.
        m_state.setCompactCaptions(!m_state.compactCaptions());
        break;
    case Action::settings:
        // The toolbar does not open anything itself; the feed decides and calls setSettingsOpen().
        Q_EMIT settingsPressed();
        break;
    }
}

QList<CaptionFeedToolbar::Action> CaptionFeedToolbar::presentActions() const
{
    QList<Action> out;
    for (const Action action : {Action::pause, Action::stop, Action::compact, Action::settings}) {
        // isHidden reads the button's own flag, so the answer is right even while the toolbar
        // itself is not shown.
        if (!button(action)->isHidden())
            out.append(action);
    }
    return out;
}

std::optional<CaptionFeedToolbar::Action> CaptionFeedToolbar::focusedAction() const
{
    for (const Action action : {Action::pause, Action::stop, Action::compact, Action::settings}) {
        if (button(action)->hasFocus())
            return action;
    }
    return std::nullopt;
}

CaptionSettingsPopover* CaptionFeedToolbar::popover() const
{
    return m_popover;
}

bool CaptionFeedToolbar::settingsOpen() const
{
    // False when the popover was never made, has been deleted (the QPointer reads null), or is
    // closed.
    return m_popover && m_popover->isVisible();
}

void CaptionFeedToolbar::setSettingsOpen(bool open)
{
    // Does nothing when the state already matches, or when called again while a close is in
    // progress.
    if (open == settingsOpen() || m_closing)
        return;
    if (!open) {
        // The flag covers the close, so the dismissed signal it raises is not passed on as
        // settingsDismissed; a close the feed asked for is not a dismissal.
        m_closing = true;
        m_popover->close();
        m_closing = false;
        return;
    }
    // Created once, parented to the toolbar, and reused on later opens.
    if (!m_popover) {
        m_popover = new CaptionSettingsPopover(m_state, this);
        connect(m_popover, &CaptionSettingsPopover::dismissed, this, [this] {
            if (!m_closing)
                Q_EMIT settingsDismissed();
        });
    }
    // Anchored to the settings button.
    m_popover->openAt(button(Action::settings));
}

QRect CaptionFeedToolbar::capsuleRect() const
{
    // With kOuter 8, a 100 by 40 toolbar gives a capsule from (8, 8) to (92, 32).
    return rect().adjusted(kOuter, kOuter, -kOuter, -kOuter);
}

void CaptionFeedToolbar::paintEvent(QPaintEvent*)
{
    const QRectF capsule = QRectF(capsuleRect());
    // The capsule is empty when the toolbar is 16 px or less in either direction; nothing is
    // painted then.
    if (capsule.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = VTColor::notchBackground().resolve(this);
    // Multiplying keeps any alpha the theme colour already has; for example, 0.8 becomes 0.44.
    fill.setAlphaF(fill.alphaF() * kCapsuleOpacity);
    // Half the height as the radius gives the capsule fully round ends.
    const double radius = capsule.height() / 2;
    QPainterPath path;
    // The half-pixel inset puts the 1 px outline on pixel centres inside the capsule.
    path.addRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    // A hairline outline: on the light island the capsule's fill is the island's own colour.
    QColor edge = VTColor::textTertiary().resolve(this);
    edge.setAlphaF(edge.alphaF() * kOutlineOpacity);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(path);
}

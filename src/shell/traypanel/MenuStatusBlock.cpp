/*
 * Builds the tray panel's status card from the session's caption state and keeps it current. State
 * signals run refresh, which picks a StatusCardLook and gives its colours to the light, glyph,
 * labels and meter; audio level changes go straight to the meter. When running flips, applyLook
 * blends the background from the old colour to the new one along a spring, and the light glows.
 * paintEvent draws that blended rounded card and the light's halo beneath the child widgets.
 * setDevices rebuilds the device row and the switcher menu, and a menu choice is reported only
 * through deviceChosen.
 */
#include "shell/traypanel/MenuStatusBlock.h"

#include "BrimwellKit/SpringCurve.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTElision.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "session/CaptionState.h"
#include "shell/traypanel/MenuLevelGlyph.h"
#include "shell/traypanel/MenuLevelMeter.h"
#include "shell/traypanel/MenuStatusLight.h"
#include "shell/traypanel/PanelText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr qreal cornerRadius = 10;
// runningSpring supplies the duration and easing of the background blend in applyLook.
const SpringCurve runningSpring(0.35, 0.85);

QColor blend(const QColor& from, const QColor& to, qreal t)
{
    // The spring overshoots a little: keep the blend inside the two colours.
    t = std::clamp(t, 0.0, 1.0);
    // Every channel, alpha included, moves linearly: at t = 0.5, an alpha going from 0.2 to 1.0
    // gives 0.6.
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}
} // namespace

MenuStatusBlock::MenuStatusBlock(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_light(new MenuStatusLight(this))
    , m_glyph(new MenuLevelGlyph(this))
    , m_title(new VTLabel(QString(), this))
    , m_status(new VTLabel(QString(), this))
    , m_meter(new MenuLevelMeter(this))
    , m_device(new VTLabel(QString(), VTColor::textSecondary(), this))
    , m_switcher(new VTButton(VTButton::Style::Plain, QString(), this))
    , m_menu(new QMenu(m_switcher))
{
    setObjectName(QStringLiteral("vt-menu-status"));
    setAttribute(Qt::WA_StyledBackground, false);

    m_title->setObjectName(QStringLiteral("vt-menu-status-title"));
    m_title->setFont(PanelText::sized(font(), 13, QFont::Medium));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);

    m_status->setObjectName(QStringLiteral("vt-menu-status-line"));
    m_status->setFont(PanelText::sized(font(), 11));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::NoTextInteraction);

    m_meter->setObjectName(QStringLiteral("vt-menu-level"));
    m_meter->setAccessibleName(L10n::tr(QStringLiteral("音频电平")));

    m_device->setObjectName(QStringLiteral("vt-menu-device"));
    m_device->setFont(PanelText::sized(font(), 11));
    m_device->setTextFormat(Qt::PlainText);
    // An Ignored horizontal policy lets the device label shrink below its text's width, and
    // elideDevice then cuts the text to whatever width the label gets.
    m_device->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_device->setMinimumWidth(0);

    m_switcher->setObjectName(QStringLiteral("vt-menu-output-switcher"));
    m_switcher->setText(L10n::tr(QStringLiteral("切换")));
    m_switcher->setFont(PanelText::sized(font(), 11));
    m_switcher->setRadius(6);
    m_switcher->setFocusPolicy(Qt::StrongFocus);
    m_switcher->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The menu pops up at the switcher's bottom-left corner, mapped to global coordinates.
    connect(m_switcher, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_switcher->mapToGlobal(QPoint(0, m_switcher->height()))); });

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(m_light, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_glyph, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_title, 1, Qt::AlignVCenter);

    auto* outputRow = new QHBoxLayout;
    outputRow->setSpacing(6);
    outputRow->addWidget(m_device, 1);
    outputRow->addWidget(m_switcher, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addLayout(statusRow);
    column->addWidget(m_status);
    column->addWidget(m_meter);
    column->addLayout(outputRow);

    // Each of these signals recomputes the whole look; level changes, which come often, take the
    // lighter path below.
    for (auto signal : {&CaptionState::runningChanged, &CaptionState::audioStalledChanged,
                        &CaptionState::silentTooLongChanged, &CaptionState::statusChanged,
                        &CaptionState::uiLanguageChanged})
        connect(&state, signal, this, &MenuStatusBlock::refresh);
    connect(&state, &CaptionState::audioLevelChanged, this, &MenuStatusBlock::refreshLevel);

    // m_running is seeded before the first refresh, so refresh sees no change and applies the look
    // without a spring or a glow.
    m_running = state.running();
    refresh();
    // The first level is taken without sliding.
    m_meter->setLevel(state.audioLevel(), false);
    refreshDeviceRow();
}

QAbstractButton* MenuStatusBlock::switcher() const
{
    return m_switcher;
}

QString MenuStatusBlock::title() const
{
    return m_title->text();
}

QString MenuStatusBlock::statusText() const
{
    return m_status->text();
}

QString MenuStatusBlock::currentDevice() const
{
    // When there is no default id, or the id is not in the list, the name is empty.
    if (!m_currentId)
        return {};
    for (const auto& device : m_devices) {
        if (device.id == *m_currentId)
            return device.name;
    }
    return {};
}

void MenuStatusBlock::setDevices(const QList<AudioDevices::Device>& devices, std::optional<uint32_t> currentId)
{
    m_devices = devices;
    m_currentId = currentId;
    refreshDeviceRow();
}

void MenuStatusBlock::refreshDeviceRow()
{
    const QString current = currentDevice();
    // An empty device name shows as a question mark in the row, while the switcher's accessible
    // name uses a separately looked-up text instead.
    m_deviceFull = L10n::tr(QStringLiteral("正在听：%@"), {current.isEmpty() ? QStringLiteral("?") : current});
    elideDevice();
    m_switcher->setText(L10n::tr(QStringLiteral("切换")));
    m_switcher->setAccessibleName(L10n::tr(QStringLiteral("切换音频来源，当前 %@"),
                                           {current.isEmpty() ? L10n::tr(QStringLiteral("未知设备")) : current}));
    // Rebuilt from within an item's own trigger (a choice refreshes the list):
    // the old items go only once that call has returned.
    for (QAction* old : m_menu->actions()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    for (const auto& device : m_devices) {
        // Compared by sink, not by name: two sinks may share a description.
        const bool isCurrent = m_currentId && device.id == *m_currentId;
        // PanelText::menuItem doubles each '&' so a device name shows as itself, and the current
        // device gets a trailing check mark.
        QAction* item = m_menu->addAction(PanelText::menuItem(device.name) + (isCurrent ? QStringLiteral(" \u2713") : QString()));
        item->setData(device.id);
        const uint32_t id = device.id;
        // The id is captured by value, so each item reports its own device even after m_devices is
        // replaced.
        connect(item, &QAction::triggered, this, [this, id] { Q_EMIT deviceChosen(id); });
    }
}

void MenuStatusBlock::elideDevice()
{
    // Before the label has been given a width, the text is cut to 200 pixels; resizeEvent cuts it
    // again to the real width.
    const int room = m_device->width() > 0 ? m_device->width() : 200;
    m_device->setText(m_device->fontMetrics().elidedText(m_deviceFull, Qt::ElideRight, room));
    // describe gets the uncut text, so the full name is still available while the label shows a
    // shortened one.
    VTElision::describe(m_device, m_deviceFull);
}

void MenuStatusBlock::refresh()
{
    const bool running = m_state.running();
    // Only a flip of running animates; a change of the stall or silence flags alone applies the
    // new look at once.
    const bool changed = running != m_running;
    m_running = running;
    m_look = StatusCardLook::of(running, m_state.audioStalled(), m_state.silentTooLong());
    m_title->setText(m_look.title);
    m_status->setText(m_state.status());
    // The meter shows only while captions run.
    m_meter->setVisible(running);
    applyLook(changed);
    if (changed)
        m_light->glow();
}

void MenuStatusBlock::refreshLevel()
{
    m_meter->setLevel(m_state.audioLevel());
}

QColor MenuStatusBlock::backgroundColour() const
{
    // The token is resolved against this widget, whose appearance applyLook may force to dark.
    const QColor target = m_look.background.resolve(this);
    // m_fromBackground is valid only while a spring runs; at all other times the card shows the
    // plain target colour.
    return m_fromBackground.isValid() ? blend(m_fromBackground, target, m_transition) : target;
}

void MenuStatusBlock::applyLook(bool animated)
{
    // The colour now on screen, a mid-blend one included, is read before the appearance is forced,
    // so the new spring starts from what was drawn.
    const QColor before = backgroundColour();
    // A running card is always the dark variant of the tokens.
    VTAppearance::force(this, m_running ? std::optional(VTAppearanceMode::Dark) : std::nullopt);
    m_light->setColour(m_look.light);
    m_glyph->setColour(m_look.glyph);
    m_title->setColour(*m_look.titleColour.token);
    m_status->setColour(*m_look.statusLine.token);
    m_meter->setColours(m_look.meterTrack, m_look.meterFill);
    // A spring that is still running is stopped, which deletes it; the new spring starts from the
    // colour captured above.
    if (m_spring)
        m_spring->stop();
    if (!animated) {
        m_fromBackground = QColor();
        m_transition = 1.0;
        update();
        return;
    }
    m_fromBackground = before;
    m_transition = 0.0;
    auto* spring = new QVariantAnimation(this);
    spring->setStartValue(0.0);
    spring->setEndValue(1.0);
    spring->setDuration(runningSpring.durationMs());
    spring->setEasingCurve(runningSpring.easing());
    connect(spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_transition = value.toReal();
        update();
    });
    // On finish, the start colour is cleared, so backgroundColour falls back to the target, which
    // follows later appearance changes.
    connect(spring, &QVariantAnimation::finished, this, [this] {
        m_fromBackground = QColor();
        m_transition = 1.0;
        update();
    });
    m_spring = spring;
    spring->start(QAbstractAnimation::DeleteWhenStopped);
}

void MenuStatusBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, backgroundColour());
    // The card paints the halo because it spreads glowRadius past the light's own box. Its radius
    // is 4 + 8 = 12, and its alpha falls from 0.75 × strength at the centre to 0 at the edge.
    if (const qreal strength = m_light->glowStrength(); strength > 0) {
        const QPointF centre = QRectF(m_light->geometry()).center();
        const qreal reach = MenuStatusLight::side / 2.0 + MenuStatusLight::glowRadius;
        QColor halo = VTColor::brand().resolve(this);
        QRadialGradient gradient(centre, reach);
        halo.setAlphaF(0.75 * strength);
        gradient.setColorAt(0.0, halo);
        halo.setAlphaF(0.0);
        gradient.setColorAt(1.0, halo);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, reach, reach);
    }
}

void MenuStatusBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width changes the room for the device text, so it is elided again.
    elideDevice();
}

bool MenuStatusBlock::event(QEvent* event)
{
    // An appearance change alters what the tokens resolve to, so the card repaints its background
    // and halo.
    if (event->type() == VTAppearance::changeEventType())
        update();
    return QWidget::event(event);
}

/*
 * Tracks whether the UI is light or dark: the system mode comes from the portal's color-scheme
 * when it states one, else from the lightness of the application palette. Portal changes and
 * application palette changes both run recompute, which may first replace the application palette
 * and then, when the mode changed, sends the custom change event to every widget and emits
 * systemChanged. Forcing stores a mode name in a dynamic property and notifies the subtree; the
 * shared instance's event filter gives each shown window the palette of its nearest forcing
 * ancestor.
 */
#include "foundation/ui/VTAppearance.h"

#include "foundation/ui/VTPalette.h"
#include "platform/PortalSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
} // namespace

VTAppearance& VTAppearance::shared()
{
    // Built on the first call, parented to qApp and set to drive the application palette; later
    // calls return the same instance.
    static VTAppearance* instance = [] {
        auto* appearance = new VTAppearance(&PortalSettings::shared(), qApp);
        appearance->setDrivesApplicationPalette(true);
        return appearance;
    }();
    return *instance;
}

VTAppearance::VTAppearance(PortalSettings* portal, QObject* parent) : QObject(parent)
{
    if (portal) {
        // Reads the current value once; an unreadable or unstated value leaves m_portalScheme
        // empty.
        if (const auto value = portal->read(appearanceGroup, colorSchemeKey))
            m_portalScheme = fromColorScheme(*value);
        connect(portal, &PortalSettings::settingChanged, this,
                [this](const QString& group, const QString& key, const QVariant& value) {
                    // Other portal settings are ignored.
                    if (group != appearanceGroup || key != colorSchemeKey)
                        return;
                    m_portalScheme = fromColorScheme(value);
                    recompute();
                });
    }
    // A filter on qApp sees its palette changes and, being on the application object, every
    // widget's Show event too.
    if (qApp)
        qApp->installEventFilter(this);
    // The starting mode is set without emitting systemChanged.
    m_system = m_portalScheme.value_or(paletteAppearance());
}

void VTAppearance::setDrivesApplicationPalette(bool on)
{
    m_drivesPalette = on;
    syncApplicationPalette();
}

bool VTAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // Window palettes are synced on Show only by the shared instance, although every instance with
    // an application installs the filter.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp)
        recompute();
    else if (event->type() == QEvent::Show && watched->isWidgetType() && this == &shared())
        syncWindowPalette(static_cast<QWidget*>(watched));
    return false;
}

void VTAppearance::syncApplicationPalette()
{
    // m_syncingPalette blocks re-entry while setPalette delivers its own change events.
    if (!qApp || m_syncingPalette)
        return;
    // Not driving, or no stated preference, both want no design palette.
    const std::optional<VTAppearanceMode> wanted = m_drivesPalette ? m_portalScheme : std::nullopt;
    // Skips when the wanted mode is already applied; m_appliedPalette starts empty, so with no
    // preference the platform palette is never touched.
    if (wanted == m_appliedPalette)
        return;
    m_syncingPalette = true;
    m_appliedPalette = wanted;
    // An empty palette hands every role back to the platform's.
    QApplication::setPalette(wanted ? VTPalette::of(*wanted) : QPalette());
    m_syncingPalette = false;
}

void VTAppearance::recompute()
{
    // The palette is synced first, so when the preference is withdrawn the mode is read from the
    // restored platform palette rather than from the design palette.
    syncApplicationPalette();
    const VTAppearanceMode next = m_portalScheme.value_or(paletteAppearance());
    // No event or signal when the mode is unchanged.
    if (next == m_system)
        return;
    m_system = next;
    // Only the shared instance notifies widgets, because VTAppearance::of falls back to its system
    // mode.
    if (this == &shared()) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            QEvent change(changeEventType());
            QCoreApplication::sendEvent(widget, &change);
            widget->update();
        }
    }
    Q_EMIT systemChanged(m_system);
}

VTAppearanceMode VTAppearance::paletteAppearance()
{
    // Judges by the active Window colour: lightness below 128 of 255 is dark, e.g. a #303030
    // window (lightness 48) reads as dark.
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    return window.lightness() < 128 ? VTAppearanceMode::Dark : VTAppearanceMode::Light;
}

VTAppearanceMode VTAppearance::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto mode = forced(w))
            return *mode;
    }
    return shared().system();
}

std::optional<VTAppearanceMode> VTAppearance::forced(const QWidget* widget)
{
    // A null widget or an unset property means not forced; any set value counts as forced, and an
    // unknown name reads as light.
    const QVariant value = widget ? widget->property(propertyName) : QVariant();
    if (!value.isValid())
        return std::nullopt;
    return fromName(value.toString());
}

void VTAppearance::force(QWidget* widget, std::optional<VTAppearanceMode> mode)
{
    if (!widget)
        return;
    shared(); // shows windows opened from inside the widget in its palette
    // An empty QVariant clears the property, which is how forcing stops.
    widget->setProperty(propertyName, mode ? QVariant(name(*mode)) : QVariant());
    VTPalette::apply(widget, mode);
    notify(widget);
}

void VTAppearance::notify(QWidget* root)
{
    // The root first, then every descendant; child windows among them get their palette synced
    // too, since a change above them changes what they inherit.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (widget != root && widget->isWindow())
            syncWindowPalette(widget);
        QEvent change(changeEventType());
        QCoreApplication::sendEvent(widget, &change);
        widget->update();
    }
}

void VTAppearance::syncWindowPalette(QWidget* window)
{
    // A window forcing its own mode keeps it. The search starts at the parent and stops at the
    // first forcing ancestor; with none, the mode stays empty.
    if (!window->isWindow() || forced(window))
        return;
    std::optional<VTAppearanceMode> mode;
    for (const QWidget* w = window->parentWidget(); w && !mode; w = w->parentWidget())
        mode = forced(w);
    // Skips when the window already carries that palette, so repeated Show events cost nothing.
    if (mode == VTPalette::applied(window))
        return;
    VTPalette::apply(window, mode);
    // A combo box's list draws its items from its own palette's explicit roles
    // only (the rest from the application's menu palette), so it gets the palette
    // explicitly too.
    const auto views = window->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views)
        VTPalette::apply(view, mode);
}

VTAppearanceMode VTAppearance::fromName(const QString& name)
{
    return name == QLatin1String("dark") ? VTAppearanceMode::Dark : VTAppearanceMode::Light;
}

QString VTAppearance::name(VTAppearanceMode mode)
{
    return mode == VTAppearanceMode::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

std::optional<VTAppearanceMode> VTAppearance::fromColorScheme(const QVariant& value)
{
    bool ok = false;
    // Non-numeric values fail toUInt; 0 or any number other than 1 and 2 also states no
    // preference.
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return VTAppearanceMode::Dark;
    if (scheme == 2)
        return VTAppearanceMode::Light;
    return std::nullopt;
}

QEvent::Type VTAppearance::changeEventType()
{
    // Registered on the first call only, so every caller compares against the same type.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

/*
 * Turns the screens QGuiApplication reports into ScreenInfo values, flipped into bottom-left
 * coordinates about the primary screen's bottom edge and numbered by name through
 * ScreenIdRegistry. A simulated housing from the environment is applied to each listing. Screen
 * additions, removals, primary changes and geometry changes all restart one zero-interval
 * single-shot timer, so a burst of them in one event-loop pass yields a single parametersChanged.
 */
#include "BrimwellKit/QtScreenInfoSource.h"

#include "BrimwellKit/ScreenCoordinates.h"
#include "BrimwellKit/ScreenIdRegistry.h"
#include "BrimwellKit/SimulatedNotch.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenInfoSource& QtScreenInfoSource::shared()
{
    static QtScreenInfoSource* instance = new QtScreenInfoSource; // lives with the process
    return *instance;
}

QtScreenInfoSource::QtScreenInfoSource()
{
    // Restarting a running single-shot timer only reschedules it, which is what merges the
    // signals.
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(0);
    connect(&m_coalesce, &QTimer::timeout, this, &ScreenInfoSource::parametersChanged);
    auto* app = qGuiApp;
    // A new screen is watched before the signal fires, so its later geometry changes are seen too.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        m_coalesce.start();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { m_coalesce.start(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { m_coalesce.start(); });
    // Screens present at construction are watched here; later ones through screenAdded.
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
}

void QtScreenInfoSource::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { m_coalesce.start(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { m_coalesce.start(); });
}

bool QtScreenInfoSource::isBuiltInConnector(const QString& name)
{
    // Prefix match: "eDP-1" counts as built in, "HDMI-1" does not.
    return name.startsWith(QLatin1String("eDP")) || name.startsWith(QLatin1String("LVDS"))
        || name.startsWith(QLatin1String("DSI"));
}

double QtScreenInfoSource::referenceHeight() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    // One past the last row, as QRectF measures it: a primary at (0, 0, 1920, 1080) gives 1080.
    return g.y() + g.height();
}

ScreenInfo QtScreenInfoSource::describe(const QScreen* screen, double referenceHeight)
{
    ScreenInfo info;
    info.name = screen->name();
    info.id = ScreenIdRegistry::idFor(info.name);
    info.frame = ScreenCoordinates::fromQt(QRectF(screen->geometry()), referenceHeight);
    info.visibleFrame = ScreenCoordinates::fromQt(QRectF(screen->availableGeometry()), referenceHeight);
    info.builtIn = isBuiltInConnector(info.name);
    return info;
}

QList<ScreenInfo> QtScreenInfoSource::screens() const
{
    QList<ScreenInfo> list;
    const double reference = referenceHeight();
    for (const QScreen* s : QGuiApplication::screens())
        list.append(describe(s, reference));
    // The environment is read on every call, so the housing follows the variable's present value.
    if (const auto notch = SimulatedNotch::fromEnvironment())
        notch->applyTo(list);
    return list;
}

std::optional<ScreenInfo> QtScreenInfoSource::mainScreen() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    // Looked up through screens() so the main screen carries any simulated housing; screens are
    // matched by name.
    for (const ScreenInfo& s : screens()) {
        if (s.name == primary->name())
            return s;
    }
    return std::nullopt;
}

QScreen* QtScreenInfoSource::qtScreen(const ScreenInfo& screen)
{
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->name() == screen.name)
            return s;
    }
    return nullptr;
}

#pragma once
// The caption feed of one session script on a chosen surface (window, compact
// or island), in light, dark or both side by side, for vt-caption-preview and
// the tests. The script is a session script (tests/support/ScriptedSession.h)
// plus the flags "silentTooLong", "audioStalled", "islandExpanded" (island
// surface; false shows the idle pill) and "mode" ("meeting" or "video").
// Header-only: every .cpp in tests/tools is a program of its own.
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "surfaces/controls/IslandSettingsCard.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/island/IslandExpandedView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace caption_screens {

// What sits behind the caption surface: a neutral desktop, and for the titled
// panel and the island their own background behind the feed.
class Backdrop : public QWidget {
public:
    Backdrop(QString surface, double opacity, QWidget* parent)
        : QWidget(parent), m_surface(std::move(surface)), m_opacity(opacity)
    {
    }
    void setFeed(QWidget* feed) { m_feed = feed; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = VTAppearance::of(this) == VTAppearanceMode::Dark;
        painter.fillRect(rect(), dark ? QColor(0x2b, 0x30, 0x3a) : QColor(0xc9, 0xd3, 0xdf));
        const QRectF panel = m_feed ? QRectF(m_feed->geometry()) : QRectF(rect()).adjusted(16, 16, -16, -16);
        if (m_surface == QLatin1String("window")) {
            QColor fill = VTColor::notchBackground().resolve(this);
            fill.setAlphaF(fill.alphaF() * m_opacity);
            QPainterPath path;
            path.addRoundedRect(panel, 10, 10);
            painter.fillPath(path, fill);
        } else if (m_surface == QLatin1String("island")) {
            QPainterPath path;
            path.addRoundedRect(panel, 22, 22);
            painter.fillPath(path, VTColor::notchBackground().resolve(this));
        }
    }

private:
    QString m_surface;
    double m_opacity;
    QWidget* m_feed = nullptr;
};

inline QStringList surfaces()
{
    return {QStringLiteral("window"), QStringLiteral("compact"), QStringLiteral("island")};
}

// The default width of a surface.
inline int defaultWidth(const QString& surface)
{
    return surface == QLatin1String("island") ? 530 : 780;
}

// The feeds, shown and settled. With `surfaceHeights` they are as tall as on
// the real surface: 220 for the window, 132 compact, the open island's content
// height on the island; otherwise 320, 200 and 180, room enough to check each
// row's own texts. With
// `settingsOpen` the caption settings card is open below the toolbar's
// settings button; `font` ("small", "medium", "large") overrides the script's
// caption size; `hover` shows the toolbar as under the pointer.
class Scene {
public:
    Scene(QJsonObject script, const QString& surface, const QString& which, int width, bool settingsOpen,
          const QString& font = {}, bool hover = false, bool surfaceHeights = false)
    {
        m_window = std::make_unique<QWidget>();
        QWidget& window = *m_window;
        // The surface is a stored preference the session loads; the user chose it.
        QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
        preferences.insert(QStringLiteral("captionSurface"),
                           surface == QLatin1String("island") ? QStringLiteral("island") : QStringLiteral("window"));
        preferences.insert(QStringLiteral("captionSurfaceUserSelected"), true);
        if (surface != QLatin1String("island"))
            preferences.insert(QStringLiteral("compactCaptions"), surface == QLatin1String("compact"));
        if (!font.isEmpty())
            preferences.insert(QStringLiteral("captionFontLevel"), font);
        script.insert(QStringLiteral("preferences"), preferences);
        const bool islandOpen = script.value(QStringLiteral("islandExpanded")).toBool(true);

        window.setWindowTitle(QStringLiteral("Caption feed"));
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        const bool idlePill = surface == QLatin1String("island") && !islandOpen;
        settingsOpen = settingsOpen && !idlePill;
        // The desktop panel's heights (titled and compact); the island's is its content's.
        const int fixedHeight = idlePill                              ? 36
                                : surface == QLatin1String("compact") ? (surfaceHeights ? 132 : 200)
                                                                      : (surfaceHeights ? 220 : 320);
        const int paneWidth = idlePill ? 200 : width;
        for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
            if (which != QLatin1String("both") && which != VTAppearance::name(mode))
                continue;
            auto session = std::make_unique<ScriptedSession>(script);
            CaptionState& s = session->state();
            s.setSilentTooLong(script.value(QStringLiteral("silentTooLong")).toBool());
            s.setAudioStalled(script.value(QStringLiteral("audioStalled")).toBool());
            s.setIslandExpanded(surface == QLatin1String("island") && islandOpen);
            if (script.value(QStringLiteral("mode")).toString() == QLatin1String("video"))
                s.setEffectiveMode(EffectiveMode::video);

            const int height = surface != QLatin1String("island") || idlePill ? fixedHeight
                               : surfaceHeights ? qRound(IslandExpandedView::contentHeight(s))
                                                : 180;
            auto* backdrop = new Backdrop(surface, s.captionOpacity(), &window);
            // Room below the captions for the open card.
            const int cardRoom = settingsOpen ? IslandSettingsCard(s).sizeHint().height() + 40 : 0;
            backdrop->setFixedSize(paneWidth + 32, height + 32 + cardRoom);
            VTAppearance::force(backdrop, mode);
            auto* inner = new QVBoxLayout(backdrop);
            inner->setContentsMargins(16, 16, 16, 16);
            const bool hosted = surface == QLatin1String("island") && islandOpen;
            auto* feed = new CaptionFeedView(s, hosted, 15, backdrop);
            feed->setFixedHeight(height);
            inner->addWidget(feed);
            inner->addStretch(1);
            backdrop->setFeed(feed);
            row->addWidget(backdrop);
            m_sessions.push_back(std::move(session));
        }
        window.show();
        QApplication::processEvents();
        for (CaptionFeedView* feed : window.findChildren<CaptionFeedView*>()) {
            feed->finishTransitions();
            if (settingsOpen)
                feed->setShowSettings(true);
            if (hover)
                feed->setHovering(true);
        }
        m_settingsOpen = settingsOpen;
    }
    ~Scene()
    {
        m_window.reset(); // a feed reads its session until it is gone
        while (!m_sessions.empty())
            m_sessions.pop_back();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    QWidget& window() { return *m_window; }
    bool settingsOpen() const { return m_settingsOpen; }

private:
    std::vector<std::unique_ptr<ScriptedSession>> m_sessions;
    std::unique_ptr<QWidget> m_window;
    bool m_settingsOpen = false;
};

} // namespace caption_screens

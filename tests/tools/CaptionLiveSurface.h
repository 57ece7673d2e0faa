#pragma once
// vt-caption-preview --live: the real caption surface of a scripted session
// on the current display. The island is drawn by the notch kit ("kit") or by
// the caption panel controller ("panel"); the session's clock runs in real
// time, so the island collapses after its delay like the real one; the state
// file is read again whenever it changes (the session part: chunks, pending
// text, banner, state, level, and the flags "silentTooLong", "audioStalled").
// With a PNG path the surface is captured from the screen once it has settled
// (open, or the pill when the file says "islandExpanded": false), and the
// program ends.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/NotchContentView.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "foundation/ui/VTAppearance.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"
#include "surfaces/panel/CaptionPanelController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <optional>

// A state file's JSON object; none for a missing or malformed file.
inline std::optional<QJsonObject> readStateScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

class CaptionLiveSurface final : public QObject {
public:
    CaptionLiveSurface(QString statePath, QString engine, std::optional<VTAppearanceMode> appearance)
        : m_path(std::move(statePath)), m_engine(std::move(engine)), m_appearance(appearance)
    {
    }

    // Builds the session and the surface and shows it; false (with a reason) for a bad state file.
    bool start(QString* error)
    {
        const std::optional<QJsonObject> script = read();
        if (!script) {
            *error = QStringLiteral("cannot read the state file %1").arg(m_path);
            return false;
        }
        QJsonObject withSurface = *script;
        QJsonObject preferences = withSurface.value(QStringLiteral("preferences")).toObject();
        preferences.insert(QStringLiteral("captionSurface"), QStringLiteral("island"));
        preferences.insert(QStringLiteral("captionSurfaceUserSelected"), true);
        preferences.insert(QStringLiteral("islandEngine"),
                           m_engine == QLatin1String("panel") ? QStringLiteral("panel") : QStringLiteral("notchkit"));
        withSurface.insert(QStringLiteral("preferences"), preferences);
        m_session = std::make_unique<ScriptedSession>(withSurface);
        applyFlags(*script);

        CaptionState& state = m_session->state();
        m_island = std::make_unique<IslandNotchController>(state, QtScreenInfoSource::shared(), m_session->clock());
        m_panel = std::make_unique<CaptionPanelController>(state, std::make_unique<NullAudioSourceWindow>(),
                                                           std::make_unique<QtPanelScreens>());
        m_panel->setIslandEngine(std::shared_ptr<CaptionIslandEngine>(m_island.get(), [](CaptionIslandEngine*) {}));
        m_panel->show();
        m_island->noteActivity();

        // The session's clock follows the real one.
        m_elapsed.start();
        connect(&m_tick, &QTimer::timeout, this, [this] {
            const qint64 ms = m_elapsed.restart();
            m_session->clock().advance(std::chrono::milliseconds(ms));
            forceAppearance();
        });
        m_tick.start(15);

        m_watcher.addPath(m_path);
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
            // An editor may replace the file: watch the new one.
            if (!m_watcher.files().contains(m_path))
                m_watcher.addPath(m_path);
            if (const auto changed = read()) {
                m_session->apply(*changed);
                applyFlags(*changed);
            }
        });
        return true;
    }

    // The island's window now (kit panel or the controller's own panel).
    QWidget* window() const
    {
        if (Brimwell* notch = m_island ? m_island->notch() : nullptr) {
            if (notch->window() && notch->window()->widget())
                return notch->window()->widget();
        }
        return m_panel ? static_cast<QWidget*>(m_panel->panel()) : nullptr;
    }

    // Waits until the island has settled, then saves its screen region.
    bool capture(const QString& png, bool pill)
    {
        CaptionState& state = m_session->state();
        if (pill)
            state.setIslandDormant(true);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 2500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QWidget* w = window();
        if (!w || !w->isVisible())
            return false;
        if (auto* kitPanel = dynamic_cast<BrimwellPanel*>(w))
            kitPanel->content()->finishAnimations();
        QApplication::processEvents();
        const QRect g = w->frameGeometry().adjusted(-40, -8, 40, 40);
        QScreen* screen = w->screen();
        const QImage shot = screen->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
        return !shot.isNull() && shot.save(png);
    }

private:
    std::optional<QJsonObject> read() const { return readStateScript(m_path); }

    void applyFlags(const QJsonObject& script)
    {
        CaptionState& s = m_session->state();
        s.setSilentTooLong(script.value(QStringLiteral("silentTooLong")).toBool());
        s.setAudioStalled(script.value(QStringLiteral("audioStalled")).toBool());
    }

    void forceAppearance()
    {
        QWidget* w = window();
        if (m_appearance && w && VTAppearance::forced(w) != m_appearance)
            VTAppearance::force(w, m_appearance);
    }

    QString m_path;
    QString m_engine;
    std::optional<VTAppearanceMode> m_appearance;
    std::unique_ptr<ScriptedSession> m_session;
    std::unique_ptr<IslandNotchController> m_island;
    std::unique_ptr<CaptionPanelController> m_panel;
    QFileSystemWatcher m_watcher;
    QTimer m_tick;
    QElapsedTimer m_elapsed;
};

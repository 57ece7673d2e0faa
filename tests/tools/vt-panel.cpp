// Draws the tray panel for a scripted session state, in the light and the dark
// appearance, side by side.
//
//   vt-panel --png FILE [--appearance light|dark|both] [--state idle|running|warning|paused]
//
// The output switcher lists two made-up devices (no sound server is asked);
// the footer shows the Ctrl+Alt+K combination. Offscreen; exit 2 for bad
// arguments, 1 when the picture cannot be written.
#include "foundation/ui/VTAppearance.h"
#include "shell/HotkeyDisplayRevision.h"
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/MenuStatusBlock.h"
#include "shell/traypanel/OutputDeviceSource.h"
#include "support/FakeTrayPanel.h"
#include "support/RunTask.h"
#include "support/ScriptedSession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <memory>
#include <vector>

namespace {

class SampleDevices final : public OutputDeviceSource {
public:
    QCoro::Task<AudioDevices::Listing> listing() override
    {
        AudioDevices::Listing listing;
        listing.devices = {{1, QStringLiteral("Built-in Audio Analog Stereo")}, {2, QStringLiteral("USB Headset")}};
        listing.defaultDevice = listing.devices.front();
        co_return listing;
    }
    QCoro::Task<bool> choose(uint32_t) override { co_return false; }
};

QJsonObject scriptFor(const QString& state)
{
    QJsonObject preferences;
    preferences.insert(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
    preferences.insert(QStringLiteral("meetingLocales"),
                       QJsonArray::fromStringList({QStringLiteral("en_US"), QStringLiteral("ja_JP")}));
    QJsonObject script;
    script.insert(QStringLiteral("preferences"), preferences);
    script.insert(QStringLiteral("signedIn"), state != QLatin1String("idle"));
    script.insert(QStringLiteral("state"), state == QLatin1String("warning") ? QStringLiteral("running") : state);
    script.insert(QStringLiteral("level"), 0.45);
    const QString status = state == QLatin1String("idle")     ? QStringLiteral("就绪")
                           : state == QLatin1String("paused") ? QStringLiteral("已暂停")
                                                              : QStringLiteral("正在听…");
    script.insert(QStringLiteral("status"), status);
    return script;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The tray panel of a scripted session state."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("png"), QStringLiteral("Write the picture to FILE."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("MODE"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("state"), QStringLiteral("idle (default), running, warning or paused."),
                      QStringLiteral("STATE"), QStringLiteral("idle")});
    parser.process(app);

    const QString which = parser.value(QStringLiteral("appearance"));
    const QString state = parser.value(QStringLiteral("state"));
    const QString png = parser.value(QStringLiteral("png"));
    if (!QStringList{"light", "dark", "both"}.contains(which)
        || !QStringList{"idle", "running", "warning", "paused"}.contains(state)) {
        qCritical("--appearance must be light, dark or both; --state idle, running, warning or paused");
        return 2;
    }
    if (png.isEmpty() || !QFileInfo(png).absoluteDir().exists()) {
        qCritical("--png needs a file in an existing folder");
        return 2;
    }

    SampleDevices devices;
    FakeCaptionWindow captionWindow;
    HotkeyDisplayRevision revision;
    const TrayPanelServices services = inertTrayPanelServices(devices, captionWindow, revision);

    std::vector<std::unique_ptr<ScriptedSession>> sessions;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignTop);
    std::vector<MenuContent*> panels;
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        if (which != QLatin1String("both") && which != VTAppearance::name(mode))
            continue;
        auto session = std::make_unique<ScriptedSession>(scriptFor(state));
        if (state == QLatin1String("warning"))
            session->state().setSilentTooLong(true);
        auto* panel = new MenuContent(session->state(), services, &window);
        VTAppearance::force(panel, mode);
        row->addWidget(panel, 0, Qt::AlignTop);
        panels.push_back(panel);
        sessions.push_back(std::move(session));
    }
    for (MenuContent* panel : panels) {
        panel->refreshDevices();
        runTask(panel->devicesSettled());
    }
    window.show();
    QApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus(); // a still picture shows no focus ring
    window.adjustSize();
    QApplication::processEvents();
    if (!window.grab().toImage().save(png, "PNG")) {
        qCritical("cannot write %s", qPrintable(png));
        return 1;
    }
    return 0;
}

// What the desktop caption panel would do now: the processes playing sound,
// the front window among theirs that the panel sits over, and the panel's
// frame for each width level (titled and compact).
//
//   vt-audio-source
//
// Frames are printed in Qt's coordinates (origin top left, y down) as
// "X,Y WxH". Without a sound server no process is listed; without an X11
// display or an EWMH window manager no source window is found and the panel
// goes to the bottom centre of the main screen.
#include "BrimwellKit/ScreenCoordinates.h"
#include "surfaces/panel/CaptionPanelPlacement.h"
#include "surfaces/panel/PanelScreens.h"
#include "surfaces/panel/SystemAudioSourceWindow.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace {

QString frameText(const QRectF& bottomLeft, double referenceHeight)
{
    const QRect qt = ScreenCoordinates::toQt(bottomLeft, referenceHeight).toRect();
    return QStringLiteral("%1,%2 %3x%4").arg(qt.x()).arg(qt.y()).arg(qt.width()).arg(qt.height());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtPanelScreens screens;
    const auto source = SystemAudioSourceWindow::create([&] { return screens.referenceHeight(); });

    // Asked of the sound server directly: the null provider (no window manager) lists none.
    const QList<qint64> pids = SystemAudioSourceWindow::playingProcesses();
    QStringList pidTexts;
    for (const qint64 pid : pids)
        pidTexts.append(QString::number(pid));
    std::printf("pids: %s\n", qPrintable(pidTexts.join(QLatin1Char(' '))));

    CaptionPanelPlacement::Inputs in;
    in.source = source->frontWindowFrame(pids);
    in.screens = screens.screens();
    in.mainScreen = screens.mainScreen();
    in.force = true;
    const double reference = screens.referenceHeight();
    std::printf("source: %s\n", in.source ? qPrintable(frameText(*in.source, reference)) : "none");
    for (const bool compact : {false, true}) {
        for (const QString& level : {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")}) {
            in.compact = compact;
            in.widthLevel = level;
            const auto frame = CaptionPanelPlacement::place(in);
            std::printf("panel %s %s: %s\n", compact ? "compact" : "titled", qPrintable(level),
                        frame ? qPrintable(frameText(*frame, reference)) : "none");
        }
    }
    return 0;
}

#pragma once
// The settings page's scenes for vt-screens. Header-only: every .cpp in
// tests/tools is a program of its own.
//
// The states worth looking at: settings-signed-out, settings-code-sent,
// signed-in-long-email, settings-launch-alert, settings-folder-note,
// settings-caption-island, settings-caption-window, settings-hotkey-recording.
// A state script may carry "settingsPage" with what no session holds:
//   "launchAtLoginFails": true   the login item cannot be changed (its alert opens)
//   "changeFolder": "NAME"       the records folder is changed to NAME beside it
//   "scrollTo": "bottom"         the form is scrolled to its end ("caption-window": to
//                                that section)
//   "hotkeyKeys": "Meta+Q"       the key recorder is started and these presses (a key
//                                sequence, up to four separated by ", ") reach it
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/settings/GeneralSettingsSection.h"
#include "mainwindow/settings/HotkeyRecorder.h"
#include "mainwindow/settings/HotkeySection.h"
#include "mainwindow/settings/SettingsPane.h"
#include "mainwindow/settings/SettingsSection.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace settings_screens {

// "--page main-settings" is the settings section ("--page settings") by its page id.
inline QString pageId()
{
    return QStringLiteral("main-settings");
}
inline QString sectionPage(const QString& page)
{
    return page == pageId() ? QStringLiteral("settings") : page;
}

// The global hotkey of an X11 desktop where the stored combination is
// grabbed; nothing is installed.
inline HotkeyBackend x11Desktop()
{
    HotkeyBackend backend = HotkeyBackend::standard();
    backend.reinstall = [] {};
    backend.available = [] { return true; };
    backend.inputMonitoringGranted = [] { return true; };
    backend.requestInputMonitoring = [] { return true; };
    backend.effectiveMode = [] { return HotkeyMode::combo; };
    backend.lastRegisterError = [] { return 0; };
    return backend;
}

// The settings page's own state, which no session holds ("settingsPage" in a
// state script): a login item that cannot be changed (its alert opens), a
// records folder changed while captions run, the key recorder recording after
// some presses, and the form scrolled down.
inline void apply(const QJsonObject& scene, QWidget& window, CaptionState& state, const QString& records,
                  const TempHome& home)
{
    if (scene.value(QStringLiteral("launchAtLoginFails")).toBool()) {
        QFile blocker(home.configHome() + QStringLiteral("/autostart")); // a file where the folder belongs
        blocker.open(QIODevice::WriteOnly);
    }
    const QString folder = scene.value(QStringLiteral("changeFolder")).toString();
    for (SettingsPane* pane : window.findChildren<SettingsPane*>()) {
        if (scene.value(QStringLiteral("launchAtLoginFails")).toBool())
            pane->general()->launchSwitch()->accessibilityPress();
        if (!folder.isEmpty()) {
            // Every pane changes from the sample folder, as if it were the only one.
            state.settings().setValue(QStringLiteral("transcriptDir"), records);
            const QString chosen = QDir(records).filePath(folder);
            QDir().mkpath(chosen);
            pane->chooseTranscriptDir();
            if (QFileDialog* dialog = pane->general()->folderDialog()) {
                dialog->selectFile(chosen);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its accept()
            }
        }
    }
    if (scene.value(QStringLiteral("hotkeyWithoutXInput")).toBool()) {
        // An X11 desktop whose server has no XInput2: the double tap cannot listen.
        for (SettingsPane* pane : window.findChildren<SettingsPane*>()) {
            HotkeyBackend backend = x11Desktop();
            backend.inputMonitoringGranted = [] { return false; };
            backend.requestInputMonitoring = [] { return false; };
            HotkeySection* shown = pane->hotkey();
            auto* section = new HotkeySection(state, pane->viewState(), backend);
            delete shown->parentWidget()->layout()->replaceWidget(shown, section);
            shown->hide();
            shown->deleteLater();
            section->show();
        }
    }
    const QKeySequence hotkeyKeys(scene.value(QStringLiteral("hotkeyKeys")).toString());
    if (!hotkeyKeys.isEmpty()) {
        for (SettingsPane* pane : window.findChildren<SettingsPane*>()) {
            // The picture is drawn offscreen, where no hotkey can be registered:
            // the rows are shown as on an X11 desktop, the combination in force.
            HotkeySection* shown = pane->hotkey();
            auto* section = new HotkeySection(state, pane->viewState(), x11Desktop());
            delete shown->parentWidget()->layout()->replaceWidget(shown, section);
            shown->hide();
            shown->deleteLater();
            section->show();
            HotkeyRecorder* recorder = section->recorder();
            if (!recorder)
                continue; // the double tap is chosen: there is nothing to record
            recorder->start();
            // The recorder filters the whole application's presses; sent to it,
            // they pass that filter as typed keys do.
            for (int i = 0; i < hotkeyKeys.count(); ++i) {
                const QKeyCombination press = hotkeyKeys[i];
                QKeyEvent event(QEvent::KeyPress, press.key(), press.keyboardModifiers());
                QApplication::sendEvent(recorder, &event);
            }
        }
    }
    const QString scrollTo = scene.value(QStringLiteral("scrollTo")).toString();
    if (!scrollTo.isEmpty()) {
        QApplication::processEvents();
        for (SettingsPane* pane : window.findChildren<SettingsPane*>()) {
            QScrollBar* bar = pane->scrollArea()->verticalScrollBar();
            if (scrollTo == QLatin1String("caption-window")) {
                QWidget* section = pane->sections().at(5);
                bar->setValue(section->mapTo(pane->scrollArea()->widget(), QPoint(0, 0)).y());
            } else {
                bar->setValue(bar->maximum());
            }
        }
    }
}

// Alerts open over a pane are windows of their own: drawn onto the picture,
// centred near the top of the pane they belong to.
inline void paintAlerts(QImage& picture, QWidget& window)
{
    QPainter painter(&picture);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible() || !box->parentWidget() || box->parentWidget()->window() != &window)
            continue;
        QWidget* column = box->parentWidget();
        while (column->parentWidget() && column->parentWidget() != &window)
            column = column->parentWidget();
        const QPixmap shot = box->grab();
        const QRect area(column->mapTo(&window, QPoint(0, 0)), column->size());
        const QPoint at(area.center().x() - shot.width() / 2, area.top() + 96);
        painter.fillRect(QRect(at, shot.size()).adjusted(-1, -1, 1, 1), QColor(0, 0, 0, 60));
        painter.drawPixmap(at, shot);
    }
}

} // namespace settings_screens

#pragma once
// The captions home page's scenes for vt-screens. Header-only: every .cpp in
// tests/tools is a program of its own.
#include "mainwindow/home/CaptionsHome.h"
#include "mainwindow/home/RecentTranscripts.h"
#include "platform/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/ScriptedSession.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>
#include <vector>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QWidget>

namespace home_screens {

// The records folder the recent records box lists (the process's own settings).
// The sample records are dated before the scripted session's clock, 25 minutes
// apart and more, so their ages read as they would in use.
inline void useRecords(const QString& folder, bool samples)
{
    SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), folder);
    if (!samples)
        return;
    const QDateTime now = FakeClock().now();
    qint64 minutesAgo = 25;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name | QDir::Reversed)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(now.addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
        minutesAgo *= 180;
    }
}

// The page id of the sheet of home page states.
inline const QString statesPage = QStringLiteral("main-captions");

// The states the sheet shows, by their scripts in tests/support/sessions/.
inline QStringList sheetStates()
{
    return {QStringLiteral("home-idle"), QStringLiteral("running"), QStringLiteral("paused"),
            QStringLiteral("home-signed-out-hint"), QStringLiteral("home-compact"), QStringLiteral("home-desktop")};
}

// The home page in every sheet state, three to a row, each under its name.
// The scripted sessions are kept in `keep` for as long as the pictures live.
inline QWidget* sheet(std::vector<std::shared_ptr<void>>& keep)
{
    class Backdrop : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VTColor::surfaceBase().resolve(this)); }
    };
    auto* sheet = new Backdrop;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->setSpacing(0);
    const QStringList states = sheetStates();
    for (int i = 0; i < states.size(); ++i) {
        std::shared_ptr<ScriptedSession> session = ScriptedSession::fromFile(ScriptedSession::samplePath(states[i]));
        keep.push_back(session);
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        auto* name = new VTLabel(states[i], VTColor::textTertiary());
        name->setContentsMargins(32, 0, 0, 4);
        column->addWidget(name);
        auto* page = new CaptionsHome(session->state());
        page->setFixedSize(704, 900);
        column->addWidget(page);
        grid->addWidget(cell, i / 3, i % 3);
    }
    return sheet;
}

// Waits (at most 10 s) until every home page shown has its locales and its
// records, and the card has finished moving.
inline void settle(QWidget& window)
{
    const auto ready = [&] {
        for (CaptionsHome* page : window.findChildren<CaptionsHome*>()) {
            if (page->localeLoads() == 0 || page->recentRecords()->loadCount() == 0)
                return false;
        }
        return true;
    };
    QDeadlineTimer deadline(10000);
    while (!ready() && !deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    QApplication::processEvents();
}

} // namespace home_screens

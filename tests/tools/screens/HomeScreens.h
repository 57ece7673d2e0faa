#pragma once
// The captions home page's scenes for vt-screens. Header-only: every .cpp in
// tests/tools is a program of its own.
#include "mainwindow/home/CaptionsHome.h"
#include "mainwindow/home/RecentTranscripts.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

namespace home_screens {

// The records folder the recent records box lists (the process's own settings).
inline void useRecords(const QString& folder)
{
    SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), folder);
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

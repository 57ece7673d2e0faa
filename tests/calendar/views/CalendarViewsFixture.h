#pragma once
// A coordinator on a FakeClock with a scripted provider, and readers of what
// the calendar views show: their visible texts and buttons.
#include "calendar/CalendarCoordinator.h"
#include "foundation/ui/VTButton.h"
#include "support/FakeCalendarProvider.h"
#include "support/FakeClock.h"
#include "support/StartedTask.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <memory>

class CalendarViewsFixture : public ::testing::Test {
public: // table cases set the fixture up through a reference to it
    using Authorization = CalendarProviderAuthorization;

    FakeClock clock; // Monday 2026-01-05 09:00 UTC
    std::shared_ptr<FakeCalendarProvider> mac = std::make_shared<FakeCalendarProvider>();
    CalendarCoordinator coordinator{{mac}, clock, QTimeZone::utc(), std::chrono::milliseconds(500)};

    void TearDown() override
    {
        mac->fetchGate.release();
        mac->accessGate.release();
    }

    static CalendarEventCandidate meeting(const QString& title, int hour, int attendees = 0)
    {
        CalendarEventCandidate c;
        c.providerEventIDs.insert(CalendarSource::macOS, title);
        c.title = title;
        c.startDate = QDateTime(QDate(2026, 1, 5), QTime(hour, 0), QTimeZone::utc());
        c.endDate = c.startDate.addSecs(1800);
        for (int i = 0; i < attendees; ++i)
            c.attendeeNames << QStringLiteral("Person %1").arg(i + 1);
        c.participationStatus = CalendarParticipationStatus::accepted;
        c.sources = {CalendarSource::macOS};
        return c;
    }

    // Runs both refreshes to their end (nothing held).
    void refreshBoth()
    {
        StartedTask<> upcoming(coordinator.refresh(true));
        StartedTask<> today(coordinator.refreshToday(true));
        ASSERT_TRUE(upcoming.done() && today.done());
    }

    // The texts of the visible labels inside `root`, in creation order.
    // Widgets a layout adds to a shown parent are shown by a queued call.
    static void settleLayouts() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    static QStringList texts(const QWidget* root)
    {
        settleLayouts();
        QStringList out;
        for (const QLabel* label : root->findChildren<QLabel*>()) {
            if (!label->isHidden() && label->isVisibleTo(root) && !label->text().isEmpty())
                out << label->text();
        }
        return out;
    }
    // The visible design-system buttons with text, text to enabled.
    static QMap<QString, bool> buttons(const QWidget* root)
    {
        settleLayouts();
        QMap<QString, bool> out;
        for (const VTButton* button : root->findChildren<VTButton*>()) {
            if (!button->text().isEmpty() && button->isVisibleTo(root))
                out.insert(button->text(), button->isEnabled());
        }
        return out;
    }
    static VTButton* button(const QWidget* root, const QString& text)
    {
        settleLayouts();
        for (VTButton* b : root->findChildren<VTButton*>()) {
            if (b->text() == text && b->isVisibleTo(root))
                return b;
        }
        return nullptr;
    }
};

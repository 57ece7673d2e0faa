#pragma once
// The calendar views in the states worth looking at, for vt-calendar-card and
// the tests: the meeting card in its six states and the running form (with
// and without a meeting), the meeting picker (loading, empty, a list with a
// check mark) and the settings row for each access state, each from a
// scripted coordinator. Header-only: every .cpp in tests/tools is a program
// of its own.
#include "calendar/CalendarCoordinator.h"
#include "calendar/views/CalendarMeetingCard.h"
#include "calendar/views/CalendarMeetingPicker.h"
#include "calendar/views/DesktopCalendarSettingsRow.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimeZone>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace calendar_screens {

using Authorization = CalendarProviderAuthorization;

// Answers as scripted; a held provider never finishes a fetch.
class ScriptedProvider final : public CalendarProviding {
public:
    Authorization authorization = Authorization::authorized;
    Authorization accessAnswer = Authorization::authorized;
    QList<CalendarEventCandidate> events;
    bool hold = false;
    QObject never;

    CalendarSource source() const override { return CalendarSource::macOS; }
    QCoro::Task<Authorization> currentAuthorization() override { co_return authorization; }
    QCoro::Task<Authorization> requestAccess() override { co_return accessAnswer; }
    QCoro::Task<QList<CalendarEventCandidate>> fetchEvents(QDateTime, QDateTime) override
    {
        if (hold)
            co_await qCoro(&never, &QObject::destroyed);
        QList<CalendarEventCandidate> answer = events; // a member given to co_return is moved from
        co_return answer;
    }
};

// A fixed clock: a Wednesday at 10:00, local time.
class FixedClock final : public Clock {
public:
    double uptime() const override { return 1000; }
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 7), QTime(10, 0), Qt::LocalTime); }
    QCoro::Task<> sleepFor(std::chrono::milliseconds) override { co_return; }
};

inline FixedClock fixedClock;

inline CalendarEventCandidate meeting(const QString& title, int startMinutes, int minutes, QStringList attendees,
                               CalendarSources sources = {CalendarSource::macOS})
{
    CalendarEventCandidate c;
    c.providerEventIDs.insert(CalendarSource::macOS, title);
    c.title = title;
    c.startDate = fixedClock.now().addSecs(startMinutes * 60);
    c.endDate = c.startDate.addSecs(minutes * 60);
    c.attendeeNames = std::move(attendees);
    c.participationStatus = CalendarParticipationStatus::accepted;
    c.sources = sources;
    return c;
}

inline QList<CalendarEventCandidate> sampleMeetings()
{
    return {meeting(QStringLiteral("产品评审：Q1 路线图"), -10, 50,
                    {QStringLiteral("Ana Lima"), QStringLiteral("Kenji"), QStringLiteral("李雷")},
                    {CalendarSource::macOS, CalendarSource::google}),
            meeting(QStringLiteral("<b>x</b> weekly sync"), 120, 30, {QStringLiteral("Bo")}),
            meeting(QStringLiteral("Design review with a title long enough to need a second line on the card"),
                    240, 60, {})};
}

// One scripted coordinator with its provider.
struct Scene {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::unique_ptr<CalendarCoordinator> coordinator;

    explicit Scene(const std::function<void(ScriptedProvider&)>& script)
    {
        script(*provider);
        coordinator = std::make_unique<CalendarCoordinator>(CalendarProviders{provider}, fixedClock,
                                                            QTimeZone::systemTimeZone(), std::chrono::milliseconds(500));
    }
    // Both lists; waits for them unless the provider holds its fetches.
    // Both lists; the scripted answers arrive through the event loop.
    void refreshBoth()
    {
        coordinator->refresh(true);
        coordinator->refreshToday(true);
        settle();
    }
    static void settle()
    {
        const QDeadlineTimer deadline(200);
        while (!deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// A piece on the page's background colour, shown in `mode` at `width`.
inline std::unique_ptr<QWidget> frame(QWidget* piece, VTAppearanceMode mode, int width)
{
    auto frame = std::make_unique<QWidget>();
    frame->setAttribute(Qt::WA_StyledBackground);
    VTAppearance::force(frame.get(), mode);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, VTColor::surfaceBase().resolve(mode));
    palette.setColor(QPalette::WindowText, VTColor::textPrimary().resolve(mode));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(16, 16, 16, 16);
    piece->setParent(frame.get());
    layout->addWidget(piece);
    frame->setFixedWidth(width);
    frame->show();
    QApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus(); // no focus ring in the drawing
    frame->adjustSize();
    frame->resize(width, std::max(frame->sizeHint().height(), piece->minimumHeight() + 32));
    QApplication::processEvents();
    return frame;
}

// Hands every piece, shown in its frame, to `take` with its caption.
using Take = std::function<void(const QString& caption, QWidget& frame)>;

inline void pieces(VTAppearanceMode mode, const Take& take)
{
    std::vector<std::unique_ptr<Scene>> keep; // coordinators outlive their widgets' drawing
    const auto scene = [&](const std::function<void(ScriptedProvider&)>& script) -> Scene& {
        keep.push_back(std::make_unique<Scene>(script));
        return *keep.back();
    };
    const auto card = [&](const QString& caption, Scene& s, bool running = false) {
        take(caption, *frame(new CalendarMeetingCard(*s.coordinator, running), mode, 520));
    };

    Scene& needs = scene([](ScriptedProvider& p) { p.authorization = Authorization::notDetermined; });
    needs.refreshBoth();
    card(QStringLiteral("card: needsAccess"), needs);
    Scene& loading = scene([](ScriptedProvider& p) { p.hold = true; });
    loading.refreshBoth();
    card(QStringLiteral("card: loading"), loading);
    Scene& denied = scene([](ScriptedProvider& p) { p.authorization = Authorization::denied; });
    denied.refreshBoth();
    card(QStringLiteral("card: denied"), denied);
    Scene& empty = scene([](ScriptedProvider&) {});
    empty.refreshBoth();
    card(QStringLiteral("card: empty"), empty);
    Scene& listed = scene([](ScriptedProvider& p) { p.events = sampleMeetings(); });
    listed.refreshBoth();
    card(QStringLiteral("card: candidates"), listed);
    Scene& selected = scene([](ScriptedProvider& p) { p.events = sampleMeetings(); });
    selected.refreshBoth();
    selected.coordinator->setSelectedContext(
        MeetingContext::picked(selected.coordinator->todayCandidates().value(1), fixedClock.now()));
    card(QStringLiteral("card: selected"), selected);
    card(QStringLiteral("card: running, meeting chosen"), selected, true);
    card(QStringLiteral("card: running, no meeting (draws nothing)"), listed, true);

    const auto picker = [&](const QString& caption, Scene& s) {
        auto* sheet = new CalendarMeetingPicker(*s.coordinator);
        sheet->setWindowFlags(Qt::Widget); // drawn inside the page here
        take(caption, *frame(sheet, mode, 560));
    };
    Scene& pickerLoading = scene([](ScriptedProvider& p) { p.hold = true; });
    pickerLoading.refreshBoth();
    picker(QStringLiteral("picker: loading"), pickerLoading);
    picker(QStringLiteral("picker: empty"), empty);
    picker(QStringLiteral("picker: list, second chosen"), selected);

    const auto row = [&](const QString& caption, Scene& s) {
        take(caption, *frame(new DesktopCalendarSettingsRow(*s.coordinator), mode, 560));
    };
    // Its first refresh never ends: no state is known yet.
    Scene& none = scene([](ScriptedProvider& p) { p.hold = true; });
    row(QStringLiteral("row: no state yet (refreshing)"), none);
    row(QStringLiteral("row: notDetermined"), needs);
    row(QStringLiteral("row: authorized"), empty);
    row(QStringLiteral("row: denied"), denied);
    Scene& restricted = scene([](ScriptedProvider& p) { p.authorization = Authorization::restricted; });
    restricted.refreshBoth();
    row(QStringLiteral("row: restricted"), restricted);
    Scene& reconnect = scene([](ScriptedProvider& p) {
        p.authorization = Authorization::notDetermined;
        p.accessAnswer = Authorization::notDetermined;
    });
    reconnect.coordinator->requestDesktopAccess();
    Scene::settle();
    row(QStringLiteral("row: needsReconnect"), reconnect);
}

} // namespace calendar_screens

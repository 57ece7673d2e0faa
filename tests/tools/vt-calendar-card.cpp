// Draws the calendar views from a scripted coordinator, in the light and the
// dark appearance, so they can be looked at by hand:
//   the meeting card in its six states and the running form (with and without
//   a meeting), the meeting picker (loading, empty, a list with a check mark)
//   and the settings row for each access state.
//
//   vt-calendar-card --png FILE [--appearance light|dark|both] [--ui-language en]
//
// No display is needed: the offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
#include "calendar/CalendarCoordinator.h"
#include "calendar/views/CalendarMeetingCard.h"
#include "calendar/views/CalendarMeetingPicker.h"
#include "calendar/views/MacCalendarSettingsRow.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace {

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

FixedClock fixedClock;

CalendarEventCandidate meeting(const QString& title, int startMinutes, int minutes, QStringList attendees,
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

QList<CalendarEventCandidate> sampleMeetings()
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

// A piece on the page's background colour, rendered in `mode`.
QImage render(QWidget* piece, VTAppearanceMode mode, int width)
{
    QWidget frame;
    frame.setAttribute(Qt::WA_StyledBackground);
    VTAppearance::force(&frame, mode);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, VTColor::surfaceBase().resolve(mode));
    palette.setColor(QPalette::WindowText, VTColor::textPrimary().resolve(mode));
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(16, 16, 16, 16);
    piece->setParent(&frame);
    layout->addWidget(piece);
    frame.setFixedWidth(width);
    frame.show();
    QApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus(); // no focus ring in the drawing
    frame.adjustSize();
    frame.resize(width, std::max(frame.sizeHint().height(), piece->minimumHeight() + 32));
    QApplication::processEvents();
    return frame.grab().toImage();
}

struct Shot {
    QString caption;
    QImage image;
};

QList<Shot> shots(VTAppearanceMode mode)
{
    QList<Shot> out;
    std::vector<std::unique_ptr<Scene>> keep; // coordinators outlive their widgets' drawing
    const auto scene = [&](const std::function<void(ScriptedProvider&)>& script) -> Scene& {
        keep.push_back(std::make_unique<Scene>(script));
        return *keep.back();
    };
    const auto card = [&](const QString& caption, Scene& s, bool running = false) {
        out.append({caption, render(new CalendarMeetingCard(*s.coordinator, running), mode, 520)});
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
        out.append({caption, render(sheet, mode, 560)});

    };
    Scene& pickerLoading = scene([](ScriptedProvider& p) { p.hold = true; });
    pickerLoading.refreshBoth();
    picker(QStringLiteral("picker: loading"), pickerLoading);
    picker(QStringLiteral("picker: empty"), empty);
    picker(QStringLiteral("picker: list, second chosen"), selected);

    const auto row = [&](const QString& caption, Scene& s) {
        out.append({caption, render(new MacCalendarSettingsRow(*s.coordinator), mode, 560)});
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
    reconnect.coordinator->requestMacAccess();
    Scene::settle();
    row(QStringLiteral("row: needsReconnect"), reconnect);
    return out;
}

QImage compose(const QList<QList<Shot>>& columns)
{
    const int gap = 12;
    const int captionHeight = 18;
    int width = gap;
    int height = 0;
    for (const QList<Shot>& column : columns) {
        int w = 0, h = gap;
        for (const Shot& shot : column) {
            w = std::max(w, shot.image.width());
            h += captionHeight + shot.image.height() + gap;
        }
        width += w + gap;
        height = std::max(height, h);
    }
    QImage page(width, height, QImage::Format_ARGB32);
    page.fill(QColor(128, 128, 128));
    QPainter painter(&page);
    int x = gap;
    for (const QList<Shot>& column : columns) {
        int y = gap;
        int w = 0;
        for (const Shot& shot : column) {
            painter.setPen(Qt::white);
            painter.drawText(QRect(x, y, shot.image.width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             shot.caption);
            y += captionHeight;
            painter.drawImage(x, y, shot.image);
            y += shot.image.height() + gap;
            w = std::max(w, shot.image.width());
        }
        x += w + gap;
    }
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("png"), QStringLiteral("Write the drawing to FILE."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("mode"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("ui-language"), QStringLiteral("UI language code (default zh-Hans)."),
                      QStringLiteral("code"), QStringLiteral("zh-Hans")});
    parser.process(app);
    const QString which = parser.value(QStringLiteral("appearance"));
    if (!parser.isSet(QStringLiteral("png")) || (which != u"light" && which != u"dark" && which != u"both")) {
        qCritical("usage: vt-calendar-card --png FILE [--appearance light|dark|both] [--ui-language CODE]");
        return 2;
    }
    L10n::setUiLanguage(parser.value(QStringLiteral("ui-language")));

    QList<QList<Shot>> columns;
    if (which != u"dark")
        columns.append(shots(VTAppearanceMode::Light));
    if (which != u"light")
        columns.append(shots(VTAppearanceMode::Dark));
    if (!compose(columns).save(parser.value(QStringLiteral("png")), "PNG")) {
        qCritical("cannot write the PNG");
        return 1;
    }
    return 0;
}

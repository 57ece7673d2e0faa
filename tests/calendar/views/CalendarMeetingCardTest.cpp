/*
 * Checks what the calendar meeting card shows in each coordinator state and how its buttons drive
 * the coordinator, along with the time and source strings built by CalendarTexts. The card tests
 * script the fixture's fake provider by setting its authorization and events, then run refreshBoth
 * so the coordinator settles into a presentation state. They then build a card and compare its
 * visible labels and buttons. Holding the provider's fetch gate keeps a refresh open, so the
 * loading view can be seen. The fake clock fixes the time a picked meeting records. LocaleScope
 * puts back the locale and the UI language after a test switches them.
 */
#include "calendar/views/CalendarMeetingCard.h"
#include "calendar/views/CalendarMeetingPicker.h"
#include "calendar/views/CalendarTexts.h"
#include "foundation/L10n.h"

#include "CalendarViewsFixture.h"
#include "support/QtPrinters.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;
using State = CalendarPresentationState;

namespace {
// Restores the default locale and the UI language after a test changes them.
struct LocaleScope {
    // Default-constructed, so it copies whatever default locale was in force before the test
    // changed it.
    QLocale saved;
    ~LocaleScope()
    {
        QLocale::setDefault(saved);
        // The expected strings in these tests are Chinese, so the UI language goes back to
        // zh-Hans, not to what it was before.
        L10n::setUiLanguage(u"zh-Hans"_s);
    }
};
} // namespace

// timeText joins start and end with a fullwidth tilde between spaces and follows the default
// locale: German gives 24-hour times, while US English gives the AM/PM form.
TEST(CalendarTexts, TimesAndSources)
{
    LocaleScope scope;
    // 1800 seconds after 09:30 is 10:00, so the German text is 09:30 ～ 10:00.
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 30), Qt::LocalTime);
    QLocale::setDefault(QLocale(u"de_DE"_s));
    EXPECT_EQ(CalendarTexts::timeText(start, start.addSecs(1800)), u"09:30 \uFF5E 10:00"_s);
    // A meeting over midnight shows the two times only.
    const QDateTime late(QDate(2026, 1, 5), QTime(23, 30), Qt::LocalTime);
    // 23:30 plus 3600 s crosses midnight, and the expected text still carries no date, just 00:30
    // as the end.
    EXPECT_EQ(CalendarTexts::timeText(late, late.addSecs(3600)), u"23:30 \uFF5E 00:30"_s);
    QLocale::setDefault(QLocale(u"en_US"_s));
    const QString american = CalendarTexts::timeText(start, start.addSecs(1800));
    EXPECT_TRUE(american.startsWith(u"9:30"_s)) << american.toStdString();
    EXPECT_TRUE(american.contains(u"AM"_s) && american.contains(u"10:00"_s)) << american.toStdString();
    EXPECT_TRUE(american.contains(u" \uFF5E "_s));

    // An empty source set gives an empty string.
    EXPECT_EQ(CalendarTexts::sourceText({}), u""_s);
    // The system calendar comes first and the names are joined by " + "; the English case below
    // passes the sources in the other order and still gets the system calendar first.
    EXPECT_EQ(CalendarTexts::sourceText({CalendarSource::google, CalendarSource::macOS}), u"系统日历 + Google 日历"_s);
    EXPECT_EQ(CalendarTexts::sourceText({CalendarSource::google}), u"Google 日历"_s);
    L10n::setUiLanguage(u"en"_s);
    EXPECT_EQ(CalendarTexts::sourceText({CalendarSource::macOS, CalendarSource::google}),
              u"System Calendar + Google Calendar"_s);
}

class CalendarMeetingCardTest : public CalendarViewsFixture {};

// Each case scripts the provider, refreshes, asserts the coordinator's state, then builds a fresh
// card and compares its texts and buttons (text to enabled) exactly.
TEST_F(CalendarMeetingCardTest, EachStateShowsItsTextsAndButtons)
{
    const struct {
        const char* name;
        std::function<void(CalendarViewsFixture&)> setUp;
        State state;
        QStringList texts;
        QMap<QString, bool> buttons;
    } cases[] = {
        {"needsAccess", [](auto& t) { t.mac->authorization = Authorization::notDetermined; }, State::needsAccess,
         {u"日历会议"_s, u"连接系统日历，开会前选择会议，Vantorel 会用标题和参会者姓名准备术语。"_s},
         {{u"允许访问日历"_s, true}}},
        {"denied", [](auto& t) { t.mac->authorization = Authorization::denied; }, State::denied,
         {u"日历会议"_s, u"Vantorel 没有日历权限，仍可直接开始字幕。"_s}, {{u"日历权限…"_s, true}}},
        {"restricted", [](auto& t) { t.mac->authorization = Authorization::restricted; }, State::denied,
         {u"日历会议"_s, u"Vantorel 没有日历权限，仍可直接开始字幕。"_s}, {{u"日历权限…"_s, true}}},
        {"empty", [](auto&) {}, State::empty, {u"日历会议"_s, u"接下来没有找到会议。"_s}, {{u"刷新"_s, true}}},
        {"candidates, first only, no attendees",
         [](auto& t) { t.mac->events = {meeting(u"Planning"_s, 10), meeting(u"Retro"_s, 12, 3)}; }, State::candidates,
         {u"日历会议"_s, u"Planning"_s, u"10:00 \uFF5E 10:30"_s, u"系统日历"_s},
         {{u"用于这场会议"_s, true}, {u"今天的会议…"_s, true}}},
        {"twelve attendees", [](auto& t) { t.mac->events = {meeting(u"All hands"_s, 10, 12)}; }, State::candidates,
         {u"日历会议"_s, u"All hands"_s, u"10:00 \uFF5E 10:30"_s, u"系统日历"_s, u"12 位参会者"_s},
         {{u"用于这场会议"_s, true}, {u"今天的会议…"_s, true}}},
        {"markup is text", [](auto& t) { t.mac->events = {meeting(u"<b>x</b>"_s, 10)}; }, State::candidates,
         {u"日历会议"_s, u"<b>x</b>"_s, u"10:00 \uFF5E 10:30"_s, u"系统日历"_s},
         {{u"用于这场会议"_s, true}, {u"今天的会议…"_s, true}}},
    };
    // Fixes the 24-hour time format the expected 10:00 ～ 10:30 strings use.
    QLocale::setDefault(QLocale(u"de_DE"_s));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarViewsFixture& t = *this;
        mac->events.clear();
        // Every case starts from authorized with no events, so a setUp changes only what it tests;
        // the empty case relies on this reset.
        mac->authorization = Authorization::authorized;
        c.setUp(t);
        refreshBoth();
        // The restricted case also expects the denied state, so both authorizations share one card
        // view.
        ASSERT_EQ(coordinator.presentationState(), c.state);
        // false builds the editable form; the read-only running form is tested further down.
        CalendarMeetingCard card(coordinator, false);
        EXPECT_EQ(texts(&card), c.texts);
        EXPECT_EQ(buttons(&card), c.buttons);
        // Every label must be plain text with link opening off, which is why the markup title
        // shows literally.
        for (const QLabel* label : card.findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_FALSE(label->openExternalLinks());
        }
    }
    // This test has no LocaleScope, so it resets the default to the C locale itself.
    QLocale::setDefault(QLocale::c());
}

TEST_F(CalendarMeetingCardTest, LoadingDisablesRefreshAndUseStoresTheClocksTime)
{
    // The held gate keeps the provider's fetch from finishing until release, so the loading view
    // stays up.
    mac->fetchGate.hold();
    CalendarMeetingCard card(coordinator, false);
    card.show(); // asks for a refresh
    // One fetch only: showing the card asked for it.
    EXPECT_EQ(mac->fetches.size(), 1);
    EXPECT_EQ(texts(&card), (QStringList{u"日历会议"_s, u"正在读取会议…"_s}));
    EXPECT_TRUE(buttons(&card).isEmpty());
    mac->fetchGate.release();
    // No events were scripted, so the finished refresh lands in the empty state.
    EXPECT_EQ(coordinator.presentationState(), State::empty);
    // A refresh of today's list alone also shows the loading state while the
    // card has nothing to show.
    mac->fetchGate.hold();
    // Refreshing today's list alone, with the gate held, puts the card back into loading.
    StartedTask<> today(coordinator.refreshToday(true));
    EXPECT_EQ(texts(&card), (QStringList{u"日历会议"_s, u"正在读取会议…"_s}));
    mac->fetchGate.release();
    EXPECT_EQ(buttons(&card), (QMap<QString, bool>{{u"刷新"_s, true}}));

    mac->events = {meeting(u"Planning"_s, 10, 2)};
    button(&card, u"刷新"_s)->click();
    ASSERT_EQ(coordinator.presentationState(), State::candidates);
    // Advancing 42 s before the click makes the stored selectedAt differ from the clock's starting
    // time.
    clock.advance(42.0);
    button(&card, u"用于这场会议"_s)->click();
    ASSERT_TRUE(coordinator.selectedContext());
    EXPECT_EQ(*coordinator.selectedContext(), MeetingContext::picked(coordinator.candidates().first(), clock.now()));
    EXPECT_EQ(coordinator.selectedContext()->selectedAt, clock.now());
    // The selected view shows title, the candidate's time text and the used note; the two
    // attendees get no line here.
    EXPECT_EQ(texts(&card), (QStringList{u"日历会议"_s, u"Planning"_s, CalendarTexts::timeText(
                                                                            coordinator.candidates()[0].startDate,
                                                                            coordinator.candidates()[0].endDate),
                                         u"已用于这场会议"_s}));
    EXPECT_EQ(buttons(&card), (QMap<QString, bool>{{u"更换会议"_s, true}, {u"清除"_s, true}}));

    // Withdrawn access leaves the selection on the card.
    mac->authorization = Authorization::denied;
    // With access now denied, a refresh keeps the state selected.
    refreshBoth();
    EXPECT_EQ(coordinator.presentationState(), State::selected);
    EXPECT_TRUE(texts(&card).contains(u"Planning"_s));
    const QList<CalendarEventCandidate> before = coordinator.candidates();
    // Clearing drops to the state the provider now reports, without refetching or changing the
    // candidate list.
    button(&card, u"清除"_s)->click();
    EXPECT_EQ(coordinator.selectedContext(), std::nullopt);
    EXPECT_EQ(coordinator.presentationState(), State::denied);
    EXPECT_EQ(coordinator.candidates(), before); // untouched
    EXPECT_EQ(buttons(&card), (QMap<QString, bool>{{u"日历权限…"_s, true}}));
}

// Built with running set, the card shows nothing until a meeting is selected, then only the title
// and note. setRunning(false) brings the change and clear buttons back.
TEST_F(CalendarMeetingCardTest, TheRunningFormIsReadOnly)
{
    mac->events = {meeting(u"Planning"_s, 10)};
    refreshBoth();
    CalendarMeetingCard card(coordinator, true);
    card.show();
    EXPECT_TRUE(texts(&card).isEmpty());
    EXPECT_TRUE(buttons(&card).isEmpty());
    // Selecting through the coordinator alone updates the card; no click is involved.
    coordinator.setSelectedContext(MeetingContext::picked(coordinator.candidates().first(), clock.now()));
    EXPECT_EQ(texts(&card), (QStringList{u"Planning"_s, u"已用于这场会议"_s}));
    EXPECT_TRUE(buttons(&card).isEmpty());
    card.setRunning(false);
    EXPECT_EQ(buttons(&card), (QMap<QString, bool>{{u"更换会议"_s, true}, {u"清除"_s, true}}));
}

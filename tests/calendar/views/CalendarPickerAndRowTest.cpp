/*
 * Tests the meeting picker dialog, how the card opens it, the desktop calendar settings row in
 * each access state, and the access window whose switch records consent. The picker and row tests
 * use the fixture's coordinator with a gated fake provider. The last test instead wires a
 * CalendarConsent stored in a temporary home into a ConsentProvider. Toggling the window's switch
 * changes the stored consent and fires the provider's change stream. After the coordinator's 500
 * ms debounce, the row shows the new state. pickerRows reads meeting rows by the selectedMeeting
 * property each row carries.
 */
#include "calendar/eds/CalendarConsent.h"
#include "calendar/eds/EdsCalendarTables.h"
#include "calendar/views/CalendarMeetingCard.h"
#include "calendar/views/CalendarMeetingPicker.h"
#include "calendar/views/CalendarSystemSettings.h"
#include "calendar/views/DesktopCalendarSettingsRow.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "platform/SettingsStore.h"

#include "CalendarViewsFixture.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The rows of the picker: title to whether it carries the check mark.
QMap<QString, bool> pickerRows(const CalendarMeetingPicker& picker)
{
    // Flushes queued layout calls first; otherwise rows just added to a shown picker would still
    // count as hidden.
    CalendarViewsFixture::settleLayouts();
    QMap<QString, bool> rows;
    for (const VTButton* row : picker.findChildren<VTButton*>()) {
        // Only meeting rows carry the selectedMeeting property, so the refresh and done buttons
        // are skipped. Rows are keyed by accessible name, which is the meeting title.
        if (row->property("selectedMeeting").isValid() && row->isVisibleTo(&picker))
            rows.insert(row->accessibleName(), row->property("selectedMeeting").toBool());
    }
    return rows;
}

} // namespace

class CalendarMeetingPickerTest : public CalendarViewsFixture {};

TEST_F(CalendarMeetingPickerTest, LoadingGivesWayToTheEmptyViewAndRefreshWaits)
{
    mac->fetchGate.hold();
    CalendarMeetingPicker picker(coordinator);
    // The picker is window-modal and at least 520 by 420.
    EXPECT_EQ(picker.windowModality(), Qt::WindowModal);
    EXPECT_GE(picker.minimumWidth(), 520);
    EXPECT_GE(picker.minimumHeight(), 420);
    // Showing the picker refreshes today's list, hence exactly one fetch.
    picker.show(); // refreshes today's list
    EXPECT_EQ(mac->fetches.size(), 1);
    EXPECT_EQ(texts(&picker), (QStringList{u"今天的会议"_s, u"正在读取会议…"_s}));
    // While loading, refresh is shown but disabled, and done stays usable.
    EXPECT_EQ(buttons(&picker), (QMap<QString, bool>{{u"刷新"_s, false}, {u"完成"_s, true}}));
    mac->fetchGate.release();
    // With no events, the loading text gives way to the empty title and a note that captions can
    // start without a meeting.
    EXPECT_EQ(texts(&picker),
              (QStringList{u"今天的会议"_s, u"今天没有找到会议"_s, u"你仍可不选择会议，直接开始字幕。"_s}));
    EXPECT_EQ(buttons(&picker), (QMap<QString, bool>{{u"刷新"_s, true}, {u"完成"_s, true}}));

    // A refresh of the card's list also holds the picker's button.
    mac->fetchGate.hold();
    // A refresh of the upcoming list, not today's, also disables the picker's refresh button while
    // it runs.
    StartedTask<> upcoming(coordinator.refresh(true));
    EXPECT_FALSE(buttons(&picker).value(u"刷新"_s));
    mac->fetchGate.release();
    EXPECT_TRUE(buttons(&picker).value(u"刷新"_s));
}

TEST_F(CalendarMeetingPickerTest, OnlyTheChosenMeetingIsMarkedAndChoosingCloses)
{
    // Three meetings at 10, 14 and 16; the markup title must show as literal text.
    mac->events = {meeting(u"Planning"_s, 10), meeting(u"Retro"_s, 14), meeting(u"<b>x</b>"_s, 16)};
    refreshBoth();
    ASSERT_EQ(coordinator.todayCandidates().size(), 3);
    CalendarMeetingPicker picker(coordinator);
    picker.show();
    EXPECT_EQ(pickerRows(picker), (QMap<QString, bool>{{u"Planning"_s, false}, {u"Retro"_s, false},
                                                        {u"<b>x</b>"_s, false}}));
    EXPECT_TRUE(texts(&picker).contains(u"<b>x</b>"_s));


    // Picking the second candidate marks only its row.
    coordinator.setSelectedContext(MeetingContext::picked(coordinator.todayCandidates()[1], clock.now()));
    EXPECT_EQ(pickerRows(picker), (QMap<QString, bool>{{u"Planning"_s, false}, {u"Retro"_s, true},
                                                        {u"<b>x</b>"_s, false}}));
    // A chosen meeting missing from today's list marks no row.
    MeetingContext elsewhere = *coordinator.selectedContext();
    // Shifting the selection's times by a day leaves the title unchanged but marks no row, so
    // matching depends on the times as well.
    elsewhere.startDate = elsewhere.startDate.addDays(1);
    elsewhere.endDate = elsewhere.endDate.addDays(1);
    coordinator.setSelectedContext(elsewhere);
    EXPECT_EQ(pickerRows(picker), (QMap<QString, bool>{{u"Planning"_s, false}, {u"Retro"_s, false},
                                                        {u"<b>x</b>"_s, false}}));

    // Advancing 7 s gives the click a time distinct from the earlier pick.
    clock.advance(7.0);
    for (VTButton* row : picker.findChildren<VTButton*>()) {
        if (row->accessibleName() == u"Planning")
            row->click();
    }
    ASSERT_TRUE(coordinator.selectedContext());
    // The click stores the first candidate picked at the current time and hides the picker.
    EXPECT_EQ(*coordinator.selectedContext(), MeetingContext::picked(coordinator.todayCandidates()[0], clock.now()));
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(CalendarMeetingPickerTest, TheCardOpensThePickerFromTodaysMeetings)
{
    mac->events = {meeting(u"Planning"_s, 10)};
    refreshBoth();
    CalendarMeetingCard card(coordinator, false);
    card.show();
    // The card's today's-meetings button creates a picker, shows it and keeps it reachable through
    // picker().
    button(&card, u"今天的会议…"_s)->click();
    ASSERT_TRUE(card.picker());
    EXPECT_TRUE(card.picker()->isVisible());
    button(card.picker(), u"完成"_s)->click();
    // Closing only schedules deletion: card.picker() turns null once deferred deletes have been
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card.picker(), nullptr);
}

class DesktopCalendarSettingsRowTest : public CalendarViewsFixture {};

TEST_F(DesktopCalendarSettingsRowTest, EachAccessStateHasItsControlAndTexts)
{
    // These texts are shared by several states below.
    const QString description = u"日历来自 GNOME 日历、Evolution 和在线账户。Vantorel 只读取会议标题、时间和参会者姓名，不会修改你的日历。"_s;
    const QString allowPath = u"请在“日历权限”中允许 Vantorel 读取日历。"_s;
    const QString installPath = u"未找到日历服务。请安装 evolution-data-server，并在 GNOME 日历或 Evolution 中添加日历。"_s;
    {
        // A row built before any refresh looks like notDetermined: the description and an enabled
        // allow button.
        DesktopCalendarSettingsRow fresh(coordinator); // no state yet
        EXPECT_EQ(texts(&fresh), (QStringList{u"系统日历"_s, description}));
        EXPECT_EQ(buttons(&fresh), (QMap<QString, bool>{{u"允许访问"_s, true}}));
    }
    const struct {
        Authorization authorization;
        QStringList texts;
        QMap<QString, bool> buttons;
    } cases[] = {
        {Authorization::notDetermined, {u"系统日历"_s, description}, {{u"允许访问"_s, true}}},
        {Authorization::authorized, {u"系统日历"_s, u"已连接"_s, description}, {}},
        {Authorization::denied, {u"系统日历"_s, description, allowPath}, {{u"日历权限…"_s, true}}},
        {Authorization::restricted, {u"系统日历"_s, description, installPath}, {{u"日历权限…"_s, true}}},
    };
    for (const auto& c : cases) {
        // Restricted shows the install hint instead of the permission path; both denied and
        // restricted offer the permissions button.
        SCOPED_TRACE(int(c.authorization));
        mac->authorization = c.authorization;
        refreshBoth();
        DesktopCalendarSettingsRow row(coordinator);
        const QStringList shown = texts(&row); // the status control may come after the description
        // Compared as sets, so order and duplicates are ignored.
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(c.texts.begin(), c.texts.end()));
        EXPECT_EQ(buttons(&row), c.buttons);
    }

    // needsReconnect: retry waits for a running request, not for a refresh.
    mac->authorization = Authorization::notDetermined;
    // The request answers notDetermined, which the coordinator reports as needsReconnect, as
    // asserted below.
    mac->accessAnswer = Authorization::notDetermined;
    refreshBoth();
    DesktopCalendarSettingsRow row(coordinator);
    mac->accessGate.hold();
    StartedTask<Authorization> first(coordinator.requestDesktopAccess());
    // While the access request is held, the allow button is disabled.
    EXPECT_EQ(buttons(&row), (QMap<QString, bool>{{u"允许访问"_s, false}}));
    mac->accessGate.release();
    ASSERT_EQ(first.value(), Authorization::needsReconnect);
    EXPECT_EQ(texts(&row), (QStringList{u"系统日历"_s, description, allowPath}));
    // needsReconnect shows the permission path and offers both retry and the permissions button.
    EXPECT_EQ(buttons(&row), (QMap<QString, bool>{{u"重试"_s, true}, {u"日历权限…"_s, true}}));
    mac->fetchGate.hold();
    StartedTask<> refreshing(coordinator.refresh(true));
    // A running refresh leaves retry enabled; only a running access request disables it, as the
    // second request shows.
    EXPECT_TRUE(buttons(&row).value(u"重试"_s));
    mac->fetchGate.release();
    mac->accessGate.hold();
    StartedTask<Authorization> second(coordinator.requestDesktopAccess());
    EXPECT_FALSE(buttons(&row).value(u"重试"_s));
    mac->accessGate.release();
}

namespace {

// A provider that reads the stored consent the way the desktop provider does
// (with the service always there), and reports consent changes.
class ConsentProvider final : public CalendarProviding, public CalendarChangeProviding {
public:
    // Holds a reference, so the consent object must outlive the provider.
    explicit ConsentProvider(CalendarConsent& consent) : m_consent(consent) {}
    CalendarSource source() const override { return CalendarSource::macOS; }
    QCoro::Task<CalendarProviderAuthorization> currentAuthorization() override
    {
        // Authorization comes from the stored consent string, with the service-present flag fixed
        // to true.
        co_return EdsCalendarTables::authorization(m_consent.stored(), true);
    }
    // Asking for access changes nothing and returns the answer derived from stored consent.
    QCoro::Task<CalendarProviderAuthorization> requestAccess() override { co_return co_await currentAuthorization(); }
    QCoro::Task<QList<CalendarEventCandidate>> fetchEvents(QDateTime, QDateTime) override { co_return {}; }
    std::unique_ptr<CalendarChangeStream> changeStream() override
    {
        auto stream = std::make_unique<CalendarChangeStream>();
        // Each stream forwards consent's changed signal; the stream is the receiver, so the
        // connection ends when the stream is destroyed.
        QObject::connect(&m_consent, &CalendarConsent::changed, stream.get(), &CalendarChangeStream::changed);
        return stream;
    }

private:
    CalendarConsent& m_consent;
};

// Service probe given to the window; it always reports the service as found.
QCoro::Task<bool> serviceFound()
{
    co_return true;
}

} // namespace

TEST(CalendarAccessWindow, TheSwitchRecordsConsentAndTheRowFollows)
{
    TempHome home;
    // The settings file lives in a temporary home, so consent writes stay out of the real config
    // directory.
    SettingsStore store(home.configHome() + u"/settings.json"_s);
    CalendarConsent consent(&store);
    FakeClock clock;
    // 500 ms debounce, matched by the 0.5 s advances after each switch change.
    CalendarCoordinator coordinator({std::make_shared<ConsentProvider>(consent)}, clock, QTimeZone::utc(),
                                    std::chrono::milliseconds(500));
    // The first refresh runs with nothing stored, and the row offers allow access.
    StartedTask<> first(coordinator.refresh(true));
    DesktopCalendarSettingsRow row(coordinator);
    ASSERT_TRUE(CalendarViewsFixture::buttons(&row).contains(u"允许访问"_s));

    CalendarAccessWindow window(consent, serviceFound);
    window.show();
    // The probe's answer is available right after show.
    EXPECT_EQ(window.serviceFound(), true);
    EXPECT_FALSE(window.consentSwitch()->isChecked());
    EXPECT_EQ(window.windowTitle(), u"日历权限"_s);
    // Switching on stores granted; the stream then tells the coordinator, which refreshes after
    // its debounce.
    window.consentSwitch()->click();
    EXPECT_EQ(consent.stored(), u"granted"_s);
    clock.advance(0.5); // the coordinator's debounce after the change
    EXPECT_TRUE(CalendarViewsFixture::texts(&row).contains(u"已连接"_s));
    window.consentSwitch()->click();
    // Switching off stores denied, and after the debounce the row offers the permissions button.
    EXPECT_EQ(consent.stored(), u"denied"_s);
    clock.advance(0.5);
    EXPECT_TRUE(CalendarViewsFixture::buttons(&row).contains(u"日历权限…"_s));
    // Another writer's change shows on the switch.
    consent.setGranted(true);
    EXPECT_TRUE(window.consentSwitch()->isChecked());
}

// The launch-at-login switch over fake actions, and over the real autostart
// entry in a temporary home.
#include "shell/AutostartEntry.h"
#include "shell/LaunchAtLoginController.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The system side of the switch, scripted: what status answers and whether the
// next register or unregister fails.
struct FakeLoginItem {
    // The state that status reports; only a successful register or unregister changes it, taking
    // statusAfterChange when set and otherwise the requested state.
    bool enabled = false;
    // What status answers after a change succeeded (none: the requested state).
    std::optional<bool> statusAfterChange;
    // Spent by exactly one call: std::exchange hands back the message and resets this to nullopt,
    // so the change after a failure succeeds unless a test sets it again.
    std::optional<QString> nextFailure;
    // Each status, register and unregister call in order, so tests can check that success re-reads
    // status and failure does not.
    QStringList calls;
    std::function<void()> onCall; // runs inside register and unregister

    // Returns a new controller the caller owns; its actions capture this, so the FakeLoginItem
    // must outlive it, which is why each test declares the item before the controller.
    LaunchAtLoginController* make()
    {
        // Builds one change action from a log name and the state it asks for; the action returns
        // nullopt on success or the failure message.
        const auto change = [this](const char* name, bool to) {
            return [this, name, to]() -> std::optional<QString> {
                calls << QString::fromLatin1(name);
                // Runs before the outcome is decided, so a test can read the controller mid-call,
                // for example to see that the switch already moved or the message is already
                // cleared.
                if (onCall)
                    onCall();
                if (nextFailure)
                    return std::exchange(nextFailure, std::nullopt);
                // With statusAfterChange false and a request for true, enabled ends false: a
                // system that accepted the change but still reports off.
                enabled = statusAfterChange.value_or(to);
                return std::nullopt;
            };
        };
        // The controller reads status once when it is built, which is why each test's calls start
        // with a status entry.
        return new LaunchAtLoginController(
            [this] {
                calls << QStringLiteral("status");
                return enabled;
            },
            change("register", true), change("unregister", false));
    }
};

// The first argument of each recorded signal as a bool: the sequence of values isEnabledChanged
// carried.
QList<bool> values(const QSignalSpy& spy)
{
    QList<bool> out;
    for (const auto& args : spy)
        out << args.at(0).toBool();
    return out;
}

TEST(LaunchAtLoginControllerTest, SuccessShowsTheStatusReadAfresh)
{
    struct Case {
        const char* name;
        bool before;
        bool request;
        std::optional<bool> statusAfter;
        bool expected;
        QList<bool> signalled;
    };
    // Third case: off, asked for on, status still off afterwards, so the switch shows true at
    // once, then false after the re-read, with no error; fourth case: already on, register is
    // still called, and no signal fires because the value never changes.
    const Case cases[] = {
        {"on", false, true, std::nullopt, true, {true}},
        {"off", true, false, std::nullopt, false, {false}},
        {"on, the system still waits for approval", false, true, false, false, {true, false}},
        {"on while on: the call is still made", true, true, std::nullopt, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoginItem item;
        item.enabled = c.before;
        item.statusAfterChange = c.statusAfter;
        std::unique_ptr<LaunchAtLoginController> controller(item.make());
        EXPECT_EQ(controller->isEnabled(), c.before); // read at creation
        QSignalSpy enabledChanges(controller.get(), &LaunchAtLoginController::isEnabledChanged);
        QSignalSpy errorChanges(controller.get(), &LaunchAtLoginController::errorMessageChanged);
        // Drops the status read done at creation so the expected calls cover only what setEnabled
        // does.
        item.calls.clear();
        controller->setEnabled(c.request);
        EXPECT_EQ(controller->isEnabled(), c.expected);
        EXPECT_EQ(controller->errorMessage(), std::nullopt);
        // Success means the change call, then exactly one status read.
        EXPECT_EQ(item.calls, QStringList({QString::fromLatin1(c.request ? "register" : "unregister"),
                                           QStringLiteral("status")}));
        EXPECT_EQ(values(enabledChanges), c.signalled);
        EXPECT_EQ(errorChanges.count(), 0);
    }
}

TEST(LaunchAtLoginControllerTest, FailureRestoresTheOldValueAndSetsTheMessage)
{
    FakeLoginItem item;
    std::unique_ptr<LaunchAtLoginController> controller(item.make());
    QSignalSpy enabledChanges(controller.get(), &LaunchAtLoginController::isEnabledChanged);
    QSignalSpy errorChanges(controller.get(), &LaunchAtLoginController::errorMessageChanged);
    bool seenDuringCall = false;
    // Reads isEnabled from inside register; true proves the value flipped before the system call
    // returned.
    item.onCall = [&] { seenDuringCall = controller->isEnabled(); };
    item.nextFailure = QStringLiteral("no");
    controller->setEnabled(true);
    EXPECT_TRUE(seenDuringCall); // the switch moved at once
    EXPECT_FALSE(controller->isEnabled());
    EXPECT_EQ(controller->errorMessage(), QStringLiteral("no"));
    // The at-once move to true, then the restore to the old false.
    EXPECT_EQ(values(enabledChanges), QList<bool>({true, false}));
    EXPECT_EQ(errorChanges.count(), 1);
    EXPECT_EQ(item.calls.count(QStringLiteral("status")), 1); // at creation only, not after the failure
}

TEST(LaunchAtLoginControllerTest, NewAttemptClearsTheMessageBeforeItCalls)
{
    FakeLoginItem item;
    std::unique_ptr<LaunchAtLoginController> controller(item.make());
    item.nextFailure = QStringLiteral("first");
    controller->setEnabled(true);
    ASSERT_TRUE(controller->errorMessage());
    // Seeded with a non-null value so nullopt afterwards proves onCall ran and already saw the
    // message cleared.
    std::optional<QString> messageDuringCall = QStringLiteral("not called");
    item.onCall = [&] { messageDuringCall = controller->errorMessage(); };
    // The first failure restored off and spent nextFailure, so this second request for on
    // succeeds.
    controller->setEnabled(true);
    EXPECT_EQ(messageDuringCall, std::nullopt);
    EXPECT_TRUE(controller->isEnabled());
    EXPECT_EQ(controller->errorMessage(), std::nullopt);
}

TEST(LaunchAtLoginControllerTest, DismissErrorSignalsOnlyWhenAMessageWasSet)
{
    FakeLoginItem item;
    std::unique_ptr<LaunchAtLoginController> controller(item.make());
    QSignalSpy errorChanges(controller.get(), &LaunchAtLoginController::errorMessageChanged);
    // With no message set, dismissing emits nothing.
    controller->dismissError();
    EXPECT_EQ(errorChanges.count(), 0);
    item.nextFailure = QStringLiteral("failed");
    controller->setEnabled(true);
    ASSERT_EQ(errorChanges.count(), 1);
    controller->dismissError();
    EXPECT_EQ(errorChanges.count(), 2);
    EXPECT_EQ(controller->errorMessage(), std::nullopt);
    // Dismissing an already cleared message stays silent too.
    controller->dismissError();
    EXPECT_EQ(errorChanges.count(), 2);
}

// entry() is the autostart file under the temporary config home; read() gives empty bytes when the
// file cannot be opened, so a missing entry reads as empty.
class AutostartEntryTest : public TempHomeTest {
protected:
    QString entry() const { return tempHome.configHome() + QStringLiteral("/autostart/vantorel.desktop"); }
    QByteArray read() const
    {
        QFile file(entry());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QByteArray& content) const
    {
        // The autostart folder must exist before the file can be opened for writing; an ASSERT
        // failure here returns only from this helper, not from the test.
        QDir().mkpath(QFileInfo(entry()).absolutePath());
        QFile file(entry());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
};

TEST_F(AutostartEntryTest, SwitchingOnWritesTheEntryForThisBinaryAndOffRemovesIt)
{
    // Confirms the controller writes the same file the helpers read.
    ASSERT_EQ(AutostartEntry::path(), entry());
    // No entry exists yet in the fresh home, so the live controller starts off.
    std::unique_ptr<LaunchAtLoginController> controller(LaunchAtLoginController::live());
    EXPECT_FALSE(controller->isEnabled());

    controller->setEnabled(true);
    EXPECT_TRUE(controller->isEnabled());
    EXPECT_EQ(controller->errorMessage(), std::nullopt);
    const QByteArray content = read();
    const QString self = QCoreApplication::applicationFilePath();
    ASSERT_TRUE(QFileInfo(self).isAbsolute());
    EXPECT_TRUE(content.startsWith("[Desktop Entry]\n"));
    // Each expected line must match a whole line of the content, so a key merely inside another
    // line does not count.
    for (const QByteArray& line : {QByteArray("Type=Application"), QByteArray("Name=Vantorel"),
                                   QByteArray("Icon=vantorel"), QByteArray("X-GNOME-Autostart-enabled=true"),
                                   "Exec=" + self.toUtf8()})
        EXPECT_TRUE(content.split('\n').contains(line)) << line.constData() << "\n" << content.constData();

    // A fresh controller reads the same state.
    std::unique_ptr<LaunchAtLoginController> again(LaunchAtLoginController::live());
    EXPECT_TRUE(again->isEnabled());

    controller->setEnabled(false);
    EXPECT_FALSE(controller->isEnabled());
    // Switching off deletes the file rather than marking it disabled.
    EXPECT_FALSE(QFileInfo::exists(entry()));
    // Already gone: still a success.
    controller->setEnabled(false);
    EXPECT_EQ(controller->errorMessage(), std::nullopt);
}

TEST_F(AutostartEntryTest, EntriesTheUserSwitchedOffReadAsOff)
{
    // Hidden=true or the autostart-enabled key set to false inside the entry's main group reads as
    // off, spaces around '=' still count; a commented line or a key in another group is ignored.
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/x\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=/x\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=/x\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=/x\n# Hidden=true\n", true},
        {"[Desktop Entry]\nExec=/x\n[Desktop Action quit]\nHidden=true\n", true},
    };
    for (const auto& [content, on] : cases) {
        SCOPED_TRACE(content);
        // Each case overwrites the same file; both the static check and a newly built controller
        // must agree on it.
        write(content);
        EXPECT_EQ(AutostartEntry::isEnabled(), on);
        std::unique_ptr<LaunchAtLoginController> controller(LaunchAtLoginController::live());
        EXPECT_EQ(controller->isEnabled(), on);
    }
    // Switching on replaces the user's switched-off entry with ours.
    write("[Desktop Entry]\nExec=/x\nHidden=true\n");
    std::unique_ptr<LaunchAtLoginController> controller(LaunchAtLoginController::live());
    controller->setEnabled(true);
    EXPECT_TRUE(controller->isEnabled());
    // The written content has no Hidden key at all.
    EXPECT_FALSE(read().contains("Hidden"));
}

TEST_F(AutostartEntryTest, AFileWhereTheFolderShouldBeFlipsTheSwitchBackWithTheReason)
{
    // Permissions do not stop root, so the failure is a regular file in the way.
    QDir().mkpath(tempHome.configHome());
    // A regular file named autostart where the folder must go makes creating the entry fail.
    QFile blocker(tempHome.configHome() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    std::unique_ptr<LaunchAtLoginController> controller(LaunchAtLoginController::live());
    QSignalSpy enabledChanges(controller.get(), &LaunchAtLoginController::isEnabledChanged);
    controller->setEnabled(true);
    EXPECT_FALSE(controller->isEnabled());
    // The at-once move to true, then the restore to false.
    EXPECT_EQ(enabledChanges.count(), 2);
    // Our own words, not the system's English.
    EXPECT_EQ(controller->errorMessage(), QStringLiteral("无法更改登录时启动：路径中有一项不是文件夹"));
    // The blocking file is left in place, not replaced.
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

TEST_F(AutostartEntryTest, AFolderWhereTheEntryShouldBeFailsBothWays)
{
    // mkpath on the entry's own path puts a folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(entry()));
    std::unique_ptr<LaunchAtLoginController> controller(LaunchAtLoginController::live());
    controller->setEnabled(true);
    EXPECT_FALSE(controller->isEnabled());
    ASSERT_TRUE(controller->errorMessage());
    EXPECT_TRUE(controller->errorMessage()->startsWith(QStringLiteral("无法更改登录时启动：")));
    EXPECT_EQ(*controller->errorMessage(), QStringLiteral("无法更改登录时启动：这是文件夹，不是文件"));
    // The folder reads as no entry, and removing it is refused rather than reported as done.
    controller->dismissError();
    // The folder already reads as off, yet removing it is still attempted and fails with the same
    // message, and the folder survives.
    controller->setEnabled(false);
    ASSERT_TRUE(controller->errorMessage());
    EXPECT_EQ(*controller->errorMessage(), QStringLiteral("无法更改登录时启动：这是文件夹，不是文件"));
    EXPECT_TRUE(QFileInfo(entry()).isDir());
}

TEST(AutostartEntryContentTest, ExecQuotesPathsAsTheDesktopEntryFormatWants)
{
    // Plain paths stay unquoted; a space forces quotes; '%' is doubled; inside quotes '$', '"' and
    // '\' get a backslash, and every backslash is then doubled again, so one '\' in the path
    // becomes four in the file and '$' gets two before it.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/vantorel", "Exec=/usr/bin/vantorel"},
        {"/home/a b/vantorel", "Exec=\"/home/a b/vantorel\""},
        {"/opt/50%/vantorel", "Exec=/opt/50%%/vantorel"},
        {"/opt/$x\"y/vantorel", "Exec=\"/opt/\\\\$x\\\\\"y/vantorel\""},
        {"/opt/back\\slash/v", "Exec=\"/opt/back\\\\\\\\slash/v\""},
    };
    for (const auto& [program, line] : cases) {
        SCOPED_TRACE(program);
        const QByteArray content = AutostartEntry::contentFor(QString::fromUtf8(program));
        EXPECT_TRUE(content.split('\n').contains(QByteArray(line))) << content.constData();
        // The content always has six newlines, however the path looks.
        EXPECT_EQ(content.count('\n'), 6); // no line break smuggled in
    }
    // A newline inside the path adds no line, and the Hidden=true text carried in the path does
    // not switch the entry off.
    EXPECT_EQ(AutostartEntry::contentFor(QStringLiteral("/a\nHidden=true")).count('\n'), 6);
    EXPECT_TRUE(AutostartEntry::contentEnabled(AutostartEntry::contentFor(QStringLiteral("/a\nHidden=true"))));
}

} // namespace

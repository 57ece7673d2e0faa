// The recent records box: rows of the newest records, their ages on the
// session's clock, the empty text naming the folder and reloads after
// transcript writes.
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/home/RecentTranscripts.h"
#include "mainwindow/home/RelativeAge.h"
#include "platform/SettingsStore.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QJsonObject>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every test gets a temporary home and a transcript folder whose name has a space and CJK
// characters, written into the standard settings store.
class RecentTranscriptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before and after each test so the folder setting cannot leak between tests.
        SettingsStore::resetStandardForTesting();
        folder = home.home() + QStringLiteral("/会议 记录");
        SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), folder);
    }
    void TearDown() override { SettingsStore::resetStandardForTesting(); }

    // A record modified `minutesAgo` before the session clock's now.
    void write(const QString& name, int minutesAgo)
    {
        // The folder may not exist yet, or a case may have removed it.
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# record\n");
        // Flushed before the time is set, so no later buffered write moves the modification time.
        file.flush();
        // The modification time comes from the session clock, not the wall clock, so the box's
        // ages are measured against the same clock.
        file.setFileTime(session.clock().now().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
    }

    std::unique_ptr<RecentTranscripts> box(RecentTranscripts::Lister lister = {})
    {
        // The box shows at most 2 rows. It is returned only after its first load has finished.
        auto made = std::make_unique<RecentTranscripts>(session.state(), 2, std::move(lister));
        EXPECT_TRUE(waitUntil([&] { return made->loadCount() > 0; }));
        return made;
    }

    static QStringList titles(const RecentTranscripts& box)
    {
        QStringList list;
        for (int i = 0; i < box.rowCount(); ++i)
            list.append(box.titleAt(i)->toolTip().isEmpty() ? box.titleAt(i)->text() : box.titleAt(i)->toolTip());
        return list;
    }

    TempHome home;
    ScriptedSession session{QJsonObject{
        {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}}}};
    QString folder;
};

TEST_F(RecentTranscriptsTest, RowsOfTheNewestRecords)
{
    // With 10 records, files() holds all 10 but only 2 rows are shown. Record rN is 5·(N+1)
    // minutes old, so r0 (5 minutes) is the newest and comes first.
    const struct {
        int records;
        QStringList titles;
    } cases[] = {
        {1, {QStringLiteral("r0")}},
        {10, {QStringLiteral("r0"), QStringLiteral("r1")}},
    };
    for (const auto& c : cases) {
        QDir(folder).removeRecursively();
        // Written oldest first, so the newest-first order of the rows cannot come from creation
        // order.
        for (int i = c.records - 1; i >= 0; --i)
            write(QStringLiteral("r%1.md").arg(i), 5 * (i + 1));
        const auto recent = box();
        EXPECT_EQ(recent->files().size(), c.records);
        EXPECT_EQ(titles(*recent), c.titles);
        EXPECT_TRUE(recent->emptyText()->isHidden());
        // Row 0 is 300 seconds old, and its age text must match RelativeAge for that gap.
        EXPECT_EQ(recent->ageAt(0)->text(), RelativeAge::text(session.clock().now().addSecs(-300), session.clock().now(),
                                                              QStringLiteral("zh-Hans")));
        EXPECT_EQ(recent->openButtonAt(0)->text(), QStringLiteral("打开"));
    }
}

TEST_F(RecentTranscriptsTest, OnlyTheExtensionLeavesTheTitle)
{
    write(QStringLiteral("周会 2026-03-01 09.00.00.md"), 1);
    const auto recent = box();
    ASSERT_EQ(recent->rowCount(), 1);
    EXPECT_EQ(titles(*recent), QStringList{QStringLiteral("周会 2026-03-01 09.00.00")});
    // Plain text, so characters in a file name are never read as markup.
    EXPECT_EQ(recent->titleAt(0)->textFormat(), Qt::PlainText);

    QUrl opened;
    // The opener is replaced so the click only records the URL instead of opening the file.
    recent->setOpener([&](const QUrl& url) { opened = url; });
    recent->openButtonAt(0)->click();
    EXPECT_EQ(opened, QUrl::fromLocalFile(folder + QStringLiteral("/周会 2026-03-01 09.00.00.md")));
}

TEST_F(RecentTranscriptsTest, EmptyTextNamesTheFolderAsOnDisk)
{
    const auto recent = box();
    EXPECT_EQ(recent->rowCount(), 0);
    EXPECT_FALSE(recent->emptyText()->isHidden());
    EXPECT_EQ(recent->emptyText()->text(), QStringLiteral("还没有会议记录。停止字幕时会自动保存到「") + folder + QStringLiteral("」。"));
    EXPECT_EQ(recent->emptyText()->textFormat(), Qt::PlainText);
    // Showing the empty text does not create the folder.
    EXPECT_FALSE(QFileInfo::exists(folder)); // nothing is created
}

TEST_F(RecentTranscriptsTest, ARevisionBumpListsANewRecord)
{
    write(QStringLiteral("old.md"), 30);
    const auto recent = box();
    ASSERT_EQ(titles(*recent), QStringList{QStringLiteral("old")});
    write(QStringLiteral("new.md"), 0);
    // A new file alone does not reload the box; only a bump of the disk revision does.
    EXPECT_EQ(titles(*recent), QStringList{QStringLiteral("old")}); // no write was announced
    session.state().setTranscriptDiskRevision(session.state().transcriptDiskRevision() + 1);
    // The bump causes exactly one more load, the second, which then lists the new record first.
    ASSERT_TRUE(waitUntil([&] { return recent->loadCount() == 2; }));
    EXPECT_EQ(titles(*recent), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
}

TEST_F(RecentTranscriptsTest, AgesCountOnTheSessionClock)
{
    write(QStringLiteral("a.md"), 2);
    const auto recent = box();
    const QString before = recent->ageAt(0)->text();
    EXPECT_EQ(before, QStringLiteral("2分钟前"));
    // Written 2 minutes before now. After 59 more seconds the text is unchanged. At 60 seconds it
    // reads 3 minutes, and after another hour (63 minutes) it reads 1 hour. The text updates on
    // clock changes without a reload.
    session.clock().advance(59);
    EXPECT_EQ(recent->ageAt(0)->text(), before);
    session.clock().advance(1);
    EXPECT_EQ(recent->ageAt(0)->text(), QStringLiteral("3分钟前"));
    session.clock().advance(60 * 60);
    EXPECT_EQ(recent->ageAt(0)->text(), QStringLiteral("1小时前"));
}

} // namespace

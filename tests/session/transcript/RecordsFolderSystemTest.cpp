// A records folder that cannot take the record, on real file systems: a
// read-only mount (as root; a read-only folder otherwise), a path that is a
// file, a full tmpfs (root only). The first failed save raises the banner at
// once, later saves keep trying, and at the stop the whole record goes to the
// default records folder, where the status says it is.
#include "session/transcript/TranscriptSaver.h"
#include "session/transcript/TranscriptWriter.h"

#include "support/ScratchFolder.h"
#include "support/TempHome.h"

#include "RecordSession.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

namespace {

QString kindName(ScratchFolder::Kind kind)
{
    switch (kind) {
    case ScratchFolder::Kind::readOnly: return QStringLiteral("read-only");
    case ScratchFolder::Kind::notFolder: return QStringLiteral("path is a file");
    case ScratchFolder::Kind::full: return QStringLiteral("full");
    }
    return {};
}

class RecordsFolderSystemTest : public ::testing::TestWithParam<ScratchFolder::Kind> {
protected:
    TempHome home;
};

TEST_P(RecordsFolderSystemTest, TheBannerComesAtTheFirstFailedSaveAndTheRecordEndsWhereTheStatusSays)
{
    ScratchFolder folder(GetParam());
    if (!folder.ready())
        GTEST_SKIP() << kindName(GetParam()).toStdString() << ": " << folder.why().toStdString();
    RecordSession r(false, {}, folder.path());
    r.start();
    QStringList said;
    for (const QString& line : {QStringLiteral("First point."), QStringLiteral("Second point."),
                                QStringLiteral("Third point.")}) {
        r.say(line);
        said.append(line);
    }
    r.run(30);
    EXPECT_EQ(r.state().errorBanner(), std::nullopt);
    r.state().scheduleTranscriptSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().errorBanner().has_value(); }, 20000));
    const CaptionBanner banner = *r.state().errorBanner();
    EXPECT_TRUE(banner.text.startsWith(QStringLiteral("会议记录无法保存到 ") + folder.path())) << banner.text.toStdString();
    EXPECT_EQ(banner.action, CaptionBanner::Action::chooseFolder);
    EXPECT_TRUE(r.state().running()) << "captions go on";

    // Saves keep being tried on the usual rhythm, and keep failing.
    r.say(QStringLiteral("Fourth point."));
    said.append(QStringLiteral("Fourth point."));
    r.run(10);
    r.state().scheduleTranscriptSave();
    r.run(0.2);
    EXPECT_EQ(r.state().errorBanner(), banner) << "the banner is shown once";

    // The button leads to the folder setting.
    r.session.shell().openedSections.clear();
    r.state().performBanner(CaptionBanner::Action::chooseFolder);
    EXPECT_EQ(r.session.shell().openedSections, QList<MainSection>{MainSection::settings});

    r.say(QStringLiteral("Last point before the stop."));
    said.append(QStringLiteral("Last point before the stop."));
    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().status().startsWith(QStringLiteral("已停止 · ")); }, 20000))
        << r.state().status().toStdString();
    const QString fallback = QDir(home.documents()).filePath(QStringLiteral("Vantorel"));
    const QString status = r.state().status();
    ASSERT_TRUE(status.startsWith(QStringLiteral("已停止 · 记录文件夹无法写入，记录已存到 ") + fallback + u'/'))
        << status.toStdString();
    const QString path = status.section(QStringLiteral("记录已存到 "), 1);
    EXPECT_EQ(r.state().transcriptPath(), path);
    const QString text = r.read(path);
    for (const QString& line : said)
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << " missing from " << text.toStdString();
    // Nothing of ours is left behind in the folder that failed.
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden);
    while (it.hasNext())
        EXPECT_FALSE(TranscriptWriter::isTemporaryName(QFileInfo(it.next()).fileName())) << it.filePath().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folders, RecordsFolderSystemTest,
                         ::testing::Values(ScratchFolder::Kind::readOnly, ScratchFolder::Kind::notFolder,
                                           ScratchFolder::Kind::full),
                         [](const auto& info) {
                             switch (info.param) {
                             case ScratchFolder::Kind::readOnly: return std::string("ReadOnly");
                             case ScratchFolder::Kind::notFolder: return std::string("PathIsAFile");
                             case ScratchFolder::Kind::full: return std::string("Full");
                             }
                             return std::string();
                         });

TEST(RecordsFolderSystemTest, AFullDiskKeepsTheLastCompleteRecordAndSaysSo)
{
    // The records folder fills up after a first save, and neither the default
    // folder nor the unsaved folder can be written.
    ScratchFolder folder(ScratchFolder::Kind::full, 16 * 1024);
    if (!folder.ready())
        GTEST_SKIP() << "full: " << folder.why().toStdString();
    TempHome home;
    ScratchFolder documents(ScratchFolder::Kind::notFolder);
    ScratchFolder data(ScratchFolder::Kind::notFolder);
    ASSERT_TRUE(documents.ready() && data.ready());
    QFile::remove(QDir(home.home()).filePath(QStringLiteral("Documents")));
    QDir(home.home()).rmdir(QStringLiteral("Documents"));
    ASSERT_TRUE(QFile::link(documents.path(), QDir(home.home()).filePath(QStringLiteral("Documents"))));
    qputenv("XDG_DATA_HOME", data.path().toUtf8());

    RecordSession r(false, {}, folder.path());
    r.start();
    r.say(QStringLiteral("First point."));
    r.say(QStringLiteral("Second point."));
    r.say(QStringLiteral("Third point."));
    r.run(30);
    r.state().scheduleTranscriptSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }, 20000));
    const QString saved = r.state().transcriptPath();

    // More than the room left: the later saves fail.
    r.say(QString(40 * 1024, u'x'));
    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().status().startsWith(QStringLiteral("已停止 · ")); }, 20000))
        << r.state().status().toStdString();
    EXPECT_TRUE(r.state().status().startsWith(QStringLiteral("已停止 · 最后的内容未能保存（")))
        << r.state().status().toStdString();
    EXPECT_TRUE(r.state().status().endsWith(QStringLiteral("保留了上次保存的记录 ") + saved)) << r.state().status().toStdString();
    const QString text = r.read(saved);
    EXPECT_TRUE(text.contains(QStringLiteral("Third point."))) << "the last complete record is intact";
}

} // namespace

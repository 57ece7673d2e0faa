// vt-records, the tool a person uses to try the store on real files: load,
// rename and trash, with what it prints and its exit codes.
#include "summaries/store/MeetingSummaryStore.h"

#include "RecordFixtures.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempHome.h"
#include "support/ToolPath.h"
#include "support/ToolRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace RecordFixtures;

// Runs the built vt-records tool with XDG_DATA_HOME pointing into the temporary home, so its Trash
// lands there. The run may take up to 60 seconds, and its output is decoded as UTF-8.
ToolRun records(const QStringList& args, const QString& dataHome)
{
    QProcessEnvironment env = toolEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    const ProgramRun run = runToEnd(toolPath("vt-records"), args, env, std::chrono::seconds(60));
    return {run.end, QString::fromUtf8(run.output)};
}

TEST(VtRecordsToolTest, LoadsRenamesAndTrashesRecords)
{
    TempHome home;
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.md");
    const QString b = dir.path() + QStringLiteral("/b.md");
    writeFile(a, "transcript");
    {
        MeetingSummaryStore store;
        runTask(store.save(document(kRecordID, MeetingSummaryStatus::finished), a));
    }

    EXPECT_EQ(records({QStringLiteral("load"), a}, home.dataHome()).output, QStringLiteral("finished\n"));
    ToolRun run = records({QStringLiteral("rename"), a, b}, home.dataHome());
    EXPECT_THAT(run.end, ExitedWith(0));
    EXPECT_EQ(run.output, QStringLiteral("renamed %1 -> %2\n").arg(a, b));
    EXPECT_EQ(records({QStringLiteral("load"), b}, home.dataHome()).output, QStringLiteral("finished\n"));
    // After the rename the old path has no record, and load prints none.
    EXPECT_EQ(records({QStringLiteral("load"), a}, home.dataHome()).output, QStringLiteral("none\n"));

    // Three operands to rename end with exit code 2, while a refused operation further down ends
    // with 1.
    run = records({QStringLiteral("rename"), b, b + QStringLiteral("/../b.md"), QStringLiteral("extra")}, home.dataHome());
    EXPECT_THAT(run.end, ExitedWith(2));

    writeFile(a, "another");
    // a exists again, so renaming b onto it is refused.
    run = records({QStringLiteral("rename"), b, a}, home.dataHome());
    EXPECT_THAT(run.end, ExitedWith(1));
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("failed: "))) << run.output.toStdString();

    const QString missing = dir.path() + QStringLiteral("/missing.md");
    // Trash works through every path. b and its sidecar are trashed, then the missing path fails,
    // with one line each in input order. Any failure makes the exit code 1.
    run = records({QStringLiteral("trash"), b, missing}, home.dataHome());
    EXPECT_THAT(run.end, ExitedWith(1));
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("trashed %1\nfailed: %2: ").arg(b, missing)))
        << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.dataHome() + QStringLiteral("/Trash/files/b.md")));
    EXPECT_TRUE(QFile::exists(home.dataHome() + QStringLiteral("/Trash/files/") + kRecordID + QStringLiteral(".json")));
}

} // namespace

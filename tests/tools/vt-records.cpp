// vt-records: tries the meeting-record store on real files.
//
//   vt-records load FILE.md        prints the summary's status, or "none"
//   vt-records rename FROM TO      moves transcript and summary together
//   vt-records trash FILE...       moves records (transcript and summary) to the Trash
//
// Prints what moved ("renamed FROM -> TO", "trashed FILE") or
// "failed: <reason>" and exits 1 on a failure; 2 for unusable arguments.
#include "session/AppLanguagePreference.h"
#include "summaries/model/MeetingSummaryStatus.h"
#include "summaries/store/MeetingRecordError.h"
#include "summaries/store/MeetingSummaryStore.h"
#include "ToolOutput.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const char* const kUsage = "usage: vt-records load FILE.md | rename FROM TO | trash FILE...\n";

QCoro::Task<int> run(MeetingSummaryStore& store, QString command, QStringList args)
{
    try {
        if (command == QLatin1String("load")) {
            const std::optional<MeetingSummaryDocument> document = co_await store.load(args.first());
            out() << (document ? rawValue(document->status) : QStringLiteral("none")) << "\n";
        } else if (command == QLatin1String("rename")) {
            co_await store.renameRecord(args[0], args[1]);
            out() << "renamed " << args[0] << " -> " << args[1] << "\n";
        } else {
            const MeetingRecordBatchTrashResult result = co_await store.trashRecords(args);
            for (const QString& path : result.trashedPaths)
                out() << "trashed " << path << "\n";
            for (const MeetingRecordBatchTrashFailure& failure : result.failures)
                out() << "failed: " << failure.path << ": " << failure.message << "\n";
            co_return result.failures.isEmpty() ? 0 : 1;
        }
    } catch (const MeetingRecordError& error) {
        out() << "failed: " << error.description() << "\n";
        co_return 1;
    }
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    AppLanguagePreference::applyProcessLanguage();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    const bool usable = (command == QLatin1String("load") && args.size() == 1)
        || (command == QLatin1String("rename") && args.size() == 2)
        || (command == QLatin1String("trash") && !args.isEmpty());
    if (!usable) {
        err() << kUsage;
        return 2;
    }

    MeetingSummaryStore store;
    int exitCode = 1;
    auto main = [&]() -> QCoro::Task<> {
        exitCode = co_await run(store, command, args);
        out().flush();
        QCoreApplication::exit(exitCode);
    };
    QCoro::Task<> task = main();
    if (!task.isReady())
        app.exec();
    out().flush();
    return exitCode;
}

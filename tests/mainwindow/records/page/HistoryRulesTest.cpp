/*
 * Table-driven checks of two pure rules of the records page. HistoryPreview::selectedID chooses
 * which record to preview after a selection change. RecordMenuPlan chooses which records a
 * right-clicked row acts on and which menu entries it offers for that many records.
 */
#include "mainwindow/records/page/HistoryPreview.h"
#include "mainwindow/records/page/RecordMenuPlan.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

using IDs = QList<int>;
using Set = QSet<int>;

TEST(HistoryPreviewTest, ChoosesThePreviewAfterEachKindOfSelectionChange)
{
    const IDs listed{1, 2, 3, 4, 5};
    // Each case gives the ID previewed before the change, the selection before and after, and the
    // IDs the list shows in order; expected is the ID to preview, or none. In "Shift range
    // upwards" the added rows are 2, 3 and 4, and 2 comes first in list order. In "the previewed
    // row removed" 3 is gone, so the first remaining shown row, 1, is chosen. In "nothing selected
    // is shown" neither selected row is among 2 and 3, so nothing is previewed.
    const struct {
        const char* change;
        std::optional<int> previous;
        Set before;
        Set after;
        IDs ordered;
        std::optional<int> expected;
    } cases[] = {
        {"plain click", 1, {1}, {3}, listed, 3},
        {"Ctrl-click adds a row", 1, {1}, {1, 4}, listed, 4},
        {"Ctrl-click removes another row", 1, {1, 4}, {1}, listed, 1},
        {"Shift range previews the highest added row", 1, {1}, {1, 2, 3, 4}, listed, 2},
        {"Shift range upwards", 5, {5}, {2, 3, 4, 5}, listed, 2},
        {"the previewed row removed", 3, {1, 3, 5}, {1, 5}, listed, 1},
        {"the selection emptied", 2, {2}, {}, listed, std::nullopt},
        {"a selected row hidden by the search", 2, {2, 4}, {2, 4}, IDs{1, 4, 5}, 4},
        {"an added row hidden by the search", 1, {1}, {1, 2}, IDs{1, 3}, 1},
        {"nothing previewed, a selection kept", std::nullopt, {4, 2}, {4, 2}, listed, 2},
        {"nothing selected is shown", 1, {1}, {1}, IDs{2, 3}, std::nullopt},
    };
    // Streaming c.change labels a failing expectation with the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(HistoryPreview::selectedID(c.previous, c.before, c.after, c.ordered), c.expected) << c.change;
}

TEST(RecordMenuPlanTest, TargetsAndEntries)
{
    // Each file has only a path; the second argument is left empty.
    const auto file = [](const char* name) { return TranscriptFile(QString::fromLatin1(name), {}); };
    const QList<TranscriptFile> shown{file("/r/a.md"), file("/r/b.md"), file("/r/c.md"), file("/r/d.md")};
    // hidden.md is selected but not among the shown files, so it must never appear among the
    // targets.
    const QSet<QString> selection{QStringLiteral("/r/c.md"), QStringLiteral("/r/a.md"), QStringLiteral("/r/hidden.md")};
    const auto paths = [](const QList<TranscriptFile>& files) {
        QStringList result;
        for (const TranscriptFile& f : files)
            result.append(f.path);
        return result;
    };
    // A selected row: the whole selection that is shown, in list order.
    EXPECT_EQ(paths(RecordMenuPlan::targets(shown, selection, QStringLiteral("/r/c.md"))),
              (QStringList{QStringLiteral("/r/a.md"), QStringLiteral("/r/c.md")}));
    // An unselected row: that row alone.
    EXPECT_EQ(paths(RecordMenuPlan::targets(shown, selection, QStringLiteral("/r/d.md"))),
              QStringList{QStringLiteral("/r/d.md")});
    // An empty path, as for a click outside every row, yields no targets.
    EXPECT_TRUE(RecordMenuPlan::targets(shown, selection, QString()).isEmpty());

    using E = RecordMenuPlan::Entry;
    // entries takes the number of targets: zero gives no menu, one gives the full menu, and
    // several offer only removal.
    EXPECT_TRUE(RecordMenuPlan::entries(0).isEmpty());
    EXPECT_EQ(RecordMenuPlan::entries(1), (QList<E>{E::open, E::reveal, E::rename, E::separator, E::remove}));
    EXPECT_EQ(RecordMenuPlan::entries(3), QList<E>{E::remove});
}

} // namespace

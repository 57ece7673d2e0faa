/*
 * Builds the context menu as plain data for a widget caller: targets picks the records, entries
 * lays out the menu for how many there are, and text gives each entry's label.
 */
#include "mainwindow/records/page/RecordMenuPlan.h"

#include "foundation/L10n.h"

namespace RecordMenuPlan {

QList<TranscriptFile> targets(const QList<TranscriptFile>& shown, const QSet<QString>& selection,
                              const QString& clicked)
{
    if (clicked.isEmpty())
        return {};
    // With selection {a, b}, clicking b targets a and b, while clicking c targets c alone.
    const QSet<QString> wanted = selection.contains(clicked) ? selection : QSet<QString>{clicked};
    QList<TranscriptFile> result;
    // Walking `shown` rather than `wanted` keeps list order and drops any selected path that is no
    // longer listed.
    for (const TranscriptFile& file : shown) {
        if (wanted.contains(file.path))
            result.append(file);
    }
    return result;
}

QList<Entry> entries(qsizetype targetCount)
{
    if (targetCount <= 0)
        return {};
    if (targetCount == 1)
        return {Entry::open, Entry::reveal, Entry::rename, Entry::separator, Entry::remove};
    return {Entry::remove};
}

QString text(Entry entry)
{
    switch (entry) {
    case Entry::open:
        return L10n::tr(QStringLiteral("打开"));
    case Entry::reveal:
        return L10n::tr(QStringLiteral("在文件管理器中显示"));
    case Entry::rename:
        return L10n::tr(QStringLiteral("重命名…"));
    case Entry::remove:
        return L10n::tr(QStringLiteral("删除"));
    case Entry::separator:
        break;
    }
    return {};
}

} // namespace RecordMenuPlan

#include "support/ProcStat.h"

#include <QFile>

std::optional<ProcStat> ProcStat::read(const QString& path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) S ...": the name ends at the line's last closing parenthesis.
    const QByteArray line = stat.readAll().trimmed();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= line.size())
        return std::nullopt;
    return ProcStat{QString::fromUtf8(line.mid(open + 1, close - open - 1)), line.mid(close + 2).split(' ')};
}

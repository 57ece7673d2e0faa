// A source check: no `co_await` of a brace-initialised temporary anywhere in
// src/ or tests/.
//
// g++ 12 destroys such an awaiter twice (at -O0 and -O2 alike): every
// std::shared_ptr, QString or other counted member it holds loses one
// reference, and the shared block is freed while still in use (a
// heap-use-after-free under the address sanitizer, silent heap corruption in
// a normal build). A named awaiter is destroyed once:
//
//     Awaiter waiting{call};
//     co_await waiting;
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The text with comments and the insides of literals blanked out (line
// breaks kept, so line numbers stay).
QString codeOnly(const QString& text)
{
    QString out = text;
    const auto blank = [&out](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < out.size(); ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    qsizetype i = 0;
    while (i < out.size()) {
        const QChar c = out[i];
        if (c == u'"' && i > 0 && out[i - 1] == u'R') { // R"delim( ... )delim"
            const qsizetype open = out.indexOf(u'(', i);
            const QString close = u')' + out.mid(i + 1, open - i - 1) + u'"';
            const qsizetype end = open < 0 ? -1 : out.indexOf(close, open);
            const qsizetype stop = end < 0 ? out.size() : end + close.size();
            blank(i + 1, stop - 1);
            i = stop;
        } else if (c == u'\'' && i > 0 && out[i - 1].isDigit()) { // 10'000
            ++i;
        } else if (c == u'"' || c == u'\'') {
            qsizetype k = i + 1;
            for (; k < out.size() && out[k] != c && out[k] != u'\n'; ++k)
                if (out[k] == u'\\')
                    ++k;
            blank(i + 1, k);
            i = k + 1;
        } else if (out.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = out.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? out.size() : end;
            blank(i, stop);
            i = stop;
        } else if (out.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = out.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? out.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else {
            ++i;
        }
    }
    return out;
}

// Line numbers (from 1) of every `co_await` of a braced temporary in `source`.
QList<int> bracedAwaits(const QString& source)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(\bco_await\s*\(?\s*(?:typename\s+)?[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*(?:\s*<[^;{}()]*>)?\s*\{)"));
    const QString code = codeOnly(source);
    QList<int> lines;
    for (auto it = pattern.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        lines.append(int(code.left(match.capturedStart()).count(u'\n')) + 1);
    }
    return lines;
}

TEST(CoAwaitTemporaryCheckTest, FindsBracedTemporariesAndNothingElse)
{
    const struct {
        const char* code;
        QList<int> lines;
    } cases[] = {
        {"co_await Awaiter{call};", {1}},
        {"const auto x = co_await Held {this};", {1}},
        {"co_await ns::Op<int, 2>{x};", {1}},
        {"a();\nco_await\n    Awaiter{\n        call};", {2}},
        {"co_await (Awaiter{call});", {1}},
        {"Awaiter waiting{call};\nco_await waiting;", {}},
        {"co_await runOnWorker(std::move(job));", {}},
        {"co_await runOnWorker([&] { ran = true; });", {}},
        {"co_await task; if (x) { y(); }", {}},
        {"// co_await Awaiter{call};\n/* co_await Awaiter{call}; */", {}},
        {"log(\"co_await Awaiter{call}\");", {}},
        {"auto s = R\"x(\"co_await Awaiter{call}\")x\";\nco_await Held{this};", {2}},
        {"int n = 10'000; co_await Awaiter{n};", {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bracedAwaits(QString::fromUtf8(c.code)), c.lines) << c.code;
}

TEST(CoAwaitTemporaryCheckTest, NoSourceAwaitsABracedTemporary)
{
    QStringList found;
    int files = 0;
    for (const char* folder : {"src", "tests", "bench"}) {
        QDirIterator it(QStringLiteral(VT_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            for (const int line : bracedAwaits(QString::fromUtf8(file.readAll())))
                found.append(QStringLiteral("%1:%2").arg(path).arg(line));
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found under " VT_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << "name the awaiter before the co_await (g++ 12 destroys a braced temporary "
                                    "twice):\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace

/*
 * Table tests for two helpers. RecordNameRule::destination turns a typed name into a path beside
 * the record, or gives nothing when the name cleans to empty or to the current base name.
 * RecordTranscriptText::read reads a file as UTF-8 up to a byte limit without splitting a
 * character, and gives an empty string for invalid or missing files.
 */
#include "mainwindow/records/RecordNameRule.h"
#include "mainwindow/records/RecordTranscriptText.h"
#include "support/TempHome.h"

#include "RecordFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordNameRuleTest, CleansTheTypedNameAndRefusesNoChange)
{
    const TranscriptFile record(QStringLiteral("/r/周会.md"), {});
    struct Case {
        const char* typed;
        const char* destination; // nullptr: nothing happens
    };
    // Each separator and control character becomes one space, so "Q1/Q2: review" keeps two spaces
    // where ": " was. Surrounding spaces are trimmed, so "  周会  " and "周会/" both clean to the
    // current name. A typed .md is kept and another is added.
    const Case cases[] = {
        {"Q1/Q2: review", "/r/Q1 Q2  review.md"},
        {"a\\b\tc\nd\re", "/r/a b c d e.md"},
        {"  周会  ", nullptr},
        {"周会/", nullptr},
        {"", nullptr},
        {" / : ", nullptr},
        {"x.md", "/r/x.md.md"},
        {".hidden", "/r/.hidden.md"},
        {"09.00.00 周会", "/r/09.00.00 周会.md"},
    };
    for (const Case& c : cases) {
        const auto got = RecordNameRule::destination(record, QString::fromUtf8(c.typed));
        if (c.destination)
            EXPECT_EQ(got, std::optional(QString::fromUtf8(c.destination))) << c.typed;
        else
            EXPECT_EQ(got, std::nullopt) << c.typed;
    }
}

class TranscriptTextTest : public TempHomeTest {};

TEST_F(TranscriptTextTest, ReadsAtMostTheLimitOnACharacterBoundary)
{
    const QString folder = tempHome.home();
    // "é" is two bytes, "周" three, "😀" four: a limit inside any of them cuts before it.
    struct Case {
        QByteArray bytes;
        qint64 limit;
        QString text;
    };
    // A limit that falls inside a character keeps only the characters before it. With a limit of
    // 4, "a周z" keeps 周, because its three bytes end exactly at byte 4.
    const Case cases[] = {
        {"abc", 10, QStringLiteral("abc")},
        {"abc", 3, QStringLiteral("abc")},
        {"ab\xc3\xa9", 3, QStringLiteral("ab")},
        {"a\xe5\x91\xa8", 3, QStringLiteral("a")},
        {"a\xe5\x91\xa8z", 4, QStringLiteral("a周")},
        {"a\xf0\x9f\x98\x80", 4, QStringLiteral("a")},
        {"a\xff\xfe", 10, QString()},         // not UTF-8
        {"\xff" "abc", 2, QString()},         // invalid before the limit too
    };
    for (const Case& c : cases) {
        const QString path = RecordFolder::write(folder, QStringLiteral("t.md"), c.bytes);
        EXPECT_EQ(RecordTranscriptText::read(path, c.limit), c.text) << c.bytes.toHex().toStdString();
    }
    // With no limit argument, a missing file also reads as an empty string.
    EXPECT_EQ(RecordTranscriptText::read(folder + QStringLiteral("/missing.md")), QString());
}

} // namespace

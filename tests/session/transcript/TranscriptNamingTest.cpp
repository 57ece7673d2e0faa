// The transcript file's name: the examples of its rule, the byte cap that
// leaves room for the temporary file's suffix under the folder's name limit
// (255 bytes, or 143 on an encrypted home folder), the copy number that keeps
// an existing record from being replaced, and the name of a recovered record.
#include "session/MeetingContextTerms.h"
#include "session/transcript/TranscriptNaming.h"
#include "pipeline/text/GraphemeText.h"
#include "platform/AtomicFile.h"
#include "session/transcript/TranscriptSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only the source text is set, because the fallback title is taken from a chunk's source.
CaptionChunk spoken(const QString& en)
{
    CaptionChunk chunk;
    chunk.en = en;
    return chunk;
}

// The meeting title, cut by recordTitle to 80 characters, wins. Only when cleaning leaves it empty
// does the first spoken chunk give the title: the title "/:*?" yields nothing, so "Budget" is
// used.
QString nameFor(const QString& locale, const QString& target, const QString& meetingTitle,
                const QList<CaptionChunk>& chunks)
{
    // A fixed start makes every expected name carry the stamp 2026-03-05 14.02.33.
    const QDateTime start(QDate(2026, 3, 5), QTime(14, 2, 33)); // local time
    QString title = MeetingContextTerms::recordTitle(meetingTitle, 80);
    if (title.isEmpty())
        title = TranscriptNaming::fallbackTitle(chunks);
    // No copy number or folder limit is passed, so the defaults apply and short names get no "
    // (n)".
    return TranscriptNaming::fileName(TranscriptNaming::fileStamp(start), TranscriptNaming::languagePart(locale),
                                      TranscriptNaming::targetCode(target), title);
}

TEST(TranscriptNamingTest, NamesFollowTheRule)
{
    struct Case {
        const char* what;
        QString locale, target, meeting;
        QList<CaptionChunk> chunks;
        QString name;
    };
    // Each name begins with the product word, the stamp and the middle-dot separator that later
    // tests split on.
    const QString prefix = QStringLiteral("Vantorel 2026-03-05 14.02.33 \u00B7 ");
    // Expected rules: the locale's part before "_" (en_US gives en, "_" gives nothing); table
    // targets such as Traditional Chinese giving zh-Hant; other targets giving their first two
    // letters ("Italian" gives it, "english" gives en); and a fallback title of 28 characters plus
    // an ellipsis. Markers and empty chunks are passed over. The colon after "Hello" turns into a
    // space beside the existing one, while runs of control and bidirectional characters collapse
    // into one space and trailing ones are dropped.
    const QList<Case> cases{
        {"a calendar meeting", "en_US", "Simplified Chinese", "Weekly sync", {}, prefix + "en\u2192zh \u00B7 Weekly sync.md"},
        {"no title at all", "ja", "Traditional Chinese", "", {}, prefix + "ja\u2192zh-Hant.md"},
        {"first chunk cut after 28 characters, the colon a space",
         "en_US", "Simplified Chinese", "",
         {CaptionChunk::marker("paused", {}, 0), spoken(""), spoken("Hello: can everyone see my screen?")},
         prefix + "en\u2192zh \u00B7 Hello  can everyone see my s\u2026.md"},
        {"exactly 28 characters: no ellipsis", "en_US", "English", "", {spoken("abcdefghijklmnopqrstuvwxyz12")},
         prefix + "en\u2192en \u00B7 abcdefghijklmnopqrstuvwxyz12.md"},
        {"29 characters: ellipsis", "en_US", "English", "", {spoken("abcdefghijklmnopqrstuvwxyz123")},
         prefix + "en\u2192en \u00B7 abcdefghijklmnopqrstuvwxyz12\u2026.md"},
        {"a title of forbidden characters falls back", "en_US", "Korean", "/:*?", {spoken("Budget")},
         prefix + "en\u2192ko \u00B7 Budget.md"},
        {"a target outside the table gives its first two letters", "en_US", "Italian", "", {},
         prefix + "en\u2192it.md"},
        {"the table is case-sensitive", "en_US", "english", "", {}, prefix + "en\u2192en.md"},
        {"an empty target", "_", "", "", {}, prefix + "_\u2192.md"},
        {"control characters of an invite become spaces, runs collapse", "de_DE", "German",
         "Q3:\u0085plan\u2028/\u0007review\tfinal", {}, prefix + "de\u2192de \u00B7 Q3 plan review final.md"},
        // An override before ".md" showed the name reversed in file managers.
        {"bidirectional controls of an invite become spaces, runs collapse", "en_US", "English",
         "Plan\u2067 review\u2069 etc x \u202E", {}, prefix + "en\u2192en \u00B7 Plan review etc x.md"},
        {"control characters of a first chunk become spaces", "en_US", "French", "", {spoken("a\u0001b\u009Fc\u2029d")},
         prefix + "en\u2192fr \u00B7 a b c d.md"},
    };
    // The case description is streamed so that a failure names its rule.
    for (const Case& c : cases)
        EXPECT_EQ(nameFor(c.locale, c.target, c.meeting, c.chunks), c.name) << c.what;
}

TEST(TranscriptNamingTest, LongTitlesAreCutAtACharacterSoTheNameFitsItsByteBudget)
{
    // The stamp is given as text, so this test does not depend on fileStamp.
    const QString stamp = QStringLiteral("2026-03-05 14.02.33");
    // One character of 8 UTF-8 bytes (thumb and skin tone), repeated: a cut
    // inside it would leave half a character.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    QString title;
    // 60 repeats make 480 bytes, more than either limit allows.
    for (int i = 0; i < 60; ++i)
        title += thumb;
    // 255 is the common name limit and 143 the limit of an encrypted home folder.
    for (const qsizetype limit : {255, 143}) {
        for (int copy : {1, 2, 12}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << ", copy " << copy);
            const QString name = TranscriptNaming::fileName(stamp, "en", "zh", title, copy, limit);
            // The budget keeps room for AtomicFile's temporary suffix, and budgetFor must give
            // that same figure.
            const qsizetype budget = limit - AtomicFile::temporarySuffixBytes;
            EXPECT_EQ(budget, TranscriptNaming::budgetFor(limit));
            EXPECT_LE(name.toUtf8().size(), budget);
            // Since one character is 8 bytes, a cut at a character boundary wastes fewer than 8
            // bytes of the budget.
            EXPECT_GT(name.toUtf8().size(), budget - 8); // as much of the title as fits
            const QString suffix = copy > 1 ? QStringLiteral(" (%1).md").arg(copy) : QStringLiteral(".md");
            ASSERT_TRUE(name.endsWith(suffix));
            // The text after the second separator is the title plus suffix; chopping the suffix
            // leaves the title as kept.
            const QString kept = name.section(QStringLiteral(" \u00B7 "), 2).chopped(suffix.size());
            ASSERT_FALSE(kept.isEmpty());
            // A length that is a multiple of four QChars shows that no surrogate pair or skin-tone
            // pair was split.
            EXPECT_EQ(kept.size() % thumb.size(), 0);
            // What is kept must be the title's own start, not some other shortening.
            EXPECT_EQ(kept, title.left(kept.size()));
        }
    }
    // A short title is left whole.
    EXPECT_EQ(TranscriptNaming::fileName(stamp, "en", "zh", "Sync", 3),
              QStringLiteral("Vantorel 2026-03-05 14.02.33 \u00B7 en\u2192zh \u00B7 Sync (3).md"));
}

TEST(TranscriptNamingTest, LongMeetingTitlesGiveNamesWhoseTemporaryFileFitsTooAndAreWritten)
{
    // Builds a long title by repetition.
    const auto repeated = [](const QString& piece, int times) {
        QString out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const struct Case {
        const char* what;
        QString title;
    } cases[] = {
        {"80 CJK characters", repeated(QStringLiteral("季度预算评审会议"), 10)},
        {"300 Latin characters", repeated(QStringLiteral("Quarterly "), 30)},
        // Accents written as a letter and a combining mark, CJK and flags: 2 to 8 bytes a character.
        {"mixed", repeated(QStringLiteral("Cafe\u0301 会议 \U0001F1EF\U0001F1F5 "), 12)},
        {"characters of 8 bytes", repeated(QStringLiteral("\U0001F44D\U0001F3FD"), 80)},
    };
    // Names are also written for real, to show the folder takes them along with the temporary
    // suffix.
    QTemporaryDir dir;
    const QString stamp = TranscriptNaming::fileStamp(QDateTime::currentDateTime());
    for (const Case& c : cases) {
        for (const qsizetype limit : {255, 143}) {
            SCOPED_TRACE(testing::Message() << c.what << ", limit " << limit);
            // The title as the saver takes it from a calendar meeting.
            const QString title = MeetingContextTerms::recordTitle(c.title, TranscriptSaver::titleCharacters);
            for (int copy : {1, 12}) {
                const QString name = TranscriptNaming::fileName(stamp, "zh", "en", title, copy, limit);
                // The test checks the name with the temporary suffix added, against the folder
                // limit, not just the name alone.
                EXPECT_LE(name.toUtf8().size() + AtomicFile::temporarySuffixBytes, limit);
                // A name holding half a surrogate pair would not come back unchanged from UTF-8.
                EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "no UTF-8 sequence is cut";
                // The title is cut after a whole character.
                const QString suffix = copy > 1 ? QStringLiteral(" (%1).md").arg(copy) : QStringLiteral(".md");
                const QString kept = name.section(QStringLiteral(" \u00B7 "), 2).chopped(suffix.size());
                ASSERT_FALSE(kept.isEmpty());
                // The cut must fall after a whole grapheme, so an accent's combining mark or half
                // of a flag pair is never left alone.
                const GraphemeText characters(title);
                bool onBoundary = false;
                // i runs up to the size inclusive so that an uncut title also counts; trimming
                // matches a cut that ends at a space.
                for (qsizetype i = 0; i <= characters.size() && !onBoundary; ++i)
                    onBoundary = characters.mid(0, i).trimmed() == kept;
                EXPECT_TRUE(onBoundary) << qPrintable(kept);

                QString error;
                // Existing::Replace with no hook, so only the name's length can make the write
                // fail.
                EXPECT_TRUE(AtomicFile::write(QDir(dir.path()).filePath(name), "# text\n", AtomicFile::documentMode,
                                              AtomicFile::Existing::Replace, {}, &error))
                    << qPrintable(error);
                EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(name)));
            }
        }
    }
}

TEST(TranscriptNamingTest, RecoveredAndNumberedNamesKeepTheRecordsNameAndFit)
{
    const struct Case {
        QString record;
        int copy;
        QString recovered;
        QString numbered;
    } cases[] = {
        {"Sync.md", 1, "Sync (recovered).md", "Sync (1).md"},
        {"Sync.md", 3, "Sync (recovered 3).md", "Sync (3).md"},
        {"Sync (2).md", 2, "Sync (2) (recovered 2).md", "Sync (2) (2).md"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranscriptNaming::recoveredName(c.record, c.copy), c.recovered) << qPrintable(c.record);
        EXPECT_EQ(TranscriptNaming::numberedName(c.record, c.copy), c.numbered) << qPrintable(c.record);
    }
    // A record name of the longest kind: its stem gives way, at a character,
    // to the budget of the folder it goes to.
    const QString record = TranscriptNaming::fileName("2026-03-05 14.02.33", "zh", "en", QString(80, QChar(0x4F1A)));
    // The record must come close to the full name cap for the fitting below to be tested.
    ASSERT_GE(record.toUtf8().size(), TranscriptNaming::maxNameBytes - 2);
    // At the 255 limit the record is returned unchanged.
    EXPECT_EQ(TranscriptNaming::fittedName(record, 255), record);
    for (const qsizetype limit : {255, 143}) {
        const qsizetype budget = TranscriptNaming::budgetFor(limit);
        const QString fitted = TranscriptNaming::fittedName(record, limit);
        EXPECT_LE(fitted.toUtf8().size(), budget);
        // Cutting 3-byte characters wastes fewer than 3 bytes of the budget.
        EXPECT_GT(fitted.toUtf8().size(), budget - 3);
        // The cut falls in the stem: the last kept character is whole and ".md" is kept.
        EXPECT_TRUE(fitted.endsWith(QStringLiteral("\u4F1A.md")));
        EXPECT_TRUE(record.startsWith(fitted.chopped(3)));
        // Copy 100 gives the longest suffix, so the stem must give up the most room.
        for (int copy : {1, 2, 100}) {
            for (const QString& name : {TranscriptNaming::recoveredName(record, copy, limit),
                                        TranscriptNaming::numberedName(record, copy, limit)}) {
                EXPECT_LE(name.toUtf8().size(), budget) << qPrintable(name);
                // Everything before the last " (" must be the start of the record's name, so only
                // the stem was shortened.
                EXPECT_TRUE(record.startsWith(name.left(name.lastIndexOf(QStringLiteral(" (")))));
                // Shortened names must still be recognised as record names.
                EXPECT_TRUE(TranscriptNaming::isRecordName(name)) << qPrintable(name);
            }
        }
    }
}

TEST(TranscriptNamingTest, ATakenNameGetsTheNextCopyNumber)
{
    QTemporaryDir dir;
    const QString stamp = QStringLiteral("2026-03-05 14.02.33");
    // A name counts as taken only when a file of that name exists in the temporary folder.
    const auto taken = [&](const QString& name) { return QFile::exists(dir.filePath(name)); };
    const QString first = TranscriptNaming::firstFreeName(stamp, "en", "zh", "Sync", taken);
    // A free first name gets no copy number.
    EXPECT_EQ(first, QStringLiteral("Vantorel 2026-03-05 14.02.33 \u00B7 en\u2192zh \u00B7 Sync.md"));
    for (const QString& expected : {QStringLiteral(" (2).md"), QStringLiteral(" (3).md")}) {
        // Creating the file the current free name points to forces the next call on; the numbers
        // go from none to (2) to (3), never (1).
        QFile(dir.filePath(TranscriptNaming::firstFreeName(stamp, "en", "zh", "Sync", taken))).open(QIODevice::WriteOnly);
        EXPECT_TRUE(TranscriptNaming::firstFreeName(stamp, "en", "zh", "Sync", taken).endsWith(expected));
    }
}

TEST(TranscriptNamingTest, HostileSettingsAndTitlesGiveOneSafeNameInsideTheFolder)
{
    struct Case {
        const char* what;
        QString locale, target, title;
        QString name;
    };
    const QString prefix = QStringLiteral("Vantorel 2026-03-05 14.02.33 \u00B7 ");
    // A one-character string holding NUL, joined into the inputs below.
    const QString nul(QChar(0));
    const QList<Case> cases{
        {"a target that is a path", "en_US", "/x", "", prefix + "en\u2192x.md"},
        {"a target that climbs", "en_US", "../../etc", "", prefix + "en\u2192.md"},
        {"a target with a NUL", "en_US", "a" + nul + "b", "", prefix + "en\u2192a.md"},
        {"a hidden-file target", "en_US", ".x", "", prefix + "en\u2192x.md"},
        {"a locale that is a path", "x/y", "English", "", prefix + "x y\u2192en.md"},
        {"a locale of dots", "..", "English", "", prefix + "\u2192en.md"},
        {"a title that climbs", "en_US", "English", "../../secret", prefix + "en\u2192en \u00B7 secret.md"},
        {"a hidden title", "en_US", "English", ".profile", prefix + "en\u2192en \u00B7 profile.md"},
        {"a title with a NUL and slashes", "en_US", "English", "a" + nul + "b/c\\d",
         prefix + "en\u2192en \u00B7 a b c d.md"},
        {"a very long locale is cut", QString(500, u'q'), "English", "",
         prefix + QString(TranscriptNaming::maxCodeCharacters, u'q') + "\u2192en.md"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The title as the saver passes it: a meeting title, else the first chunk.
        const QString name = TranscriptNaming::fileName(TranscriptNaming::fileStamp(QDateTime(QDate(2026, 3, 5), QTime(14, 2, 33))),
                                                        TranscriptNaming::languagePart(c.locale),
                                                        TranscriptNaming::targetCode(c.target), c.title);
        EXPECT_EQ(name, c.name);
        // Beyond the exact name, these checks hold for every case: no separator, no NUL and no
        // hidden-file dot.
        EXPECT_FALSE(name.contains(u'/'));
        EXPECT_FALSE(name.contains(QChar(0)));
        EXPECT_FALSE(name.startsWith(u'.'));
        // The file's parent must be the temporary folder itself, so the name cannot climb out of
        // it or go deeper.
        EXPECT_EQ(QFileInfo(QDir(dir.path()).filePath(name)).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }
}

} // namespace

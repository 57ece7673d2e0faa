/*
 * Checks Translator::systemPrompt and Translator::serviceGlossary. systemPrompt starts from fixed
 * rules naming the target language, then appends a glossary block when the glossary has a
 * non-blank line, and a previous-fragment block when a previous text is given. serviceGlossary
 * trims the glossary that is sent to the service. The expected prompts are assembled from three
 * fixed strings, so each test states exactly which blocks appear and in what order.
 */
#include "pipeline/translation/Translator.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString kOpening = QStringLiteral(
    "You are a real-time meeting caption translation engine. Translate the given speech fragment into "
    "Japanese. Natural, conversational, concise. Output ONLY the translation.\n"
    "Hard rules:\n"
    "- Translate exactly what is in the fragment. NEVER add, complete, guess or embellish. If the fragment is cut "
    "off mid-sentence, the translation must be cut off at the same point.\n"
    "- Do not carry over content from the previous segment; it is context for word sense only.\n"
    "- Never output brackets, quotes or placeholder symbols that are not in the source.\n"
    "- Keep proper nouns (company, product and personal names) in their original form.\n"
    "- The source comes from speech recognition and may contain mis-heard words; translate the most plausible "
    "intended meaning, but do not invent new topics.");
const QString kGlossaryHeading = QStringLiteral(
    "\nGlossary (speech recognition often misspells these; if a word in the source sounds like one of them, use "
    "the correct term):");
const QString kPrevious =
    QStringLiteral("\nPrevious fragment (context only, already translated, do NOT translate or repeat it): ");

// Builds a fresh Translator for each call, so no glossary or language carries over between cases.
QString prompt(const QString& glossary, const QString& previous)
{
    Translator translator;
    translator.targetLanguage = QStringLiteral("Japanese");
    translator.glossary = glossary;
    return translator.systemPrompt(previous);
}

} // namespace

TEST(TranslationPrompt, WithoutGlossaryOrContextIsTheRulesOnly)
{
    EXPECT_EQ(prompt({}, {}), kOpening);
    // A glossary made only of blank lines adds no heading.
    EXPECT_EQ(prompt(QStringLiteral("\n \n\t\n"), {}), kOpening);
}

TEST(TranslationPrompt, SortsGlossaryLinesIntoKeptAndMappedTerms)
{
    // Lines with an arrow, written "->" or "→", become mappings and the others become kept terms.
    // Each line is trimmed, "->" becomes "→", blank lines are skipped, and both lists keep the
    // input order.
    const QString glossary = QStringLiteral("Kubernetes\n  rust -> Rust  \nAcme→アクメ\n\nQ3 OKR\n");
    EXPECT_EQ(prompt(glossary, {}),
              kOpening + kGlossaryHeading + "\nKeep exactly as written, never translate: Kubernetes, Q3 OKR"
                  + QStringLiteral("\nTranslate exactly as specified: rust → Rust; Acme→アクメ"));
    EXPECT_EQ(prompt(QStringLiteral("a->b"), {}), kOpening + kGlossaryHeading + "\nTranslate exactly as specified: a→b");
}

TEST(TranslationPrompt, UsesTheFirst80GlossaryLines)
{
    QStringList terms;
    // The 240 lines alternate a term with a blank line. The cap counts only non-blank lines, so
    // term0 to term79 are used rather than only the first 40 terms.
    for (int i = 0; i < 120; ++i)
        terms << QStringLiteral("term%1").arg(i) << QStringLiteral("   ");
    const QString text = prompt(terms.join('\n'), {});
    EXPECT_TRUE(text.contains(QStringLiteral("term0, term1,")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(", term79")));
}

TEST(TranslationPrompt, EndsWithTheLastPieceOfTheContext)
{
    // A previous text that is blank but not empty still adds the heading, followed by the empty
    // context that blank text gives.
    EXPECT_EQ(prompt({}, QStringLiteral("   ")), kOpening + kPrevious);
    EXPECT_EQ(prompt(QStringLiteral("X"), QStringLiteral("so far")),
              kOpening + kGlossaryHeading + "\nKeep exactly as written, never translate: X" + kPrevious + "so far");

    QStringList words(80, QStringLiteral("word"));
    const QString text = prompt({}, words.join(' ')); // pieces of 160, 160 and 79 characters
    // Only the last piece goes in: 79 characters hold 16 words.
    EXPECT_EQ(text, kOpening + kPrevious + QStringList(16, QStringLiteral("word")).join(' '));
}

TEST(TranslationPrompt, ServiceGlossaryKeeps80NonEmptyLinesAnd4000Characters)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')) << QString();
    // Empty lines are skipped before the 80-line count, so t00 to t79 are kept out of 100 terms.
    const QString sent = Translator::serviceGlossary(lines.join('\n'));
    EXPECT_EQ(sent.split('\n').size(), 80);
    EXPECT_TRUE(sent.startsWith(QStringLiteral("t00\nt01\n")));
    EXPECT_TRUE(sent.endsWith(QStringLiteral("\nt79")));

    const QString longLine(3000, QLatin1Char('x'));
    const QString cut = Translator::serviceGlossary(longLine + '\n' + longLine);
    // The two 3000-character lines joined by a newline would make 6001 characters; the result
    // stops at 4000, with the newline at index 3000.
    EXPECT_EQ(cut.size(), 4000);
    EXPECT_EQ(cut.at(3000), QLatin1Char('\n'));
}

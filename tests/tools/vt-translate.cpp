// vt-translate: sends one chunk through the translator and prints what streams back.
//
//   vt-translate [--direct --key KEY] --target "Simplified Chinese"
//                [--previous TEXT] [--glossary-file FILE] TEXT
//
// Service mode (the default) uses the session token in VANTOREL_SESSION_TOKEN;
// the direct mode uses the given key. The bases are the built-in ones, or the
// loopback servers named by VANTOREL_TEST_SERVICE_URL / VANTOREL_TEST_OPENAI_URL.
//
// Prints "delta: <text so far>" for each delta, then "done: <translation>" or
// "failed: <failure kind> <detail>". Exits 0 only after "done". A glossary file
// is read up to 1 MiB; a larger one (or an endless one such as /dev/zero) is
// refused with exit code 2 before anything is sent.
#include "session/AppLanguagePreference.h"
#include "pipeline/translation/Translator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <optional>

namespace {

constexpr qint64 kMaxGlossaryBytes = 1024 * 1024;

enum class ReadResult { ok, failed, tooLarge };

// Reads `file` in pieces, giving up as soon as it passes `limit` bytes.
ReadResult readBounded(QFile& file, qint64 limit, QByteArray& data)
{
    char piece[64 * 1024];
    for (;;) {
        const qint64 n = file.read(piece, qint64(sizeof piece));
        if (n < 0)
            return ReadResult::failed;
        if (n == 0)
            return ReadResult::ok;
        if (data.size() + n > limit)
            return ReadResult::tooLarge;
        data.append(piece, n);
    }
}

// One output line per event: line breaks inside a text are written as \n.
void printLine(const QString& prefix, QString text)
{
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QByteArray line = (prefix + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

QString failureLine(const std::optional<TranslateFailure>& failure, const QString& status)
{
    if (!failure)
        return QStringLiteral("none ") + (status.isEmpty() ? QStringLiteral("no translation") : status);
    QString line = failure->kindName();
    if (failure->kind == TranslateFailure::Kind::server)
        line += QLatin1Char(' ') + QString::number(failure->status);
    const QString detail = failure->kind == TranslateFailure::Kind::network ? failure->text : status;
    if (!detail.isEmpty())
        line += QLatin1Char(' ') + detail;
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    AppLanguagePreference::applyProcessLanguage();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vt-translate"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Translates one caption chunk through the translator."));
    parser.addHelpOption();
    const QCommandLineOption direct(QStringLiteral("direct"), QStringLiteral("Use the chat-completions API with --key."));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("API key of the direct mode."),
                                 QStringLiteral("KEY"));
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("English name of the target language."),
                                    QStringLiteral("LANGUAGE"));
    const QCommandLineOption previous(QStringLiteral("previous"), QStringLiteral("Source of the chunk before."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption glossaryFile(QStringLiteral("glossary-file"),
                                          QStringLiteral("Glossary, one term per line."), QStringLiteral("FILE"));
    parser.addOptions({direct, key, target, previous, glossaryFile});
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The source text to translate."));
    parser.process(app);

    const QStringList texts = parser.positionalArguments();
    if (texts.size() != 1 || !parser.isSet(target) || (parser.isSet(direct) && !parser.isSet(key))) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    Translator translator;
    translator.targetLanguage = parser.value(target);
    translator.useProxy = !parser.isSet(direct);
    translator.sessionToken = qEnvironmentVariable("VANTOREL_SESSION_TOKEN").trimmed();
    const QString apiKey = parser.value(key);
    translator.setKeySource([apiKey] { return apiKey; });
    if (parser.isSet(glossaryFile)) {
        QFile file(parser.value(glossaryFile));
        QByteArray glossary;
        const ReadResult read =
            file.open(QIODevice::ReadOnly) ? readBounded(file, kMaxGlossaryBytes, glossary) : ReadResult::failed;
        if (read == ReadResult::failed) {
            std::fprintf(stderr, "vt-translate: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        if (read == ReadResult::tooLarge) {
            std::fprintf(stderr, "vt-translate: the glossary file %s is larger than 1 MiB\n",
                         qPrintable(file.fileName()));
            return 2;
        }
        translator.glossary = QString::fromUtf8(glossary);
    }

    std::optional<TranslateFailure> failure;
    QString status;
    translator.onFailure = [&](const TranslateFailure& f) { failure = f; };
    translator.onStatus = [&](const QString& text) { status = text; };

    int exitCode = 1;
    bool finished = false;
    translator.translate(
        QUuid::createUuid(), texts.first(), parser.value(previous),
        [](const QString& text) { printLine(QStringLiteral("delta: "), text); },
        [&](const std::optional<QString>& result) {
            if (result) {
                printLine(QStringLiteral("done: "), *result);
                exitCode = 0;
            } else {
                printLine(QStringLiteral("failed: "), failureLine(failure, status));
            }
            finished = true;
            QCoreApplication::exit(exitCode);
        });
    if (!finished)
        app.exec();
    return exitCode;
}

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
// "failed: <failure kind> <detail>". Exits 0 only after "done".
#include "session/AppLanguagePreference.h"
#include "pipeline/translation/Translator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <optional>

namespace {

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
    translator.loadKey = [apiKey] { return apiKey; };
    if (parser.isSet(glossaryFile)) {
        QFile file(parser.value(glossaryFile));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vt-translate: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        translator.glossary = QString::fromUtf8(file.readAll());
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

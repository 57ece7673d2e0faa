/*
 * Folds server-sent event lines into the stream's flags and text. Each data line is parsed as a
 * JSON object. The delta content of its first choice is appended, and its finish reason sets
 * stopped or failed. succeeded() then combines the flags with a check that the text is not blank.
 */
#include "pipeline/translation/exchange/TranslationStream.h"

#include "pipeline/translation/exchange/TextTrim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


void TranslationStream::accept(const QString& line)
{
    if (!line.startsWith(QLatin1String("data:")))
        return;
    // The five characters of "data:" are dropped, then spaces and tabs around the payload, so
    // "data: [DONE]" and "data:[DONE]" both match below.
    const QStringView payload = trimSpacesAndTabs(QStringView(line).mid(5));
    if (payload == u"[DONE]") {
        done = true;
        readable = true;
        return;
    }
    if (payload.isEmpty())
        return;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        failed = true;
        return;
    }
    readable = true;
    const QJsonObject event = doc.object();
    if (event.contains(QLatin1String("error")))
        failed = true;

    const QJsonValue choices = event.value(QLatin1String("choices"));
    if (!choices.isArray() || choices.toArray().isEmpty())
        return;
    const QJsonValue first = choices.toArray().first();
    if (!first.isObject())
        return;
    const QJsonObject choice = first.toObject();
    const QJsonValue delta = choice.value(QLatin1String("delta"));
    if (delta.isObject()) {
        const QJsonValue content = delta.toObject().value(QLatin1String("content"));
        if (content.isString())
            text += content.toString();
    }
    const QJsonValue finish = choice.value(QLatin1String("finish_reason"));
    if (finish.isString()) {
        // Each finish reason overwrites stopped, but failed is never cleared: a "stop" after
        // another reason sets stopped again while failed stays true.
        stopped = finish.toString() == QLatin1String("stop");
        if (!stopped)
            failed = true;
    }
}

bool TranslationStream::succeeded() const
{
    return done && stopped && !failed && !text.trimmed().isEmpty();
}

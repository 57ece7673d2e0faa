#pragma once
// One caption unit: a piece of source text and its streamed translation.
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

struct CaptionChunk {
    QUuid id = QUuid::createUuid();
    QString en;  // source text, or the text of a marker
    QString zh;  // translation received so far; empty until the first part
    bool isDraft = false;
    bool isMarker = false; // a pause or language-switch note, never translated
    QDateTime createdAt;
    double timingCreatedAt = 0;             // uptime seconds
    std::optional<double> timingPendingAt;  // uptime seconds
    // When its first word was first heard (the record's stamp); the cut time
    // when unknown.
    std::optional<QDateTime> heardAt;
    bool sourceFinal = false;
    bool translationComplete = false;
    std::optional<QString> previousSource;
    int translationAttempts = 0;
    QDateTime retryAfter = distantPast();

    static QDateTime distantPast() { return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).addYears(-2000); }

    // A note of the session (pause length, language switch).
    static CaptionChunk marker(const QString& text, const QDateTime& now, double uptime)
    {
        CaptionChunk chunk;
        chunk.en = text;
        chunk.isMarker = true;
        chunk.createdAt = now;
        chunk.timingCreatedAt = uptime;
        return chunk;
    }

    // `zh` with " …" while the translation is still streaming.
    QString displayTranslation() const
    {
        if (!zh.isEmpty() && !translationComplete)
            return zh + QStringLiteral(" \u2026");
        return zh;
    }

    bool operator==(const CaptionChunk&) const = default;
};
Q_DECLARE_METATYPE(CaptionChunk)

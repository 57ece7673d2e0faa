#pragma once
// What the caption slab shows, as plain values: which chunks, each row's lines
// with their size, weight, colour, opacity and line limit, the block of text not
// yet cut into a chunk, the line of an empty slab, and the texts the copy
// actions put on the clipboard. No widgets; the slab paints these.
#include "session/records/CaptionChunk.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class VTDynamicColor;

namespace CaptionRowModel {

enum class DisplayMode { both, source, translation };
// "source" and "translation"; any other value shows both.
DisplayMode displayMode(const QString& captionDisplay);
// Font scale of a size level: small 15/18, large 26/18, anything else 1.
double sizeScale(const QString& fontLevel);

// What the slab reads of the session.
struct Inputs {
    QList<CaptionChunk> visibleChunks;
    QString pendingEn;
    QString pendingDraft;
    QString captionDisplay = QStringLiteral("both");
    QString captionFontLevel = QStringLiteral("medium");
    bool compactCaptions = false;
    bool translationPaused = false;
    bool island = false; // the feed is in island mode
    bool hasBanner = false;
    bool paused = false;
    bool running = false;
    bool audioStalled = false;
    bool silentTooLong = false;
    QString status; // already looked up
};

bool hasPending(const Inputs& in);
// Rows the slab has room for besides the newest: 3 on the desktop; in the
// island what its fixed height leaves (0...3).
int capacity(const Inputs& in);
// The newest non-marker chunks: capacity + 1 of them, or capacity while text is pending.
QList<CaptionChunk> displayedChunks(const Inputs& in);

struct Line {
    QString text;
    double fontSize = 0;   // already scaled
    double lineHeight = 0; // already scaled
    QFont::Weight weight = QFont::Normal;
    const VTDynamicColor* colour = nullptr;
    double opacity = 1;
    int lineLimit = 1;
    Qt::TextElideMode elide = Qt::ElideRight; // ElideLeft keeps a sentence's end in view

    bool operator==(const Line&) const = default;
};

struct Row {
    QUuid id;
    bool current = false;
    int age = 0;
    std::optional<Line> translation;
    std::optional<Line> source;
    // The chunk's texts as stored, for the row's copy actions.
    QString copyTranslation;
    QString copySource;

    bool operator==(const Row&) const = default;
};

// One row per displayed chunk, oldest first.
QList<Row> rows(const Inputs& in);
Row row(const CaptionChunk& chunk, bool current, int age, const Inputs& in);

struct Pending {
    std::optional<Line> draft;
    std::optional<Line> source;

    bool operator==(const Pending&) const = default;
};
// The lines of the text not yet cut into a chunk; both empty when there is none.
Pending pending(const Inputs& in);

struct EmptyLine {
    QString text;
    bool warning = false;
    double fontSize = 14; // not scaled
};
// The line of a slab without rows and without pending text. Main thread (looks texts up).
EmptyLine emptyLine(const Inputs& in);

// Every translation of `chunks` (markers and empty ones skipped), one per line.
QString copyAllText(const QList<CaptionChunk>& chunks);

} // namespace CaptionRowModel

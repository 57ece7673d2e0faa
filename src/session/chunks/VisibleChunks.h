#pragma once
// The chunks the caption views show: the newest 120, each repeated
// acknowledgement ("ok", "okay", "好的" …) said within 4 s of the one before
// it and translated like it left out; the compact preview shows the last two.
#include "session/records/CaptionChunk.h"

#include <QList>

namespace VisibleChunks {

inline constexpr qsizetype window = 120;
inline constexpr qsizetype compactSize = 2;
inline constexpr double acknowledgementInterval = 4.0; // seconds, both ends included

QList<CaptionChunk> visible(const QList<CaptionChunk>& chunks);
QList<CaptionChunk> compact(const QList<CaptionChunk>& visible);

} // namespace VisibleChunks

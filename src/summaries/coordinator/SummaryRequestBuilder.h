#pragma once
// Builds a summarize request from a summary document and the pending segments:
// the longest prefix of the pending list that keeps the segment list within
// 31744 bytes and the whole request within 61440 bytes, both measured on the
// compact JSON the client sends. The loop stops at the first segment that
// does not fit. `final` is true only when a final request was asked for and
// every pending segment is carried.
//
// Sizes are measured incrementally: the request without segments is encoded
// once and each segment once, which gives the same prefix as encoding every
// candidate request whole.
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummarizeRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace SummaryRequestBuilder {

inline constexpr qsizetype maxSegmentsBytes = 31744;
inline constexpr qsizetype maxRequestBytes = 61440;

// None when nothing is pending or not even the first segment fits. The
// request id is a fresh lower-case UUID.
std::optional<SummarizeRequest> build(bool final, const MeetingSummaryDocument& document,
                                      const QList<SummarySourceSegment>& pending, const QString& targetLanguage,
                                      const QStringList& aliases);

QString freshRequestID();

} // namespace SummaryRequestBuilder

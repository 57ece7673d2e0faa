#pragma once
// The hook for an on-device draft translation of the text not yet cut into a
// chunk: a translator that takes one text at a time. No implementation exists
// on this platform and the session never asks for one, so the feed never runs
// a draft loop; the session applies drafts that reach it by other means.
#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

class DraftTranslator {
public:
    virtual ~DraftTranslator() = default;
    // Readies the translator; a failure is ignored and translating goes on.
    virtual QCoro::Task<bool> prepare() = 0;
    // The translation of `text`, or none when it failed (that request is dropped).
    virtual QCoro::Task<std::optional<QString>> translate(QString text) = 0;
};

#pragma once
// The last on-device draft translation asked for: its source text and when.
#include <QDateTime>
#include <QMetaType>
#include <QString>

struct DraftRequest {
    QString text;
    QDateTime at;
    bool operator==(const DraftRequest&) const = default;
};
Q_DECLARE_METATYPE(DraftRequest)

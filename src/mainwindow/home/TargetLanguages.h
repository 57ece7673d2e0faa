#pragma once
// The translation target languages: the native name a picker shows and the
// English name the session stores as its target ("Simplified Chinese").
#include <QList>
#include <QString>

struct TargetLanguage {
    QString nativeName;
    QString englishName;
};

namespace TargetLanguages {
// The ten languages, in picker order.
const QList<TargetLanguage>& all();
// The native name of the language stored as `englishName`; the stored text
// itself when it is none of them.
QString nativeName(const QString& englishName);
} // namespace TargetLanguages

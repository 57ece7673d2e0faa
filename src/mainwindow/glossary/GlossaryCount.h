#pragma once
// The figures under the glossary editor. Lines: the pieces between line feeds
// that are not empty once spaces and tabs are trimmed from both ends.
// Characters: user-perceived characters of the whole text, line feeds and
// spaces included. The limits are only shown: nothing is cut here.
#include <QString>

struct GlossaryCount {
    static constexpr int lineLimit = 80;
    static constexpr int characterLimit = 4000;

    int lines = 0;
    int characters = 0;

    static GlossaryCount of(const QString& glossary);
    bool overLimit() const { return lines > lineLimit || characters > characterLimit; }
    // "%@ / 80 条 · %@ / 4000 字" in the UI language, filled with the figures.
    QString text() const;
};

#pragma once
// The languages the interface can be shown in. Each row pairs a UI language
// code with the target-language name translations are requested in and with
// the transcription locale of that language.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct UILang {
    QString code;   // UI language code, e.g. "zh-Hant"
    QString native; // the language's own name, e.g. "繁體中文"
    QString prompt; // English name; the translation target, e.g. "Traditional Chinese"
    QString locale; // transcription locale, underscore form, e.g. "zh_TW"

    QString id() const { return code; }
    bool operator==(const UILang&) const = default;

    // The five rows, in display order: zh-Hans, zh-Hant, ja, en, ko.
    static const QList<UILang>& all();
    // The row with this code, if any.
    static std::optional<UILang> find(const QString& code);

    // The row for the first of the system's preferred languages ("en" when
    // there is none). Re-reads the environment on every call; never fails.
    static UILang systemDefault();
    // The row a preferred-language tag ("zh-HK", "ja-JP", "fr") maps to.
    // Case-sensitive prefix tests: zh-Hant/zh-TW/zh-HK, other zh, ja, ko, else en.
    static UILang forPreferredLanguage(const QString& tag);
    // The system's preferred languages as language tags, most preferred first:
    // the entries of LANGUAGE (colon-separated), then the messages locale
    // (LC_ALL, else LC_MESSAGES, else LANG). POSIX values such as
    // "zh_TW.UTF-8" or "sr_RS@latin" become "zh-TW" and "sr-RS"; "C", "POSIX"
    // and empty values give nothing.
    static QStringList systemPreferredLanguages();
};

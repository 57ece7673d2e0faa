#pragma once
// The user's stored preferences as the session object loads them at start:
// every value typed, legacy values converted, unusable values replaced by
// their defaults, locale identifiers checked.
#include "summaries/model/MeetingSummaryConsent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class SettingsStore;

struct CaptionPreferences {
    std::optional<QDateTime> extensionLastHello;
    QString extensionVersion;
    bool compactCaptions = false;
    QString captionDisplay = QStringLiteral("both");
    QString captionWidthLevel = QStringLiteral("medium");
    double captionOpacity = 0.92;
    bool captionClickThrough = false;
    bool captionsVisibleInScreenShare = false;
    QString chunkLength = QStringLiteral("medium");
    QString captionFontLevel = QStringLiteral("medium");
    QString captionSurface = QStringLiteral("island");
    QString captionFontFamily = QStringLiteral("system");
    QString islandHeightLevel = QStringLiteral("medium");
    QString islandCollapseLevel = QStringLiteral("medium");
    QString model = QStringLiteral("gpt-5.6-luna");
    QString localeID = QStringLiteral("en_US");
    QString uiLanguage; // empty until chosen or repaired at the first launch
    QStringList meetingLocales;
    bool autoDownloadModels = true;
    QString glossary;
    QString targetLang = QStringLiteral("Simplified Chinese");
    MeetingSummaryConsent summaryConsent = MeetingSummaryConsent::undecided;
    bool meetingSummariesEnabled = false;
    QString summaryAliasesText;
    bool useProxy = true;
    QString accountEmail;
    bool localForVideo = true;

    // A language name is a few words ("Traditional Chinese").
    static constexpr qsizetype maxTargetLanguageCharacters = 64;

    bool operator==(const CaptionPreferences&) const = default;

    // The target language as the record's header and every translation
    // request take it, whether loaded or set: one line of at most
    // maxTargetLanguageCharacters characters, control characters (NUL and
    // bidirectional controls included) as spaces, trimmed; the rule the
    // record's file name takes its pieces by (ControlText::cleanLine). None
    // when nothing is left.
    static std::optional<QString> cleanTargetLanguage(const QString& stored);

    // Reads every key. Writes only what the caption-surface default needs
    // (see loadCaptionSurface); nothing else is written.
    static CaptionPreferences load(SettingsStore& store);
    // "island" or "window". Once, while "captionSurfaceNotchDefaultV1" is not
    // true, resets the stored surface to "island" unless the user chose one
    // ("captionSurfaceUserSelected"), then sets the marker. Any other stored
    // value loads as "island".
    static QString loadCaptionSurface(SettingsStore& store);
    // The same reset, then the stored value as it is (not yet mapped to a surface).
    static QString loadStoredCaptionSurface(SettingsStore& store);
    // Clamps an opacity into 0.6...1; a value that is not finite gives 0.92.
    static double clampedOpacity(double value);
};

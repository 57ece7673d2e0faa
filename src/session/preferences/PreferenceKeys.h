/*
 * Names every settings key as a shared string constant, so that the code reading the settings file
 * and the code writing it use the same spelling.
 */
#pragma once
// The settings keys the session object reads and writes.
#include <QString>

namespace PreferenceKeys {
// Because each constant is inline, it has one definition shared by every translation unit that
// includes this header.
inline const QString chromeHostLastHello = QStringLiteral("chromeHostLastHello");
inline const QString chromeExtVersion = QStringLiteral("chromeExtVersion");
inline const QString compactCaptions = QStringLiteral("compactCaptions");
inline const QString captionDisplay = QStringLiteral("captionDisplay");
inline const QString captionWidthLevel = QStringLiteral("captionWidthLevel");
// Read only to derive a width level when no valid captionWidthLevel is stored;
// PreferenceLevels::widthLevel maps the fraction to a level.
inline const QString captionWidthFraction = QStringLiteral("captionWidthFraction"); // legacy
inline const QString captionOpacity = QStringLiteral("captionOpacity");
inline const QString captionClickThrough = QStringLiteral("captionClickThrough");
inline const QString captionsInScreenShare = QStringLiteral("captionsInScreenShare");
inline const QString chunkLength = QStringLiteral("chunkLength");
inline const QString captionFontLevel = QStringLiteral("captionFontLevel");
// The legacy point size that PreferenceLevels::fontLevel turns into a font level when
// captionFontLevel holds no valid level.
inline const QString zhFont = QStringLiteral("zhFont"); // legacy
inline const QString captionSurface = QStringLiteral("captionSurface");
inline const QString captionSurfaceUserSelected = QStringLiteral("captionSurfaceUserSelected");
inline const QString captionSurfaceNotchDefaultV1 = QStringLiteral("captionSurfaceNotchDefaultV1");
inline const QString captionFontFamily = QStringLiteral("captionFontFamily");
inline const QString islandHeightLevel = QStringLiteral("islandHeightLevel");
// The legacy height that PreferenceLevels::islandHeightLevel turns into a level when
// islandHeightLevel holds no valid one.
inline const QString islandHeight = QStringLiteral("islandHeight"); // legacy
inline const QString islandCollapseLevel = QStringLiteral("islandCollapseLevel");
// Legacy seconds that PreferenceLevels::collapseLevel maps to off, fast, medium or slow when
// islandCollapseLevel holds no valid level.
inline const QString islandAutoCollapse = QStringLiteral("islandAutoCollapse"); // legacy
inline const QString model = QStringLiteral("model");
inline const QString locale = QStringLiteral("locale");
inline const QString uiLanguage = QStringLiteral("uiLanguage");
inline const QString meetingLocales = QStringLiteral("meetingLocales");
inline const QString autoDownloadModels = QStringLiteral("autoDownloadModels");
inline const QString glossary = QStringLiteral("glossary");
inline const QString targetLang = QStringLiteral("targetLang");
inline const QString meetingSummaryConsent = QStringLiteral("meetingSummaryConsent");
inline const QString meetingSummaryEnabled = QStringLiteral("meetingSummaryEnabled");
inline const QString meetingSummaryAliases = QStringLiteral("meetingSummaryAliases");
inline const QString useProxy = QStringLiteral("useProxy");
inline const QString proxyURL = QStringLiteral("proxyURL");
inline const QString accountEmail = QStringLiteral("accountEmail");
inline const QString localForVideo = QStringLiteral("localForVideo");
inline const QString bubbleMode = QStringLiteral("bubbleMode");
// Read by TranscriptFolder::path. An empty or relative value there falls back to the default
// records folder.
inline const QString transcriptDir = QStringLiteral("transcriptDir");
} // namespace PreferenceKeys

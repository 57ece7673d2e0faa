/*
 * Loads every stored preference into a CaptionPreferences, starting from the struct's defaults and
 * overwriting a field only when the store has a usable value for it. Level fields go through
 * PreferenceLevels with both their level key and a second key, locales through LocaleIdentifier,
 * and the target language through ControlText. The caption-surface reset is the only step that
 * writes back to the store.
 */
#include "session/preferences/CaptionPreferences.h"

#include "platform/SettingsStore.h"
#include "pipeline/text/ControlText.h"
#include "session/preferences/LocaleIdentifier.h"
#include "session/preferences/PreferenceKeys.h"
#include "session/preferences/PreferenceLevels.h"

#include <cmath>

namespace K = PreferenceKeys;

namespace {
// A key the store has no string for gives the fallback.
QString stringOr(const SettingsStore& store, const QString& key, const QString& fallback)
{
    return store.string(key).value_or(fallback);
}
} // namespace

std::optional<QString> CaptionPreferences::cleanTargetLanguage(const QString& stored)
{
    // Example: a stored value made only of spaces and control characters cleans to empty and gives
    // no language.
    QString clean = ControlText::cleanLine(stored, maxTargetLanguageCharacters);
    if (clean.isEmpty())
        return std::nullopt;
    return clean;
}

double CaptionPreferences::clampedOpacity(double value)
{
    // NaN would pass through std::min and std::max unchanged, since every comparison with it is
    // false, so it gets the default first. Example: 0.3 gives 0.6 and 1.4 gives 1.0.
    if (!std::isfinite(value))
        return 0.92;
    return std::min(std::max(value, 0.6), 1.0);
}

QString CaptionPreferences::loadStoredCaptionSurface(SettingsStore& store)
{
    const QString island = QStringLiteral("island");
    // Setting the marker once the check has run means a surface the user picks later is never
    // overwritten by this reset.
    if (!store.boolean(K::captionSurfaceNotchDefaultV1).value_or(false)) {
        if (!store.boolean(K::captionSurfaceUserSelected).value_or(false))
            store.setValue(K::captionSurface, island);
        store.setValue(K::captionSurfaceNotchDefaultV1, true);
    }
    return stringOr(store, K::captionSurface, island);
}

QString CaptionPreferences::loadCaptionSurface(SettingsStore& store)
{
    const QString stored = loadStoredCaptionSurface(store);
    return stored == QLatin1String("window") ? stored : QStringLiteral("island");
}

CaptionPreferences CaptionPreferences::load(SettingsStore& store)
{
    CaptionPreferences p;
    // The stored value is seconds since the epoch, scaled by 1000 to milliseconds. Example: 1.5
    // becomes 1500 ms after the epoch, in UTC. Zero, a negative value or no number leaves the
    // field empty.
    if (const auto hello = store.number(K::chromeHostLastHello); hello && *hello > 0)
        p.extensionLastHello = QDateTime::fromMSecsSinceEpoch(qint64(*hello * 1000.0), Qt::UTC);
    p.extensionVersion = stringOr(store, K::chromeExtVersion, {});
    p.compactCaptions = store.boolean(K::compactCaptions).value_or(false);
    p.captionDisplay = stringOr(store, K::captionDisplay, p.captionDisplay);
    p.captionWidthLevel =
        PreferenceLevels::widthLevel(store.string(K::captionWidthLevel), store.value(K::captionWidthFraction));
    if (const auto opacity = store.number(K::captionOpacity))
        p.captionOpacity = clampedOpacity(*opacity);
    p.captionClickThrough = store.boolean(K::captionClickThrough).value_or(false);
    p.captionsVisibleInScreenShare = store.boolean(K::captionsInScreenShare).value_or(false);
    p.chunkLength = stringOr(store, K::chunkLength, p.chunkLength);

    p.captionFontLevel =
        PreferenceLevels::fontLevel(store.string(K::captionFontLevel), store.number(K::zhFont).value_or(0));
    p.captionSurface = loadCaptionSurface(store);
    p.captionFontFamily = stringOr(store, K::captionFontFamily, p.captionFontFamily);
    p.islandHeightLevel =
        PreferenceLevels::islandHeightLevel(store.string(K::islandHeightLevel), store.value(K::islandHeight));
    p.islandCollapseLevel =
        PreferenceLevels::collapseLevel(store.string(K::islandCollapseLevel), store.number(K::islandAutoCollapse));

    p.model = stringOr(store, K::model, p.model);
    if (const auto locale = store.string(K::locale)) {
        // Only a locale that passes validation replaces the en_US default; an invalid one leaves
        // the default in place.
        const QStringList valid = LocaleIdentifier::validOnly({*locale}, K::locale);
        if (!valid.isEmpty())
            p.localeID = valid.first();
    }
    p.uiLanguage = stringOr(store, K::uiLanguage, {});
    p.meetingLocales =
        LocaleIdentifier::validOnly(store.stringList(K::meetingLocales).value_or(QStringList()), K::meetingLocales);
    p.autoDownloadModels = store.boolean(K::autoDownloadModels).value_or(true);
    p.glossary = stringOr(store, K::glossary, {});
    if (const auto target = store.string(K::targetLang))
        p.targetLang = cleanTargetLanguage(*target).value_or(p.targetLang);
    // An unknown or empty raw consent string loads as undecided.
    p.summaryConsent = meetingSummaryConsentFromRawValue(stringOr(store, K::meetingSummaryConsent, {}))
                           .value_or(MeetingSummaryConsent::undecided);
    p.meetingSummariesEnabled = store.boolean(K::meetingSummaryEnabled).value_or(false);
    p.summaryAliasesText = stringOr(store, K::meetingSummaryAliases, {});
    p.useProxy = store.boolean(K::useProxy).value_or(true);
    // "proxyURL" is read and ignored: the service base is built in.
    p.accountEmail = stringOr(store, K::accountEmail, {});
    p.localForVideo = store.boolean(K::localForVideo).value_or(true);
    return p;
}

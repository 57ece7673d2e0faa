/*
 * Copies the stored preferences into the session object at start, then answers each property
 * assignment by writing that property back to the settings store and, where the translator depends
 * on it, passing it to the translator. Glossary changes go through refreshEffectiveGlossary, which
 * merges the user's glossary with the selected meeting under fixed caps, stores the result on the
 * session's meeting context and hands it to the translator. The proxy URL is held to the built-in
 * service address whatever is stored or assigned.
 */
#include "session/SessionPreferences.h"

#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "platform/ServiceEndpoints.h"
#include "platform/SettingsStore.h"
#include "session/AppLanguagePreference.h"
#include "session/CaptionState.h"
#include "session/MeetingContextTerms.h"
#include "session/SessionTokenStore.h"
#include "session/ports/ChunkTranslator.h"
#include "session/preferences/CaptionPreferences.h"
#include "session/preferences/PreferenceKeys.h"

namespace K = PreferenceKeys;

namespace {
constexpr int kGlossaryLines = 80;
// With 4000 characters, mergedGlossary reads at most 64000 UTF-16 units of the user's glossary.
constexpr int kGlossaryCharacters = 4000;
} // namespace

SessionPreferences::SessionPreferences(CaptionState& state)
    : m_state(state)
{
}

void SessionPreferences::load()
{
    CaptionState& s = m_state;
    const CaptionPreferences p = CaptionPreferences::load(s.settings());
    s.setExtensionLastHello(p.extensionLastHello);
    s.setExtensionVersion(p.extensionVersion);
    s.setCompactCaptions(p.compactCaptions);
    s.setCaptionDisplay(p.captionDisplay);
    s.setCaptionWidthLevel(p.captionWidthLevel);
    s.setCaptionOpacity(p.captionOpacity);
    s.setCaptionClickThrough(p.captionClickThrough);
    s.setCaptionsVisibleInScreenShare(p.captionsVisibleInScreenShare);
    s.setChunkLength(p.chunkLength);
    s.setCaptionFontLevel(p.captionFontLevel);
    s.setCaptionSurface(p.captionSurface);
    s.setCaptionFontFamily(p.captionFontFamily);
    s.setIslandHeightLevel(p.islandHeightLevel);
    s.setIslandCollapseLevel(p.islandCollapseLevel);
    s.setModel(p.model);
    s.setLocaleID(p.localeID);
    s.setUiLanguage(p.uiLanguage);
    s.setMeetingLocales(p.meetingLocales);
    s.setAutoDownloadModels(p.autoDownloadModels);
    s.setGlossary(p.glossary);
    s.setTargetLang(p.targetLang);
    s.setSummaryConsent(p.summaryConsent);
    s.setMeetingSummariesEnabled(p.meetingSummariesEnabled);
    s.setSummaryAliasesText(p.summaryAliasesText);
    s.setUseProxy(p.useProxy);
    // The built-in address is used here, never a stored URL.
    s.setProxyURL(ServiceEndpoints::serviceBaseUrl());
    // The token comes from the token store, not from CaptionPreferences.
    s.setSessionToken(s.tokens().load(s.settings()).token);
    s.setAccountEmail(p.accountEmail);
    s.setLocalForVideo(p.localForVideo);
    // The text lookups follow the stored choice from the start.
    L10n::setUiLanguage(p.uiLanguage);
}

void SessionPreferences::repairFirstLaunch()
{
    // A stored UI language skips the whole repair, the target language included.
    if (!m_state.uiLanguage().isEmpty())
        return;
    const UILang row = UILang::systemDefault();
    m_state.setUiLanguage(row.code);
    // The test is whether the settings hold a target language, not what the session currently has.
    if (!m_state.settings().string(K::targetLang))
        m_state.setTargetLang(row.prompt);
}

void SessionPreferences::addGlossaryTerm(const QString& term)
{
    // A term of only white space adds nothing.
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString current = m_state.glossary();
    if (current.isEmpty()) {
        m_state.setGlossary(trimmed);
        return;
    }
    // Only newlines and carriage returns are stripped from the ends, so the new term lands on its
    // own line with no blank line before it: "a\n\n" plus "b" gives "a\nb"; a glossary of only
    // newlines becomes just the term.
    QString kept = current;
    while (!kept.isEmpty() && (kept.front() == QLatin1Char('\n') || kept.front() == QLatin1Char('\r')))
        kept.remove(0, 1);
    while (!kept.isEmpty() && (kept.back() == QLatin1Char('\n') || kept.back() == QLatin1Char('\r')))
        kept.chop(1);
    // Duplicates are not checked here; mergedGlossary drops them when it builds the effective
    // glossary.
    m_state.setGlossary(kept.isEmpty() ? trimmed : kept + QLatin1Char('\n') + trimmed);
}

void SessionPreferences::persistUiLanguage(const QString& code)
{
    AppLanguagePreference::persist(code, m_state.settings());
}

void SessionPreferences::modelAssigned()
{
    m_state.settings().setValue(K::model, m_state.model());
    m_state.translator().setModel(m_state.model());
}

void SessionPreferences::uiLanguageAssigned()
{
    persistUiLanguage(m_state.uiLanguage());
    L10n::setUiLanguage(m_state.uiLanguage());
}

void SessionPreferences::glossaryAssigned()
{
    m_state.settings().setValue(K::glossary, m_state.glossary());
    // Refreshing on every write keeps the translator on the merged glossary rather than the raw
    // user text.
    refreshEffectiveGlossary();
}

void SessionPreferences::refreshEffectiveGlossary()
{
    MeetingSessionContext& context = m_state.meetingSessionContext();
    // With no selected meeting, only the user's terms are merged.
    context.effectiveGlossary = MeetingContextTerms::mergedGlossary(m_state.glossary(), context.selected,
                                                                    kGlossaryLines, kGlossaryCharacters);
    m_state.translator().setGlossary(context.effectiveGlossary);
}

void SessionPreferences::useProxyAssigned()
{
    m_state.settings().setValue(K::useProxy, m_state.useProxy());
    m_state.translator().setUseProxy(m_state.useProxy());
}

void SessionPreferences::proxyURLAssigned()
{
    const QString builtIn = ServiceEndpoints::serviceBaseUrl();
    // Any other value is replaced, so a custom URL never reaches the settings or the translator.
    if (m_state.proxyURL() != builtIn) {
        m_state.setProxyURL(builtIn); // runs this handler once more
        return;
    }
    m_state.settings().setValue(K::proxyURL, builtIn);
    m_state.translator().setProxyURL(builtIn);
}

void SessionPreferences::chunkLengthAssigned()
{
    m_state.settings().setValue(K::chunkLength, m_state.chunkLength());
}

void SessionPreferences::summaryConsentAssigned()
{
    // The consent is stored as its raw value.
    m_state.settings().setValue(K::meetingSummaryConsent, rawValue(m_state.summaryConsent()));
}

void SessionPreferences::meetingSummariesEnabledAssigned()
{
    m_state.settings().setValue(K::meetingSummaryEnabled, m_state.meetingSummariesEnabled());
}

void SessionPreferences::summaryAliasesTextAssigned()
{
    m_state.settings().setValue(K::meetingSummaryAliases, m_state.summaryAliasesText());
}

void SessionPreferences::sessionTokenAssigned()
{
    // The token goes to the keyring only; never into the settings file.
    m_state.tokens().save(m_state.sessionToken(), m_state.settings());
    // The translator gets the new token directly, in addition to the keyring copy.
    m_state.translator().setSessionToken(m_state.sessionToken());
}

void SessionPreferences::accountEmailAssigned()
{
    m_state.settings().setValue(K::accountEmail, m_state.accountEmail());
}

void SessionPreferences::localForVideoAssigned()
{
    // Stored as is, with no other effect.
    m_state.settings().setValue(K::localForVideo, m_state.localForVideo());
}

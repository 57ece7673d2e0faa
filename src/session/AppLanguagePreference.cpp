/*
 * Keeps the UI language in two settings, the chosen code and a one-element override list, and
 * fixes once per process the language that process runs in. fixProcessLanguage() guards that value
 * with a mutex, so the first caller decides it for every later caller on any thread; normally that
 * caller is applyProcessLanguage(), before the application object exists. At start,
 * reconcileAtStart() brings the override in line with the saved choice. It relaunches when the
 * override was just rewritten to a family other than the running one, unless this instance was
 * itself relaunched.
 */
#include "session/AppLanguagePreference.h"

#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "platform/SettingsStore.h"
#include "session/AppRelauncher.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>
#include <QMutex>
#include <QProcessEnvironment>

namespace {

const QString kUiLanguageKey = QStringLiteral("uiLanguage");
const QString kOverrideKey = QStringLiteral("AppleLanguages");

struct FixedLanguage {
    QMutex lock;
    std::optional<QString> code;
};

FixedLanguage& fixedLanguage()
{
    static FixedLanguage instance;
    return instance;
}

// The process language, computed from `store` when it is not fixed yet.
QString fixProcessLanguage(const SettingsStore& store)
{
    FixedLanguage& fixed = fixedLanguage();
    QMutexLocker locker(&fixed.lock);
    // Only the first call reads the store; a later call with another store still gets the first
    // value.
    if (!fixed.code)
        fixed.code = AppLanguagePreference::startLanguage(store);
    return *fixed.code;
}

bool hasOverride(const SettingsStore& store)
{
    const std::optional<QStringList> list = store.stringList(kOverrideKey);
    return list && !list->isEmpty();
}

} // namespace

namespace AppLanguagePreference {

const QSet<QString>& supported()
{
    // Built at the first call from UILang::all() and kept for the life of the process.
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (const UILang& lang : UILang::all())
            set.insert(lang.code);
        return set;
    }();
    return codes;
}

QString family(const QString& identifier)
{
    return UILang::forPreferredLanguage(identifier).code;
}

QString startLanguage(const SettingsStore& store)
{
    const std::optional<QStringList> list = store.stringList(kOverrideKey);
    if (list && !list->isEmpty())
        return family(list->first());
    return UILang::systemDefault().code;
}

QString processLanguage()
{
    return fixProcessLanguage(SettingsStore::standard());
}

void applyProcessLanguage(SettingsStore& store)
{
    const QString language = fixProcessLanguage(store);
    if (hasOverride(store)) {
        // Programs started from here (a relaunch) get the user's own settings.
        AppRelauncher::setLaunchEnvironment(QProcessEnvironment::systemEnvironment());
        // An unknown code falls back to the locale of the first UILang entry.
        const QString locale = UILang::find(language).value_or(UILang::all().constFirst()).locale;
        qputenv("LANGUAGE", locale.toUtf8());
        QLocale::setDefault(QLocale(locale));
    }
    // This runs with or without an override; an empty string is passed when nothing is stored.
    L10n::setUiLanguage(store.string(kUiLanguageKey).value_or(QString()));
}

void applyProcessLanguage()
{
    applyProcessLanguage(SettingsStore::standard());
}

std::optional<QString> synchronizeSavedLanguage(SettingsStore& store)
{
    const std::optional<QString> code = store.string(kUiLanguageKey);
    if (!code || !supported().contains(*code))
        return std::nullopt;
    // The comparison is on the whole list, so ["ja", "en"] with a saved "ja" is rewritten to
    // ["ja"].
    if (store.stringList(kOverrideKey) == QStringList{*code})
        return std::nullopt;
    // A failed write changes nothing here: the code still comes back, and the
    // relaunch marker keeps the new instance from relaunching once more.
    store.setValue(kOverrideKey, QJsonArray{*code});
    return code;
}

void persist(const QString& code, SettingsStore& store)
{
    store.setValue(kUiLanguageKey, code);
    if (supported().contains(code))
        store.setValue(kOverrideKey, QJsonArray{code});
}

StartOutcome reconcileAtStart(SettingsStore& store, const QString& processLanguage, const QStringList& arguments)
{
    const std::optional<QString> written = synchronizeSavedLanguage(store);
    // The instance that started this one is gone by now: main() waited for it
    // before the single-instance hand-over.
    if (AppRelauncher::isRelaunched(arguments))
        return StartOutcome::Continue;
    // E.g. a process running in "en" with "ja" just written relaunches; if the override already
    // was ["ja"], written is empty and nothing happens.
    if (written && supported().contains(*written) && family(*written) != processLanguage
        && AppRelauncher::launchNewInstance())
        return StartOutcome::Relaunched;
    return StartOutcome::Continue;
}

StartOutcome reconcileAtStart()
{
    return reconcileAtStart(SettingsStore::standard(), processLanguage(), QCoreApplication::arguments());
}

} // namespace AppLanguagePreference

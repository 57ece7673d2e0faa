#pragma once
// The UI-language preference and the language the process itself runs in.
//
// The chosen code is kept under "uiLanguage"; it is mirrored into "AppleLanguages",
// a list of language identifiers that overrides the system's preferred languages
// for this application. The override takes effect when a process starts
// (applyProcessLanguage(): the default QLocale and LANGUAGE, which Qt and the
// platform's own texts follow), so when the saved choice and the running
// process disagree at start, a new instance is started and the old one leaves.
//
// In main():
//   AppRelauncher::waitForPreviousInstance(arguments);      // first: a relaunch lets the old one go
//   AppLanguagePreference::applyProcessLanguage();          // before the application object
//   QApplication app(argc, argv);
//   if (AppLanguagePreference::reconcileAtStart() == AppLanguagePreference::StartOutcome::Relaunched)
//       std::_Exit(0);                                      // at once, no normal shutdown
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class SettingsStore;

namespace AppLanguagePreference {

// "zh-Hans", "zh-Hant", "ja", "en", "ko".
const QSet<QString>& supported();

// The UI family of a language identifier: case-sensitive prefix tests,
// zh-Hant/zh-TW/zh-HK -> "zh-Hant", other zh -> "zh-Hans", ja, ko, else "en".
QString family(const QString& identifier);

// The language a process started now would run in: the family of the first entry
// of "AppleLanguages", else of the system's first preferred language.
QString startLanguage(const SettingsStore& store);

// The language this process runs in, fixed once: by applyProcessLanguage(), or
// from the standard settings at the first use. Any thread.
QString processLanguage();

// Before the application object exists: fixes processLanguage() from `store`;
// when "AppleLanguages" overrides the system's languages, makes that language
// the default QLocale and LANGUAGE of this process (new instances still start
// with the environment the user gave); then hands the stored "uiLanguage" to
// the text lookups (no choice stored: they follow the process's language).
void applyProcessLanguage(SettingsStore& store);
void applyProcessLanguage(); // the standard settings

// When a supported "uiLanguage" is stored and "AppleLanguages" is not exactly the
// one-element list of it, writes that list and returns the code; else writes
// nothing and returns none.
std::optional<QString> synchronizeSavedLanguage(SettingsStore& store);

// Stores `code` under "uiLanguage" (whatever it is) and, for a supported code,
// the one-element "AppleLanguages" list of it. An unsupported code leaves the
// override as it was.
void persist(const QString& code, SettingsStore& store);

enum class StartOutcome {
    Continue,   // start up in this process
    Relaunched, // a new instance was started: leave at once with status 0
};

// At start, after applyProcessLanguage() and once the application object exists:
// synchronises the saved language and, when it was just written and its family
// differs from `processLanguage`, starts a new instance. A process started by a
// relaunch (its `arguments` carry the marker) never relaunches and continues; it
// waits for the instance that started it before this, first of all
// (AppRelauncher::waitForPreviousInstance), as main() does before the
// single-instance hand-over.
// `arguments` are the whole command line, program first.
StartOutcome reconcileAtStart(SettingsStore& store, const QString& processLanguage, const QStringList& arguments);
// The standard settings, processLanguage() and QCoreApplication::arguments().
StartOutcome reconcileAtStart();

} // namespace AppLanguagePreference

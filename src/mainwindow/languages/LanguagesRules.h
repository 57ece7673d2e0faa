#pragma once
// What the languages page derives from the session: the model state of a
// meeting locale and what its row reads out, the add-menu entries, the order of
// the supported locales, the meeting-language choices and which pickers are
// locked in which session state. Pure; the texts are looked up (main thread).
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace LanguagesRules {

enum class ModelStatus { installed, downloading, needsDownload };

struct LocaleModelState {
    ModelStatus status = ModelStatus::needsDownload;
    // The locale's progress entry (keyed by the identifier as listed, not by
    // its model key), when it has one.
    bool hasProgress = false;
    double progress = 0;

    // The row shows the download bar: a progress entry below 1 while not installed.
    bool showsProgressBar() const { return status == ModelStatus::downloading && progress < 1.0; }
};

// Installed when the identifier's model key is in `installedModelKeys`;
// otherwise downloading while `progress` holds an entry for the identifier;
// otherwise it needs a download.
LocaleModelState modelState(const QString& identifier, const QSet<QString>& installedModelKeys,
                            const QMap<QString, double>& progress);

// The accessible value of a meeting-locale row: "已安装", "下载中 N%" (N the
// whole part of the fraction in percent, as the download bar shows it) while a
// progress entry exists, else "需下载". Looked up.
QString accessibleValue(const LocaleModelState& state);

// The add menu: every supported locale, in order, that is not listed yet
// (exact comparison of identifiers).
QStringList addMenuLocales(const QStringList& supported, const QStringList& meetingLocales);

// `identifiers` sorted by `name` of each, comparing the names code point by
// code point (no collation); equal names keep their order.
QStringList sortedByName(const QStringList& identifiers, const std::function<QString(const QString&)>& name);

struct MeetingChoice {
    QString text;
    QString identifier;
};
// The meeting-language choices: each supported locale as its display name,
// with " · 需下载" while its model is missing; "英语" and "日语" while none are
// known.
QList<MeetingChoice> meetingChoices(const QStringList& supported, const QSet<QString>& installedModelKeys);

struct SessionFlags {
    bool running = false;
    bool starting = false;
    bool resuming = false;
    bool switchingMeetingLanguage = false;
};
struct PickerLocks {
    bool meeting = false; // the meeting-language picker is disabled
    bool target = false;  // the target-language picker is locked (disabled, covered)
};
// A running session locks only the target; starting, resuming or a live
// switch lock the meeting language, and starting or switching the target too.
PickerLocks pickerLocks(const SessionFlags& flags);

} // namespace LanguagesRules

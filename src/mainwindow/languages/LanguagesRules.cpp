/*
 * Pure derivations for the languages page: a row's model state and read-out value, the add-menu
 * entries, a code-point ordering of names, the meeting choices and the picker locks. None of them
 * keeps state; each result depends only on its arguments and, for texts, on the L10n lookup.
 */
#include "mainwindow/languages/LanguagesRules.h"

#include "foundation/L10n.h"
#include "mainwindow/home/CaptionsHomeRules.h"
#include "session/preferences/LocaleIdentifier.h"

#include <algorithm>
#include <cmath>

namespace LanguagesRules {

namespace {
// The download bar's percent: 0 for a fraction that is not finite or below 0,
// at most 100, cut towards zero.
int percentOf(double fraction)
{
    // NaN and infinities give 0, as do negative values. Examples: 0.456 gives 45, 1.7 is capped to
    // 100, and -0.2 gives 0.
    if (!std::isfinite(fraction) || fraction < 0)
        return 0;
    return int(std::trunc(std::min(fraction, 1.0) * 100));
}
} // namespace

LocaleModelState modelState(const QString& identifier, const QSet<QString>& installedModelKeys,
                            const QMap<QString, double>& progress)
{
    LocaleModelState state;
    const auto entry = progress.constFind(identifier);
    if (entry != progress.cend()) {
        state.hasProgress = true;
        state.progress = entry.value();
    }
    // An empty model key never counts as installed. Installed wins over any progress entry, but
    // state.progress still keeps the entry's value.
    const QString key = LocaleIdentifier::modelKey(identifier);
    if (!key.isEmpty() && installedModelKeys.contains(key))
        state.status = ModelStatus::installed;
    else if (state.hasProgress)
        state.status = ModelStatus::downloading;
    return state;
}

QString accessibleValue(const LocaleModelState& state)
{
    if (state.status == ModelStatus::installed)
        return L10n::tr(QStringLiteral("已安装"));
    // A not-installed entry of 1 or more reads "100%" even though showsProgressBar is false; 0.999
    // reads 99%.
    if (state.hasProgress)
        return L10n::tr(QStringLiteral("下载中 %@%"), {percentOf(state.progress)});
    return L10n::tr(QStringLiteral("需下载"));
}

QStringList addMenuLocales(const QStringList& supported, const QStringList& meetingLocales)
{
    QStringList entries;
    for (const QString& identifier : supported) {
        // Output follows the order of supported. A listed identifier that is not in supported
        // simply does not appear.
        if (!meetingLocales.contains(identifier))
            entries.append(identifier);
    }
    return entries;
}

QStringList sortedByName(const QStringList& identifiers, const std::function<QString(const QString&)>& name)
{
    // QString compares UTF-16 code units, which orders characters beyond the
    // basic plane before U+E000...U+FFFF; the names are compared as code points.
    struct Keyed {
        QList<uint> key;
        QString identifier;
    };
    QList<Keyed> keyed;
    keyed.reserve(identifiers.size());
    for (const QString& identifier : identifiers)
        keyed.append({name(identifier).toUcs4(), identifier});
    // Example: U+1F600 is stored as 0xD83D 0xDE00, which sorts before U+FF01 as UTF-16 but after
    // it as code points (0x1F600 > 0xFF01). stable_sort keeps equal names in their input order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::lexicographical_compare(a.key.cbegin(), a.key.cend(), b.key.cbegin(), b.key.cend());
    });
    QStringList sorted;
    sorted.reserve(keyed.size());
    for (const Keyed& k : keyed)
        sorted.append(k.identifier);
    return sorted;
}

QList<MeetingChoice> meetingChoices(const QStringList& supported, const QSet<QString>& installedModelKeys)
{
    QList<MeetingChoice> choices;
    // With no supported list yet, for example before the first load completes, the picker still
    // offers two fixed choices.
    if (supported.isEmpty()) {
        choices.append({L10n::tr(QStringLiteral("英语")), QStringLiteral("en_US")});
        choices.append({L10n::tr(QStringLiteral("日语")), QStringLiteral("ja_JP")});
        return choices;
    }
    for (const QString& identifier : supported)
        choices.append({CaptionsHomeRules::meetingLanguageRow(identifier, installedModelKeys), identifier});
    return choices;
}

PickerLocks pickerLocks(const SessionFlags& flags)
{
    PickerLocks locks;
    // Example: running alone locks only the target; resuming alone locks only the meeting picker.
    locks.meeting = flags.starting || flags.switchingMeetingLanguage || flags.resuming;
    locks.target = flags.running || flags.starting || flags.switchingMeetingLanguage;
    return locks;
}

} // namespace LanguagesRules

#pragma once
// The meeting languages of one session in switch order; written into the transcript.
#include <QString>
#include <QStringList>
#include <optional>

// A recorded live switch of the meeting language.
struct MeetingLanguageSwitch {
    QString fromLocaleID;
    QString toLocaleID;
    bool operator==(const MeetingLanguageSwitch&) const = default;
};

struct MeetingLanguageTimeline {
    QStringList localeIDs;

    // A session start: the one locale it starts with.
    void reset(const QString& localeID) { localeIDs = {localeID}; }
    // Appends `localeID` unless it is the last entry already (then none).
    // Returning to an earlier locale appends it again: this is a history.
    std::optional<MeetingLanguageSwitch> recordSwitch(const QString& localeID)
    {
        if (!localeIDs.isEmpty() && localeIDs.last() == localeID)
            return std::nullopt;
        MeetingLanguageSwitch change{localeIDs.isEmpty() ? QString() : localeIDs.last(), localeID};
        localeIDs.append(localeID);
        return change;
    }
    bool operator==(const MeetingLanguageTimeline&) const = default;
};

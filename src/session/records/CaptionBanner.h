#pragma once
// The one banner shown over the captions: an already translated text, a
// severity (colour) and an optional action button.
#include <QMetaType>
#include <QString>
#include <optional>

struct CaptionBanner {
    enum class Severity { info, error };
    enum class Action { login, retry, openSettings, chooseFolder };

    QString text;
    Severity severity = Severity::info;
    std::optional<Action> action;

    bool operator==(const CaptionBanner&) const = default;
};
Q_DECLARE_METATYPE(CaptionBanner)

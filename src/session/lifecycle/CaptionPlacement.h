#pragma once
// The caption mode in force and the placement of the caption surface. Only
// the meeting mode is ever chosen in this application; the automatic mode
// (meeting while another process records from a microphone, else video) and
// the restoring of preferences after an extension session exist for the
// bridge that nothing starts.
//
// Main thread only.
#include "session/records/CaptionMode.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class CaptionState;

class CaptionPlacement {
public:
    using MicUsersQuery = std::function<QList<qint64>()>;

    explicit CaptionPlacement(CaptionState& state);

    // The mode in force for `mode`, given whether another process records.
    static EffectiveMode effectiveMode(CaptionMode mode, const MicUsersQuery& micUsers);

    // Computes the mode in force (asking for microphone users only in the
    // automatic mode) and places the surface when it changed, or when
    // `force` or `always` is set.
    void applyPlacement(bool force, bool always);
    // After an extension session: the mode, locale and target saved for it.
    void restoreUserPrefs();

    void setMicUsersQuery(MicUsersQuery query) { m_micUsers = std::move(query); }

    std::optional<CaptionMode> savedCaptionMode;
    std::optional<QString> savedLocale;
    std::optional<QString> savedTarget;

private:
    CaptionState& m_state;
    MicUsersQuery m_micUsers;
};

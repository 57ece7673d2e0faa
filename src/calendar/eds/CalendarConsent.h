#pragma once
// The user's answer to "may Vantorel read your calendars?", kept in the
// setting "calendarAccessConsent": "granted" or "denied"; absent while the
// user has not answered. It stands where other desktops keep a system
// permission. Only the user's answer writes it (the access prompt and the
// calendar-access window).
//
// Main thread. Every instance announces its own writes; share one
// (shared()) so every reader hears of every change.
#include <QObject>
#include <QString>

#include <optional>

class SettingsStore;

class CalendarConsent : public QObject {
    Q_OBJECT
public:
    static constexpr const char* key = "calendarAccessConsent";
    static QString granted() { return QStringLiteral("granted"); }
    static QString denied() { return QStringLiteral("denied"); }

    // Over `store`, or over the process's standard settings (looked up on
    // every use) when null.
    explicit CalendarConsent(SettingsStore* store = nullptr, QObject* parent = nullptr);

    // The instance over the standard settings that the application shares.
    static CalendarConsent& shared();

    // The stored text, whatever it is (an empty text for a value that is no
    // text); none when absent.
    std::optional<QString> stored() const;
    // Records the user's answer; emits `changed` when the stored text changes.
    // Returns false when the settings file could not be written.
    bool setGranted(bool granted);

Q_SIGNALS:
    void changed();

private:
    SettingsStore& store() const;

    SettingsStore* const m_store;
};

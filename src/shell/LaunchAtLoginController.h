#pragma once
// The "launch at login" switch: keeps the switch in line with what the system
// really did and turns a failed change into a message. Main thread.
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LaunchAtLoginController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
public:
    // Whether the login item is on now.
    using Status = std::function<bool()>;
    // Turns the login item on or off; gives the failure's description, or none on success.
    using Change = std::function<std::optional<QString>()>;

    LaunchAtLoginController(Status status, Change registerItem, Change unregisterItem, QObject* parent = nullptr);

    // Bound to the XDG autostart entry of this program (AutostartEntry).
    static LaunchAtLoginController* live(QObject* parent = nullptr);

    bool isEnabled() const { return m_isEnabled; }
    // The message of the last failed change, shown until dismissed.
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }

    // Moves the switch at once, then asks the system; on failure the switch
    // goes back and the message is set, on success it shows the status read afresh.
    void setEnabled(bool on);
    void dismissError();

Q_SIGNALS:
    void isEnabledChanged(bool isEnabled);
    void errorMessageChanged();

private:
    void assignEnabled(bool value);
    void assignError(std::optional<QString> value);

    bool m_isEnabled = false;
    std::optional<QString> m_errorMessage;
    Status m_status;
    Change m_register;
    Change m_unregister;
};

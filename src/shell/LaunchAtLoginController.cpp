/*
 * Runs the launch-at-login switch through three injected callbacks: one reads the status, and one
 * each turns the item on or off. setEnabled moves the switch first and clears any old message,
 * then calls the change. A failure puts back the earlier value and stores the message, while a
 * success reads the status again. The assign helpers emit only when the value really differs.
 */
#include "shell/LaunchAtLoginController.h"

#include "shell/AutostartEntry.h"

LaunchAtLoginController::LaunchAtLoginController(Status status, Change registerItem, Change unregisterItem,
                                                 QObject* parent)
    : QObject(parent)
    , m_status(std::move(status))
    , m_register(std::move(registerItem))
    , m_unregister(std::move(unregisterItem))
{
    // Seeds the switch from the system so that the first read matches it; it is assigned directly,
    // so no signal is sent.
    m_isEnabled = m_status();
}

LaunchAtLoginController* LaunchAtLoginController::live(QObject* parent)
{
    return new LaunchAtLoginController(&AutostartEntry::isEnabled, &AutostartEntry::install, &AutostartEntry::remove,
                                       parent);
}

void LaunchAtLoginController::setEnabled(bool on)
{
    const bool old = m_isEnabled;
    assignEnabled(on);
    assignError(std::nullopt);
    const std::optional<QString> failure = on ? m_register() : m_unregister();
    if (failure) {
        assignEnabled(old);
        assignError(failure);
        return;
    }
    assignEnabled(m_status());
}

void LaunchAtLoginController::dismissError()
{
    assignError(std::nullopt);
}

void LaunchAtLoginController::assignEnabled(bool value)
{
    if (value == m_isEnabled)
        return;
    m_isEnabled = value;
    Q_EMIT isEnabledChanged(value);
}

void LaunchAtLoginController::assignError(std::optional<QString> value)
{
    if (value == m_errorMessage)
        return;
    m_errorMessage = std::move(value);
    Q_EMIT errorMessageChanged();
}

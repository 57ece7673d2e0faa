#pragma once
// A number that rises after every reinstall of the global hotkey, so that views
// showing the hotkey in force know when to read it again. Main thread.
#include <QObject>

class HotkeyDisplayRevision : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
public:
    using QObject::QObject;

    int value() const { return m_value; }
    void raise()
    {
        ++m_value;
        Q_EMIT valueChanged(m_value);
    }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_value = 0;
};

#pragma once
// A progress fraction shared between its owner and the labels that show it
// (1 = a full ring); changed() tells the rings to redraw.
#include <QObject>

class ProgressValue final : public QObject {
    Q_OBJECT
public:
    explicit ProgressValue(double value = 0, QObject* parent = nullptr) : QObject(parent), m_value(value) {}

    double value() const { return m_value; }
    void setValue(double value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(double value);

private:
    double m_value;
};

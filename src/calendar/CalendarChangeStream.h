#pragma once
// A subscription to a provider's change signals. Each `changed()` means the
// calendar data may have changed; none is dropped. The provider registers
// whatever produces the signals when it hands the stream out and releases it
// when the stream is destroyed (a provider subclasses this or watches
// `destroyed`).
#include <QObject>

class CalendarChangeStream : public QObject {
    Q_OBJECT
public:
    explicit CalendarChangeStream(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

Q_SIGNALS:
    void changed();
};

#pragma once
// Where the kit learns about screens: the list in Qt's order, the main screen,
// and one signal for any change (added, removed, moved, resized), coalesced so
// that one rearrangement gives one signal. QtScreenInfoSource reads Qt's
// screens; tests use a fake.
#include "BrimwellKit/ScreenInfo.h"

#include <QList>
#include <QObject>

class ScreenInfoSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ScreenInfo> screens() const = 0;
    virtual std::optional<ScreenInfo> mainScreen() const = 0;
    // y in Qt's global coordinates of the primary screen's bottom edge (for
    // ScreenCoordinates).
    virtual double referenceHeight() const = 0;

Q_SIGNALS:
    void parametersChanged();
};

#pragma once
// The screens Qt reports, as ScreenInfo values. The built-in flag follows the
// connector name (eDP, LVDS, DSI); VANTOREL_SIMULATED_NOTCH adds a housing.
#include "BrimwellKit/ScreenInfoSource.h"

#include <QTimer>

class QScreen;

class QtScreenInfoSource final : public ScreenInfoSource {
    Q_OBJECT
public:
    // The one instance for the process, made on first use (after the QGuiApplication).
    static QtScreenInfoSource& shared();

    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;
    double referenceHeight() const override;

    // The Qt screen a ScreenInfo came from; null when it has gone.
    static QScreen* qtScreen(const ScreenInfo& screen);
    static ScreenInfo describe(const QScreen* screen, double referenceHeight);
    static bool isBuiltInConnector(const QString& name);

private:
    QtScreenInfoSource();
    void watch(QScreen* screen);
    QTimer m_coalesce;
};

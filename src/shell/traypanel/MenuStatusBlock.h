#pragma once
// The tray panel's status card: the light, the level glyph and the title; the
// session's status line (wrapped, never cut); the level meter while captions
// run; and "正在听：<device>" with the switcher of the default output device.
// While captions run the card is drawn dark whatever the panel's appearance;
// a change of running springs from the old look to the new one.
//
// Texts from outside (the status line can name files and carry service
// errors, device names come from any client of the sound server) are shown
// as plain text, never as markup or mnemonics. Main thread.
#include "pipeline/audio/AudioDevices.h"
#include "shell/traypanel/StatusCardLook.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class CaptionState;
class MenuLevelGlyph;
class MenuLevelMeter;
class MenuStatusLight;
class QLabel;
class QMenu;
class QAbstractButton;
class QVariantAnimation;
class VTButton;
class VTLabel;

class MenuStatusBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int springResponseMs = 350;

    explicit MenuStatusBlock(CaptionState& state, QWidget* parent = nullptr);

    // The switcher's devices and the id of the default one (none when unknown).
    void setDevices(const QList<AudioDevices::Device>& devices, std::optional<uint32_t> currentId);
    // The name of the default device, empty when there is none.
    QString currentDevice() const;

    StatusCardLook look() const { return m_look; }
    QString title() const;
    QString statusText() const;
    QString deviceText() const { return m_deviceFull; }
    MenuLevelMeter* meter() const { return m_meter; }
    MenuStatusLight* light() const { return m_light; }
    QAbstractButton* switcher() const;
    QMenu* switcherMenu() const { return m_menu; }
    // The card's background as drawn now (blended while the spring runs).
    QColor backgroundColour() const;

Q_SIGNALS:
    void deviceChosen(uint32_t id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void refreshLevel();
    void refreshDeviceRow();
    void applyLook(bool animated);
    void elideDevice();

    CaptionState& m_state;
    StatusCardLook m_look;
    bool m_running = false;
    MenuStatusLight* m_light;
    MenuLevelGlyph* m_glyph;
    VTLabel* m_title;
    VTLabel* m_status;
    MenuLevelMeter* m_meter;
    VTLabel* m_device;
    VTButton* m_switcher;
    QMenu* m_menu;
    QString m_deviceFull;
    QList<AudioDevices::Device> m_devices;
    std::optional<uint32_t> m_currentId;
    QColor m_fromBackground;
    qreal m_transition = 1.0;
    QPointer<QVariantAnimation> m_spring;
};

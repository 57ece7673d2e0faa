#pragma once
// Light or dark: the appearance the design system draws in.
//
// The system appearance comes from the desktop's "color-scheme" preference
// (freedesktop settings portal), followed live; without a bus, a portal or a
// preference it falls back to the lightness of the application palette.
// Any widget can force an appearance for itself and everything inside it; the
// nearest forcing ancestor wins. Main thread only.
//
// Qt's own controls follow too: a forced widget gets the palette of its
// appearance (VTPalette), and so does every window opened from inside it
// (menus, popups, message boxes) when shown; the shared instance gives the
// application the palette of the system appearance when the desktop states one.
#include <QEvent>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class PortalSettings;
class QWidget;

enum class VTAppearanceMode { Light, Dark };

class VTAppearance : public QObject {
    Q_OBJECT
public:
    // Dynamic property holding a forced appearance by name ("light", "dark").
    static constexpr const char* propertyName = "vtAppearance";

    // The instance over the session bus's portal, created on first use.
    static VTAppearance& shared();

    // Follows `portal` (may be null: palette only).
    explicit VTAppearance(PortalSettings* portal, QObject* parent = nullptr);

    VTAppearanceMode system() const { return m_system; }

    // While on, the application palette is the design system's palette of the
    // appearance the desktop prefers; with no preference stated (or when turned
    // off) the application keeps the platform's palette, which then decides.
    // On for the shared instance.
    void setDrivesApplicationPalette(bool on);

    // Effective appearance of `widget`: the appearance forced on it or its
    // nearest forcing ancestor, else the shared system appearance.
    static VTAppearanceMode of(const QWidget* widget);

    // Forces (or, with none, stops forcing) the appearance of `widget` and its
    // descendants, and tells them.
    static void force(QWidget* widget, std::optional<VTAppearanceMode> mode);
    static std::optional<VTAppearanceMode> forced(const QWidget* widget);

    // "dark" is dark; any other name, known or not, is light.
    static VTAppearanceMode fromName(const QString& name);
    static QString name(VTAppearanceMode mode);

    // The portal's "color-scheme": 1 prefers dark, 2 prefers light, anything
    // else states no preference.
    static std::optional<VTAppearanceMode> fromColorScheme(const QVariant& value);

    // Sent to every widget whose effective appearance may have changed, so
    // widgets that keep derived state (palettes) can refresh; all such widgets
    // are also repainted.
    static QEvent::Type changeEventType();

Q_SIGNALS:
    void systemChanged(VTAppearanceMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recompute();
    void syncApplicationPalette();
    static void notify(QWidget* root);
    // A window opened from inside a forced widget takes that widget's palette.
    static void syncWindowPalette(QWidget* window);
    static VTAppearanceMode paletteAppearance();

    std::optional<VTAppearanceMode> m_portalScheme;
    VTAppearanceMode m_system = VTAppearanceMode::Light;
    bool m_drivesPalette = false;
    bool m_syncingPalette = false;
    std::optional<VTAppearanceMode> m_appliedPalette;
};

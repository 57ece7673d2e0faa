#pragma once
// The tray panel's content, top to bottom: the status card; start/stop (the
// default action: Return runs it anywhere but in the term field); pause or
// resume while captions run; the hotkey footer with the sign-in hint; the
// audio warning; the meeting language, caption position, compact captions,
// caption display and a quick glossary term; then the command rows (show or
// hide the caption window, reset its position, the records folder, the main
// window, settings, updates, quit). A row whose condition is false is absent.
// Every row follows the session live; the footer also follows the hotkey's
// display revision. Escape closes the panel. Main thread.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"
#include "pipeline/audio/AudioDevices.h"
#include "shell/traypanel/TrayPanelServices.h"

#include <QWidget>
#include <optional>

class AccessibleMenuCommand;
class CaptionState;
class MenuRowButton;
class MenuStatusBlock;
class QLineEdit;
class QMenu;
class VTLabel;
class VTMenuKeyboardAccess;
class VTNativeSwitch;
class VTSegmentedPicker;

class MenuContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 264;

    MenuContent(CaptionState& state, TrayPanelServices services, QWidget* parent = nullptr);
    ~MenuContent() override;

    // Whether the panel is open; the host sets it, Escape asks for false.
    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);

    // Audio stalled or silent for too long.
    bool warning() const;
    // The stored meeting languages, with the current one put first when it is
    // not among them; nothing else added, removed or reordered.
    static QStringList meetingLocaleChoices(const QStringList& meetingLocales, const QString& localeID);
    QStringList meetingLocaleChoices() const;
    // Reads the output devices and the default one again (asynchronously).
    void refreshDevices();
    // Completes when the last refreshDevices() or device choice has finished.
    QCoro::Task<> devicesSettled();
    QList<AudioDevices::Device> devices() const { return m_devices; }
    QString currentDevice() const;
    QString quickTerm() const;

    MenuStatusBlock* statusBlock() const { return m_statusBlock; }
    MenuRowButton* primaryButton() const { return m_primary; }
    QLineEdit* termField() const { return m_term; }

Q_SIGNALS:
    // Escape: the panel is to close.
    void dismissRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    QWidget* divider();
    AccessibleMenuCommand* command(const char* key, const QString& title, bool activatesApp, bool dismissesMenu,
                                   std::function<void()> action);
    void refreshRows();
    void refreshFooter();
    void refreshSettings();
    void rebuildLanguageMenu();
    void onAppear();
    void submitTerm();
    void resetCaptionPosition();
    void openRecordsFolder();
    void quit();
    void chooseDevice(uint32_t id);
    QCoro::Task<> readDevices(Generation::Ticket ticket, std::optional<uint32_t> choice);

    CaptionState& m_state;
    TrayPanelServices m_services;
    bool m_presented = false;
    QList<AudioDevices::Device> m_devices;
    std::optional<uint32_t> m_currentId;
    Generation m_deviceGen;
    OwnedTask m_deviceTask;

    VTMenuKeyboardAccess* m_keyboard = nullptr;
    MenuStatusBlock* m_statusBlock = nullptr;
    MenuRowButton* m_primary = nullptr;
    MenuRowButton* m_pauseResume = nullptr;
    VTLabel* m_hotkey = nullptr;
    VTLabel* m_signInHint = nullptr;
    VTLabel* m_warning = nullptr;
    MenuRowButton* m_language = nullptr;
    QMenu* m_languageMenu = nullptr;
    VTSegmentedPicker* m_position = nullptr;
    VTNativeSwitch* m_compact = nullptr;
    VTSegmentedPicker* m_display = nullptr;
    QLineEdit* m_term = nullptr;
    AccessibleMenuCommand* m_captionWindow = nullptr;
};

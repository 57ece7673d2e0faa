#pragma once
// The first-run page that shows, live, what captions depend on: capturing
// system audio (probed for real), speech recognition (on this computer, so
// always there) and listening to keys for the double-tap hotkey. Where one is
// missing, "查看说明" puts up the hint panel saying what to do on this desktop.
//
// Each display of the page asks for system audio once by itself; each time
// the application becomes active the page reads everything again and, unless
// system audio was already heard during this display, probes again. At most
// one probe runs at a time, and no result lands on a page that is gone.
// The page stores nothing. Main thread.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"
#include "onboarding/PermissionServices.h"
#include "onboarding/PermissionStatus.h"

#include <QWidget>

#include <functional>

class PermissionRow;
class VTLabel;

class PermissionsPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString audioItem = QStringLiteral("audio");
    static inline const QString speechItem = QStringLiteral("speech");
    static inline const QString inputItem = QStringLiteral("input");
    // The rows' ids, which are also the anchors of openSettings().
    static inline const QString audioRowId = QStringLiteral("system-audio");
    static inline const QString speechRowId = QStringLiteral("speech");
    static inline const QString inputRowId = QStringLiteral("input-monitoring");
    static inline const QString toggleCommand = QStringLiteral("vantorel --toggle");

    explicit PermissionsPage(PermissionServices services, QWidget* parent = nullptr);
    ~PermissionsPage() override;

    PermissionStatus audio() const { return m_audio; }
    PermissionStatus speech() const { return m_speech; }
    PermissionStatus input() const { return m_input; }
    // "audio" while a probe runs, "speech" during a speech request, else empty.
    QString busyItem() const { return m_busyItem; }
    // The row the hint panel was last shown for, empty when none.
    QString hintFor() const { return m_hintFor; }
    bool isProbing() const { return m_audioProbeInFlight; }

    PermissionRow* row(const QString& id) const;
    VTLabel* warningLabel() const { return m_warning; }

    // Starts a probe unless one runs; `done` runs after its result is applied
    // (never when the request was dropped).
    void requestAudio(std::function<void()> done = {});
    void applyAudioEvidence(const SystemAudioTap::PermissionProbe& probe);
    // Nothing to ask on Linux: recognition runs here.
    void requestSpeech();
    // Nothing to open: shows the hint panel for the anchor's row.
    void openSettings(const QString& anchor, const QString& item);
    void refresh(bool probeAudio);
    // What a return to the application does.
    void applicationBecameActive();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> runProbe(Generation::Ticket ticket, std::function<void()> done);
    void startProbe(std::function<void()> done);
    void audioAction();
    void inputAction();
    void setAudio(PermissionStatus status, const QString& detail = QString());
    void setInput(PermissionStatus status);
    void setBusyItem(const QString& item);
    void updateWarning();

    PermissionServices m_services;
    bool m_audioProbeInFlight = false;
    PermissionStatus m_audio = PermissionStatus::unknown;
    PermissionStatus m_speech = PermissionStatus::unknown;
    PermissionStatus m_input = PermissionStatus::unknown;
    QString m_busyItem;
    QString m_hintFor;
    bool m_autoAsked = false;
    // System audio was heard during this display: activations no longer probe
    // (a quiet machine would otherwise turn it back to unconfirmed).
    bool m_audioHeard = false;

    PermissionRow* m_audioRow;
    PermissionRow* m_speechRow;
    PermissionRow* m_inputRow;
    VTLabel* m_warning;

    Generation m_life; // tickets go stale when the page is gone
    OwnedTask m_probe;
};

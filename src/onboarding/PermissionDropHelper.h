#pragma once
// The one floating hint of the permissions page: a small panel near the
// bottom of the screen that names what needs the user's attention and says
// what to do on this desktop (see DropHintPanel). At most one is shown; a new
// show() replaces it and restarts its clock. It goes away after 300 s on the
// clock it was given, by its close button, or when the page calls hide().
// Main thread.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>

class Clock;
#include "onboarding/DropHintPanel.h"

class PermissionDropHelper : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds autoHideAfter{300};
    // Between the panel's lower edge and the bottom of the available area.
    static constexpr int bottomGap = 40;

    explicit PermissionDropHelper(Clock& clock, QObject* parent = nullptr);
    ~PermissionDropHelper() override;
    // The process's helper, on the system clock.
    static PermissionDropHelper& shared();

    // Shows the panel for `listName` with `whatToDo` (none when empty) and a
    // card for `command` (none when empty), in place of any panel shown.
    void show(const QString& listName, const QString& whatToDo = QString(), const QString& command = QString());
    // Removes the panel and its pending hide; harmless when nothing is shown.
    void hide();

    bool isShowing() const { return m_panel != nullptr; }
    DropHintPanel* panel() const { return m_panel; }
    QString listName() const;

    // Where a panel of `size` goes: horizontally centred on `available`, its
    // lower edge bottomGap above the bottom of `available`.
    static QPoint placement(QSize size, const QRect& available);

Q_SIGNALS:
    void visibilityChanged(bool showing);

private:
    QCoro::Task<> hideLater(Generation::Ticket ticket);

    Clock& m_clock;
    QPointer<DropHintPanel> m_panel;
    Generation m_generation;
    OwnedTask m_autoHide;
};

#pragma once
// One permission on the first-run permissions page: its symbol, title, a
// "必需"/"可选" badge, the status line and, by status, a trailing control:
//   unknown                         "允许" (disabled while the row is busy)
//   prompted                        a spinner and "未允许"
//   granted                         "已允许" with a check mark
//   denied, needsSettings, unconfirmed  "查看说明", filled (never disabled)
// The two buttons are one control named "vt-permission-action-<id>"; it emits
// actionTriggered(). Assistive technologies read the row as one group named
// "title：status line".
#include "onboarding/PermissionGlyphs.h"
#include "onboarding/PermissionStatus.h"

#include <QWidget>

class BusySpinner;
class QLabel;
class VTButton;
class VTLabel;

class PermissionRow : public QWidget {
    Q_OBJECT
public:
    static QString actionName(const QString& id) { return QStringLiteral("vt-permission-action-") + id; }

    PermissionRow(const QString& id, PermissionGlyphs::Glyph glyph, const QString& title, bool required,
                  const QString& why, QWidget* parent = nullptr);

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    bool isRequired() const { return m_required; }
    PermissionStatus status() const { return m_status; }
    bool isBusy() const { return m_busy; }

    // `detail`, when not empty, is the status line in place of the status's own text.
    void setStatus(PermissionStatus status, const QString& detail = QString());
    void setBusy(bool busy);
    void setWhy(const QString& why);

    QString statusText() const;
    // The action control; hidden while the status has none.
    VTButton* actionButton() const { return m_action; }
    // Whether the spinner with "未允许", or the "已允许" mark, is what the row shows.
    bool showsSpinner() const;
    bool showsGranted() const;

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QString m_id;
    QString m_title;
    bool m_required;
    QString m_why;
    QString m_detail;
    PermissionStatus m_status = PermissionStatus::unknown;
    bool m_busy = false;

    VTLabel* m_statusLine;
    VTButton* m_action;
    QWidget* m_prompted;
    QWidget* m_granted;
};

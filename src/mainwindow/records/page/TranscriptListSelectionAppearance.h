#pragma once
// The records list's own look and focus report: it switches off the list's
// selection highlight and focus frame (the rows and the page draw both), names
// the list for assistive technology, and reports whether the list has the
// keyboard focus in the active window.
//
// Reports come one event-loop turn after the change, several changes within
// one turn give one report with the final state, and nothing is reported
// after retire() or once the list is gone.
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;

class TranscriptListSelectionAppearance : public QObject {
    Q_OBJECT
public:
    // Lives as long as `list` (its parent).
    TranscriptListSelectionAppearance(QAbstractItemView* list, const QString& label,
                                      std::function<void(bool)> focusChanged);

    bool isActive() const { return m_active; }
    bool isPending() const { return m_pending; }
    // Stops all work; a report already queued delivers nothing.
    void retire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyAppearance();
    void watchWindow();

    QPointer<QAbstractItemView> m_list;
    QPointer<QWidget> m_window;
    std::function<void(bool)> m_focusChanged;
    bool m_active = false;
    bool m_pending = false;
    bool m_retired = false;
};

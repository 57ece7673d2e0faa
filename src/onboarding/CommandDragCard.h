#pragma once
// A command the user can take into the desktop's shortcut settings: a card
// with a terminal symbol, the command in a fixed-pitch font (selectable), and
// a grip. Pressing the card outside the text and moving more than 4 px drags
// the command as text/plain, copy only; one press starts at most one drag.
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMimeData;

class CommandDragCard : public QWidget {
    Q_OBJECT
public:
    // A move must go further than this (straight-line, in px) to start a drag.
    static constexpr int dragThreshold = 4;

    // Runs a drag of `data` (taken over) offering `actions`; returns when the drag ends.
    using DragStarter = std::function<void(QMimeData* data, Qt::DropActions actions)>;

    explicit CommandDragCard(const QString& command, QWidget* parent = nullptr);

    QString command() const { return m_command; }
    QLabel* commandLabel() const { return m_label; }
    // What a drag carries: the command as plain text and nothing else.
    static QMimeData* mimeData(const QString& command);
    // Replaces the platform drag (tests record it instead).
    void setDragStarter(DragStarter starter) { m_startDrag = std::move(starter); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void runPlatformDrag(QMimeData* data, Qt::DropActions actions);

    QString m_command;
    QLabel* m_label;
    std::optional<QPoint> m_pressedAt;
    bool m_dragging = false;
    DragStarter m_startDrag;
};

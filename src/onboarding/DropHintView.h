#pragma once
// What the hint panel says: the list's name with a close button ("关闭"),
// what to do on this desktop, and, when there is a command to add, a card
// with that command to select or drag. 440 px wide with a 14 px margin.
#include <QWidget>

class CommandDragCard;
class VTButton;
class VTLabel;

class DropHintView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 440;

    DropHintView(const QString& listName, const QString& whatToDo, const QString& command, QWidget* parent = nullptr);

    QString listName() const { return m_listName; }
    VTLabel* guidanceLabel() const { return m_guidance; }
    VTButton* closeButton() const { return m_close; }
    // Null when there is no command to add.
    CommandDragCard* commandCard() const { return m_card; }

Q_SIGNALS:
    void closeRequested();

private:
    QString m_listName;
    VTLabel* m_guidance = nullptr;
    VTButton* m_close;
    CommandDragCard* m_card = nullptr;
};

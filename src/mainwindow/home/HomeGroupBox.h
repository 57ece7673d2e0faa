#pragma once
// A titled box of the main window's pages: a title row (symbol and text; no
// symbol when `symbol` is empty) over a rounded plate that holds the content,
// inset 6 px on every side.
#include <QWidget>

class QVBoxLayout;
class VTLabel;

class HomeGroupBox : public QWidget {
    Q_OBJECT
public:
    HomeGroupBox(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    VTLabel* titleLabel() const { return m_title; }
    // Where the content goes.
    QVBoxLayout* contentLayout() const { return m_content; }

private:
    VTLabel* m_title;
    QVBoxLayout* m_content;
};

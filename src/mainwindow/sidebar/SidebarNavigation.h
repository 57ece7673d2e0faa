#pragma once
// The list of pages in the sidebar: one SidebarRow per page in a scrolling
// column (spacing 2, padding 8). It shows a selection it is given and reports
// the page the user picks, by a click (which leaves the keyboard focus where it
// was) or by the arrow keys (SidebarArrowRule; the picked row also takes the
// focus). The selection itself lives with whoever listens.
//
// Tab stops once in the list, on the selected row. A focus a click left on
// another row no longer leads: the arrow keys then start from the selection.
#include "foundation/MainSection.h"
#include "mainwindow/sidebar/SidebarArrowRule.h"

#include <QList>
#include <QScrollArea>
#include <optional>

class SidebarRow;

class SidebarNavigation : public QScrollArea {
    Q_OBJECT
public:
    explicit SidebarNavigation(QWidget* parent = nullptr);

    std::optional<MainSection> selection() const { return m_selection; }
    // Highlights the row of `section`; none highlights no row.
    void setSelection(std::optional<MainSection> section);
    // The row that has the keyboard focus, if any.
    std::optional<MainSection> focused() const;

    SidebarRow* row(MainSection section) const;
    QList<SidebarRow*> rows() const { return m_rows; }
    // Every row looks its title up again.
    void retranslate();

    // What an arrow key does here; returns whether it picked a page.
    bool moveBy(SidebarArrow key);

Q_SIGNALS:
    void sectionChosen(MainSection section);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<SidebarRow*> m_rows;
    std::optional<MainSection> m_selection;
    // The focused row is where the arrow keys start (false after a click on a row).
    bool m_focusLeads = true;
};

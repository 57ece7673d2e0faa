#pragma once
// The top of the sidebar: the application icon at 18 by 18 (not announced) and
// the product name "Vantorel" at 13 px semibold, the same in every language.
#include <QWidget>

class SidebarBrandRow : public QWidget {
    Q_OBJECT
public:
    explicit SidebarBrandRow(QWidget* parent = nullptr);
};

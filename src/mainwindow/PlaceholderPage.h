#pragma once
// An empty page for a section whose page is not built yet: the window shows
// the section's title above it and nothing else. Named "placeholder-" + id.
#include "foundation/MainSection.h"

#include <QWidget>

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(MainSection section, QWidget* parent = nullptr);

    MainSection section() const { return m_section; }

private:
    MainSection m_section;
};

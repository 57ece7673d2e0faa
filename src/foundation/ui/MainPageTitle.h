#pragma once
// The title of a main-window page: 24 px bold textPrimary, a heading for
// accessibility.
#include "foundation/ui/VTLabel.h"

class MainPageTitle : public VTLabel {
    Q_OBJECT
public:
    explicit MainPageTitle(const QString& title = {}, QWidget* parent = nullptr);
};

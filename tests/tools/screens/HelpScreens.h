#pragma once
// The help page's scene for vt-screens: the main window on the help section,
// tall enough to show the page down to the about block. Header-only: every
// .cpp in tests/tools is a program of its own.
#include "foundation/MainSection.h"
#include "mainwindow/MainWindowView.h"
#include "session/CaptionState.h"

#include <QString>
#include <QWidget>

namespace help_screens {

inline QString pageId()
{
    return QStringLiteral("main-help");
}

inline constexpr int frameHeight = 700;

inline QWidget* frame(CaptionState& state)
{
    state.setMainSection(MainSection::help);
    auto* view = new MainWindowView(state);
    view->setFixedSize(960, frameHeight);
    return view;
}

} // namespace help_screens

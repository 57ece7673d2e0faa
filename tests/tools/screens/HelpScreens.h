#pragma once
// The help page's scene for vt-screens: the main window on the help section,
// tall enough to show the page down to the about block. Header-only: every
// .cpp in tests/tools is a program of its own.
#include "foundation/MainSection.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/help/HelpTexts.h"
#include "mainwindow/help/HelpView.h"
#include "session/CaptionState.h"
#include "shell/GlobalHotkey.h"

#include <QString>
#include <QWidget>

namespace help_screens {

inline QString pageId()
{
    return QStringLiteral("main-help");
}

inline constexpr int frameHeight = 700;

// The second step as an X11 desktop shows it, with the stored combination
// grabbed: drawn offscreen, the tool has no X connection and so no hotkey.
inline QWidget* frame(CaptionState& state)
{
    state.setMainSection(MainSection::help);
    auto* view = new MainWindowView(state);
    view->setFixedSize(960, frameHeight);
    if (auto* page = view->findChild<HelpView*>(); page && !GlobalHotkey::available())
        page->hotkeyStep()->setText(HelpTexts::hotkeyStep(GlobalHotkey::comboDisplay(), GlobalHotkey::doubleTapDisplay()));
    return view;
}

} // namespace help_screens

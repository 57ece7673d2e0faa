/*
 * Maps each main section to a freshly allocated page widget bound to the session state; the caller
 * receives the unparented widget and places it.
 */
#include "mainwindow/MainPages.h"

#include "mainwindow/glossary/GlossaryPage.h"
#include "mainwindow/help/HelpView.h"
#include "mainwindow/records/page/HistoryView.h"
#include "mainwindow/home/CaptionsHome.h"
#include "mainwindow/languages/LanguagesView.h"
#include "mainwindow/settings/SettingsPane.h"

namespace MainPages {

QWidget* build(MainSection section, CaptionState& state)
{
    switch (section) {
    case MainSection::glossary:
        return new GlossaryPage(state);
    case MainSection::settings:
        return new SettingsPane(state);
    case MainSection::captions:
        return new CaptionsHome(state);
    case MainSection::history:
        return new HistoryView(state);
    case MainSection::help:
        // The help page is the only one built without the session state.
        return new HelpView;
    case MainSection::languages:
        return new LanguagesView(state);
    }
    // A value outside the sections: the captions page, as without a selection.
    return new CaptionsHome(state);
}

} // namespace MainPages

#pragma once
// The content of the main window: a sidebar (brand row, pages, account card;
// 190 to 260 px, 210 preferred) beside the detail column (at least 460 px),
// whose header (sidebar toggle, page title) and page together are at most 704 px
// wide and centred. The page shown is the session's mainSection, or the
// captions page when none is set (then no sidebar row is highlighted); the view
// keeps no copy of it. Every change of section builds the page anew.
#include "foundation/MainSection.h"
#include "foundation/ui/VTSidebarToggle.h"
#include "views/KeyboardPage.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class CaptionState;
class MainPageTitle;
class SidebarAccountCard;
class SidebarNavigation;

// What the view asks of others; empty members get the standard behaviour.
struct MainWindowActions {
    std::function<void()> signOut;
};

class MainWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{780, 520};
    static constexpr int sidebarMinimumWidth = 190;
    static constexpr int sidebarIdealWidth = 210;
    static constexpr int sidebarMaximumWidth = 260;
    static constexpr int detailMinimumWidth = 460;
    static constexpr int contentMaximumWidth = 704;

    // The page shown for a selection: the selected one, else captions.
    static MainSection shownSection(std::optional<MainSection> selection)
    {
        return selection.value_or(MainSection::captions);
    }

    explicit MainWindowView(CaptionState& state, MainWindowActions actions = {}, QWidget* parent = nullptr);

    // The selection as the session holds it.
    std::optional<MainSection> selection() const;
    MainSection shownSection() const { return shownSection(selection()); }

    VTSidebarVisibility sidebarVisibility() const { return m_visibility; }
    void setSidebarVisibility(VTSidebarVisibility visibility);

    KeyboardPage* page() const { return m_page; }
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* detail() const { return m_detail; }
    QWidget* content() const { return m_content; }
    SidebarNavigation* navigation() const { return m_navigation; }
    SidebarAccountCard* accountCard() const { return m_account; }
    VTSidebarToggle* sidebarToggle() const { return m_toggle; }
    MainPageTitle* pageTitle() const { return m_title; }

private:
    void showSelection();
    void showAccount();
    // After a change of UI language: the sidebar and the title look their texts
    // up again, and the page is built anew in the new language (the languages
    // page redraws itself, keeping its restart offer).
    void retranslate();

    QPointer<CaptionState> m_state;
    MainWindowActions m_actions;
    VTSidebarVisibility m_visibility = VTSidebarVisibility::All;
    QWidget* m_sidebar;
    SidebarNavigation* m_navigation;
    SidebarAccountCard* m_account;
    QWidget* m_detail;
    QWidget* m_content;
    VTSidebarToggle* m_toggle;
    MainPageTitle* m_title;
    QPointer<KeyboardPage> m_page;
};

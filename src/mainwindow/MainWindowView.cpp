/*
 * Builds the two-column main window content and keeps it in step with the session state through
 * signals. The sidebar's navigation and account card write to the state (section, sign-in,
 * sign-out). The state's section, account and language signals call back into showSelection,
 * showAccount and retranslate, which rebuild the page, title and card from the state. The sidebar
 * toggle only drives local visibility, which this view stores and mirrors back into the toggle.
 */
#include "mainwindow/MainWindowView.h"

#include "foundation/L10n.h"
#include "foundation/ui/MainPageTitle.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "mainwindow/MainPages.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/sidebar/SidebarAccountCard.h"
#include "mainwindow/sidebar/SidebarBrandRow.h"
#include "mainwindow/sidebar/SidebarNavigation.h"
#include "session/CaptionState.h"
#include "views/KeyboardPage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A column painted in one colour token, with an optional hairline on its right.
class Pane : public QWidget {
public:
    // Keeps a reference to the colour token, so the token must outlive the pane; it is resolved
    // against the widget on each paint.
    Pane(const VTDynamicColor& fill, bool separator) : m_fill(fill), m_separator(separator) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill.resolve(this));
        if (m_separator) {
            QColor line = VTColor::textTertiary().resolve(this);
            // The hairline is the tertiary text colour at 30% of its alpha, one pixel wide along
            // the right edge.
            line.setAlphaF(line.alphaF() * 0.3f);
            painter.fillRect(QRect(width() - 1, 0, 1, height()), line);
        }
    }

private:
    const VTDynamicColor& m_fill;
    bool m_separator;
};

class Sidebar : public Pane {
public:
    Sidebar() : Pane(VTColor::surfaceRaised(), true)
    {
        setMinimumWidth(MainWindowView::sidebarMinimumWidth);
        setMaximumWidth(MainWindowView::sidebarMaximumWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    // Prefers 210 px of width within the 190 to 260 px limits set above, at the height Pane would
    // choose.
    QSize sizeHint() const override { return {MainWindowView::sidebarIdealWidth, Pane::sizeHint().height()}; }
};
} // namespace

MainWindowView::MainWindowView(CaptionState& state, MainWindowActions actions, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_actions(std::move(actions))
    , m_sidebar(new Sidebar)
    , m_navigation(new SidebarNavigation)
    , m_account(new SidebarAccountCard)
    , m_detail(new Pane(VTColor::surfaceBase(), false))
    , m_content(new QWidget)
    , m_toggle(new VTSidebarToggle(L10n::tr(QStringLiteral("显示边栏")), L10n::tr(QStringLiteral("隐藏边栏"))))
    , m_title(new MainPageTitle)
{
    // The default sign-out goes through the QPointer, so it does nothing once the state object is
    // gone.
    if (!m_actions.signOut)
        m_actions.signOut = [this] {
            if (m_state)
                m_state->signOut();
        };
    setMinimumSize(minimumWindowSize);
    vtNeutralControls(this);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(m_sidebar);
    // Only the detail column stretches; the sidebar keeps its preferred width when the window
    // grows.
    columns->addWidget(m_detail, 1);

    auto* sidebarColumn = new QVBoxLayout(m_sidebar);
    sidebarColumn->setContentsMargins(0, 0, 0, 0);
    sidebarColumn->setSpacing(0);
    sidebarColumn->addWidget(new SidebarBrandRow);
    sidebarColumn->addWidget(m_navigation, 1);
    auto* cardBox = new QVBoxLayout;
    cardBox->setContentsMargins(10, 10, 10, 10);
    cardBox->addWidget(m_account);
    sidebarColumn->addLayout(cardBox);

    m_detail->setMinimumWidth(detailMinimumWidth);
    m_detail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* centring = new QHBoxLayout(m_detail);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    // Zero-stretch spacers on either side of the capped content centre it: a 900 px detail column
    // leaves 704 px of content and 98 px on each side.
    centring->addStretch(0);
    centring->addWidget(m_content, 1);
    centring->addStretch(0);
    m_content->setMaximumWidth(contentMaximumWidth);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 24, 24, 16);
    header->setSpacing(12);
    auto* toggleBox = new QHBoxLayout;
    toggleBox->setContentsMargins(4, 4, 4, 4);
    toggleBox->addWidget(m_toggle);
    header->addLayout(toggleBox);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    stack->addLayout(header);
    // Brings the toggle's title in line with the view's initial All visibility.
    m_toggle->setVisibility(m_visibility);

    connect(m_toggle, &VTSidebarToggle::visibilityChanged, this, &MainWindowView::setSidebarVisibility);
    connect(m_navigation, &SidebarNavigation::sectionChosen, this, [this](MainSection section) {
        if (m_state)
            m_state->setMainSection(section);
    });
    // A sign-in request opens the settings page.
    connect(m_account, &SidebarAccountCard::loginRequested, this, [this] {
        if (m_state)
            m_state->setMainSection(MainSection::settings);
    });
    connect(m_account, &SidebarAccountCard::signOutRequested, this, [this] { m_actions.signOut(); });
    connect(&state, &CaptionState::mainSectionChanged, this, &MainWindowView::showSelection);
    connect(&state, &CaptionState::sessionTokenChanged, this, &MainWindowView::showAccount);
    connect(&state, &CaptionState::accountEmailChanged, this, &MainWindowView::showAccount);
    // Queued: the page that made the change may be on the stack.
    connect(&state, &CaptionState::uiLanguageChanged, this, &MainWindowView::retranslate, Qt::QueuedConnection);
    // Fills the page, title and account card once, since the signals only fire on later changes.
    showSelection();
    showAccount();
}

std::optional<MainSection> MainWindowView::selection() const
{
    if (!m_state)
        return std::nullopt;
    return m_state->mainSection();
}

void MainWindowView::setSidebarVisibility(VTSidebarVisibility visibility)
{
    m_visibility = visibility;
    m_toggle->setVisibility(visibility);
    // Only DetailOnly hides the sidebar; Automatic, All and DoubleColumn all show it.
    m_sidebar->setVisible(visibility != VTSidebarVisibility::DetailOnly);
}

void MainWindowView::showSelection()
{
    const std::optional<MainSection> selected = selection();
    const MainSection section = shownSection(selected);
    // The raw optional goes to the navigation so that no row is highlighted when nothing is
    // selected, while the title and page use the captions fallback.
    m_navigation->setSelection(selected);
    m_title->setText(L10n::tr(mainSectionTitleKey(section)));

    // The old page may be the sender of this change (a link on it): it goes
    // once control is back in the event loop.
    if (m_page) {
        m_page->hide();
        m_content->layout()->removeWidget(m_page);
        m_page->deleteLater();
    }
    // The page is wrapped under the name "main-" plus the section id; the cast holds because the
    // content layout is the QVBoxLayout made in the constructor.
    m_page = vtKeyboardPage(MainPages::build(section, *m_state), QStringLiteral("main-") + mainSectionId(section));
    static_cast<QVBoxLayout*>(m_content->layout())->addWidget(m_page, 1);
    m_page->show();
    qCInfo(lcMainWindow).noquote() << "page shown:" << mainSectionId(section);
}

void MainWindowView::retranslate()
{
    m_navigation->retranslate();
    m_account->retranslate();
    const MainSection section = shownSection(selection());
    // The languages page is left in place and only the title is set again; every other section is
    // rebuilt through showSelection, which also resets the title.
    if (section == MainSection::languages)
        m_title->setText(L10n::tr(mainSectionTitleKey(section)));
    else
        showSelection();
}

void MainWindowView::showAccount()
{
    if (m_state)
        m_account->setSummary(SidebarAccountSummary::of(*m_state));
}

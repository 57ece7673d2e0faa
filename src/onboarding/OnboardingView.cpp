/*
 * Runs the first-run pager: a scroll area showing one page at a time above a fixed-height bar of
 * navigation buttons. setPage() clamps the index, removes the scroll area's old PageHost, fetches
 * the new page through pageFor() and then updates the bar. pageFor() builds pages 0 to 3 anew
 * through buildContent() and keeps the sign-in and ready pages in m_signInPage and m_readyPage.
 * updateBar() depends on m_page and the session token, so it runs after each page change and on
 * each token change. The constructor sets the button texts before measuring them and calls
 * setPage(0) last.
 */
#include "onboarding/OnboardingView.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/LanguagePage.h"
#include "onboarding/MeetingLanguagesPage.h"
#include "onboarding/OnboardingReadyPage.h"
#include "onboarding/OnboardingSignInPage.h"
#include "onboarding/OnboardingWelcome.h"
#include "onboarding/PermissionsPage.h"
#include "session/CaptionState.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The bar under the pages: textPrimary at 3 % over the view's background.
class BottomBar : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        // Resolved at each paint, so the tint follows the colour token's current value.
        QColor tint = VTColor::textPrimary().resolve(this);
        tint.setAlphaF(0.03f);
        QPainter(this).fillRect(rect(), tint);
    }
};

// What the scroll area holds: the page, as tall as its width needs. The
// scroll area would otherwise take the page's minimum size, which a page of
// wrapping tiles computes at its narrowest, and scroll a page that fits.
class PageHost : public QWidget {
public:
    explicit PageHost(KeyboardPage* page)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // A layout with no height-for-width answers -1; the page's minimum height stands in then.
        const int height = layout()->heightForWidth(width);
        return height >= 0 ? height : layout()->minimumSize().height();
    }
    QSize minimumSizeHint() const override { return {layout()->minimumSize().width(), 0}; }
};

// Looked up on each call, so a welcome page built after a language change reads in the new
// language.
QString privacyText()
{
    return L10n::tr(QStringLiteral("音频只在本机转写，从不上传。转写出的文字、前一句上下文、术语表和会议称呼会发送到 Vantorel "
                                   "服务器，并转交 AI 模型服务用于翻译和生成会议总结；服务器不保存内容。会议记录与总结只存在这台电脑上。"));
}

} // namespace

OnboardingView::OnboardingView(CaptionState& state, Finish finish, PermissionServices permissions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_onFinish(std::move(finish))
    , m_permissions(std::move(permissions))
    , m_scroll(new QScrollArea)
    , m_previous(new VTButton(VTButton::Style::Quiet, {}))
    , m_counter(new VTLabel({}, VTColor::textTertiary()))
    , m_next(new VTButton(VTButton::Style::Filled, {}))
    , m_skip(new QPushButton)
    , m_finish(new VTButton(VTButton::Style::Filled, {}))
{
    // Texts come first: the bar's height below is measured from the buttons' size hints, which
    // depend on them.
    retranslate();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The host follows the viewport's width, and with no horizontal scroll bar a page wraps to
    // that width instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Leaves the viewport unpainted so the view's own background shows behind the pages.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto* bar = new BottomBar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 14, 24, 14);
    m_previous->setObjectName(previousName);
    m_next->setObjectName(nextName);
    m_skip->setObjectName(skipName);
    m_finish->setObjectName(finishName);
    vtPrimaryButton(m_next, false);
    vtPrimaryButton(m_finish, false);
    m_counter->setTextFormat(Qt::PlainText);
    QFont small = m_counter->font();
    small.setPixelSize(11);
    m_counter->setFont(small);
    row->addWidget(m_previous);
    row->addStretch(1);
    row->addWidget(m_counter);
    row->addStretch(1);
    row->addWidget(m_next);
    row->addWidget(m_skip);
    row->addWidget(m_finish);
    // The bar keeps its height whichever buttons it shows, and "上一步" its
    // place when hidden on the first page.
    QSizePolicy keep = m_previous->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_previous->setSizePolicy(keep);
    int tallest = 0;
    for (QWidget* button : std::initializer_list<QWidget*>{m_previous, m_next, m_skip, m_finish})
        tallest = std::max(tallest, button->sizeHint().height());
    // With 14 px margins above and below, buttons whose tallest hint is 28 px give a 56 px bar.
    bar->setFixedHeight(row->contentsMargins().top() + tallest + row->contentsMargins().bottom());
    column->addWidget(bar);

    connect(m_previous, &QAbstractButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { setPage(m_page + 1); });
    // Skipping moves on exactly as 下一步 does; only the wording differs.
    connect(m_skip, &QAbstractButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(m_finish, &QAbstractButton::clicked, this, [this] {
        // An empty Finish is ignored.
        if (m_onFinish)
            m_onFinish(true);
    });
    connect(&m_state, &CaptionState::sessionTokenChanged, this, &OnboardingView::updateBar);
    connect(&m_state, &CaptionState::uiLanguageChanged, this, &OnboardingView::retranslate, Qt::QueuedConnection);

    vtNeutralControls(this);
    // m_page starts at -1, so this first call is not mistaken for a move to the page already
    // shown.
    setPage(0);
}

OnboardingView::~OnboardingView() = default;

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), VTColor::surfaceBase().resolve(this));
}

QWidget* OnboardingView::buildContent(int index)
{
    // Any index past 4 yields the ready page; setPage() clamps, so only 5 arrives there.
    switch (index) {
    case 0:
        return new OnboardingWelcome(privacyText());
    case 1:
        return new LanguagePage(m_state);
    case 2:
        return new MeetingLanguagesPage(m_state);
    case 3:
        return new PermissionsPage(m_permissions);
    case signInPage:
        return new OnboardingSignInPage(m_state);
    default: {
        // The ready page's callback passes on its own choice of whether to open the main window.
        auto* ready = new OnboardingReadyPage(m_state, [this](bool openMain) {
            if (m_onFinish)
                m_onFinish(openMain);
        });
        // The ready page can send the user back to sign in; the kept sign-in page returns with
        // whatever was typed.
        connect(ready, &OnboardingReadyPage::signInRequested, this, [this] { setPage(signInPage); });
        return ready;
    }
    }
}

KeyboardPage* OnboardingView::pageFor(int index)
{
    // The sign-in and ready pages are built once and kept while another page shows.
    KeyboardPage** kept = index == signInPage ? &m_signInPage : index >= total - 1 ? &m_readyPage : nullptr;
    if (kept && *kept)
        return *kept;
    // Each page is wrapped as a keyboard page named after its index, for example onboarding-3.
    KeyboardPage* page = vtKeyboardPage(buildContent(index), QStringLiteral("onboarding-%1").arg(index));
    if (kept)
        *kept = page;
    return page;
}

void OnboardingView::setPage(int page)
{
    // For example, setPage(9) shows page 5; when the clamped page is already shown, nothing
    // changes.
    page = std::clamp(page, 0, total - 1);
    if (page == m_page)
        return;
    // takeWidget() hands the old host back to this code, which disposes of it.
    if (QWidget* host = m_scroll->takeWidget()) {
        host->hide();
        // The kept pages leave their host before it goes.
        if (m_current == m_signInPage || m_current == m_readyPage) {
            m_current->hide();
            // Reparenting to the view takes the kept page out of the host, whose deletion would
            // otherwise delete it as a child.
            m_current->setParent(this);
        }
        // Deferred because setPage() can be reached from a signal of a widget inside the host,
        // such as the ready page's sign-in request.
        host->deleteLater();
    }
    m_page = page;
    m_current = pageFor(page);
    auto* host = new PageHost(m_current);
    m_scroll->setWidget(host);
    host->setAutoFillBackground(false); // setWidget turns it on: the view's colour shows through
    // Kept pages were hidden when they last left, so they must be shown again here.
    m_current->show();
    m_scroll->verticalScrollBar()->setValue(0);
    updateBar();
    Q_EMIT pageChanged(m_page);
}

void OnboardingView::updateBar()
{
    const bool signedIn = !m_state.sessionToken().isEmpty();
    const bool last = m_page >= total - 1;
    // The skip button appears only on page 4 while the session token is empty. On page 5 only 完成
    // shows, and the counter reads 6 / 6.
    const bool skip = !last && m_page == signInPage && !signedIn;
    m_previous->setVisible(m_page >= 1);
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_page + 1).arg(total));
    m_next->setVisible(!last && !skip);
    m_skip->setVisible(skip);
    m_finish->setVisible(last);
}

void OnboardingView::retranslate()
{
    // Only the bar's four buttons are relabelled here; the counter holds digits only.
    m_previous->setText(L10n::tr(QStringLiteral("上一步")));
    m_next->setText(L10n::tr(QStringLiteral("下一步")));
    m_skip->setText(L10n::tr(QStringLiteral("以后再说")));
    m_finish->setText(L10n::tr(QStringLiteral("完成")));
}

/*
 * Builds the last first-run page: a title, an example caption preview, a Markdown start hint, a
 * second hint, the try button, and a warning row with a sign-in button. retranslate() sets every
 * text and then runs the three refreshes. refresh() follows the session token, refreshPreview()
 * follows target language, display and surface, and refreshHotkey() follows hotkey revisions.
 * tryNow() ends the first run through the finish callback and then toggles captions, opening the
 * captions section when nothing starts.
 */
#include "onboarding/OnboardingReadyPage.h"

#include "foundation/L10n.h"
#include "foundation/MainSection.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTKeepWhole.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/PermissionsPage.h"
#include "session/CaptionState.h"
#include "shell/AppDelegate.h"
#include "shell/GlobalHotkey.h"
#include "views/HomeCaptionPreview.h"
#include "views/HomeSymbolButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int readyCalloutPx = 12;
constexpr int readyCaptionPx = 11;
// The fixed source line of every example caption.
const char* const exampleSource = "Let's review the next steps together.";

// Every ASCII punctuation character may be backslash-escaped in Markdown and
// then stands for itself.
QString escapedForMarkdown(const QString& text)
{
    // Example: "Ctrl+Alt+C" becomes "Ctrl\+Alt\+C". The reserve covers the worst case, where every
    // character is escaped.
    static const QString special = QStringLiteral("\\`*_{}[]()<>#+-.!|~\"'&");
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}
} // namespace

OnboardingReadyPage::OnboardingReadyPage(CaptionState& state, std::function<void(bool)> finish, QWidget* parent)
    : QWidget(parent), m_state(&state), m_finish(std::move(finish))
{
    auto* column = new QVBoxLayout(this);
    // Tighter than the other pages (and less below, where the button bar
    // follows): signed out, with the sign-in row, the page still fits the
    // window without scrolling in every language.
    column->setContentsMargins(30, 24, 30, 18);
    // Smaller spacing than the other pages for the same reason as the margins above.
    column->setSpacing(10);

    m_title = onboardingText(QString(), VTColor::textPrimary(), 20, true);
    column->addWidget(m_title);

    m_preview = new HomeCaptionPreview;
    column->addWidget(m_preview);

    m_startHint = new VTLabel(QString(), VTColor::textPrimary());
    m_startHint->setTextFormat(Qt::MarkdownText);
    m_startHint->setWordWrap(true);
    m_startHint->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont callout = m_startHint->font();
    callout.setPixelSize(readyCalloutPx);
    m_startHint->setFont(callout);
    column->addWidget(m_startHint);

    m_secondHint = onboardingText(QString(), VTColor::textSecondary(), readyCalloutPx);
    column->addWidget(m_secondHint);

    m_try = new HomeSymbolButton(VTButton::Style::Filled, QStringLiteral("play.fill"));
    m_try->setObjectName(QStringLiteral("vt-onboarding-try"));
    vtPrimaryButton(m_try, false);
    connect(m_try, &VTButton::clicked, this, &OnboardingReadyPage::tryNow);
    column->addWidget(m_try, 0, Qt::AlignLeft);

    m_warningRow = new QWidget;
    auto* row = new QHBoxLayout(m_warningRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_warning = onboardingText(QString(), VTColor::warning(), readyCaptionPx);
    m_warning->setWordWrap(false);
    row->addWidget(m_warning);
    m_signIn = new VTButton(VTButton::Style::Quiet);
    m_signIn->setObjectName(QStringLiteral("vt-onboarding-go-sign-in"));
    QFont caption = m_signIn->font();
    caption.setPixelSize(readyCaptionPx);
    m_signIn->setFont(caption);
    connect(m_signIn, &VTButton::clicked, this, &OnboardingReadyPage::signInRequested);
    row->addWidget(m_signIn);
    row->addStretch(1);
    column->addWidget(m_warningRow);
    column->addStretch(1);

    connect(&state, &CaptionState::sessionTokenChanged, this, &OnboardingReadyPage::refresh);
    // All three changes feed the same example caption, so they share one refresh.
    for (auto changed : {&CaptionState::targetLangChanged, &CaptionState::captionDisplayChanged,
                         &CaptionState::captionSurfaceChanged})
        connect(&state, changed, this, &OnboardingReadyPage::refreshPreview);
    // Queued: the lookups follow a new interface language once the session has applied it.
    connect(&state, &CaptionState::uiLanguageChanged, this, &OnboardingReadyPage::retranslate, Qt::QueuedConnection);
    // A change to the bound hotkey rebuilds only the start hint.
    connect(&GlobalHotkey::displayRevision(), &HotkeyDisplayRevision::valueChanged, this,
            &OnboardingReadyPage::refreshHotkey);
    // Fills every text and state once, at construction.
    retranslate();
}

QString OnboardingReadyPage::startHintMarkdown(const QString& inForce)
{
    // With no hotkey in force, the hint names the command to run instead.
    if (inForce.isEmpty())
        return L10n::tr(QStringLiteral("开会时：点托盘里的 Vantorel 图标 → 开始字幕，或者用桌面快捷键运行 **vantorel --toggle**。"
                                       "字幕窗会浮在会议窗口上面，全屏也能看到。"));
    // The bold marks are outside the lookup's placeholder, so what goes in is escaped only.
    return L10n::tr(QStringLiteral("开会时：点托盘里的 Vantorel 图标 → 开始字幕，或者 **%@**。字幕窗会浮在会议窗口上面，全屏也能看到。"),
                    {escapedForMarkdown(inForce)});
}

void OnboardingReadyPage::tryNow()
{
    // Does nothing while signed out, matching the disabled button.
    if (!m_state || m_state->sessionToken().isEmpty())
        return;
    // Copied first because m_finish may run any code; afterwards only this local is read, and a
    // destroyed state ends the call.
    QPointer<CaptionState> state = m_state;
    if (m_finish)
        m_finish(false);
    if (!state)
        return;
    state->toggle();
    // A refused start leaves nothing on screen once this window is gone: the
    // home page's status says why.
    if (!state->running() && !state->starting())
        AppDelegate::enter(MainSection::captions);
}

void OnboardingReadyPage::retranslate()
{
    m_title->setText(L10n::tr(QStringLiteral("可以开始了")));
    m_secondHint->setText(L10n::tr(QStringLiteral(
        "会议是日语或其他语言？点托盘里的「会议语言」就能改，也可以在「打开 Vantorel」的主窗口里改。人名、产品名总被翻错？把它们加进术语表。")));
    m_try->setText(L10n::tr(QStringLiteral("现在就试一下（开始字幕）")));
    m_warning->setText(L10n::tr(QStringLiteral("还没登录，登录后才能开始翻译。")));
    m_signIn->setText(L10n::tr(QStringLiteral("去登录")));
    refresh();
    refreshPreview();
    refreshHotkey();
}

void OnboardingReadyPage::refresh()
{
    if (!m_state)
        return;
    // Signed in means a non-empty session token; that single fact enables the button and hides the
    // warning row.
    const bool signedIn = !m_state->sessionToken().isEmpty();
    m_try->setEnabled(signedIn);
    m_warningRow->setVisible(!signedIn);
}

void OnboardingReadyPage::refreshPreview()
{
    if (!m_state)
        return;
    HomeCaptionPreviewContent content;
    content.source = QString::fromLatin1(exampleSource);
    content.translation = HomeCaptionPreview::sampleTranslation(m_state->targetLang());
    content.compact = true;
    content.display = m_state->captionDisplay();
    // The preview shows the desktop form only when the surface is "window".
    content.desktop = m_state->captionSurface() == QLatin1String("window");
    content.isExample = true;
    m_preview->setContent(content);
}

void OnboardingReadyPage::refreshHotkey()
{
    // Re-run on every hotkey revision and every retranslate(), so the hint always shows the hotkey
    // in force in the current language.
    m_startHint->setText(vtKeepWhole(startHintMarkdown(GlobalHotkey::inForceDisplay()),
                                     PermissionsPage::toggleCommand));
}

/*
 * Shows a grid with one LanguageChoiceTile per UILang, each named after its code so tile() can
 * find it again. A click calls choose, which writes both the UI language and the target language
 * into the shared CaptionState. refresh then re-reads the texts and marks the tile matching the
 * state's UI language. refresh also runs, queued, on every uiLanguageChanged.
 */
#include "onboarding/LanguagePage.h"

#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/AdaptiveTileGrid.h"
#include "onboarding/LanguageChoiceTile.h"
#include "onboarding/OnboardingText.h"
#include "session/CaptionState.h"

#include <QShowEvent>
#include <QVBoxLayout>

LanguagePage::LanguagePage(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_title(onboardingText(QString(), VTColor::textPrimary(), 20, true))
    , m_explanation(onboardingText(QString(), VTColor::textSecondary(), 13))
    , m_footnote(onboardingText(QString(), VTColor::textTertiary(), 11))
    , m_grid(new AdaptiveTileGrid(140, 10))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(14);
    column->addWidget(m_title);
    column->addWidget(m_explanation);
    column->addWidget(m_grid);
    column->addWidget(m_footnote);
    column->addStretch();

    QList<QWidget*> tiles;
    for (const UILang& lang : UILang::all()) {
        auto* tile = new LanguageChoiceTile(lang.native, false);
        tile->setObjectName(QStringLiteral("vt-ui-language-") + lang.code);
        const QString code = lang.code;
        // Captures the code by value, so the connection does not depend on the loop variable.
        connect(tile, &QAbstractButton::clicked, this, [this, code] { choose(code); });
        tiles.append(tile);
    }
    m_grid->setTiles(tiles);
    // Queued: the lookups follow the new language only once the session has applied it.
    connect(&m_state, &CaptionState::uiLanguageChanged, this, &LanguagePage::refresh, Qt::QueuedConnection);
    refresh();
}

LanguageChoiceTile* LanguagePage::tile(const QString& code) const
{
    return findChild<LanguageChoiceTile*>(QStringLiteral("vt-ui-language-") + code);
}

void LanguagePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the program causes, not one from the window system, and only while no UI
    // language is set, picks the system default; later visits keep the user's choice.
    if (!event->spontaneous() && m_state.uiLanguage().isEmpty())
        choose(UILang::systemDefault().code);
}

void LanguagePage::choose(const QString& code)
{
    const std::optional<UILang> lang = UILang::find(code);
    if (!lang)
        return;
    m_state.setUiLanguage(lang->code);
    m_state.setTargetLang(lang->prompt);
    refresh();
}

void LanguagePage::refresh()
{
    m_title->setText(L10n::tr(QStringLiteral("你最熟悉的语言是哪一个？")));
    m_explanation->setText(L10n::tr(QStringLiteral("界面和字幕译文都会用这个语言。之后随时能改。")));
    m_footnote->setText(L10n::tr(QStringLiteral("界面和译文会立即切换。")));
    for (const UILang& lang : UILang::all()) {
        if (LanguageChoiceTile* t = tile(lang.code))
            t->setSelected(m_state.uiLanguage() == lang.code);
    }
}

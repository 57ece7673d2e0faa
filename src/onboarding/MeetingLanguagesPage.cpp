/*
 * Builds the meeting-language page as one column: title, explanation, a grid of locale tiles, a
 * catalogue-failure row (hidden at first) with a retry link, the show-all link beside the summary,
 * and the download switch with its note. Each show that the application makes starts a coroutine
 * load. The load records the installed models, awaits the supported list, turns it into sorted
 * locale IDs in m_all, fills in defaults on a first visit, and rebuilds. rebuild() swaps the tiles
 * only when the listed IDs change, then syncs selection and installed marks and calls
 * refreshTexts(), where every text and visibility is set. CaptionState signals drive both
 * rebuild() and refreshTexts(), and tile clicks write back to the state through toggleLocale().
 */
#include "onboarding/MeetingLanguagesPage.h"

#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "onboarding/AdaptiveTileGrid.h"
#include "onboarding/MeetingLocaleTile.h"
#include "onboarding/OnboardingText.h"
#include "session/CaptionState.h"
#include "session/ports/SpeechModels.h"
#include "session/preferences/LocaleIdentifier.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {


// A linear scan that is true as soon as LocaleIdentifier::sameModel matches any entry, so an exact
// string match is not required; an empty list gives false.
bool containsModel(const QStringList& identifiers, const QString& id)
{
    for (const QString& other : identifiers) {
        if (LocaleIdentifier::sameModel(other, id))
            return true;
    }
    return false;
}

} // namespace

const QStringList& MeetingLanguagesPage::commonLocales()
{
    // Built on first call and kept for the process, so the returned reference stays valid; this
    // order is the order of the short list.
    static const QStringList common{
        QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("zh_CN"), QStringLiteral("zh_TW"),
        QStringLiteral("ko_KR"), QStringLiteral("es_ES"), QStringLiteral("fr_FR"), QStringLiteral("de_DE"),
        QStringLiteral("pt_BR"), QStringLiteral("it_IT"),
    };
    return common;
}

// Every text starts empty and is filled by refreshTexts(), which rebuild() calls at the end of
// this constructor.
MeetingLanguagesPage::MeetingLanguagesPage(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_title(onboardingText(QString(), VTColor::textPrimary(), 20, true))
    , m_explanation(onboardingText(QString(), VTColor::textSecondary(), 13))
    , m_grid(new AdaptiveTileGrid(150, 8))
    , m_showAllButton(new VTButton(VTButton::Style::Link))
    , m_summary(onboardingText(QString(), VTColor::textSecondary(), 11))
    , m_download(new VTNativeSwitch)
    , m_note(onboardingText(QString(), VTColor::textSecondary(), 11))
    , m_catalogueRow(new QWidget)
    , m_catalogueNote(onboardingText(QString(), VTColor::warning(), 11))
    , m_retry(new VTButton(VTButton::Style::Link))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 46);
    column->setSpacing(14);
    column->addWidget(m_title);
    column->addWidget(m_explanation);
    column->addWidget(m_grid);

    auto* catalogue = new QHBoxLayout(m_catalogueRow);
    catalogue->setContentsMargins(0, 0, 0, 0);
    catalogue->setSpacing(8);
    catalogue->addWidget(m_catalogueNote, 1);
    m_retry->setObjectName(QStringLiteral("vt-onboarding-catalogue-retry"));
    catalogue->addWidget(m_retry, 0, Qt::AlignTop);
    // Stays hidden until a load reports that the catalogue was not reached; refreshTexts() sets
    // its visibility from m_catalogueUnavailable.
    m_catalogueRow->hide();
    column->addWidget(m_catalogueRow);

    auto* summaryRow = new QHBoxLayout;
    QFont small = m_showAllButton->font();
    // The link is brought down to the summary's 11 px so the two read as one row.
    small.setPixelSize(11);
    m_showAllButton->setFont(small);
    summaryRow->addWidget(m_showAllButton);
    summaryRow->addStretch();
    // Kept on a single line so the summary holds its place at the right of the row.
    m_summary->setWordWrap(false);
    summaryRow->addWidget(m_summary);
    column->addLayout(summaryRow);

    auto* downloads = new QVBoxLayout;
    downloads->setSpacing(6);
    m_download->setObjectName(QStringLiteral("vt-onboarding-download-models"));
    m_download->setControlSize(VTControlSize::Small);
    downloads->addWidget(m_download);
    downloads->addWidget(m_note);
    column->addLayout(downloads);
    column->addStretch();

    connect(m_showAllButton, &QAbstractButton::clicked, this, [this] { setShowAll(!m_showAll); });
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        // A click while a load is still running is ignored, so m_load never gets a second task on
        // top of the first.
        if (!m_load.isRunning())
            startLoad();
    });
    connect(m_download, &QAbstractButton::toggled, this, [this](bool on) {
        // Writes only on a real change, so a switch set to match the state does not write that
        // state again.
        if (on != m_state.autoDownloadModels())
            m_state.setAutoDownloadModels(on);
    });
    connect(&m_state, &CaptionState::meetingLocalesChanged, this, &MeetingLanguagesPage::rebuild);
    connect(&m_state, &CaptionState::installedModelLocalesChanged, this, &MeetingLanguagesPage::rebuild);
    connect(&m_state, &CaptionState::autoDownloadModelsChanged, this, &MeetingLanguagesPage::refreshTexts);
    // Queued: the lookups follow a new language only once the session has applied it.
    connect(&m_state, &CaptionState::uiLanguageChanged, this,
            [this] {
                // Emptying the grid makes rebuild() create fresh tiles even though the IDs are
                // unchanged, because each tile looks up its name only when it is created.
                m_grid->setTiles({});
                rebuild();
            },
            Qt::QueuedConnection);
    // The first build comes before any load, when m_all is empty, so it lists all ten common
    // locales plus any chosen ones.
    rebuild();
}

MeetingLanguagesPage::~MeetingLanguagesPage() = default;

void MeetingLanguagesPage::setShowAll(bool on)
{
    m_showAll = on;
    rebuild();
}

QStringList MeetingLanguagesPage::listedLocales() const
{
    // The full list is m_all exactly, so a chosen locale that m_all lacks is not listed in this
    // mode.
    if (m_showAll)
        return m_all;
    QStringList listed;
    // Example: m_all = {de_DE, en_US, nl_NL} and chosen {nl_NL} gives en_US, de_DE (common order),
    // then nl_NL.
    for (const QString& common : commonLocales()) {
        if (m_all.isEmpty() || m_all.contains(common))
            listed.append(common);
    }
    for (const QString& chosen : m_state.meetingLocales()) {
        if (!listed.contains(chosen))
            listed.append(chosen);
    }
    return listed;
}

MeetingLocaleTile* MeetingLanguagesPage::tile(const QString& localeID) const
{
    for (QWidget* widget : m_grid->tiles()) {
        // The cast holds because rebuild() only ever puts MeetingLocaleTile objects into the grid.
        // Null comes back when the locale is not listed.
        auto* t = static_cast<MeetingLocaleTile*>(widget);
        if (t->localeID() == localeID)
            return t;
    }
    return nullptr;
}

// Adds at the end, so the choices keep their order and the first one is the default meeting
// language. Example: {en_US, ja_JP}, toggling en_US leaves {ja_JP} and switches the meeting
// language to ja_JP.
void MeetingLanguagesPage::toggleLocale(const QString& localeID)
{
    QStringList locales = m_state.meetingLocales();
    if (locales.contains(localeID)) {
        locales.removeAll(localeID);
        m_state.setMeetingLocales(locales);
        m_state.removeModelProgressEntry(localeID); // the model itself stays
    } else {
        locales.append(localeID);
        m_state.setMeetingLocales(locales);
        m_state.predownloadModels({localeID});
    }
    // Through the live switch, so a running session follows.
    const QStringList now = m_state.meetingLocales();
    // The switch is made only when the first choice differs from the current locale; removing the
    // last choice switches nothing.
    if (!now.isEmpty() && m_state.localeID() != now.constFirst())
        m_state.selectMeetingLanguage(now.constFirst());
}

void MeetingLanguagesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show from the window system, such as restoring the window, does not reload; only shows the
    // application makes do.
    if (event->spontaneous())
        return;
    startLoad();
}

void MeetingLanguagesPage::startLoad()
{
    // The ticket lets load() tell after its await whether the page is still there. m_load keeps
    // the task under the ticket's value until load() releases it, and isLoaded() reports that.
    const Generation::Ticket ticket = m_life.ticket();
    m_load.hold(ticket.value(), load(ticket));
}

QCoro::Task<> MeetingLanguagesPage::load(Generation::Ticket ticket)
{
    // Installed models are recorded before the await, so the tiles' installed marks do not wait
    // for the catalogue.
    m_state.setInstalledModelLocales(m_state.models().installedLocales());
    const ModelStore::SupportedLocales supported = co_await m_state.models().supportedLocales();
    if (!ticket)
        co_return; // the page is gone
    // When the catalogue was not reached, refreshTexts() shows the failure row with its retry
    // link.
    m_catalogueUnavailable = !supported.catalogueReached;
    QStringList all;
    for (const QString& key : supported.locales) {
        const QString id = LocaleIdentifier::fromModelKey(key);
        // Keys that map to no ID, or to an ID already taken, are skipped; the sort gives the full
        // list its alphabetical order by ID.
        if (!id.isEmpty() && !all.contains(id))
            all.append(id);
    }
    all.sort();
    m_all = all;
    // Defaults are filled in only while no meeting language is chosen, so a later visit keeps the
    // user's picks.
    if (m_state.meetingLocales().isEmpty())
        applyDefaults();
    rebuild();
    // Released only after rebuild(), so isLoaded() turns true once the page shows the result.
    m_load.release(ticket.value());
}

void MeetingLanguagesPage::applyDefaults()
{
    // Example: a UI language whose locale is ja_JP, with both locales supported, gives {en_US,
    // ja_JP}. en_US becomes the meeting language and both models are requested. An unknown UI
    // code, or English, gives en_US alone.
    QStringList defaults{QStringLiteral("en_US")};
    const std::optional<UILang> ui = UILang::find(m_state.uiLanguage());
    if (ui && ui->locale != QLatin1String("en_US"))
        defaults.append(ui->locale);
    QStringList kept;
    for (const QString& id : defaults) {
        // Only supported defaults are kept; if none is supported the list is set empty and nothing
        // is selected.
        if (containsModel(m_all, id))
            kept.append(id);
    }
    m_state.setMeetingLocales(kept);
    if (!kept.isEmpty() && m_state.localeID() != kept.constFirst())
        m_state.selectMeetingLanguage(kept.constFirst());
    m_state.predownloadModels(kept);
}

void MeetingLanguagesPage::rebuild()
{
    const QStringList listed = listedLocales();
    QStringList current;
    for (QWidget* widget : m_grid->tiles())
        current.append(static_cast<MeetingLocaleTile*>(widget)->localeID());
    // Comparing IDs avoids recreating tiles on every state change; only a different list or a
    // different order replaces them.
    if (current != listed) {
        QList<QWidget*> tiles;
        for (const QString& id : listed) {
            auto* t = new MeetingLocaleTile(id, localeName(id));
            // The ID is captured by value, so each tile toggles its own locale after `listed` is
            // gone.
            connect(t, &QAbstractButton::clicked, this, [this, id] { toggleLocale(id); });
            tiles.append(t);
        }
        m_grid->setTiles(tiles);
    }
    const QStringList chosen = m_state.meetingLocales();
    const QSet<QString> installed = m_state.installedModelLocales();
    for (QWidget* widget : m_grid->tiles()) {
        auto* t = static_cast<MeetingLocaleTile*>(widget);
        t->setSelected(chosen.contains(t->localeID()));
        // The installed set holds model keys, so the tile's locale ID goes through modelKey()
        // before the lookup.
        t->setInstalled(installed.contains(LocaleIdentifier::modelKey(t->localeID())));
    }
    refreshTexts();
}

void MeetingLanguagesPage::refreshTexts()
{
    m_title->setText(L10n::tr(QStringLiteral("开会时通常会听到哪些语言？")));
    m_explanation->setText(
        L10n::tr(QStringLiteral("可以多选。选好后会在后台下载对应的离线转写模型（每个几百 MB，只下一次）。")));
    // The link stays hidden until a load has produced the supported list; its count is
    // m_all.size().
    m_showAllButton->setVisible(!m_all.isEmpty());
    m_catalogueRow->setVisible(m_catalogueUnavailable);
    m_catalogueNote->setText(
        L10n::tr(QStringLiteral("无法访问语言模型目录，这里只列出已安装的语言。检查网络后重试。")));
    m_retry->setText(L10n::tr(QStringLiteral("重试")));
    m_showAllButton->setText(m_showAll ? L10n::tr(QStringLiteral("只看常用"))
                                       : L10n::tr(QStringLiteral("显示全部 %@ 种"), {int(m_all.size())}));
    const QStringList chosen = m_state.meetingLocales();
    m_summary->setVisible(!chosen.isEmpty());
    if (!chosen.isEmpty())
        m_summary->setText(L10n::tr(QStringLiteral("默认会议语言：%@"), {localeName(chosen.constFirst())}));
    const QString label = L10n::tr(QStringLiteral("选了就下载模型（建议在 Wi-Fi 下）"));
    m_download->setLabel(label);
    m_download->setAccessibleName(label);
    {
        // The blocker stops this programmatic check from emitting toggled back into the handler
        // above.
        const QSignalBlocker quiet(m_download);
        m_download->setChecked(m_state.autoDownloadModels());
    }
    // With automatic downloads on, the note counts the chosen locales; otherwise it says models
    // are fetched later, when captions start.
    m_note->setText(m_state.autoDownloadModels()
                        ? L10n::tr(QStringLiteral("已选 %@ 种，每种几百 MB，只下一次。"), {int(chosen.size())})
                        : L10n::tr(QStringLiteral("稍后下载：开始字幕时再按需下载当前会议语言的模型。")));
}

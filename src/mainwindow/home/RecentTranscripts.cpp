/*
 * Lists the newest transcripts in a HomeGroupBox. load takes a ticket from m_loads, lists the
 * folder on a worker through the lister, and keeps the result only if the ticket is still valid.
 * rebuild then replaces every row widget and shows either the rows or the empty text. refreshAges
 * rewrites the age labels from the session clock. It runs after each rebuild and once a minute
 * from countAges, which holds a ticket of m_life.
 */
#include "mainwindow/home/RecentTranscripts.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "foundation/WorkerJob.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/home/HomeGroupBox.h"
#include "mainwindow/home/RelativeAge.h"
#include "session/CaptionState.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <chrono>

namespace {

QFont pixelFont(const QWidget* widget, int size)
{
    QFont f = widget->font();
    f.setPixelSize(size);
    return f;
}

} // namespace

RecentTranscripts::RecentTranscripts(CaptionState& state, int limit, Lister lister, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_limit(limit)
    , m_lister(lister ? std::move(lister) : Lister([](const QString& folder) { return loadTranscripts(folder); }))
    , m_rowsHolder(new QWidget)
    , m_empty(new VTLabel({}, VTColor::textSecondary()))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new HomeGroupBox(QStringLiteral("clock.arrow.circlepath"), L10n::tr(QStringLiteral("最近记录")));
    outer->addWidget(box);
    m_content = new QVBoxLayout(m_rowsHolder);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(6);
    box->contentLayout()->addWidget(m_rowsHolder);
    m_empty->setFont(pixelFont(m_empty, 11));
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    box->contentLayout()->addWidget(m_empty);

    connect(&state, &CaptionState::transcriptDiskRevisionChanged, this, [this] { load(); });
    // Rebuilt before the first load finishes, so the empty text is showing while the listing runs.
    rebuild();
    load();
    countAges(m_life.ticket());
}

QCoro::Task<> RecentTranscripts::load()
{
    // Advancing invalidates the tickets of earlier loads still in flight, so only the newest
    // result is kept.
    const Generation::Ticket ticket = m_loads.advance();
    const QString folder = CaptionState::transcriptDir();
    // The job captures copies of the lister and folder, so the worker never reads this widget's
    // members.
    auto job = [lister = m_lister, folder] { return lister(folder); };
    QList<TranscriptFile> files = co_await runOnWorker(std::move(job));
    if (!ticket)
        co_return; // overtaken by a newer load, or the box is gone
    m_files = std::move(files);
    ++m_loadCount;
    rebuild();
    Q_EMIT loaded();
}

QCoro::Task<> RecentTranscripts::countAges(Generation::Ticket alive)
{
    if (!m_state)
        co_return;
    Clock& clock = m_state->clock();
    while (true) {
        // Sleeps before the first refresh, since rebuild has already filled the ages.
        co_await clock.sleepFor(std::chrono::minutes(1));
        // The ticket goes stale once the box is destroyed, which ends the loop.
        if (!alive)
            co_return;
        refreshAges();
    }
}

void RecentTranscripts::rebuild()
{
    for (const Row& row : std::as_const(m_rows))
        delete row.title->parentWidget();
    m_rows.clear();

    // mid caps the rows at m_limit; with fewer files, all of them get a row.
    for (const TranscriptFile& file : m_files.mid(0, m_limit)) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* title = new ElidedLabel(file.title(), VTColor::textPrimary());
        title->setFont(pixelFont(title, 13));
        title->setTextFormat(Qt::PlainText);
        auto* age = new VTLabel({}, VTColor::textTertiary());
        age->setFont(pixelFont(age, 11));
        age->setTextFormat(Qt::PlainText);
        auto* open = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("打开")));
        open->setFont(pixelFont(open, 11));
        layout->addWidget(title, 1);
        layout->addWidget(age);
        layout->addWidget(open);
        m_content->addWidget(line);
        const QUrl url = file.url();
        // The URL is captured by value so the button keeps its own target after m_files is
        // replaced.
        connect(open, &QAbstractButton::clicked, this, [this, url] {
            if (m_opener)
                m_opener(url);
            else
                QDesktopServices::openUrl(url);
        });
        m_rows.append({file, title, age, open});
    }
    // Exactly one of the rows holder and the empty text is visible.
    m_rowsHolder->setVisible(!m_rows.isEmpty());
    m_empty->setText(fillPlaceholders(L10n::tr(QStringLiteral("还没有会议记录。停止字幕时会自动保存到「%@」。")),
                                      {QDir::toNativeSeparators(CaptionState::transcriptDir())}));
    m_empty->setVisible(m_rows.isEmpty());
    refreshAges();
}

void RecentTranscripts::refreshAges()
{
    if (!m_state)
        return;
    // Ages are measured against the session's clock, not the system time.
    const QDateTime now = m_state->clock().now();
    const QString language = L10n::currentUiLanguage();
    for (const Row& row : std::as_const(m_rows))
        row.age->setText(RelativeAge::text(row.file.date, now, language));
}

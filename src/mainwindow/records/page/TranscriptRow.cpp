/*
 * Builds one record row from a TranscriptFile: a two-line title and a date stacked in a column
 * beside the trash button. The row paints its own background and selection. The title label
 * re-splits the full title on every resize. It keeps the first laid-out line and elides the rest
 * into a second line, and it reports its height from that split so layouts can size the row by
 * width. Hover enter and leave reveal or hide the trash button, setSelected repaints only on a
 * change, and setBusy passes straight through to the button.
 */
#include "mainwindow/records/page/TranscriptRow.h"

#include "foundation/ui/VTColor.h"
#include "mainwindow/records/page/TranscriptTrashButton.h"
#include "summaries/views/PlainTextLabel.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

// The title cut to two lines, the second elided.
class TwoLineTitle : public PlainTextLabel {
public:
    explicit TwoLineTitle(const QString& title)
        : PlainTextLabel(title, VTColor::textPrimary(), 12)
        , m_full(title)
    {
        QFont f = font();
        f.setWeight(QFont::Medium);
        setFont(f);
        setWordWrap(false);
        setToolTip(title);
        // The Ignored horizontal policy lets the row squeeze the label below the full title's
        // width, and height-for-width lets the layout ask for one or two lines of height.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Height is the line count times the line spacing: a title that fits on one line gives one
        // spacing, and a longer one gives two.
        return int(lines(width).size()) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full), fontMetrics().lineSpacing()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

    QStringList lines(int width) const
    {
        // Before the label has a width, the whole title counts as one line.
        if (width <= 0)
            return {m_full};
        QTextLayout layout(m_full, font());
        layout.beginLayout();
        QStringList result;
        int start = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // The second line is given everything from its start to the end of the title, elided
            // to the width, so the loop yields at most two lines.
            if (result.size() == 1) {
                // The second line takes the rest, elided.
                result.append(fontMetrics().elidedText(m_full.mid(line.textStart()), Qt::ElideRight, width));
                break;
            }
            // Trimming drops the whitespace left at the wrap point.
            result.append(m_full.mid(line.textStart(), line.textLength()).trimmed());
            start = line.textStart() + line.textLength();
        }
        layout.endLayout();
        Q_UNUSED(start);
        // At least one entry is returned, so heightForWidth never reports zero lines.
        return result.isEmpty() ? QStringList{QString()} : result;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        PlainTextLabel::resizeEvent(event);
        const QString shown = lines(width()).join(QLatin1Char('\n'));
        // Only a changed split is written, so a resize that keeps the same lines leaves the text
        // untouched.
        if (shown != text())
            setText(shown);
    }

private:
    QString m_full;
};

QString TranscriptRow::identifier(const TranscriptFile& file)
{
    return QStringLiteral("vt-transcript-row-") + file.accessibilityID();
}

// A file whose date equals TranscriptFile::distantPast() gets an empty date label; any other date
// is shown as the local calendar date in the locale's short format.
TranscriptRow::TranscriptRow(const TranscriptFile& file, QWidget* parent)
    : QWidget(parent)
    , m_file(file)
    , m_title(new TwoLineTitle(file.title()))
    , m_date(new PlainTextLabel(file.date == TranscriptFile::distantPast()
                                    ? QString()
                                    : QLocale().toString(file.date.toLocalTime().date(), QLocale::ShortFormat),
                                VTColor::textSecondary(), 10))
    , m_trash(new TranscriptTrashButton)
{
    setObjectName(identifier(file));
    setAccessibleName(file.title());
    // Makes Qt generate paint events when the pointer enters or leaves the row.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 8, 7);
    row->setSpacing(6);
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->addWidget(m_title);
    m_date->setWordWrap(false);
    column->addWidget(m_date);
    row->addLayout(column, 1);
    // Stretch 0 keeps the button at its fixed size, while the text column takes the spare width.
    row->addWidget(m_trash, 0, Qt::AlignVCenter);
    // The button's click is forwarded signal-to-signal as the row's deleteRequested.
    connect(m_trash, &TranscriptTrashButton::clicked, this, &TranscriptRow::deleteRequested);
}

QString TranscriptRow::shownTitle() const
{
    return m_title->text();
}

qreal TranscriptRow::selectionOpacity(bool dark)
{
    // Dark shows the overlay fully; light uses 4/7, about 0.571.
    return dark ? 1.0 : 4.0 / 7.0;
}

void TranscriptRow::setSelected(bool selected)
{
    // Repeating the current state causes no repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void TranscriptRow::setBusy(bool busy)
{
    m_trash->setBusy(busy);
}

void TranscriptRow::setHovering(bool hovering)
{
    m_hovering = hovering;
    // The button takes clicks only while revealed, so leaving the row also passes clicks at its
    // place back to the row.
    m_trash->setRevealed(hovering);
}

void TranscriptRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void TranscriptRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void TranscriptRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The raised surface is filled on every paint, whether or not the row is selected.
    painter.fillRect(rect(), VTColor::surfaceRaised().resolve(this));
    if (!m_selected)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(selectionOpacity(VTAppearance::of(this) == VTAppearanceMode::Dark));
    painter.setPen(Qt::NoPen);
    painter.setBrush(VTColor::surfaceSelected().resolve(this));
    // Inset 4 px at the sides and 1 px at the top and bottom, with 6 px corners: a 200 x 50 row
    // gets a 192 x 48 rounded rectangle at (4, 1).
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
}

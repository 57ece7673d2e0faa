/*
 * Builds one row of the permissions page: a symbol, the title with a required or optional badge, a
 * wrapped status line, and at the right an action button, a waiting indicator or a granted mark.
 * setStatus(), setBusy() and setWhy() each store their value and call refresh(). refresh() derives
 * the text, colours, button wording and visibilities from m_status, m_detail, m_why and m_busy.
 * Clicks on the button leave the row as actionTriggered(). The row reports itself to accessibility
 * as one group named by its title and status line.
 */
#include "onboarding/PermissionRow.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/BusySpinner.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <mutex>

namespace {

constexpr int rowRadius = 10;

// The row is one group; its controls stay reachable inside it.
class RowAccessible : public QAccessibleWidget {
public:
    // Grouping makes the row a single accessible group whose child controls remain reachable.
    explicit RowAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::Grouping) {}
};

QAccessibleInterface* rowFactory(const QString&, QObject* object)
{
    // Returning null for any other object leaves it to Qt's own accessibility interfaces.
    if (auto* row = qobject_cast<PermissionRow*>(object))
        return new RowAccessible(row);
    return nullptr;
}

void ensureRowAccessibility()
{
    // The factory is installed once per process, however many rows are built.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(rowFactory); });
}

// Unlike the shared onboarding text, these labels do not wrap unless asked to later, as the status
// line is.
VTLabel* textLabel(const QString& text, const VTDynamicColor& colour, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    auto* label = new VTLabel(text, colour);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

// A symbol of the page, drawn in one colour token.
class GlyphView : public QWidget {
public:
    // `size` is the widget's fixed size and `side` is the glyph's square inside it: 28 px with
    // side 22 leaves 3 px all round.
    GlyphView(PermissionGlyphs::Glyph glyph, const VTDynamicColor& colour, QSize size, int side)
        : m_glyph(glyph)
        , m_colour(colour)
        , m_side(side)
    {
        setFixedSize(size);
        // Decorative: the row's accessible name carries its meaning.
        vtHideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF square(QPointF(0, 0), QSizeF(m_side, m_side));
        PermissionGlyphs::paint(painter, m_glyph, square.translated(QRectF(rect()).center() - square.center()),
                                m_colour.resolve(this));
    }

private:
    PermissionGlyphs::Glyph m_glyph;
    const VTDynamicColor& m_colour;
    int m_side;
};

// "必需" on a faint error capsule, or "可选" on a faint tertiary one.
class Badge : public QWidget {
public:
    explicit Badge(bool required)
        : m_required(required)
        , m_text(L10n::tr(required ? QStringLiteral("必需") : QStringLiteral("可选")))
    {
        QFont f = font();
        f.setPixelSize(10);
        setFont(f);
        const QFontMetrics metrics(f);
        // Leaves 6 px of room on each side of the text and 1 px above and below.
        setFixedSize(metrics.horizontalAdvance(m_text) + 12, metrics.height() + 2);
        setAccessibleName(m_text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = (m_required ? VTColor::error() : VTColor::textTertiary()).resolve(this);
        // The fill is 15 % of the token's own opacity, so an opaque token gives a faint capsule.
        fill.setAlphaF(fill.alphaF() * 0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRectF r = rect();
        // A corner radius of half the height rounds both ends fully.
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.setPen((m_required ? VTColor::error() : VTColor::textSecondary()).resolve(this));
        painter.drawText(r, Qt::AlignCenter, m_text);
    }

private:
    bool m_required;
    QString m_text;
};

} // namespace

PermissionRow::PermissionRow(const QString& id, PermissionGlyphs::Glyph glyph, const QString& title, bool required,
                             const QString& why, QWidget* parent)
    : QWidget(parent)
    , m_id(id)
    , m_title(title)
    , m_required(required)
    , m_why(why)
    , m_statusLine(textLabel(QString(), VTColor::textSecondary(), 11))
    , m_action(new VTButton(VTButton::Style::Quiet))
    , m_prompted(new QWidget)
    , m_granted(new QWidget)
{
    ensureRowAccessibility();
    // The id goes into the object names, so tests can find a row and its button.
    setObjectName(QStringLiteral("vt-permission-row-") + id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(new GlyphView(glyph, VTColor::textSecondary(), {28, 28}, 22));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(textLabel(title, VTColor::textPrimary(), 13, QFont::DemiBold));
    heading->addWidget(new Badge(required), 0, Qt::AlignVCenter);
    heading->addStretch();
    texts->addLayout(heading);
    m_statusLine->setWordWrap(true);
    texts->addWidget(m_statusLine);
    row->addLayout(texts, 1);

    QFont small = m_action->font();
    small.setPixelSize(12);
    m_action->setFont(small);
    m_action->setObjectName(actionName(id));
    connect(m_action, &QAbstractButton::clicked, this, &PermissionRow::actionTriggered);
    row->addWidget(m_action);

    auto* prompted = new QHBoxLayout(m_prompted);
    prompted->setContentsMargins(0, 0, 0, 0);
    prompted->setSpacing(6);
    // The spinner and the 未允许 text are visible only while the status is prompted; refresh() sets
    // this.
    prompted->addWidget(new BusySpinner(14));
    prompted->addWidget(textLabel(L10n::tr(QStringLiteral("未允许")), VTColor::warning(), 11));
    row->addWidget(m_prompted);

    auto* granted = new QHBoxLayout(m_granted);
    granted->setContentsMargins(0, 0, 0, 0);
    granted->setSpacing(4);
    granted->addWidget(new GlyphView(PermissionGlyphs::Glyph::checkmarkCircle, VTColor::textSecondary(), {16, 16}, 14));
    granted->addWidget(textLabel(L10n::tr(QStringLiteral("已允许")), VTColor::textSecondary(), 12));
    row->addWidget(m_granted);

    // Sets the first text and visibilities from the default status before any setStatus().
    refresh();
}

void PermissionRow::setStatus(PermissionStatus status, const QString& detail)
{
    m_status = status;
    m_detail = detail;
    refresh();
}

void PermissionRow::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void PermissionRow::setWhy(const QString& why)
{
    m_why = why;
    refresh();
}

QString PermissionRow::statusText() const
{
    // A non-empty detail replaces the standard wording for the status.
    return m_detail.isEmpty() ? permissionStatusText(m_status, m_why) : m_detail;
}

bool PermissionRow::showsSpinner() const
{
    // isHidden() reflects only the block's own flag, so the answer holds even while the row itself
    // is hidden.
    return !m_prompted->isHidden();
}

bool PermissionRow::showsGranted() const
{
    return !m_granted->isHidden();
}

void PermissionRow::refresh()
{
    const QString line = statusText();
    m_statusLine->setText(line);
    // Prompted and needsSettings colour the status line as a warning.
    const bool urgent = m_status == PermissionStatus::prompted || m_status == PermissionStatus::needsSettings;
    m_statusLine->setColour(urgent ? VTColor::warning() : VTColor::textSecondary());

    const bool asks = m_status == PermissionStatus::unknown;
    const bool explains = permissionOffersHelp(m_status);
    m_action->setText(L10n::tr(asks ? QStringLiteral("允许") : QStringLiteral("查看说明")));
    // The explanation is the way forward, so it stands out from the row.
    m_action->setButtonStyle(asks ? VTButton::Style::Quiet : VTButton::Style::Filled);
    // The button shows only to ask (status unknown) or when the status offers help; for example,
    // unknown while busy shows 允许, but disabled.
    m_action->setVisible(asks || explains);
    m_action->setEnabled(!(asks && m_busy));
    m_prompted->setVisible(m_status == PermissionStatus::prompted);
    m_granted->setVisible(m_status == PermissionStatus::granted);

    // The name joins title and status with a full-width colon, matching what the row shows.
    setAccessibleName(m_title + QStringLiteral("：") + line);
    // The wrapped status line can change the row's height, so the layout is told to measure again.
    updateGeometry();
}

void PermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VTColor::surfaceRaised().resolve(this));
    // The row's card: the raised surface with 10 px corners, painted behind all its children.
    painter.drawRoundedRect(QRectF(rect()), rowRadius, rowRadius);
}

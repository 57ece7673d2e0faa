/*
 * Builds the preview as a centred dark card. The card holds a scroll area whose column stacks the
 * translation, source and empty-state lines, and the status label sits under the card. setContent
 * stores the content and may start two QVariantAnimations, one for text-area height and one for
 * corner radius. refreshLines then sets texts, visibility, fonts and colours from the stored
 * content. Animated values reach the widgets through setTextAreaHeight and setCornerRadius, which
 * moveTo also calls directly for a jump. The reduced-motion flag follows ReducedMotion until
 * setReduceMotion pins it.
 */
#include "views/HomeCaptionPreview.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "views/ReducedMotion.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The column's left margin: with the 2 px bar drawn from x 0, it leaves 8 px between bar and text.
constexpr int barInset = 10;
constexpr int barWidth = 2;

// The card's plate: notchBackground with a faint historyInk outline.
class PreviewCard : public QWidget {
public:
    qreal radius = HomeCaptionPreview::islandRadius;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF plate = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(VTColor::notchBackground().resolve(this));
        painter.drawRoundedRect(plate, radius, radius);
        QColor ink = VTColor::historyInk().resolve(this);
        // The outline is the history ink at 8% of its own alpha.
        ink.setAlphaF(ink.alphaF() * 0.08f);
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
        // The outline is inset half a pixel so the 1 px pen lies inside the plate. Its radius
        // shrinks to match and never goes below 0.
        const qreal inner = qMax<qreal>(0, radius - 0.5);
        painter.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    }
};

// The text lines with the accent bar down their leading edge.
class TextColumn : public QWidget {
public:
    // Set by refreshLines when either text is non-empty; paintEvent draws nothing while it is
    // false.
    bool bar = false;

    // Only the width: the wrapped lines' height follows the width they get
    // (heightForWidth), so the scroll area scrolls only when they really do
    // not fit. The layout's own minimum height is that of the narrowest
    // wrapping and made short texts scroll in the compact card.
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!bar)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VTColor::brand().resolve(this));
        // The bar runs the column's full height, not only the height of the visible lines.
        painter.drawRoundedRect(QRectF(0, 0, barWidth, height()), barWidth / 2.0, barWidth / 2.0);
    }
};

// Makes a wrapped, plain-text label aligned top-left. The Minimum vertical policy lets it grow
// past its hint but never shrink below it.
VTLabel* line(int pixelSize, QFont::Weight weight, const VTDynamicColor& colour)
{
    auto* label = new VTLabel({}, colour);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace

QString HomeCaptionPreview::sampleTranslation(const QString& targetLanguage)
{
    static const std::pair<const char*, const char*> sentences[] = {
        {"Simplified Chinese", "我们一起确认接下来的安排。"},
        {"Traditional Chinese", "我們一起確認接下來的安排。"},
        {"Japanese", "次の予定を一緒に確認しましょう。"},
        {"Korean", "다음 일정을 함께 확인해 봅시다."},
        {"Spanish", "Revisemos juntos los próximos pasos."},
        {"French", "Voyons ensemble les prochaines étapes."},
        {"German", "Gehen wir gemeinsam die nächsten Schritte durch."},
        {"Portuguese", "Vamos rever juntos os próximos passos."},
        {"Hebrew", "בואו נעבור יחד על הצעדים הבאים."},
    };
    // A linear scan; the first exact match wins.
    for (const auto& [name, sentence] : sentences) {
        if (targetLanguage == QLatin1String(name))
            return QString::fromUtf8(sentence);
    }
    return QStringLiteral("Let's review the next steps together.");
}

HomeCaptionPreview::HomeCaptionPreview(QWidget* parent)
    : QWidget(parent)
    , m_card(new PreviewCard)
    , m_scroll(new QScrollArea)
    , m_column(new TextColumn)
    , m_translation(line(16, QFont::Medium, VTColor::textPrimary()))
    , m_source(line(12, QFont::Normal, VTColor::textSecondary()))
    , m_empty(line(13, QFont::Normal, VTColor::textSecondary()))
    , m_status(new VTLabel({}, VTColor::textSecondary()))
    , m_heightMotion(new QVariantAnimation(this))
    , m_radiusMotion(new QVariantAnimation(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    outer->setSpacing(10);

    // Only the card is forced dark. The status label is not inside it and follows the page's
    // appearance.
    VTAppearance::force(m_card, VTAppearanceMode::Dark);
    m_card->setMaximumWidth(maximumCardWidth);
    // Fixed vertically: the card's height is the scroll area's fixed height plus the 16 + 16
    // margins, so animating that height resizes the card.
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(20, 16, 20, 16);
    cardLayout->addWidget(m_scroll);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Starts at the regular height, matching the default content. A first setContent that is not
    // compact therefore causes no height change.
    m_scroll->setFixedHeight(regularTextHeight);
    auto* lines = new QVBoxLayout(m_column);
    lines->setContentsMargins(barInset, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(m_translation);
    lines->addWidget(m_source);
    lines->addWidget(m_empty);
    lines->addStretch();
    m_scroll->setWidget(m_column);
    // setWidget() turns the column's background on; the card's black must
    // show through it.
    m_column->setAutoFillBackground(false);
    // The card takes the width the page gives, up to its maximum, and is
    // centred when the page is wider: the spaces beside it only get what the
    // card cannot take.
    auto* centred = new QHBoxLayout;
    centred->setSpacing(0);
    centred->addStretch(1);
    centred->addWidget(m_card, 1000);
    centred->addStretch(1);
    outer->addLayout(centred);

    QFont small = m_status->font();
    small.setPixelSize(11);
    m_status->setFont(small);
    m_status->setObjectName(QStringLiteral("vt-preview-listening-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // At most two lines of status text are shown; longer text is cut off.
    m_status->setMaximumHeight(2 * QFontMetrics(small).lineSpacing());
    outer->addWidget(m_status);

    // Both motions share the 220 ms duration and OutCubic easing. Their values reach the widgets
    // through the connected setters as they change.
    for (QVariantAnimation* motion : {m_heightMotion, m_radiusMotion}) {
        motion->setDuration(motionMilliseconds);
        motion->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(m_heightMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setTextAreaHeight(value.toInt()); });
    connect(m_radiusMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setCornerRadius(value.toReal()); });

    // The start value comes from the desktop. Later desktop changes are ignored once
    // setReduceMotion has pinned the flag.
    ReducedMotion& desktop = ReducedMotion::shared();
    m_reduceMotion = desktop.isOn();
    connect(&desktop, &ReducedMotion::changed, this, [this](bool reduce) {
        if (!m_reduceMotionFixed)
            m_reduceMotion = reduce;
    });
    // Lays out the default content: only the empty-state line is visible, its status text empty,
    // and no bar.
    refreshLines();
}

void HomeCaptionPreview::setReduceMotion(bool reduce)
{
    m_reduceMotionFixed = true;
    m_reduceMotion = reduce;
}

void HomeCaptionPreview::setContent(const HomeCaptionPreviewContent& content)
{
    // Copied because m_content is overwritten before the comparisons below.
    const HomeCaptionPreviewContent before = m_content;
    m_content = content;
    // The first content is where the card starts, not a change to animate.
    const bool animate = m_hasContent && !m_reduceMotion;
    m_hasContent = true;
    // Only fields that changed start a motion. Passing equal content again leaves running motions
    // alone.
    if (content.compact != before.compact)
        moveTo(m_heightMotion, textAreaHeight(), content.compact ? compactTextHeight : regularTextHeight, animate);
    if (content.desktop != before.desktop)
        moveTo(m_radiusMotion, m_radius, content.desktop ? desktopRadius : islandRadius, animate);
    refreshLines();
}

void HomeCaptionPreview::moveTo(QVariantAnimation* motion, const QVariant& from, const QVariant& to, bool animate)
{
    // An interrupted motion keeps its last applied value, which the caller read as from, so the
    // next motion starts where the last one stopped.
    motion->stop();
    if (!animate) {
        // Jump straight to the end value.
        motion->setStartValue(to);
        motion->setEndValue(to);
        // moveTo serves both animations, so the motion itself selects which setter applies.
        if (motion == m_heightMotion)
            setTextAreaHeight(to.toInt());
        else
            setCornerRadius(to.toReal());
        return;
    }
    motion->setStartValue(from);
    motion->setEndValue(to);
    motion->start();
}

int HomeCaptionPreview::textAreaHeight() const
{
    return m_scroll->maximumHeight(); // fixed: minimum and maximum move together
}

void HomeCaptionPreview::setTextAreaHeight(int height)
{
    m_scroll->setFixedHeight(height);
}

void HomeCaptionPreview::setCornerRadius(qreal radius)
{
    m_radius = radius;
    // The card is always a PreviewCard, so the static cast holds. update() repaints it with the
    // new radius.
    static_cast<PreviewCard*>(m_card)->radius = radius;
    m_card->update();
}

bool HomeCaptionPreview::accentBarShown() const
{
    return static_cast<TextColumn*>(m_column)->bar;
}

void HomeCaptionPreview::refreshLines()
{
    const HomeCaptionPreviewContent& c = m_content;
    const bool sourceOnly = c.display == QLatin1String("source");
    const bool translationOnly = c.display == QLatin1String("translation");

    m_translation->setText(c.translation);
    // Hidden in source-only mode and when empty; the source line below is hidden the same way in
    // translation-only mode.
    m_translation->setVisible(!sourceOnly && !c.translation.isEmpty());

    m_source->setText(c.source);
    m_source->setVisible(!translationOnly && !c.source.isEmpty());
    QFont sourceFont = m_source->font();
    // In source-only mode the source takes the translation's place: 16 px medium in the primary
    // colour rather than 12 px normal in the secondary colour.
    sourceFont.setPixelSize(sourceOnly ? 16 : 12);
    sourceFont.setWeight(sourceOnly ? QFont::Medium : QFont::Normal);
    m_source->setFont(sourceFont);
    m_source->setColour(sourceOnly ? VTColor::textPrimary() : VTColor::textSecondary());

    // Decided from the texts alone, whatever the display mode.
    const bool bothEmpty = c.source.isEmpty() && c.translation.isEmpty();
    m_empty->setText(c.status);
    m_empty->setVisible(bothEmpty);
    m_empty->setColour(c.warning ? VTColor::warning() : VTColor::textSecondary());

    static_cast<TextColumn*>(m_column)->bar = !bothEmpty;
    m_column->update();

    // For an example the status line shows the localised example label instead of c.status, and
    // never in the warning colour. The empty-state line still shows c.status.
    m_status->setText(c.isExample ? L10n::tr(QStringLiteral("字幕预览 · 示例")) : c.status);
    m_status->setColour(c.warning && !c.isExample ? VTColor::warning() : VTColor::textSecondary());
}

/*
 * Paints an InfoLabel and hosts the widgets it carries. The constructor adds a ProgressRing child
 * for progress labels and reparents the label's shared overlay or custom widget into this view.
 * The destructor unparents that widget again so the label's deleter can free it. resizeEvent
 * places the ring and the borrowed widget. paintEvent draws pictures and theme icons itself and
 * leaves rings and custom widgets to the children.
 */
#include "BrimwellKit/InfoLabelView.h"

#include "BrimwellKit/NotchEnvironment.h"
#include "BrimwellKit/ProgressRing.h"

#include <QIcon>
#include <QPainter>

namespace {
constexpr int kImagePadding = 4;
constexpr int kRingPadding = 2;

// A tinted copy of a picture (its alpha, filled with the colour).
QImage tinted(const QImage& source, const QColor& color)
{
    // The premultiplied ARGB copy has an alpha channel. SourceIn keeps each pixel's alpha and
    // replaces its colour, so a many-coloured icon comes out in one flat colour.
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

// Gives the largest rectangle with the picture's aspect ratio inside box, centred in it. For
// example, a 40x20 picture in a 12x12 box gives 12x6, offset 3 down. An empty picture gives a null
// rectangle, so nothing is drawn.
QRectF fitted(const QSizeF& picture, const QRectF& box)
{
    if (picture.isEmpty())
        return {};
    const QSizeF s = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s);
}
} // namespace

InfoLabelView::InfoLabelView(InfoLabel label, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (auto* progress = std::get_if<InfoLabel::Progress>(&m_label.style()))
        m_ring = new ProgressRing(progress->progress, progress->color, this);
    // setParent takes the widget from any view that showed it before, so a borrowed widget appears
    // in one view at a time.
    if (QWidget* w = borrowed()) {
        w->setParent(this);
        w->show();
    }
}

InfoLabelView::~InfoLabelView()
{
    // The owner's widget belongs to the label, not to this view.
    if (QWidget* w = borrowed(); w && w->parentWidget() == this) {
        w->hide();
        w->setParent(nullptr);
    }
}

QWidget* InfoLabelView::borrowed() const
{
    if (auto* progress = std::get_if<InfoLabel::Progress>(&m_label.style()))
        return progress->overlay ? progress->overlay->data() : nullptr;
    if (auto* custom = std::get_if<InfoLabel::Custom>(&m_label.style()))
        return custom->view ? custom->view->data() : nullptr;
    return nullptr;
}

QSize InfoLabelView::sizeHint() const
{
    // Custom labels take their widget's size hint, and 0x0 when there is none; every other kind
    // asks for 20x20.
    if (std::holds_alternative<InfoLabel::Custom>(m_label.style())) {
        QWidget* w = borrowed();
        return w ? w->sizeHint() : QSize(0, 0);
    }
    return {20, 20};
}

QColor InfoLabelView::defaultColor() const
{
    return NotchEnvironment::style(this).isNotch() ? QColor(Qt::white) : palette().color(QPalette::WindowText);
}

void InfoLabelView::setConcealed(bool concealed)
{
    m_concealed = concealed;
    // Only direct children are touched (the ring and the borrowed widget); their own children hide
    // with them.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setVisible(!concealed);
    update();
}

void InfoLabelView::resizeEvent(QResizeEvent*)
{
    const QRect all = rect();
    if (m_ring) {
        // The ring is inset by 2 on each side, e.g. a 24x24 view gives a 20x20 ring at (2, 2).
        m_ring->setGeometry(all.adjusted(kRingPadding, kRingPadding, -kRingPadding, -kRingPadding));
        if (QWidget* overlay = borrowed()) {
            // The overlay keeps its size hint but is clipped to the ring's size and centred on the
            // ring.
            QSize s = overlay->sizeHint().boundedTo(m_ring->size());
            overlay->setGeometry(QRect(m_ring->geometry().center() - QPoint(s.width() / 2, s.height() / 2), s));
        }
    } else if (QWidget* w = borrowed()) {
        // A custom widget fills the whole view, with no padding.
        w->setGeometry(all);
    }
}

void InfoLabelView::paintEvent(QPaintEvent*)
{
    if (m_concealed)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the 4 padding, the default 20x20 view draws into a 12x12 box.
    const QRectF box = QRectF(rect()).adjusted(kImagePadding, kImagePadding, -kImagePadding, -kImagePadding);
    if (auto* image = std::get_if<InfoLabel::Image>(&m_label.style())) {
        p.drawImage(fitted(image->image.size(), box), image->image);
        return;
    }
    auto* symbol = std::get_if<InfoLabel::SystemImage>(&m_label.style());
    // Progress and custom labels paint nothing here; their children draw them.
    if (!symbol)
        return;
    const QColor color = symbol->color.value_or(defaultColor());
    const QIcon icon = QIcon::fromTheme(symbol->name);
    // The icon is requested in device pixels so it stays sharp, e.g. a 12 box at ratio 2 asks for
    // 24x24.
    const int side = int(std::ceil(std::min(box.width(), box.height()) * devicePixelRatioF()));
    if (!icon.isNull() && side > 0) {
        QImage picture = icon.pixmap(QSize(side, side)).toImage();
        // Dividing by the ratio in fitted() turns the pixel size back into logical size: 24 pixels
        // at ratio 2 fit as 12.
        picture.setDevicePixelRatio(1);
        p.drawImage(fitted(QSizeF(picture.size()) / devicePixelRatioF(), box), tinted(picture, color));
        return;
    }
    // The theme lacks the name: a ring with a dot, in the symbol's colour.
    const QRectF mark = fitted(QSizeF(1, 1), box);
    // The pen is a tenth of the mark's width but at least 1.5, and the dot's radius is an eighth;
    // a 12 mark gives pen 1.5 and radius 1.5.
    p.setPen(QPen(color, std::max(1.5, mark.width() / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark.adjusted(1, 1, -1, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double r = mark.width() / 8;
    p.drawEllipse(mark.center(), r, r);
}

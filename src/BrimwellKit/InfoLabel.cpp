/*
 * Builds InfoLabel values: each factory puts its data in one Style alternative. keep() calls an
 * owner's widget factory exactly once and shares the resulting widget among all copies of the
 * label. When the last copy goes, the widget is deleted unless some view still parents it.
 * equalStyle() compares the data of two labels of the same kind.
 */
#include "BrimwellKit/InfoLabel.h"

#include <QWidget>

namespace {

// An empty factory gives nullptr, so a progress label without an overlay or a custom label without
// content holds no widget.
std::shared_ptr<QPointer<QWidget>> keep(const std::function<QWidget*()>& make)
{
    if (!make)
        return nullptr;
    QWidget* w = make();
    // The label owns the widget; a view borrows it while it shows the label.
    return std::shared_ptr<QPointer<QWidget>>(new QPointer<QWidget>(w), [](QPointer<QWidget>* p) {
        // A null QPointer means the widget is already gone. A widget that still has a parent is
        // left to that parent.
        if (*p && !(*p)->parentWidget())
            (*p)->deleteLater();
        delete p;
    });
}

} // namespace

InfoLabel InfoLabel::image(QImage image)
{
    return InfoLabel(Image{std::move(image)});
}

InfoLabel InfoLabel::systemImage(QString name, std::optional<QColor> color)
{
    return InfoLabel(SystemImage{std::move(name), color});
}

InfoLabel InfoLabel::progress(std::shared_ptr<ProgressValue> progress, std::optional<QColor> color,
                              std::function<QWidget*()> overlay)
{
    return InfoLabel(Progress{std::move(progress), color, keep(overlay)});
}

InfoLabel InfoLabel::custom(std::function<QWidget*()> content)
{
    // Each custom label gets a fresh contentId, so two custom labels are equalStyle only when one
    // is a copy of the other.
    return InfoLabel(Custom{QUuid::createUuid(), keep(content)});
}

bool InfoLabel::equalStyle(const InfoLabel& other) const
{
    if (m_style.index() != other.m_style.index())
        return false;
    // The index check above guarantees that std::get on the other style holds the same alternative
    // here.
    if (auto* a = std::get_if<Image>(&m_style))
        return a->image == std::get<Image>(other.m_style).image;
    if (auto* a = std::get_if<SystemImage>(&m_style)) {
        const auto& b = std::get<SystemImage>(other.m_style);
        return a->name == b.name && a->color == b.color;
    }
    if (auto* a = std::get_if<Progress>(&m_style)) {
        const auto& b = std::get<Progress>(other.m_style);
        // A missing progress value counts as 0. The values are read at call time, so the same two
        // labels can compare differently later.
        const double va = a->progress ? a->progress->value() : 0;
        const double vb = b.progress ? b.progress->value() : 0;
        return va == vb && a->color == b.color;
    }
    return std::get<Custom>(m_style).contentId == std::get<Custom>(other.m_style).contentId;
}

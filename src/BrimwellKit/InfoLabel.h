#pragma once
// The small picture of an info presenter: its icon and its two compact side
// labels. One of four kinds: a picture, a theme icon tinted with a colour, a
// progress ring (with an optional widget laid over it), or any widget of the
// owner. Every construction draws a fresh id, so a label built anew is a new
// label to the views even when its data are equal; equalStyle() compares the
// data alone.
#include "BrimwellKit/ProgressValue.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;

class InfoLabel {
public:
    struct Image {
        QImage image;
    };
    struct SystemImage {
        QString name;                // a freedesktop icon name
        std::optional<QColor> color; // none: white on a notch, the text colour elsewhere
    };
    struct Progress {
        std::shared_ptr<ProgressValue> progress;
        std::optional<QColor> color;
        std::shared_ptr<QPointer<QWidget>> overlay; // made once, laid over the ring's centre
    };
    struct Custom {
        QUuid contentId;
        std::shared_ptr<QPointer<QWidget>> view; // made once
    };
    using Style = std::variant<Image, SystemImage, Progress, Custom>;

    static InfoLabel image(QImage image);
    static InfoLabel systemImage(QString name, std::optional<QColor> color = std::nullopt);
    static InfoLabel progress(std::shared_ptr<ProgressValue> progress, std::optional<QColor> color = std::nullopt,
                              std::function<QWidget*()> overlay = {});
    static InfoLabel custom(std::function<QWidget*()> content);

    QUuid id() const { return m_id; }
    const Style& style() const { return m_style; }
    // Equality of the data: different kinds never; images by pixels; symbols by
    // name and colour; progress by current value and colour (never the
    // overlay); custom by content id.
    bool equalStyle(const InfoLabel& other) const;

    // The same label (same id).
    friend bool operator==(const InfoLabel& a, const InfoLabel& b) { return a.m_id == b.m_id; }

private:
    explicit InfoLabel(Style style) : m_id(QUuid::createUuid()), m_style(std::move(style)) {}
    QUuid m_id;
    Style m_style;
};

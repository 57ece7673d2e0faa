/*
 * Builds the expanded row: an icon view at index 0, a column with the title over the description,
 * and a stretch, all at a fixed height of 40. refresh() runs at construction, on each of the
 * info's four change signals, and when the parent or palette changes. Each run reads the icon,
 * texts and colours from the info again. It replaces the icon view only when the label itself
 * changes.
 */
#include "BrimwellKit/InfoView.h"

#include "BrimwellKit/BrimwellInfo.h"
#include "BrimwellKit/InfoLabelView.h"
#include "BrimwellKit/NotchEnvironment.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

InfoView::InfoView(BrimwellInfo& info, QWidget* parent)
    : QWidget(parent)
    , m_info(info)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    // 10 pixels between the icon and the text column.
    m_row->setSpacing(10);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel;
    QFont headline = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    headline.setBold(true);
    m_title->setFont(headline);
    m_description = new QLabel;
    m_description->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    m_column->addWidget(m_title);
    m_column->addWidget(m_description);
    m_row->addLayout(m_column);
    m_row->addStretch();
    // The icon is also fixed at kRowHeight square, so it fills the row's height.
    setFixedHeight(kRowHeight);

    connect(&info, &BrimwellInfo::iconChanged, this, &InfoView::refresh);
    connect(&info, &BrimwellInfo::titleChanged, this, &InfoView::refresh);
    connect(&info, &BrimwellInfo::descriptionChanged, this, &InfoView::refresh);
    connect(&info, &BrimwellInfo::textColorChanged, this, &InfoView::refresh);
    refresh();
}

std::pair<QColor, QColor> InfoView::textColors(const BrimwellStyle& resolved, std::optional<QColor> textColor,
                                               const QPalette& palette)
{
    // Keeps the colour and halves its alpha, e.g. opaque white becomes white at alpha 0.5.
    auto half = [](QColor c) {
        c.setAlphaF(c.alphaF() * 0.5);
        return c;
    };
    // The owner's colour wins over the style, both on a notch and elsewhere.
    if (textColor)
        return {*textColor, half(*textColor)};
    if (resolved.isNotch())
        return {QColor(Qt::white), half(QColor(Qt::white))};
    return {palette.color(QPalette::WindowText), palette.color(QPalette::PlaceholderText)};
}

bool InfoView::event(QEvent* event)
{
    // The style is known once the view sits in a panel.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        refresh();
    return QWidget::event(event);
}

void InfoView::refresh()
{
    const auto& icon = m_info.icon();
    // Labels compare by id, so a label rebuilt with equal data still gets a new view, while the
    // same label keeps its view. A missing icon removes the view.
    if (!icon || !m_icon || !(m_icon->label() == *icon)) {
        delete m_icon;
        m_icon = nullptr;
        if (icon) {
            // Created without a parent; insertWidget puts it into this view at the front of the
            // row.
            m_icon = new InfoLabelView(*icon);
            m_icon->setFixedSize(kRowHeight, kRowHeight);
            m_row->insertWidget(0, m_icon);
        }
    }
    m_title->setText(m_info.title());
    m_description->setText(m_info.description());
    // An empty description is hidden and the spacing drops from 2 to 0, so a lone title leaves no
    // gap below it.
    m_description->setVisible(!m_info.description().isEmpty());
    m_column->setSpacing(m_info.description().isEmpty() ? 0 : 2);
    // The colours are worked out again on each refresh, from the current style around the view and
    // its palette.
    const auto [title, description] = textColors(NotchEnvironment::style(this), m_info.textColor(), palette());
    auto paint = [](QLabel* label, const QColor& c) {
        // Only WindowText changes; the rest of the label's palette is kept.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c);
        label->setPalette(p);
    };
    paint(m_title, title);
    paint(m_description, description);
    // The icon and texts can change the size hint, so the layouts above are told to measure again.
    updateGeometry();
}

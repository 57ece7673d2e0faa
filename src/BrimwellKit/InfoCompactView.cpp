#include "BrimwellKit/InfoCompactView.h"

#include "BrimwellKit/BrimwellInfo.h"
#include "BrimwellKit/InfoLabelView.h"

InfoCompactView::InfoCompactView(BrimwellInfo& info, bool leading, QWidget* parent)
    : QWidget(parent)
    , m_info(info)
    , m_leading(leading)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&info, leading ? &BrimwellInfo::compactLeadingChanged : &BrimwellInfo::compactTrailingChanged, this,
            &InfoCompactView::refresh);
    refresh();
}

void InfoCompactView::refresh()
{
    const auto& label = m_leading ? m_info.compactLeading() : m_info.compactTrailing();
    if (label && m_label && m_label->label() == *label)
        return;
    delete m_label;
    m_label = nullptr;
    if (label) {
        m_label = new InfoLabelView(*label, this);
        m_label->setGeometry(rect());
        m_label->show();
    }
    updateGeometry();
}

QSize InfoCompactView::sizeHint() const
{
    return m_label ? m_label->sizeHint() : QSize(0, 0);
}

void InfoCompactView::resizeEvent(QResizeEvent*)
{
    if (m_label)
        m_label->setGeometry(rect());
}

/*
 * Builds a centred column of the captions symbol, the fixed product name and a version line. The
 * version line is read again each time the view is shown.
 */
#include "mainwindow/help/AboutView.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSymbol.h"
#include "mainwindow/help/HelpTexts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The captions symbol, the one the sidebar's captions row wears, in the text colour.
class CaptionsSymbol : public QWidget {
public:
    CaptionsSymbol()
    {
        vtHideFromAccessibility(this);
        // Fixed at symbolSide square, so the layout's AlignHCenter centres it rather than
        // stretching it.
        setFixedSize(AboutView::symbolSide, AboutView::symbolSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        VTSymbol::paint(painter, QStringLiteral("captions.bubble"), QRectF(rect()),
                        VTColor::textPrimary().resolve(this));
    }
};

// Makes a word-wrapped plain-text label, centred horizontally and anchored to the top, at the
// given pixel size and weight. Both labels of the view come from here.
VTLabel* centredText(const VTDynamicColor& colour, int pixelSize, bool bold = false)
{
    auto* label = new VTLabel({}, colour);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

AboutView::AboutView(QWidget* parent)
    : QWidget(parent)
    , m_name(centredText(VTColor::textPrimary(), 17, true))
    , m_version(centredText(VTColor::textSecondary(), 11))
{
    setObjectName(QStringLiteral("vt-help-about"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new CaptionsSymbol, 0, Qt::AlignHCenter);
    // Set once here; later only the version label changes, through refresh.
    m_name->setText(QStringLiteral("Vantorel"));
    column->addWidget(m_name);
    column->addWidget(m_version);
    // Called once during construction, so the line is filled before the first show.
    refresh();
}

bool AboutView::event(QEvent* event)
{
    // The version may be set after the page was built; read it again when shown.
    if (event->type() == QEvent::Show)
        refresh();
    return QWidget::event(event);
}

void AboutView::refresh()
{
    m_version->setText(HelpTexts::versionLine(QCoreApplication::applicationVersion(), HelpTexts::buildId()));
}

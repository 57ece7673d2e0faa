/*
 * Builds one frequent-meeting-language row: a status widget holding the display name and
 * model-state indicators, and a remove button painted as a minus ring. Both symbols are drawn with
 * QPainter paths scaled from one fixed side. An accessibility factory, installed once per process
 * when the first status widget is built, makes the status read as a single static-text element
 * with no children and the row as a grouping. setModelState toggles the indicators and posts a
 * value-change event only when the value read aloud changes, and the remove button emits
 * removeRequested with the row's identifier.
 */
#include "mainwindow/languages/MeetingLocaleRow.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "views/MainWindowAccessibility.h"
#include "views/ModelDownloadProgress.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <mutex>

namespace {

// Side in pixels of both painted symbols: the installed mark's fixed size and the remove button's
// label size.
constexpr int symbolSide = 16;

// "checkmark.circle.fill": a filled disc with the tick cut out of it.
void paintCheckDisc(QPainter& p, const QRectF& box, const QColor& colour)
{
    // The shorter side keeps the disc round in a non-square box; the tick's points are fractions
    // of the diameter, so for d = 16 it starts at (4.48, 8.32) from the disc's corner.
    const qreal d = std::min(box.width(), box.height());
    const QRectF disc(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    QPainterPath tick;
    tick.moveTo(disc.left() + d * 0.28, disc.top() + d * 0.52);
    tick.lineTo(disc.left() + d * 0.44, disc.top() + d * 0.67);
    tick.lineTo(disc.left() + d * 0.72, disc.top() + d * 0.36);
    QPainterPathStroker stroker;
    stroker.setWidth(d * 0.12);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath shape;
    shape.addEllipse(disc);
    // Subtracting the stroked tick leaves it as a hole in the disc, so the background shows
    // through and only one colour is painted.
    shape = shape.subtracted(stroker.createStroke(tick));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape);
}

// "minus.circle": a ring with a bar across.
void paintMinusRing(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal d = std::min(box.width(), box.height());
    // The ring is inset by half the pen width because the stroke is centred on the ellipse; for d
    // = 16, w = 1.44 and the ring is 14.56 across, so the stroke stays inside the box.
    const qreal w = d * 0.09;
    const QRectF ring(box.center().x() - d / 2 + w / 2, box.center().y() - d / 2 + w / 2, d - w, d - w);
    QPen pen(colour, w);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    // The bar is inset d * 0.25 from each side of the ring, so it stops short of the stroke.
    p.drawLine(QPointF(ring.left() + d * 0.25, ring.center().y()), QPointF(ring.right() - d * 0.25, ring.center().y()));
}

class InstalledMark : public QWidget {
public:
    InstalledMark()
    {
        setFixedSize(symbolSide, symbolSide);
        setAccessibleName(L10n::tr(QStringLiteral("模型已安装")));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The secondary text colour is resolved against this widget when each paint happens.
        paintCheckDisc(p, QRectF(rect()), VTColor::textSecondary().resolve(this));
    }
};

class RemoveButton : public VTButton {
public:
    RemoveButton()
        : VTButton(Style::Plain)
    {
        setRadius(6);
        setLabelColour(VTColor::textSecondary());
    }

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        // A symbolSide square is centred in the frame whatever the button's size, so the ring
        // keeps its 16-pixel size.
        const QRectF box(frame.center().x() - symbolSide / 2.0, frame.center().y() - symbolSide / 2.0, symbolSide,
                         symbolSide);
        paintMinusRing(painter, box, colour);
    }
    QSize labelSizeHint() const override { return {symbolSide, symbolSide}; }
};

// The status group: one element, its parts unread.
class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(MeetingLocaleStatus* status)
        : QAccessibleWidget(status, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // The static_cast holds because the factory builds this interface only for
        // MeetingLocaleStatus objects.
        const auto* status = static_cast<const MeetingLocaleStatus*>(widget());
        if (t == QAccessible::Name)
            return status->name();
        if (t == QAccessible::Value)
            return status->value();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(MeetingLocaleRow* row)
        : QAccessibleWidget(row, QAccessible::Grouping)
    {
    }
};

// Qt asks installed factories for an interface per object; returning null for any other object
// leaves it to other factories or the default.
QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* status = qobject_cast<MeetingLocaleStatus*>(object))
        return new StatusAccessible(status);
    if (auto* row = qobject_cast<MeetingLocaleRow*>(object))
        return new RowAccessible(row);
    return nullptr;
}

// Every status widget calls this, so call_once keeps the factory from being installed more than
// once.
void ensureRowAccessibility()
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(factory); });
    ensureMainWindowAccessibility();
}

} // namespace

MeetingLocaleStatus::MeetingLocaleStatus(const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_installed(new InstalledMark)
    , m_progress(new ModelDownloadProgress)
    , m_needsDownload(new VTLabel(L10n::tr(QStringLiteral("需下载")), VTColor::textSecondary()))
{
    // Runs before any accessible interface for this widget can be requested, so the custom one is
    // used from the start.
    ensureRowAccessibility();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new VTLabel(name, VTColor::textPrimary());
    // Plain text makes a display name that looks like markup show as typed.
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_needsDownload->setTextFormat(Qt::PlainText);
    // All three indicators start hidden; setModelState decides which are shown.
    for (QWidget* shown : {m_installed, static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_needsDownload)}) {
        layout->addWidget(shown, 0, Qt::AlignVCenter);
        shown->hide();
    }
    setMinimumHeight(24);
    // With m_value still empty, this posts a value-change event unless the default state's
    // accessible value is also empty.
    setModelState({});
}

void MeetingLocaleStatus::setModelState(const LanguagesRules::LocaleModelState& state)
{
    using LanguagesRules::ModelStatus;
    m_installed->setVisible(state.status == ModelStatus::installed);
    m_progress->setVisible(state.showsProgressBar());
    if (state.showsProgressBar())
        m_progress->setProgress(state.progress);
    // The "需下载" text covers every state that is neither installed nor showing a bar.
    m_needsDownload->setVisible(state.status != ModelStatus::installed && !state.showsProgressBar());
    const QString value = LanguagesRules::accessibleValue(state);
    // Repeated calls that leave the read value the same post no accessibility event, so identical
    // progress updates stay silent.
    if (value == m_value)
        return;
    m_value = value;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

MeetingLocaleRow::MeetingLocaleRow(const QString& identifier, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_identifier(identifier)
    , m_status(new MeetingLocaleStatus(name))
    , m_remove(new RemoveButton)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    layout->addWidget(m_status, 1, Qt::AlignVCenter);
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);
    m_remove->setAccessibleName(L10n::tr(QStringLiteral("删除 %@"), {name}));
    // The stored identifier is emitted rather than the display name, so the listener can remove
    // the locale whatever the UI language.
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_identifier); });
}

#include "mainwindow/records/page/TranscriptTrashButton.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "summaries/views/RecordGlyphs.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// The widget that had the focus before the latest focus change, while that
// change is still being handled. A press gives the focus to the nearest
// ancestor that takes clicks (the list) before the button sees the press;
// the button hands it back.
class FocusBeforePress : public QObject {
public:
    static FocusBeforePress& shared()
    {
        static auto* tracker = new FocusBeforePress(qApp);
        return *tracker;
    }
    QPointer<QWidget> previous;
    bool fresh = false;

private:
    explicit FocusBeforePress(QObject* parent)
        : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
            previous = old;
            fresh = true;
            QTimer::singleShot(0, this, [this] { fresh = false; });
        });
    }
};

} // namespace

TranscriptTrashButton::TranscriptTrashButton(QWidget* parent)
    : VTButton(Style::Plain, QString(), parent)
{
    FocusBeforePress::shared();
    setFocusPolicy(Qt::NoFocus);
    setRadius(4);
    setFixedSize(side, side);
    setToolTip(L10n::tr(QStringLiteral("删除")));
    setAccessibleName(L10n::tr(QStringLiteral("删除")));
    setRevealed(false);
}

void TranscriptTrashButton::setRevealed(bool revealed)
{
    m_revealed = revealed;
    setAttribute(Qt::WA_TransparentForMouseEvents, !revealed);
    update();
}

void TranscriptTrashButton::setBusy(bool busy)
{
    setEnabled(!busy);
    setToolTip(L10n::tr(busy ? QStringLiteral("这条记录正在使用中，稍后再试。") : QStringLiteral("删除")));
}

void TranscriptTrashButton::paintEvent(QPaintEvent*)
{
    if (!m_revealed)
        return;
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? (isDown() ? 0.85 : 1.0) : 0.4);
    RecordGlyphs::paint(painter, QStringLiteral("trash"), QRectF(rect()).adjusted(3, 3, -3, -3),
                        VTColor::error().resolve(this));
}

// The press and the release each may give the focus to the list first.
void TranscriptTrashButton::keepFocusWhereItWas()
{
    FocusBeforePress& tracker = FocusBeforePress::shared();
    QWidget* now = QApplication::focusWidget();
    if (tracker.fresh && tracker.previous && now != tracker.previous && now && now->isAncestorOf(this))
        tracker.previous->setFocus(Qt::OtherFocusReason);
    tracker.fresh = false;
}

void TranscriptTrashButton::mousePressEvent(QMouseEvent* event)
{
    keepFocusWhereItWas();
    VTButton::mousePressEvent(event);
}

void TranscriptTrashButton::mouseReleaseEvent(QMouseEvent* event)
{
    keepFocusWhereItWas();
    VTButton::mouseReleaseEvent(event);
}

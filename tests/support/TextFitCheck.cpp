/*
 * Checks that every visible widget under a root draws its text inside the space it is given. Each
 * widget is rendered alone onto a RecordingDevice, whose RecordingEngine keeps only text runs,
 * with their boxes and clips mapped to device coordinates. checkWidget compares each run with the
 * room seenRect derives from the widget's ancestors. It then joins runs by baseline into lines and
 * judges any "…" in them. checkScrolling adds faults for scroll areas according to the
 * TextFitScrolling mode. textFitProblems walks the root and its descendants in the root's window
 * and gathers one line per fault.
 */
#include "support/TextFitCheck.h"

#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "foundation/ui/VTElision.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTextItem>
#include <QWidget>

#include <cmath>
#include <map>

namespace {

constexpr QChar ellipsis(0x2026);
// Glyph boxes are the font's ascent and descent, which leave room above and
// below most glyphs: a line may reach this far past its room unnoticed.
constexpr qreal verticalSlack = 3;
// A run may overshoot its room sideways by up to this much before it counts as cut.
constexpr qreal horizontalSlack = 1;
// A scroll area that scrolls no further than this holds content that fits.
constexpr int smallestScroll = 16;

struct DrawnRun {
    QString text;
    QRectF box;  // device coordinates: advance width by ascent + descent
    QRectF clip; // device coordinates; empty when the painter does not clip
};

class RecordingEngine final : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating features by other calls, so text
    // reaches drawTextItem.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<DrawnRun> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    // Every drawing call but drawTextItem is dropped; only text is checked.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        QString text = item.text();
        qreal width = item.width();
        // Trailing spaces take room without showing.
        int end = text.size();
        // For example, with "Save" followed by two spaces, end becomes 4, the two spaces' advance
        // is taken off width, and the run is kept as "Save".
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        if (end < text.size()) {
            width -= QFontMetricsF(item.font()).horizontalAdvance(text.mid(end));
            text.truncate(end);
        }
        // A run made only of spaces has no visible text to check.
        if (text.trimmed().isEmpty())
            return;
        QPainter* p = painter();
        // Without a painter, the item's coordinates are taken as device coordinates.
        const QTransform toDevice = p ? p->deviceTransform() : QTransform();
        DrawnRun run;
        run.text = text;
        // The box reaches from ascent above the baseline to descent below it, as wide as the
        // advance without trailing spaces.
        run.box = toDevice.mapRect(QRectF(at.x(), at.y() - item.ascent(), width, item.ascent() + item.descent()));
        if (p && p->hasClipping())
            run.clip = toDevice.mapRect(p->clipBoundingRect());
        // Text drawn at opacity 0.01 or less is not recorded, so faded-out text is not judged.
        if (p && p->opacity() <= 0.01)
            return;
        runs.append(run);
    }
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    // The engine is mutable because paintEngine() is const while QPainter records into it.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres follow from 96 dpi, at 25.4 mm per 96 px. For example, 960 px gives 960 ×
        // 254 / 960 = 254 mm.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        // A fixed 96 dpi and pixel ratio 1 keep the device's measures independent of the screen
        // the test runs on.
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt expects the ratio multiplied by its fixed scale factor, here 1 × scale.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

// The part of `widget` that its ancestors up to `root` let be seen, in the
// widget's coordinates. Past a scroll area's viewport the direction it
// scrolls is not limited.
QRectF seenRect(QWidget* widget, QWidget* root)
{
    // This is large enough that a side set to it bounds nothing in any window.
    const qreal unlimited = 1e6;
    QRectF seen(widget->rect());
    bool limitX = true;
    bool limitY = true;
    QPoint offset; // widget -> current ancestor
    QWidget* current = widget;
    // Walks up to root, or to a widget without a parent, narrowing seen by each ancestor's rect
    // moved into the widget's coordinates.
    while (current != root && current->parentWidget()) {
        QWidget* parent = current->parentWidget();
        offset += current->pos();
        // A viewport's parent is its scroll area; in that case `current` is the scrolled content.
        auto* area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
        const bool viewport = area && area->viewport() == parent;
        if (viewport) {
            // Once a viewport whose bar may show is passed, that direction stays unlimited for
            // every higher ancestor, since the flags are never set back.
            if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                limitX = false;
            if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                limitY = false;
        }
        QRectF parentRect(parent->rect());
        // For example, for a widget at (10,20) in a 100×50 parent, parentRect becomes (-10,-20)
        // 100×50, so seen keeps only x < 90 and y < 30 of the widget.
        parentRect.translate(-offset);
        if (!limitX)
            parentRect.setLeft(-unlimited), parentRect.setRight(unlimited);
        if (!limitY)
            parentRect.setTop(-unlimited), parentRect.setBottom(unlimited);
        seen = seen.intersected(parentRect);
        current = parent;
    }
    return seen;
}

QString describeWidget(QWidget* widget, QWidget* root)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    // The nearest ancestors name where it sits.
    QStringList path;
    // Takes up to three ancestor class names, farthest first, stopping at root, giving for example
    // "QLabel#title in QDialog/QFrame at (12,40) 80x20".
    for (QWidget* up = widget->parentWidget(); up && path.size() < 3; up = up->parentWidget()) {
        path.prepend(QString::fromLatin1(up->metaObject()->className()));
        if (up == root)
            break;
    }
    const QPoint at = widget->mapTo(root, QPoint(0, 0));
    return QStringLiteral("%1 in %2 at (%3,%4) %5x%6")
        .arg(name, path.join(QLatin1Char('/')))
        .arg(at.x())
        .arg(at.y())
        .arg(widget->width())
        .arg(widget->height());
}

// Texts that end in "…" by themselves, in every UI language.
const QSet<QString>& textsWithEllipsis()
{
    // Built once, on the first call, from the keys and values of every language's table, and kept
    // for the rest of the process.
    static const QSet<QString> texts = [] {
        QSet<QString> found;
        for (const UILang& language : UILang::all()) {
            const L10nTables::Table table = L10nTables::table(language.code);
            for (auto it = table.begin(); it != table.end(); ++it) {
                if (it.key().contains(ellipsis))
                    found.insert(it.key());
                if (it.value().contains(ellipsis))
                    found.insert(it.value());
            }
        }
        return found;
    }();
    return texts;
}

// The widget's own texts, whole.
QStringList ownTexts(QWidget* widget)
{
    // The accessible name and tooltip count as well, since an eliding widget carries its whole
    // text there.
    QStringList texts{widget->accessibleName(), widget->toolTip()};
    if (auto* label = qobject_cast<QLabel*>(widget))
        texts.append(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        texts.append(button->text());
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        texts.append({field->text(), field->placeholderText()});
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        texts.append(combo->currentText());
    return texts;
}

bool ellipsisIsText(const QString& line, QWidget* widget)
{
    // A drawn "…" is genuine when the line appears whole inside a real text. For example, "Save
    // as…" drawn in full is contained in the button's text "Save as…", but an elided "Save a…" is
    // not.
    const QString trimmed = line.trimmed();
    for (const QString& text : ownTexts(widget)) {
        if (!text.isEmpty() && text.contains(trimmed))
            return true;
    }
    for (const QString& text : textsWithEllipsis()) {
        if (text.contains(trimmed))
            return true;
    }
    return false;
}

void checkWidget(QWidget* widget, QWidget* root, QStringList& problems)
{
    // A widget with no area draws nothing that could be seen.
    if (widget->width() <= 0 || widget->height() <= 0)
        return;
    RecordingDevice device(widget->size());
    // Empty render flags leave out children and background, so each widget is judged on its own
    // drawing and its children in their own turn.
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    const QList<DrawnRun>& runs = device.engine().runs;
    if (runs.isEmpty())
        return;
    const QRectF seen = seenRect(widget, root);

    // Runs on one baseline make one line (a line of mixed scripts is drawn in several runs).
    std::map<int, QString> lines;
    for (const DrawnRun& run : runs) {
        // Keyed by the box's rounded bottom; std::map then gives the lines from top to bottom.
        lines[qRound(run.box.bottom())] += run.text;
        QRectF room = seen;
        if (!run.clip.isEmpty())
            room = room.intersected(run.clip);
        if (room.isEmpty()) // not seen at all: scrolled away or hidden by design
            continue;
        // For example, with room from x 0 to 100, a run spanning 2 to 100.8 passes and one
        // reaching 101.5 is cut.
        const bool cutX = run.box.left() < room.left() - horizontalSlack
                          || run.box.right() > room.right() + horizontalSlack;
        const bool cutY = run.box.top() < room.top() - verticalSlack
                          || run.box.bottom() > room.bottom() + verticalSlack;
        if (cutX || cutY) {
            // Sizes are rounded up and positions down, so the report never understates what the
            // text needs.
            problems.append(QStringLiteral("%1: \"%2\" needs %3x%4 at (%5,%6), has (%7,%8) %9x%10")
                                .arg(describeWidget(widget, root), run.text)
                                .arg(std::ceil(run.box.width()))
                                .arg(std::ceil(run.box.height()))
                                .arg(std::floor(run.box.left()))
                                .arg(std::floor(run.box.top()))
                                .arg(std::floor(room.left()))
                                .arg(std::floor(room.top()))
                                .arg(std::floor(room.width()))
                                .arg(std::floor(room.height())));
        }
    }
    for (const auto& [baseline, line] : lines) {
        // Lines without "…", or whose "…" belongs to a real text, are fine.
        if (!line.contains(ellipsis) || ellipsisIsText(line, widget))
            continue;
        // A widget not marked as eliding must not shorten at all. A marked one must carry its
        // whole text as both tooltip and accessible name; either one missing is a fault.
        if (!VTElision::elides(widget)) {
            problems.append(QStringLiteral("%1: \"%2\" is shortened").arg(describeWidget(widget, root), line));
        } else if (widget->toolTip().isEmpty() || widget->accessibleName().isEmpty()) {
            problems.append(QStringLiteral("%1: \"%2\" is shortened without its whole text as tooltip and name")
                                .arg(describeWidget(widget, root), line));
        }
    }
}

void checkScrolling(QAbstractScrollArea* area, QWidget* root, TextFitScrolling scrolling, QStringList& problems)
{
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        // A hidden bar, or one with no range, means no scrolling in that direction.
        if (!bar->isVisible() || bar->maximum() <= 0)
            continue;
        // In none mode any scroll is a fault. In checked mode only small ones are, for example a
        // maximum of 12 px (at most smallestScroll), while 40 px passes.
        if (scrolling == TextFitScrolling::none)
            problems.append(QStringLiteral("%1: scrolls by %2 px in a window made to hold it")
                                .arg(describeWidget(area, root))
                                .arg(bar->maximum()));
        else if (bar->maximum() <= smallestScroll)
            problems.append(QStringLiteral("%1: scrolls by only %2 px")
                                .arg(describeWidget(area, root))
                                .arg(bar->maximum()));
    }
}

} // namespace

QStringList textFitProblems(QWidget* root, TextFitScrolling scrolling)
{
    QStringList problems;
    // The root itself is checked first, then every descendant that findChildren returns.
    QList<QWidget*> widgets{root};
    widgets.append(root->findChildren<QWidget*>());
    for (QWidget* widget : widgets) {
        // Hidden widgets and widgets in other top-level windows are skipped.
        if (!widget->isVisible() || widget->window() != root->window())
            continue;
        checkWidget(widget, root, problems);
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        // In ignored mode scroll areas are left alone, but their drawn text is still checked.
        if (area && scrolling != TextFitScrolling::ignored)
            checkScrolling(area, root, scrolling, problems);
    }
    return problems;
}

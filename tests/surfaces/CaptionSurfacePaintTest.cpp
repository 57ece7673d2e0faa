// What the caption surfaces paint on the offscreen platform: the open island
// (notch kit) and the desktop panel over a running scripted session. With
// nothing changing on screen (ticks of the clock with the same state, and
// changes of the session that no surface draws) they paint nothing; a change
// of one caption line repaints only that line's place.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/NotchContentView.h"
#include "session/CaptionState.h"
#include "support/FakeScreenInfoSource.h"
#include "support/ScriptedSession.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/feed/CaptionRowView.h"
#include "surfaces/feed/CaptionSlabView.h"
#include "surfaces/feed/CaptionTextLine.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"
#include "surfaces/panel/CaptionPanelController.h"

#include <QApplication>
#include <QJsonDocument>
#include <QPaintEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The paint events that reach the widgets of one window, and the region they
// cover in the window's coordinates.
class PaintLog final : public QObject {
public:
    // The filter is installed on the whole application, so it sees paint events for every widget
    // before they are delivered; m_window then limits counting to one window.
    explicit PaintLog(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    // The filter is removed on destruction, so a log that goes out of scope at the end of a loop
    // stops counting.
    ~PaintLog() override { qApp->removeEventFilter(this); }

    // Number of paint events seen since the last clear(), summed over all widgets of the window.
    int count = 0;
    // Union of the painted areas, each mapped into the window's coordinates so areas from
    // different widgets can be compared.
    QRegion region;
    // Class name of each widget painted, one entry per event, used only in failure messages.
    QStringList widgets;

    // Called before each phase so a check covers only the paints that phase caused.
    void clear()
    {
        count = 0;
        region = QRegion();
        widgets.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Other events and non-widget objects pass through untouched.
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Paints of any other top-level window, such as the other surface's window, are not
        // counted.
        if (widget->window() != m_window)
            return false;
        ++count;
        // Each widget reports its region in its own coordinates; a 5x5 region in a child whose
        // origin sits at (10,20) in the window adds the rectangle (10,20) 5x5.
        region += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(m_window, QPoint(0, 0)));
        widgets.append(QString::fromLatin1(widget->metaObject()->className()));
        // Returning false lets the paint event reach the widget, so the log only observes.
        return false;
    }

private:
    QWidget* m_window;
};

// A chunk marked both translated and final, so rows show it as finished text.
CaptionChunk paintedChunk(const char* en, const char* zh, int n)
{
    CaptionChunk c;
    // Each n gives a different two-digit suffix, so each chunk has its own stable id across
    // repeated calls to meeting().
    c.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000%1}").arg(n, 2, 10, QLatin1Char('0')));
    c.en = QString::fromUtf8(en);
    c.zh = QString::fromUtf8(zh);
    c.translationComplete = true;
    c.sourceFinal = true;
    return c;
}

// Six finished chunks; the repeated-state change below calls this again to produce an equal list.
QList<CaptionChunk> meeting()
{
    return {paintedChunk("Good morning everyone.", "大家早上好。", 1),
            paintedChunk("Thank you for joining.", "感谢各位参加。", 2),
            paintedChunk("Today we review the budget.", "今天我们审查预算。", 3),
            paintedChunk("Sales grew by ten percent.", "销售增长了百分之十。", 4),
            paintedChunk("The new office opens in spring.", "新办公室春天开业。", 5),
            paintedChunk("Please send the report.", "请把报告发过来。", 6)};
}

// The session running with six chunks and text not yet cut, on one surface.
struct PaintedSurface {
    // The session is built from JSON first, because both controllers are handed its state and
    // clock.
    explicit PaintedSurface(const QString& surface)
        : session(QJsonDocument::fromJson(QStringLiteral(R"({"preferences": {"uiLanguage": "zh-Hans",
              "captionSurface": "%1", "captionSurfaceUserSelected": true, "islandCollapseLevel": "off"},
              "signedIn": true, "state": "running", "level": 0.4})")
                                              .arg(surface)
                                              .toUtf8())
                      .object())
    {
        CaptionState& s = session.state();
        s.setChunks(meeting());
        s.setPendingEn(QStringLiteral("and then we"));
        screens.list = {FakeScreenInfoSource::plain(QStringLiteral("HDMI-1"), QRectF(0, 0, 1920, 1080))};
        island = std::make_unique<IslandNotchController>(s, screens, session.clock());
        panel = std::make_unique<CaptionPanelController>(s, std::make_unique<NullAudioSourceWindow>(),
                                                         std::make_unique<QtPanelScreens>());
        panel->setAnimated(false);
        // The island is owned by the unique_ptr member; the no-op deleter keeps the panel's shared
        // handle from freeing it. Members are destroyed in reverse order, so the panel and its
        // handle go before the island.
        panel->setIslandEngine(std::shared_ptr<CaptionIslandEngine>(island.get(), [](CaptionIslandEngine*) {}));
        panel->show();
        // The kit's expand and the window rules after it.
        session.clock().advance(1.0);
        // The content's animations are finished only when the window is that panel type.
        if (auto* kit = dynamic_cast<BrimwellPanel*>(window()))
            kit->content()->finishAnimations();
        if (island->expandedView())
            island->expandedView()->finishTransitions();
        settle();
    }

    // The open island's window when a notch window exists, otherwise the desktop panel.
    QWidget* window() const
    {
        if (island->notch() && island->notch()->window())
            return island->notch()->window()->widget();
        return panel->panel();
    }
    // The feed inside the expanded island view if there is one, otherwise the panel's own feed.
    CaptionFeedView* feed() const
    {
        if (island->expandedView())
            return island->expandedView()->feed();
        return panel->feed();
    }
    // Everything posted (repaints included) is delivered.
    static void settle()
    {
        // Three rounds, because delivering one batch of posted events can post more, such as
        // repaints after a relayout.
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }

    ScriptedSession session;
    FakeScreenInfoSource screens;
    std::unique_ptr<IslandNotchController> island;
    std::unique_ptr<CaptionPanelController> panel;
};

// The two surface values the session preference is set to.
const QStringList kSurfaces{QStringLiteral("island"), QStringLiteral("window")};

TEST(CaptionSurfacePaintTest, NothingIsPaintedWhileNothingOnScreenChanges)
{
    // A named edit to the state, applied again on each tick.
    struct Change {
        const char* name;
        std::function<void(CaptionState&)> apply;
    };
    const Change changes[] = {
        {"the same state again, tick after tick",
         [](CaptionState& s) {
             s.setChunks(meeting());
             s.setPendingEn(QStringLiteral("and then we"));
             s.setAudioLevel(0.4);
             // The status is set to its own current value, so it changes nothing.
             s.setStatus(s.status());
         }},
        {"the status line while running (only the empty slab shows it)",
         [](CaptionState& s) { s.setStatus(QStringLiteral("音频已恢复")); }},
        {"the audio level (the open island and the panel draw no meter)",
         [](CaptionState& s) { s.setAudioLevel(0.9); }},
        {"a chunk too old to be shown gets its translation again",
         [](CaptionState& s) {
             QList<CaptionChunk> chunks = s.chunks();
             chunks[0].zh = QStringLiteral("各位早上好。");
             s.setChunks(chunks);
         }},
        {"a shown chunk changes in what no row draws",
         [](CaptionState& s) {
             QList<CaptionChunk> chunks = s.chunks();
             chunks.last().sourceFinal = false;
             s.setChunks(chunks);
         }},
    };
    for (const QString& surface : kSurfaces) {
        PaintedSurface f(surface);
        QWidget* window = f.window();
        ASSERT_NE(window, nullptr) << surface.toStdString();
        ASSERT_TRUE(window->isVisible()) << surface.toStdString();
        ASSERT_NE(f.feed(), nullptr) << surface.toStdString();
        // The log starts only after construction and settling, so the first paint of the surface
        // is not counted.
        PaintLog log(window);
        for (const Change& change : changes) {
            log.clear();
            // Eight ticks of 0.25 s advance the clock by 2 s, with the change applied again before
            // each tick.
            for (int tick = 0; tick < 8; ++tick) {
                change.apply(f.session.state());
                f.session.clock().advance(0.25);
                PaintedSurface::settle();
            }
            // Any paint at all fails the check; the class names show which widgets repainted.
            EXPECT_EQ(log.count, 0) << surface.toStdString() << ": " << change.name << ", painted "
                                    << log.widgets.join(u' ').toStdString();
        }
    }
}

TEST(CaptionSurfacePaintTest, ANewPartOfTheCurrentTranslationRepaintsOnlyItsLine)
{
    for (const QString& surface : kSurfaces) {
        PaintedSurface f(surface);
        CaptionState& s = f.session.state();
        // The newest chunk is the current row (nothing pending), its translation still streaming.
        QList<CaptionChunk> chunks = meeting();
        // The newest chunk gets a partial translation that is not yet complete.
        chunks.last().zh = QStringLiteral("请把");
        chunks.last().translationComplete = false;
        s.setChunks(chunks);
        // With no pending English text, the newest chunk is the current row rather than a draft.
        s.setPendingEn(QString());
        f.session.clock().advance(1.0);
        PaintedSurface::settle();
        QWidget* window = f.window();
        const QList<CaptionRowView*> rows = f.feed()->slab()->rows();
        ASSERT_FALSE(rows.isEmpty()) << surface.toStdString();
        // QPointer becomes null if the widget is deleted, which tells a rebuilt row from a line
        // that kept its widget.
        const QPointer<CaptionTextLine> line = rows.last()->lines().value(0);
        ASSERT_FALSE(line.isNull());
        // While the translation is incomplete the line shows its text followed by " …".
        ASSERT_EQ(line->line().text, QStringLiteral("请把 …"));

        // Logging starts here, so only the paints caused by the new text are counted.
        PaintLog log(window);
        chunks.last().zh = QStringLiteral("请把报告");
        s.setChunks(chunks);
        PaintedSurface::settle();
        ASSERT_FALSE(line.isNull()) << surface.toStdString() << ": the line widget stays and shows the new text";
        EXPECT_EQ(line->line().text, QStringLiteral("请把报告 …"));
        EXPECT_GT(log.count, 0) << surface.toStdString();
        const QRect place(line->mapTo(window, QPoint(0, 0)), line->size());
        // Subtracting the line's rectangle from everything painted leaves nothing only if every
        // painted area lies inside that line widget.
        EXPECT_TRUE((log.region - QRegion(place)).isEmpty())
            << surface.toStdString() << ": painted " << log.region.boundingRect().x() << ","
            << log.region.boundingRect().y() << " " << log.region.boundingRect().width() << "x"
            << log.region.boundingRect().height() << " for the line at " << place.x() << "," << place.y() << " "
            << place.width() << "x" << place.height() << " (" << log.widgets.join(u' ').toStdString() << ")";
    }
}

} // namespace

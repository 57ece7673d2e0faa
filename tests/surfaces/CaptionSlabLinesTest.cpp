// Whole caption lines on every surface the controller builds (the titled and
// the compact desktop panel, the panel-drawn island) at every font size,
// offscreen where a window is exactly as large as asked: a newest translation
// or a draft that needs two lines shows both inside its widget and its
// surface, a longer one ends in "…" on its second line, and the toolbar's
// capsule covers no caption line, with or without banners.
#include "session/CaptionState.h"
#include "support/FakeScreenInfoSource.h"
#include "support/ScriptedSession.h"
#include "surfaces/feed/CaptionFeedToolbar.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/feed/CaptionSlabView.h"
#include "surfaces/feed/CaptionTextLine.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/IslandPanelView.h"
#include "support/NoAudioSource.h"
#include "support/OneScreen.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

const QString sentence = QStringLiteral("在我们继续讨论路线图之前，目前有什么问题需要大家一起先解决一下吗？");

// `count` characters of the sentence, repeated as needed.
QString textOf(qsizetype count)
{
    QString text;
    while (text.size() < count)
        text += sentence;
    return text.left(count);
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

struct Surface {
    const char* name;
    const char* captionSurface;
    bool compact;
};

struct SlabRig {
    SlabRig(const Surface& surface, const QString& fontLevel)
        : session(QJsonDocument::fromJson(QStringLiteral(R"({"preferences": {"uiLanguage": "zh-Hans",
              "captionSurface": "%1", "captionSurfaceUserSelected": true, "islandEngine": "panel",
              "compactCaptions": %2, "captionFontLevel": "%3"}, "signedIn": true, "state": "running"})")
                                              .arg(QLatin1String(surface.captionSurface),
                                                   surface.compact ? QStringLiteral("true") : QStringLiteral("false"),
                                                   fontLevel)
                                              .toUtf8())
                      .object())
    {
        screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080))};
        controller = std::make_unique<CaptionPanelController>(session.state(), std::make_unique<NoAudioSource>(),
                                                              std::make_unique<OneScreen>());
        controller->setAnimated(false);
        controller->setIslandScreens(&screens);
    }

    // Shows `script` (chunks, pending text, banner) on the surface.
    void showState(QJsonObject script)
    {
        if (!script.contains(QStringLiteral("state")))
            script.insert(QStringLiteral("state"), QStringLiteral("running"));
        session.apply(script);
        controller->show();
        controller->place(true);
        settle();
        if (CaptionFeedView* f = feed())
            f->finishTransitions();
        settle();
    }
    CaptionFeedView* feed() const
    {
        if (controller->islandView())
            return controller->islandView()->content()->feed();
        return controller->feed();
    }

    ScriptedSession session;
    FakeScreenInfoSource screens;
    std::unique_ptr<CaptionPanelController> controller;
};

QJsonObject chunkJson(const QString& en, const QString& zh)
{
    return QJsonObject{{QStringLiteral("en"), en}, {QStringLiteral("zh"), zh}};
}

// Three older rows and a newest one translated as `newest`.
QJsonObject rowsScript(const QString& newest)
{
    return QJsonObject{{QStringLiteral("chunks"),
                        QJsonArray{chunkJson(QStringLiteral("Good morning."), QStringLiteral("早上好。")),
                                   chunkJson(QStringLiteral("Thanks for joining."), QStringLiteral("感谢大家参加。")),
                                   chunkJson(QStringLiteral("Let's look at the plan."), QStringLiteral("我们看一下计划。")),
                                   chunkJson(QStringLiteral("Before we go on, any questions?"), newest)}}};
}

// Two older rows and the draft `draft` of text not yet cut into a chunk.
QJsonObject draftScript(const QString& draft)
{
    return QJsonObject{{QStringLiteral("chunks"),
                        QJsonArray{chunkJson(QStringLiteral("Good morning."), QStringLiteral("早上好。")),
                                   chunkJson(QStringLiteral("Thanks for joining."), QStringLiteral("感谢大家参加。"))}},
                       {QStringLiteral("pendingEn"), QStringLiteral("Before we go on")},
                       {QStringLiteral("pendingDraft"), draft}};
}

// The line under test: the current row's translation, or the draft.
CaptionTextLine* lineUnderTest(CaptionFeedView* feed, bool draft)
{
    CaptionSlabView* slab = feed->slab();
    if (draft)
        return slab->pendingBlock() ? slab->pendingBlock()->lines().value(0) : nullptr;
    for (CaptionRowView* row : slab->rows()) {
        if (row->showsBar())
            return row->lines().value(0);
    }
    return nullptr;
}

// How many characters of the sentence fill `lines` lines of `line` at its width.
qsizetype charactersFor(CaptionTextLine* line, double lines)
{
    const QFontMetricsF metrics(line->captionFont());
    const double perCharacter = metrics.horizontalAdvance(sentence) / sentence.size();
    return qsizetype(lines * line->width() / perCharacter);
}

QString joined(const QString& shown)
{
    return QString(shown).remove(QLatin1Char('\n'));
}

// Every caption line the feed shows, with its glyph rectangles in feed coordinates.
QList<QRectF> shownLineRects(CaptionFeedView* feed)
{
    QList<QRectF> rects;
    for (CaptionTextLine* line : feed->findChildren<CaptionTextLine*>()) {
        if (!line->isVisibleTo(feed))
            continue;
        for (const QRectF& r : line->lineRects())
            rects.append(r.translated(line->mapTo(feed, QPoint(0, 0))));
    }
    return rects;
}

const Surface surfaces[] = {{"window", "window", false}, {"compact", "window", true}, {"island", "island", false}};
const char* const levels[] = {"small", "medium", "large"};

std::string where(const Surface& surface, const char* level, bool draft)
{
    return std::string(surface.name) + " " + level + (draft ? " draft" : " translation");
}

TEST(CaptionSlabLinesTest, ATwoLineTranslationOrDraftShowsWholeAndAThirdLineElides)
{
    for (const Surface& surface : surfaces) {
        for (const char* level : levels) {
            for (const bool draft : {false, true}) {
                SCOPED_TRACE(where(surface, level, draft));
                SlabRig rig(surface, QLatin1String(level));
                auto script = [draft](const QString& text) { return draft ? draftScript(text) : rowsScript(text); };
                rig.showState(script(QStringLiteral("短句。")));
                CaptionFeedView* feed = rig.feed();
                ASSERT_NE(feed, nullptr);
                CaptionTextLine* probe = lineUnderTest(feed, draft);
                ASSERT_NE(probe, nullptr);
                ASSERT_GT(probe->width(), 100);

                // A little more than a line's worth: two lines, both inside the widget, nothing elided.
                const QString two = textOf(charactersFor(probe, 1.0) + 3);
                rig.showState(script(two));
                CaptionTextLine* line = lineUnderTest(feed, draft);
                ASSERT_NE(line, nullptr);
                EXPECT_TRUE(line->isVisibleTo(feed));
                const QList<QRectF> rects = line->lineRects();
                ASSERT_EQ(rects.size(), 2) << line->shownText().toStdString();
                for (const QRectF& r : rects) {
                    EXPECT_TRUE(QRectF(line->rect()).adjusted(-1, -1, 1, 1).contains(r))
                        << "line at " << r.y() << "+" << r.height() << " in a widget " << line->height() << " high";
                }
                EXPECT_EQ(joined(line->shownText()), two);
                // The widget itself is inside the card, the slab and the surface.
                const QRect inFeed(line->mapTo(feed, QPoint(0, 0)), line->size());
                EXPECT_TRUE(feed->rect().contains(inFeed)) << inFeed.y() << "+" << inFeed.height() << " of "
                                                           << feed->height();
                const QRect inCard(line->mapTo(feed->slab()->card(), QPoint(0, 0)), line->size());
                EXPECT_TRUE(feed->slab()->card()->rect().contains(inCard));
                const QRect inSlab(line->mapTo(feed->slab(), QPoint(0, 0)), line->size());
                EXPECT_TRUE(feed->slab()->rect().contains(inSlab));

                // Three lines' worth and more: still two lines, the second ending in "…".
                const QString three = textOf(charactersFor(probe, 3.2));
                rig.showState(script(three));
                line = lineUnderTest(feed, draft);
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->lineRects().size(), 2);
                const QString shown = line->shownText();
                EXPECT_EQ(shown.count(QLatin1Char('\n')), 1);
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                EXPECT_TRUE(three.startsWith(joined(shown).chopped(1)));
            }
        }
    }
}

TEST(CaptionSlabLinesTest, TheToolbarCoversNoCaptionLine)
{
    const QJsonObject banner{{QStringLiteral("text"), QStringLiteral("翻译服务暂时不可用")},
                             {QStringLiteral("severity"), QStringLiteral("error")},
                             {QStringLiteral("action"), QStringLiteral("retry")}};
    for (const Surface& surface : surfaces) {
        for (const char* level : levels) {
            for (const bool withBanner : {false, true}) {
                for (const bool draft : {false, true}) {
                    SCOPED_TRACE(where(surface, level, draft) + (withBanner ? " banner" : ""));
                    SlabRig rig(surface, QLatin1String(level));
                    const QString longText = textOf(200);
                    QJsonObject script = draft ? draftScript(longText) : rowsScript(longText);
                    if (withBanner)
                        script.insert(QStringLiteral("banner"), banner);
                    rig.showState(script);
                    CaptionFeedView* feed = rig.feed();
                    ASSERT_NE(feed, nullptr);
                    feed->setHovering(true);
                    settle();
                    ASSERT_TRUE(feed->toolbarActive());
                    CaptionFeedToolbar* toolbar = feed->toolbar();
                    const QRect capsule =
                        toolbar->capsuleRect().translated(toolbar->mapTo(feed, QPoint(0, 0)));
                    ASSERT_FALSE(capsule.isEmpty());
                    EXPECT_TRUE(feed->rect().contains(capsule));
                    if (withBanner) {
                        EXPECT_GE(capsule.top(), feed->banner()->mapTo(feed, QPoint(0, 0)).y()
                                                     + feed->banner()->height());
                    }
                    const QList<QRectF> lines = shownLineRects(feed);
                    ASSERT_FALSE(lines.isEmpty());
                    for (const QRectF& r : lines) {
                        EXPECT_FALSE(r.intersects(QRectF(capsule)))
                            << "a line at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                            << " under the capsule at " << capsule.x() << "," << capsule.y();
                    }
                    // The newest text still shows whole: its lines are not squeezed to
                    // nothing, and the banner leaves it room on the surface.
                    CaptionTextLine* line = lineUnderTest(feed, draft);
                    ASSERT_NE(line, nullptr);
                    EXPECT_EQ(line->lineRects().size(), 2);
                    const QRect inFeed(line->mapTo(feed, QPoint(0, 0)), line->size());
                    EXPECT_TRUE(feed->rect().contains(inFeed))
                        << inFeed.y() << "+" << inFeed.height() << " of " << feed->height();
                }
            }
        }
    }
}

TEST(CaptionSlabLinesTest, OnAShortSurfaceRowsAreWholeOrGiveWay)
{
    // Both banners take most of the 132-point compact panel: the older rows give
    // way, then the newest one's lower line, then its second line; what stays
    // is whole, and a line that lost words says so with "…" and its tooltip.
    const QJsonObject banner{{QStringLiteral("text"), QStringLiteral("翻译服务暂时不可用")},
                             {QStringLiteral("severity"), QStringLiteral("error")},
                             {QStringLiteral("action"), QStringLiteral("retry")}};
    const Surface compact{"compact", "window", true};
    for (const char* level : levels) {
        for (const bool draft : {false, true}) {
            for (const bool longText : {false, true}) {
                SCOPED_TRACE(where(compact, level, draft) + (longText ? " long" : " short"));
                SlabRig rig(compact, QLatin1String(level));
                const QString text = longText ? textOf(200) : QStringLiteral("短句。");
                QJsonObject script = draft ? draftScript(text) : rowsScript(text);
                script.insert(QStringLiteral("banner"), banner);
                script.insert(QStringLiteral("state"), QStringLiteral("paused"));
                rig.showState(script);
                CaptionFeedView* feed = rig.feed();
                ASSERT_NE(feed, nullptr);
                ASSERT_NE(feed->banner(), nullptr);
                ASSERT_NE(feed->pausedBanner(), nullptr);
                CaptionSlabView* slab = feed->slab();
                const QRect slabInFeed(slab->mapTo(feed, QPoint(0, 0)), slab->size());
                ASSERT_LE(slabInFeed.bottom(), feed->rect().bottom());

                for (CaptionTextLine* line : feed->findChildren<CaptionTextLine*>()) {
                    if (!line->isVisibleTo(feed))
                        continue;
                    const QRect inSlab(line->mapTo(slab, QPoint(0, 0)), line->size());
                    EXPECT_TRUE(slab->rect().contains(inSlab))
                        << "a line at " << inSlab.y() << "+" << inSlab.height() << " in a slab " << slab->height()
                        << " high";
                    EXPECT_EQ(line->lineRects().size(), line->lineCountForWidth(line->width()));
                    if (line->shownText().contains(QChar(0x2026)))
                        EXPECT_EQ(line->toolTip(), line->line().text);
                }
                // The newest text keeps at least its first line; at the large size
                // not even that fits, and the slab shows nothing rather than half a line.
                CaptionTextLine* newest = lineUnderTest(feed, draft);
                ASSERT_NE(newest, nullptr);
                if (QLatin1String(level) == QLatin1String("large")) {
                    EXPECT_FALSE(newest->isVisibleTo(feed));
                    EXPECT_EQ(slab->card()->height(), 0);
                    continue;
                }
                EXPECT_TRUE(newest->isVisibleTo(feed));
                if (longText)
                    EXPECT_TRUE(newest->shownText().endsWith(QChar(0x2026))) << newest->shownText().toStdString();
                EXPECT_NE(slab->trimmed(), CaptionSlabView::Trim::none) << "no room for the whole newest row";
            }
        }
    }
}

} // namespace

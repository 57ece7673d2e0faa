// The caption feed drawn offscreen from scripted sessions: banners, the idle
// pill, the signals to the surfaces, the rows and the copy actions.
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "surfaces/feed/CaptionBannerBar.h"
#include "surfaces/feed/CaptionClipboard.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/feed/CaptionIdleView.h"
#include "surfaces/feed/CaptionRowView.h"
#include "surfaces/feed/CaptionSlabView.h"
#include "surfaces/feed/CaptionSymbolButton.h"
#include "surfaces/feed/CaptionTextLine.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// QJsonDocument::fromJson yields a null document on a parse error, and object() of that is empty.
// A malformed script therefore becomes an empty session script.
QJsonObject script(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A desktop-panel session (the surface chosen by the user, so it is kept).
QJsonObject windowScript(QJsonObject extra = {})
{
    // insert() replaces whole top-level values. An extra "state" overrides "running", and an extra
    // "preferences" would replace the whole preferences object.
    QJsonObject s = script(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window",
                              "captionSurfaceUserSelected": true}, "signedIn": true, "state": "running"})");
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}

// hosted is forwarded to the view. The island tests use true for the feed inside an open island.
struct ViewFeed {
    explicit ViewFeed(const QJsonObject& s, bool hosted = false) : session(s), view(session.state(), hosted, 15)
    {
        view.resize(780, 320);
        view.show();
        view.finishTransitions();
    }
    ScriptedSession session;
    CaptionFeedView view;
};

// QLayout::indexOf returns -1 for a widget not in the layout, so a missing banner sorts before
// every present one.
int indexIn(QWidget* holder, QWidget* child)
{
    return holder->layout()->indexOf(child);
}

TEST(CaptionFeedViewTest, BannersShowTheirSymbolTextAndOneLookedUpAction)
{
    // Info severity with no action: the banner gets a close button but no action button.
    ViewFeed info(windowScript(script(R"({"banner": {"text": "已切换到新的输出设备", "severity": "info"}})")));
    CaptionBannerBar* banner = info.view.banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->symbol(), QStringLiteral("info.circle.fill"));
    EXPECT_EQ(banner->text(), QStringLiteral("已切换到新的输出设备"));
    EXPECT_EQ(banner->actionButton(), nullptr);
    ASSERT_NE(banner->closeButton(), nullptr);
    EXPECT_EQ(banner->closeButton()->accessibleName(), QStringLiteral("关闭"));

    // An error with "retry" gets the warning triangle and one action button. The button's label is
    // looked up from the action name.
    ViewFeed error(windowScript(script(R"({"banner": {"text": "转写中断", "severity": "error", "action": "retry"}})")));
    banner = error.view.banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    ASSERT_NE(banner->actionButton(), nullptr);
    EXPECT_EQ(banner->actionButton()->text(), QStringLiteral("重试"));
    QSignalSpy action(&error.view, &CaptionFeedView::bannerActionRequested);
    banner->actionButton()->click();
    ASSERT_EQ(action.count(), 1);
    // Exactly one signal, carrying the banner's action as a CaptionBanner::Action value.
    EXPECT_EQ(action[0][0].value<CaptionBanner::Action>(), CaptionBanner::Action::retry);
    // The action went to the session, whose retry clears the banner and tries again.
    EXPECT_FALSE(error.session.state().errorBanner().has_value());
}

TEST(CaptionFeedViewTest, BannerStandsAbovePausedBannerAndClosingItLeavesThePause)
{
    ViewFeed feed(windowScript(script(R"({"state": "paused",
        "banner": {"text": "转写中断", "severity": "error", "action": "retry"}})")));
    CaptionBannerBar* banner = feed.view.banner();
    CaptionBannerBar* paused = feed.view.pausedBanner();
    ASSERT_TRUE(banner && paused);
    QWidget* holder = banner->parentWidget();
    // A lower layout index means the error banner is laid out before the paused banner.
    EXPECT_LT(indexIn(holder, banner), indexIn(holder, paused));
    EXPECT_EQ(paused->text(), QStringLiteral("已暂停 · 声音不再记录"));
    EXPECT_EQ(paused->actionButton()->text(), QStringLiteral("继续"));
    EXPECT_EQ(paused->actionButton()->accessibleName(), QStringLiteral("继续字幕"));
    // The paused banner has no close button; it only goes away by resuming.
    EXPECT_EQ(paused->closeButton(), nullptr);

    QSignalSpy reveal(&feed.view, &CaptionFeedView::revealCheckWanted);
    QSignalSpy action(&feed.view, &CaptionFeedView::bannerActionRequested);
    // Closing the error banner clears it in the session and asks for one reveal check, since the
    // content height changed.
    banner->closeButton()->click();
    EXPECT_FALSE(feed.session.state().errorBanner().has_value());
    EXPECT_EQ(reveal.count(), 1);
    EXPECT_EQ(action.count(), 0); // closing never runs the banner's action
    EXPECT_EQ(feed.view.banner(), nullptr);
    // The paused banner is the same object as before; closing the other banner does not rebuild
    // it.
    EXPECT_EQ(feed.view.pausedBanner(), paused);

    QSignalSpy resume(&feed.view, &CaptionFeedView::resumeRequested);
    paused->actionButton()->click();
    EXPECT_EQ(resume.count(), 1);
    EXPECT_TRUE(feed.session.state().resuming() || !feed.session.state().paused()); // the session resumes
}

TEST(CaptionFeedViewTest, RevealCheckFollowsContentChangesOnly)
{
    ViewFeed feed(windowScript());
    CaptionState& s = feed.session.state();
    QSignalSpy reveal(&feed.view, &CaptionFeedView::revealCheckWanted);
    QSignalSpy appearance(&feed.view, &CaptionFeedView::appearanceWanted);

    // Each of these three content changes asks for a reveal check, giving a count of 3.
    s.setPendingEn(QStringLiteral("hello"));
    s.setPendingDraft(QStringLiteral("你好"));
    s.setPaused(true);
    EXPECT_EQ(reveal.count(), 3);
    CaptionChunk c;
    c.en = QStringLiteral("hello");
    // The chunk count goes from 0 to 1, so the count reaches 4.
    s.setChunks({c});
    EXPECT_EQ(reveal.count(), 4);
    // Only the translation changed and the count stays at one chunk, so the count is still 4.
    c.zh = QStringLiteral("你好"); // same number of chunks: no check
    s.setChunks({c});
    EXPECT_EQ(reveal.count(), 4);
    s.setErrorBanner(CaptionBanner{QStringLiteral("A"), CaptionBanner::Severity::info, {}});
    // The first banner raised the count to 5. The second has the same text, so only its severity
    // changed and no check is asked.
    s.setErrorBanner(CaptionBanner{QStringLiteral("A"), CaptionBanner::Severity::error, {}}); // same text
    EXPECT_EQ(reveal.count(), 5);
    s.setCaptionFontLevel(QStringLiteral("large"));
    feed.view.setShowSettings(true);
    feed.view.setShowSettings(false);
    // Events are flushed so that any queued reveal or appearance signal from the font and card
    // changes would be counted. Both counts stay unchanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(reveal.count(), 5);
    EXPECT_EQ(appearance.count(), 0);
}

TEST(CaptionFeedViewTest, UiLanguageChangeAsksForTheAppearanceOnce)
{
    ViewFeed feed(windowScript(script(R"({"state": "paused"})")));
    QSignalSpy appearance(&feed.view, &CaptionFeedView::appearanceWanted);
    feed.session.state().setUiLanguage(QStringLiteral("en"));
    // The appearance signal is checked after the event loop runs, and exactly one arrives for each
    // language change.
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.count(), 1);
    // The paused banner's text is re-translated in place, not left in the old language.
    EXPECT_EQ(feed.view.pausedBanner()->text(), QStringLiteral("Paused · Sound is no longer recorded"));
    feed.session.state().setUiLanguage(QStringLiteral("zh-Hans"));
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.count(), 2);
    EXPECT_EQ(feed.view.pausedBanner()->text(), QStringLiteral("已暂停 · 声音不再记录"));
}

TEST(CaptionFeedViewTest, SettingsCardIsMirroredIntoTheSessionAndClearedOnHide)
{
    ViewFeed feed(windowScript());
    CaptionState& s = feed.session.state();
    EXPECT_TRUE(feed.view.toolbarPresent());
    EXPECT_FALSE(feed.view.toolbarActive());
    feed.view.setShowSettings(true);
    EXPECT_TRUE(s.islandSettingsOpen());
    EXPECT_TRUE(feed.view.toolbarActive());
    // Hiding clears both the view's card flag and the session's mirror of it.
    feed.view.hide();
    EXPECT_FALSE(s.islandSettingsOpen());
    EXPECT_FALSE(feed.view.showSettings());
    // Pointer hover alone makes the toolbar active, with no card open.
    feed.view.setHovering(true);
    EXPECT_TRUE(feed.view.toolbarActive());
}

TEST(CaptionFeedViewTest, IdlePillInTheCollapsedIsland)
{
    // No captionSurface preference, so the session falls back to the island surface, as the first
    // assertion checks.
    const QJsonObject island = script(R"({"preferences": {"uiLanguage": "zh-Hans"}, "signedIn": true,
                                         "state": "idle"})");
    ViewFeed idle(island);
    ASSERT_EQ(idle.session.state().captionSurface(), QStringLiteral("island"));
    EXPECT_TRUE(idle.view.showsIdle());
    EXPECT_FALSE(idle.view.toolbarPresent());
    // While idle, the pill shows no level bars and is drawn at 0.45 opacity.
    EXPECT_FALSE(idle.view.idleView()->look().bars);
    EXPECT_DOUBLE_EQ(idle.view.idleView()->look().pillOpacity, 0.45);
    EXPECT_EQ(idle.view.idleView()->accessibleName(), QStringLiteral("字幕"));

    CaptionState& s = idle.session.state();
    s.setRunning(true);
    s.setAudioLevel(0.5);
    EXPECT_TRUE(idle.view.idleView()->look().bars);
    // With a 0.5 audio level, the second bar is 11 high; other bars are not checked here.
    EXPECT_DOUBLE_EQ(idle.view.idleView()->look().barHeights[1], 11);
    EXPECT_EQ(idle.view.idleView()->accessibleName(), QStringLiteral("正在听…"));
    s.setAudioStalled(true);
    // A stalled input changes only the accessible text. The warning colour comes from
    // silentTooLong alone, as the next checks show.
    EXPECT_EQ(idle.view.idleView()->accessibleName(), QStringLiteral("音频输入停止了：检查输出设备是否被拔掉"));
    EXPECT_FALSE(idle.view.idleView()->look().pillWarning); // only silence turns the pill to the warning colour
    s.setSilentTooLong(true);
    EXPECT_TRUE(idle.view.idleView()->look().pillWarning);

    // An expanded island shows the full feed with its toolbar instead of the pill.
    s.setIslandExpanded(true);
    EXPECT_FALSE(idle.view.showsIdle());
    EXPECT_TRUE(idle.view.toolbarPresent());

    ViewFeed hosted(island, true); // the open island's own feed never shows the pill
    EXPECT_FALSE(hosted.view.showsIdle());
}

// Ten chunks, "Sentence i" with "第 i 句" for i = 1..10. With pending, an unfinished source line
// "and then" is added too.
QJsonObject tenChunkScript(bool pending)
{
    QJsonArray chunks;
    for (int i = 1; i <= 10; ++i)
        chunks.append(QJsonObject{{"en", QStringLiteral("Sentence %1").arg(i)}, {"zh", QStringLiteral("第 %1 句").arg(i)}});
    QJsonObject extra{{"chunks", chunks}};
    if (pending)
        extra.insert(QStringLiteral("pendingEn"), QStringLiteral("and then"));
    return windowScript(extra);
}

TEST(CaptionFeedViewTest, SlabShowsTheNewestRowsWithTheBarOnTheCurrentOne)
{
    ViewFeed feed(tenChunkScript(false));
    const QList<CaptionRowView*> rows = feed.view.slab()->rows();
    // Only the newest four chunks are shown: rows[0] is chunk 7 and rows[3] is chunk 10. The bar
    // marks the newest row only.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[3]->showsBar());
    EXPECT_FALSE(rows[2]->showsBar());
    ASSERT_EQ(rows[3]->lines().size(), 2);
    EXPECT_EQ(rows[3]->lines()[0]->shownText(), QStringLiteral("第 10 句"));
    EXPECT_EQ(rows[0]->lines()[0]->shownText(), QStringLiteral("第 7 句"));
    EXPECT_EQ(feed.view.slab()->card()->objectName(), QStringLiteral("vt-caption-text-slab"));
    EXPECT_EQ(feed.view.content()->accessibleName(), QStringLiteral("Vantorel 字幕"));

    ViewFeed withPending(tenChunkScript(true));
    // A pending line takes one of the four places, leaving three rows, and the bar moves to the
    // pending block.
    EXPECT_EQ(withPending.view.slab()->rows().size(), 3);
    ASSERT_NE(withPending.view.slab()->pendingBlock(), nullptr);
    EXPECT_TRUE(withPending.view.slab()->pendingBlock()->showsBar());

    ViewFeed empty(windowScript(script(R"({"state": "idle"})")));
    ASSERT_NE(empty.view.slab()->emptyLine(), nullptr);
    // With no chunks, the slab shows a single line holding the session's status text.
    EXPECT_EQ(empty.view.slab()->emptyLine()->line().text, empty.session.state().status());
}

TEST(CaptionFeedViewTest, SourceLinesAreCutAtTheHead)
{
    ViewFeed feed(windowScript(script(R"({"chunks": [{"en":
        "This is a very long sentence that cannot fit into a narrow caption panel at all, ending here", "zh": "很长"}]})")));
    // The feed is narrowed after it has been built, so re-layout on resize must re-cut the line.
    feed.view.resize(300, 200);
    const QList<CaptionRowView*> rows = feed.view.slab()->rows();
    ASSERT_EQ(rows.size(), 1);
    const QString shown = rows[0]->lines()[1]->shownText();
    // The source keeps its end and loses its head: it starts with a horizontal ellipsis (U+2026)
    // and ends with the sentence's last words.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("ending here"))) << shown.toStdString();
}

TEST(CaptionFeedViewTest, CopyActionsUseTheClipboardAndNeverWipeIt)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ViewFeed feed(windowScript(script(R"({"chunks": [{"en": "a", "zh": "A"}, {"en": "b", "zh": ""},
        {"en": "已暂停", "marker": true}, {"en": "c", "zh": "B"}]})")));
    clipboard->setText(QStringLiteral("earlier"));
    EXPECT_TRUE(feed.view.copyAll());
    // copyAll joins the translations with newlines. "b" has an empty translation and the marker is
    // not a translation, so only A and B are copied.
    EXPECT_EQ(clipboard->text(), QStringLiteral("A\nB"));

    // The untranslated row: nothing to copy as translation, so that item is off.
    const QList<CaptionRowView*> rows = feed.view.slab()->rows();
    // Four chunks but three rows, with rows[1] being "b": the marker chunk gets no row here.
    ASSERT_EQ(rows.size(), 3);
    clipboard->setText(QStringLiteral("earlier"));
    // makeMenu hands the menu to the caller, so the unique_ptr owns and deletes it.
    std::unique_ptr<QMenu> menu(rows[1]->makeMenu());
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("复制译文"));
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), QStringLiteral("复制原文"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("复制全部译文"));
    items[0]->trigger();
    // Triggering the disabled item leaves the clipboard at its earlier text.
    EXPECT_EQ(clipboard->text(), QStringLiteral("earlier"));
    items[1]->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("b"));

    ViewFeed nothing(windowScript(script(R"({"chunks": [{"en": "b", "zh": ""}]})")));
    clipboard->setText(QStringLiteral("earlier"));
    // With no translation anywhere, copyAll returns false and leaves the clipboard as it was.
    EXPECT_FALSE(nothing.view.copyAll());
    EXPECT_EQ(clipboard->text(), QStringLiteral("earlier"));
    std::unique_ptr<QMenu> feedMenu(nothing.view.makeMenu());
    ASSERT_EQ(feedMenu->actions().size(), 1);
    // The feed's own menu then has just one item, and it is disabled.
    EXPECT_FALSE(feedMenu->actions()[0]->isEnabled());
}

} // namespace

// The caption settings card over scripted sessions: its rows on each surface,
// picks written through the session's setters, stored values shown back, and
// what a pick does to the notch-kit island (stand-in kit windows, fake clock).
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/ports/CaptionSurfaces.h"
#include "support/FakeBrimwellWindow.h"
#include "support/FakeScreenInfoSource.h"
#include "support/ScriptedSession.h"
#include "surfaces/controls/CaptionSizeLevelPicker.h"
#include "surfaces/controls/IslandSettingsCard.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"
#include "surfaces/rules/PopoverPlacement.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The session is running and signed in, with the named surface chosen by the user and no captions.
QJsonObject sessionOn(const char* surface)
{
    return QJsonDocument::fromJson(QStringLiteral(R"({"preferences": {"uiLanguage": "zh-Hans",
        "captionSurface": "%1", "captionSurfaceUserSelected": true}, "signedIn": true, "state": "running"})")
                                       .arg(QLatin1String(surface))
                                       .toUtf8())
        .object();
}

// Segments are matched by their full visible text and clicked, as a user would. A label that is
// not found records a failure, but the test goes on.
void pick(VTSegmentedPicker* picker, const QString& label)
{
    for (VTButton* segment : picker->segments()) {
        if (segment->text() == label) {
            segment->click();
            return;
        }
    }
    ADD_FAILURE() << "no segment " << label.toStdString();
}

// Each option becomes "label=value", so one comparison checks the wording, the stored value and
// their order.
QStringList labels(VTSegmentedPicker* picker)
{
    QStringList out;
    for (const auto& option : picker->options())
        out.append(option.first + QLatin1Char('=') + option.second.toString());
    return out;
}

const QStringList kDesktopRows{"字幕设置", "字号", "宽度", "字体"};
// "—" is the divider the island list puts before its collapse row.
const QStringList kIslandRows{"字幕设置", "字号", "宽度", "高度", "字体", "—", "无人说话后收回"};

TEST(IslandSettingsCardTest, RowsOnEachSurface)
{
    struct Case {
        const char* name;
        const char* surface;
        EffectiveMode mode;
        QStringList rows;
    };
    const std::vector<Case> cases{
        {"desktop panel", "window", EffectiveMode::meeting, kDesktopRows},
        {"video mode with the island chosen", "island", EffectiveMode::video, kDesktopRows},
        {"island", "island", EffectiveMode::meeting, kIslandRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every session starts on "window", and the surface and mode are then set on the state, so
        // the rows follow the state, not the stored preference. The island rows appear only for
        // the island in meeting mode.
        ScriptedSession session(sessionOn("window"));
        session.state().setCaptionSurface(QString::fromUtf8(c.surface));
        session.state().setEffectiveMode(c.mode);
        IslandSettingsCard card(session.state());
        EXPECT_EQ(card.rows(), c.rows);
        // The card is 300 wide on every surface.
        EXPECT_EQ(card.width(), 300);
    }
    // The rows follow a change of surface while the card is open.
    ScriptedSession session(sessionOn("window"));
    IslandSettingsCard card(session.state());
    // The card already exists when the surface changes, so its rows must update while it is open.
    session.state().setCaptionSurface(QStringLiteral("island"));
    EXPECT_EQ(card.rows(), kIslandRows);
    session.state().setEffectiveMode(EffectiveMode::video);
    EXPECT_EQ(card.rows(), kDesktopRows);
}

TEST(IslandSettingsCardTest, ControlsOfferTheirChoicesTitledLikeTheirSection)
{
    ScriptedSession session(sessionOn("island"));
    IslandSettingsCard card(session.state());
    // Every picker is checked for its labels and stored values in display order; the collapse
    // picker has a fourth value, off.
    EXPECT_EQ(labels(card.fontSizePicker()), (QStringList{"小=small", "中=medium", "大=large"}));
    EXPECT_EQ(labels(card.widthPicker()), (QStringList{"窄=small", "中=medium", "宽=large"}));
    EXPECT_EQ(labels(card.heightPicker()), (QStringList{"低=small", "中=medium", "高=large"}));
    EXPECT_EQ(labels(card.fontFamilyPicker()), (QStringList{"系统=system", "圆体=rounded", "衬线=serif", "等宽=mono"}));
    EXPECT_EQ(labels(card.collapsePicker()), (QStringList{"关=off", "快=fast", "中=medium", "慢=slow"}));
    // A picker's title is the same text as its row label.
    EXPECT_EQ(card.fontSizePicker()->title(), QStringLiteral("字号"));
    EXPECT_EQ(card.collapsePicker()->title(), QStringLiteral("无人说话后收回"));
}

TEST(IslandSettingsCardTest, PicksGoThroughTheSessionAndStoredValuesShowBack)
{
    ScriptedSession session(sessionOn("island"));
    CaptionState& s = session.state();
    IslandSettingsCard card(s);
    struct Case {
        VTSegmentedPicker* picker;
        const char* label;
        const char* key;
        std::function<QString()> value;
        const char* expected;
    };
    // Each row gives the picker, the label to click, the settings key, a getter on the state and
    // the value expected.
    const std::vector<Case> cases{
        {card.fontSizePicker(), "大", "captionFontLevel", [&] { return s.captionFontLevel(); }, "large"},
        {card.widthPicker(), "窄", "captionWidthLevel", [&] { return s.captionWidthLevel(); }, "small"},
        {card.heightPicker(), "高", "islandHeightLevel", [&] { return s.islandHeightLevel(); }, "large"},
        {card.fontFamilyPicker(), "等宽", "captionFontFamily", [&] { return s.captionFontFamily(); }, "mono"},
        {card.collapsePicker(), "关", "islandCollapseLevel", [&] { return s.islandCollapseLevel(); }, "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // All rows share one card and one session, and each pick is checked in the state, in the
        // stored settings and in the picker's selection.
        pick(c.picker, QString::fromUtf8(c.label));
        EXPECT_EQ(c.value(), QString::fromUtf8(c.expected));
        EXPECT_EQ(session.settings().string(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
        EXPECT_EQ(c.picker->selection().toString(), QString::fromUtf8(c.expected));
    }
    // The collapse pick restarts the island's collapse timer through the session.
    EXPECT_TRUE(session.surfaces().calls.contains(QStringLiteral("noteIslandActivity")));

    // A change made elsewhere shows at once and is not written back.
    session.surfaces().calls.clear();
    s.setCaptionWidthLevel(QStringLiteral("large"));
    s.setCaptionFontFamily(QStringLiteral("serif"));
    EXPECT_EQ(card.widthPicker()->level(), QStringLiteral("large"));
    EXPECT_EQ(card.fontFamilyPicker()->selection().toString(), QStringLiteral("serif"));
    // Exactly one applyWidthSelection call follows the width change.
    EXPECT_EQ(session.surfaces().calls.count(QStringLiteral("applyWidthSelection")), 1);
}

// The session's island hook answered by the island controller alone.
class IslandSurfaces final : public CaptionSurfaces {
public:
    // The controller is held by reference and not owned, so it must outlive this object, or the
    // state must drop it first, as OpenIsland's destructor does.
    explicit IslandSurfaces(IslandNotchController& island) : m_island(island) {}
    void noteIslandActivity() override { m_island.noteActivity(); }

private:
    IslandNotchController& m_island;
};

// An open island on a 1920 x 1080 screen without a housing, showing one caption.
struct OpenIsland {
    explicit OpenIsland(const char* collapseLevel = "medium") : session(sessionOn("island"))
    {
        // One complete caption gives the island a row to show.
        session.apply(QJsonDocument::fromJson(
            R"({"chunks": [{"en": "Good morning.", "zh": "早上好。", "complete": true}]})").object());
        session.state().setIslandCollapseLevel(QString::fromLatin1(collapseLevel));
        screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080))};
        BrimwellServices kit;
        kit.windows = windows.factory();
        island = std::make_unique<IslandNotchController>(session.state(), screens, session.clock(), kit);
        QObject::connect(island.get(), &IslandNotchController::windowPolicyApplied,
                         [this](QRectF frame) { frames.append(frame); });
        // From here on, the state's surface calls reach this controller, so a collapse pick ends
        // up in noteActivity.
        session.state().setSurfaces(std::make_shared<IslandSurfaces>(*island));
        island->setVisible(true);
        island->sync(true);
        session.clock().advance(1); // the kit's expand and the policy after it
    }
    // The destructor body runs before the members are destroyed, so the state lets go of
    // IslandSurfaces before the controller it refers to is destroyed.
    ~OpenIsland() { session.state().setSurfaces(nullptr); }

    ScriptedSession session;
    FakeScreenInfoSource screens;
    FakeBrimwellWindows windows;
    std::unique_ptr<IslandNotchController> island;
    QList<QRectF> frames;
};

TEST(IslandSettingsCardTest, LargeFontOnTheIslandGrowsItsWindowAtOnce)
{
    OpenIsland open;
    CaptionState& s = open.session.state();
    ASSERT_TRUE(open.island->expanded());
    // The window is 23 taller than this content height, the same margin as the 86 content in a 109
    // window.
    const double before = IslandExpandedView::contentHeight(s);
    ASSERT_FALSE(open.frames.isEmpty());
    EXPECT_DOUBLE_EQ(open.frames.last().height(), before + 23);
    IslandSettingsCard card(s);
    pick(card.fontSizePicker(), QStringLiteral("大"));
    const double after = IslandExpandedView::contentHeight(s);
    EXPECT_GT(after, before);
    // No clock step: growth is applied at once.
    EXPECT_DOUBLE_EQ(open.frames.last().height(), after + 23);
}

TEST(IslandSettingsCardTest, CollapseOffStartsNoTimer)
{
    struct Case {
        const char* label;
        std::optional<double> collapsesAfter;
    };
    // Each case starts on a level the pick changes: "快" starts on slow, the others on fast. So if
    // the "关" pick were ignored, the island would collapse at 4 s.
    for (const Case& c : {Case{"关", std::nullopt}, Case{"快", 4.0}, Case{"慢", 16.0}}) {
        SCOPED_TRACE(c.label);
        OpenIsland open(c.label == std::string("快") ? "slow" : "fast");
        CaptionState& s = open.session.state();
        IslandSettingsCard card(s);
        pick(card.collapsePicker(), QString::fromUtf8(c.label));
        const double wait = c.collapsesAfter.value_or(120);
        // The check is made 0.01 s on either side of the expected collapse; off waits 120 s.
        open.session.clock().advance(wait - 0.01);
        EXPECT_FALSE(s.islandDormant());
        open.session.clock().advance(0.02);
        EXPECT_EQ(s.islandDormant(), c.collapsesAfter.has_value());
        // The island is expanded exactly when it is not dormant.
        EXPECT_EQ(open.island->expanded(), !c.collapsesAfter.has_value());
    }
}

TEST(CaptionSizeLevelPickerTest, ReportsPicksOnlyAndKeepsUnknownLevelsUnselected)
{
    CaptionSizeLevelPicker picker(QStringLiteral("宽度"), QStringLiteral("medium"), QStringLiteral("窄"),
                                  QStringLiteral("宽"));
    QSignalSpy picked(&picker, &CaptionSizeLevelPicker::levelPicked);
    // Medium is index 1 among small, medium and large.
    EXPECT_EQ(picker.selectedIndex(), 1);
    picker.setLevel(QStringLiteral("large"));
    EXPECT_EQ(picker.selectedIndex(), 2);
    picker.setLevel(QStringLiteral("huge"));
    // An unknown level clears the selection to -1.
    EXPECT_EQ(picker.selectedIndex(), -1);
    // setLevel reports nothing; only a click emits levelPicked.
    EXPECT_EQ(picked.count(), 0);
    picker.segments().first()->click();
    ASSERT_EQ(picked.count(), 1);
    // The first segment is small, and the picker's level follows the click.
    EXPECT_EQ(picked[0][0].toString(), QStringLiteral("small"));
    EXPECT_EQ(picker.level(), QStringLiteral("small"));
}

TEST(PopoverPlacementTest, BelowTheControlElseAboveKeptOnTheScreen)
{
    const QRectF screen(0, 0, 1440, 900);
    const QSizeF body(300, 320); // 328 tall with the arrow
    struct Case {
        const char* name;
        QRectF anchor;
        QRectF frame;
        bool above;
        double arrowX;
    };
    // With room below, the frame's top is at the anchor's bottom (128), and its x is the anchor
    // centre 614 less half the width, 150, giving 464; the arrow sits at 150. At 800, 828 + 328 is
    // past 900, so the popover goes above at 800 − 328 = 472; at 544, 572 + 328 = 900 just fits
    // below. At the right edge the frame ends 6 short, 1440 − 6 − 300 = 1134, and the arrow points
    // at 1414 − 1134 = 280. At the left edge the frame is pushed to 6 and the arrow is held at 19.
    const std::vector<Case> cases{
        {"room below", QRectF(600, 100, 28, 28), QRectF(464, 128, 300, 328), false, 150},
        {"at the bottom edge: above", QRectF(600, 800, 28, 28), QRectF(464, 472, 300, 328), true, 150},
        {"exactly fits below", QRectF(600, 544, 28, 28), QRectF(464, 572, 300, 328), false, 150},
        {"near the right edge: kept inside, arrow still on the control", QRectF(1400, 100, 28, 28),
         QRectF(1134, 128, 300, 328), false, 280},
        {"at the left edge: arrow kept clear of the corner", QRectF(0, 100, 20, 28), QRectF(6, 128, 300, 328),
         false, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PopoverPlacement::Result r = PopoverPlacement::place(c.anchor, body, screen);
        EXPECT_EQ(r.frame, c.frame);
        EXPECT_EQ(r.above, c.above);
        EXPECT_DOUBLE_EQ(r.arrowX, c.arrowX);
    }
    // Room on neither side: the side with more room.
    const QSizeF tall(300, 600);
    // With 608 needed, an anchor at 500 has 372 below and 500 above, so it goes above; one at 300
    // has 572 below and 300 above, so it goes below.
    EXPECT_TRUE(PopoverPlacement::place(QRectF(600, 500, 28, 28), tall, screen).above);
    EXPECT_FALSE(PopoverPlacement::place(QRectF(600, 300, 28, 28), tall, screen).above);
}

} // namespace

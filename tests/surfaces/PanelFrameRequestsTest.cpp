// Which frame changes answer the controller's own requests.
#include "surfaces/panel/PanelFrameRequests.h"

#include <gtest/gtest.h>

namespace {

const QRect kAsked(400, 600, 720, 220);

struct MatchCase {
    const char* name;
    QRect client;
    QRect outer;
    bool answers;
};

TEST(PanelFrameRequestsTest, AnAnswerHasTheSizeAskedForAndTheClientOrFrameWhereAsked)
{
    const MatchCase cases[] = {
        {"exact", kAsked, kAsked, true},
        {"a pixel off", kAsked.translated(1, 0), kAsked.translated(1, 0), true},
        {"frame where asked, client inside the decoration", QRect(405, 625, 720, 220), QRect(400, 600, 730, 250), true},
        {"two pixels off", kAsked.translated(1, 1), kAsked.translated(1, 1), false},
        {"one pixel wider", QRect(400, 600, 721, 220), QRect(400, 600, 721, 220), false},
        {"moved elsewhere", kAsked.translated(200, -300), kAsked.translated(200, -300), false},
    };
    for (const MatchCase& c : cases) {
        PanelFrameRequests requests;
        requests.asked(kAsked);
        EXPECT_EQ(requests.answers(c.client, c.outer), c.answers) << c.name;
    }
    PanelFrameRequests none;
    EXPECT_FALSE(none.answers(kAsked, kAsked)) << "nothing asked: every change is the user's";
}

// A glide asks for a frame per step; the manager's answers may come after it
// ended, in any order, and Qt may pair the size of one with the place of another.
TEST(PanelFrameRequestsTest, LateAndMixedAnswersToAGlidesStepsAreOurs)
{
    PanelFrameRequests requests;
    const QRect steps[] = {QRect(100, 600, 700, 210), QRect(250, 600, 711, 215), QRect(400, 600, 720, 220)};
    for (const QRect& step : steps)
        requests.asked(step);
    for (const QRect& answer : {steps[2], steps[0], steps[1], QRect(steps[2].topLeft(), steps[0].size()),
                                QRect(steps[0].topLeft(), steps[2].size())})
        EXPECT_TRUE(requests.answers(answer, answer)) << answer.x() << "," << answer.y() << " " << answer.width();
    const QRect unasked(steps[0].topLeft(), QSize(730, 220));
    EXPECT_FALSE(requests.answers(unasked, unasked)) << "a size never asked for";

    // The user's move becomes the one frame known; the old requests are gone.
    const QRect moved(10, 20, 720, 220);
    requests.reset(moved);
    EXPECT_FALSE(requests.answers(steps[2], steps[2]));
    EXPECT_TRUE(requests.answers(moved, moved));
}

TEST(PanelFrameRequestsTest, OnlyTheLatestRequestsAreKept)
{
    PanelFrameRequests requests;
    const int count = int(PanelFrameRequests::kLimit) + 6;
    for (int i = 0; i < count; ++i)
        requests.asked(QRect(i, 0, 720, 220).translated(i, 0)); // two pixels apart
    EXPECT_FALSE(requests.answers(QRect(0, 0, 720, 220), QRect(0, 0, 720, 220)));
    EXPECT_TRUE(requests.answers(QRect(12, 0, 720, 220), QRect(12, 0, 720, 220)));
}

} // namespace

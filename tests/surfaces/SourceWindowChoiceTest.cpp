// Which listed window carries the sound.
#include "surfaces/panel/SourceWindowChoice.h"

#include <gtest/gtest.h>

namespace {

// Builds a window that is viewable, on desktop 0, with the given process id and outer frame, all
// other fields left at their defaults; the first case shows such a window qualifies, so each case
// changes only what it tests.
X11ClientWindow window(qint64 pid, QRect frame)
{
    X11ClientWindow w;
    w.pid = pid;
    w.viewable = true;
    w.desktop = 0;
    w.outerFrame = frame;
    return w;
}

TEST(SourceWindowChoiceTest, TheFrontQualifyingWindowOfAPlayingProcess)
{
    const QRect big(100, 100, 1200, 800);
    const QRect behind(50, 50, 900, 600);
    // Makes the big front window fail one check, so the choice must fall through to process 7's
    // window behind it.
    auto skipped = [&](auto change) {
        X11ClientWindow w = window(7, big);
        change(w);
        return QList<X11ClientWindow>{w, window(7, behind)};
    };
    struct Case {
        const char* name;
        QList<X11ClientWindow> windows;
        std::optional<QRect> source;
    };
    const Case cases[] = {
        {"front of two wins", {window(7, big), window(7, behind)}, big},
        {"another process's window in front is passed over", {window(8, big), window(7, behind)}, behind},
        {"exactly 300 x 200 is too small", {window(7, QRect(0, 0, 300, 900)), window(7, QRect(0, 0, 900, 200)),
                                            window(7, behind)}, behind},
        {"301 x 201 qualifies", {window(7, QRect(0, 0, 301, 201))}, QRect(0, 0, 301, 201)},
        {"above layer", skipped([](X11ClientWindow& w) { w.above = true; }), behind},
        {"below layer", skipped([](X11ClientWindow& w) { w.below = true; }), behind},
        {"a dock or dialog", skipped([](X11ClientWindow& w) { w.normalType = false; }), behind},
        {"not viewable", skipped([](X11ClientWindow& w) { w.viewable = false; }), behind},
        {"hidden", skipped([](X11ClientWindow& w) { w.hidden = true; }), behind},
        {"on another desktop", skipped([](X11ClientWindow& w) { w.desktop = 1; }), behind},
        {"on every desktop", {[&] { auto w = window(7, big); w.desktop = 0xFFFFFFFFL; return w; }()}, big},
        {"no desktop set", {[&] { auto w = window(7, big); w.desktop.reset(); return w; }()}, big},
        {"without a process id", skipped([](X11ClientWindow& w) { w.pid = 0; }), behind},
        {"nothing qualifies", {window(8, big)}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceWindowChoice::front(c.windows, {7}, 0), c.source) << c.name;
    // With no playing process, no window qualifies.
    EXPECT_EQ(SourceWindowChoice::front({window(7, big)}, {}, 0), std::nullopt);
}

} // namespace

// The kit's small values: styles and their resolution, hover options, the
// spring curve, the default animations and the values widgets look up.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellHoverBehavior.h"
#include "BrimwellKit/NotchEnvironment.h"
#include "BrimwellKit/SpringCurve.h"
#include "support/FakeBrimwellWindow.h"
#include "support/FakeClock.h"
#include "support/FakeScreenInfoSource.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(BrimwellStyle, ResolutionAndEquality)
{
    // notch() defaults to (15, 20) and floating() to 20; automatic() equals a default-constructed
    // style and differs from floating(0).
    EXPECT_EQ(BrimwellStyle::notch(), BrimwellStyle::notch(15, 20));
    EXPECT_FALSE(BrimwellStyle::notch() == BrimwellStyle::notch(15, 21));
    EXPECT_FALSE(BrimwellStyle::notch() == BrimwellStyle::floating(15));
    EXPECT_EQ(BrimwellStyle::floating(), BrimwellStyle::floating(20));
    EXPECT_EQ(BrimwellStyle::automatic(), BrimwellStyle());
    EXPECT_FALSE(BrimwellStyle::automatic() == BrimwellStyle::floating(0));

    struct Case {
        BrimwellStyle configured;
        bool notched;
        // Automatic resolves by whether the screen has a housing; an explicit style is kept as
        // configured.
        BrimwellStyle resolved;
    } cases[] = {
        {BrimwellStyle::automatic(), true, BrimwellStyle::notch(15, 20)},
        {BrimwellStyle::automatic(), false, BrimwellStyle::floating(20)},
        {BrimwellStyle::floating(12), true, BrimwellStyle::floating(12)},
        {BrimwellStyle::notch(10, 12), false, BrimwellStyle::notch(10, 12)},
    };
    for (const Case& c : cases) {
        // A resolved style is never automatic.
        const BrimwellStyle r = c.configured.resolved(c.notched);
        EXPECT_EQ(r, c.resolved);
        EXPECT_FALSE(r.isAuto());
    }
}

TEST(BrimwellHoverBehavior, SetOperations)
{
    using H = BrimwellHoverBehavior;
    // Bits from the rawValues: All is 7, and All minus KeepVisible is 6, so KeepVisible is 1; with
    // IncreaseShadow 5 - 1 = 4, HapticFeedback is 2.
    EXPECT_EQ(H(H::All).rawValue(), 7);
    EXPECT_EQ(H({H::KeepVisible, H::IncreaseShadow}).rawValue(), 5);
    EXPECT_TRUE(H().isEmpty());
    const H kv = H::KeepVisible;
    const H ks = H({H::KeepVisible, H::HapticFeedback});
    EXPECT_EQ(kv.united(H::IncreaseShadow).rawValue(), 5);
    EXPECT_EQ(ks.intersected(H::All), ks);
    // {KeepVisible, HapticFeedback} against {HapticFeedback, IncreaseShadow}: the shared
    // HapticFeedback drops out, leaving 1 + 4 = 5.
    EXPECT_EQ(ks.symmetricDifference(H({H::HapticFeedback, H::IncreaseShadow})).rawValue(), 5);
    EXPECT_EQ(H(H::All).subtracting(kv).rawValue(), 6);
    EXPECT_TRUE(kv.isSubset(ks));
    EXPECT_TRUE(ks.isSuperset(kv));
    EXPECT_TRUE(kv.isDisjoint(H::HapticFeedback));
    EXPECT_FALSE(ks.contains(H::IncreaseShadow));

    H h;
    // insert and remove return whether they changed the set: a second insert or remove of the same
    // option returns false.
    EXPECT_TRUE(h.insert(H::HapticFeedback));
    EXPECT_FALSE(h.insert(H::HapticFeedback));
    EXPECT_TRUE(h.remove(H::HapticFeedback));
    EXPECT_FALSE(h.remove(H::HapticFeedback));
    EXPECT_TRUE(h.isEmpty());
}

TEST(SpringCurve, SettlesAndOvershootsByDamping)
{
    // valueAt takes time in seconds; eased takes a fraction of the duration, so eased(1.0) is the
    // settled value.
    const SpringCurve critical(0.4, 1.0);
    const SpringCurve bouncy(0.4, 0.7);
    EXPECT_EQ(critical.valueAt(0), 0);
    EXPECT_NEAR(critical.eased(1.0), 1.0, 1e-9);
    // A critically damped spring never passes 1; an under-damped one does.
    double criticalMax = 0, bouncyMax = 0;
    // Sampled every 5 ms for 2 s, long enough for any overshoot of a 0.4 s response to show.
    for (double t = 0; t < 2; t += 0.005) {
        criticalMax = std::max(criticalMax, critical.valueAt(t));
        bouncyMax = std::max(bouncyMax, bouncy.valueAt(t));
    }
    EXPECT_LE(criticalMax, 1.0);
    EXPECT_GT(bouncyMax, 1.01);
    // Settling: within 0.1 % from duration() on, and a response of 0.4 takes well under 2 s.
    for (const SpringCurve& s : {critical, bouncy, SpringCurve(0.5, 1.0), SpringCurve(0.4, 1.3)}) {
        EXPECT_GT(s.duration(), 0.2);
        EXPECT_LT(s.duration(), 2.0);
        for (double t = s.duration(); t < s.duration() + 1; t += 0.01)
            EXPECT_NEAR(s.valueAt(t), 1.0, 0.001);
    }
    // The Qt easing curve follows the spring.
    const QEasingCurve e = bouncy.easing();
    for (double p : {0.1, 0.25, 0.5, 0.9})
        EXPECT_NEAR(e.valueForProgress(p), bouncy.eased(p), 0.02) << p;
}

TEST(SpringCurve, RestTimeIsTheLastMomentOffByTheTolerance)
{
    for (const SpringCurve& s : {SpringCurve(0.5, 1.0), SpringCurve(0.48, 0.86), SpringCurve(0.4, 0.7), SpringCurve(0.4, 1.3)}) {
        // At 0.001 the rest time is the duration, the 0.1 % settling bound above; larger
        // tolerances give earlier or equal rest times.
        EXPECT_EQ(s.restTime(0.001), s.duration());
        double previous = s.duration();
        for (double tolerance : {0.005, 0.02, 0.1}) {
            const double rest = s.restTime(tolerance);
            EXPECT_LE(rest, previous) << tolerance;
            previous = rest;
            // Within the tolerance from then on, and off by more just before.
            for (double t = rest; t < s.duration() + 1; t += 0.005)
                EXPECT_NEAR(s.valueAt(t), 1.0, tolerance) << s.response() << " " << s.dampingFraction() << " " << t;
            // 2 ms before the rest time the value is still outside the tolerance, so the rest time
            // is the last moment off by the tolerance, not just any moment within it.
            EXPECT_GT(std::abs(1.0 - s.valueAt(rest - 0.002)), tolerance) << tolerance;
        }
    }
}

TEST(Brimwell, DefaultAnimationsFollowTheConfiguredStyle)
{
    FakeScreenInfoSource screens;
    FakeBrimwellWindows windows;
    FakeClock clock;
    auto presenter = [&](BrimwellStyle style) {
        BrimwellServices services;
        services.screens = &screens;
        services.windows = windows.factory();
        services.sleep = [&clock](std::chrono::milliseconds d) { return clock.sleepFor(d); };
        // A null factory with the single-view constructor: default animations need no widgets or
        // panels.
        return std::make_unique<Brimwell>(BrimwellHoverBehavior(), style, nullptr, services);
    };
    struct Case {
        BrimwellStyle style;
        double openingDamping;
    } cases[] = {
        {BrimwellStyle::notch(), 0.7},
        {BrimwellStyle::floating(), 0.85},
        {BrimwellStyle::automatic(), 0.85}, // even on a screen with a housing
    };
    for (const Case& c : cases) {
        auto p = presenter(c.style);
        EXPECT_EQ(p->effectiveOpeningAnimation(), SpringCurve(0.4, c.openingDamping));
        EXPECT_EQ(p->effectiveClosingAnimation(), SpringCurve(0.4, 1.0));
        EXPECT_EQ(p->effectiveConversionAnimation(), SpringCurve(0.4, 0.85));
        // A configured opening animation replaces the style's default.
        p->transitionConfiguration.openingAnimation = SpringCurve(0.3, 0.5);
        EXPECT_EQ(p->effectiveOpeningAnimation(), SpringCurve(0.3, 0.5));
    }
}

TEST(NotchEnvironment, LooksUpTheParentsAndDefaults)
{
    QWidget root;
    auto* slot = new QWidget(&root);
    auto* label = new QWidget(slot);
    QWidget outside;
    // A widget with no values set on itself or its parents gets the automatic style and the
    // Expanded section.
    EXPECT_EQ(NotchEnvironment::style(&outside), BrimwellStyle::automatic());
    EXPECT_EQ(NotchEnvironment::section(&outside), BrimwellSection::Expanded);

    NotchEnvironment::setStyle(&root, BrimwellStyle::notch(15, 20));
    NotchEnvironment::setSection(slot, BrimwellSection::CompactTrailing);
    // Lookup walks up the parents: the label takes the style from root and the section from slot.
    EXPECT_EQ(NotchEnvironment::style(label), BrimwellStyle::notch(15, 20));
    EXPECT_EQ(NotchEnvironment::section(label), BrimwellSection::CompactTrailing);
    // A value set on a child is not seen by its parent.
    EXPECT_EQ(NotchEnvironment::section(&root), BrimwellSection::Expanded);
}

} // namespace

#pragma once
// Qt's animations on a test's own clock: while one of these lives, every
// animation in the process moves only when the test steps it.
#include <QAnimationDriver>
#include <QCoreApplication>

class SteppedAnimationDriver : public QAnimationDriver {
public:
    SteppedAnimationDriver() { install(); }
    ~SteppedAnimationDriver() override { uninstall(); }

    // Moves the clock on and gives the running animations a frame.
    void step(int ms)
    {
        // Animations that were started join at the next turn of the loop.
        QCoreApplication::sendPostedEvents();
        m_elapsed += ms;
        advance();
    }

    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

/*
 * Each fake panel writes into a Record that it shares with the factory's list, so a test can still
 * read a panel's screen, resolved style, calls and last opacity after the presenter has dropped or
 * closed it. The factory lambda is the only place records are made, and it appends each one to
 * built before handing the panel out.
 */
#pragma once
// Panels of a presenter without windows: each records what the presenter did
// to it as lines ("front", "opacity 0", "fade 1 150", "close"), and the
// factory keeps every panel it built, closed ones included.
#include "BrimwellKit/BrimwellWindow.h"

#include <QStringList>

#include <memory>
#include <vector>

class FakeBrimwellWindow final : public BrimwellWindow {
public:
    struct Record {
        QString screen;
        BrimwellStyle style;
        QStringList calls;
        bool closed = false;
        bool front = false;
        double opacity = 1;
    };
    // The record is shared, not owned: both the window and FakeBrimwellWindows::built hold it, so
    // the record outlives the window.
    explicit FakeBrimwellWindow(std::shared_ptr<Record> r) : m_r(std::move(r)) {}

    QString screenName() const override { return m_r->screen; }
    void orderFront() override
    {
        m_r->front = true;
        m_r->calls.append(QStringLiteral("front"));
    }
    void setOpacity(double o) override
    {
        m_r->opacity = o;
        m_r->calls.append(QStringLiteral("opacity %1").arg(o));
    }
    // No fade is played: opacity jumps to its target at once and the easing curve is ignored, so a
    // 150 ms fade to 1 leaves opacity 1 and the line "fade 1 150".
    void animateOpacity(double to, std::chrono::milliseconds d, const QEasingCurve&) override
    {
        m_r->opacity = to;
        m_r->calls.append(QStringLiteral("fade %1 %2").arg(to).arg(d.count()));
    }
    void close() override
    {
        m_r->closed = true;
        m_r->calls.append(QStringLiteral("close"));
    }

private:
    std::shared_ptr<Record> m_r;
};

struct FakeBrimwellWindows {
    std::vector<std::shared_ptr<FakeBrimwellWindow::Record>> built;

    // The lambda captures this, so these FakeBrimwellWindows must outlive every presenter given
    // the factory.
    BrimwellWindowFactory factory()
    {
        return [this](Brimwell&, const ScreenInfo& screen, const BrimwellStyle& resolved) {
            auto r = std::make_shared<FakeBrimwellWindow::Record>();
            r->screen = screen.name;
            r->style = resolved;
            built.push_back(r);
            return std::make_unique<FakeBrimwellWindow>(r);
        };
    }
    // Needs at least one built panel; back() on an empty vector is undefined.
    FakeBrimwellWindow::Record& last() { return *built.back(); }
    // close() is the only call that marks a record closed, so this counts panels that were built
    // and not closed.
    int open() const
    {
        int n = 0;
        for (const auto& r : built)
            n += r->closed ? 0 : 1;
        return n;
    }
};

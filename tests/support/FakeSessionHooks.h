/*
 * Two recorders: FakeCaptionSurfaces turns each surface call into a text line with its flags
 * spelled out, so a test can compare whole call sequences as strings, and FakeShellHooks keeps the
 * sections and privacy panes it was asked to open, in order. Neither does anything else.
 */
#pragma once
// The hooks of the caption surfaces and the shell for tests: each call is
// recorded as a line ("applyAppearance", "switchSurface true true").
#include "session/ports/CaptionSurfaces.h"
#include "session/ports/ShellHooks.h"

#include <QStringList>

class FakeCaptionSurfaces final : public CaptionSurfaces {
public:
    QStringList calls;
    void switchSurface(bool showIfRunning, bool force) override
    {
        // Flags follow the parameter order: switchSurface(true, false) records "switchSurface true
        // false".
        calls.append(QStringLiteral("switchSurface %1 %2").arg(flag(showIfRunning), flag(force)));
    }
    void applyWidthSelection() override { calls.append(QStringLiteral("applyWidthSelection")); }
    void applyAppearance() override { calls.append(QStringLiteral("applyAppearance")); }
    void applySharing() override { calls.append(QStringLiteral("applySharing")); }
    void applyPlacement(bool force, bool always) override
    {
        calls.append(QStringLiteral("applyPlacement %1 %2").arg(flag(force), flag(always)));
    }
    void followSource() override { calls.append(QStringLiteral("followSource")); }
    void noteIslandActivity() override { calls.append(QStringLiteral("noteIslandActivity")); }
    void show() override { calls.append(QStringLiteral("show")); }
    void hide() override { calls.append(QStringLiteral("hide")); }

private:
    static QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
};

class FakeShellHooks final : public ShellHooks {
public:
    // Duplicates are kept, so opening one section twice shows up twice.
    QList<MainSection> openedSections;
    QStringList openedPanes;
    void openMainWindow(MainSection section) override { openedSections.append(section); }
    void openPrivacySettings(const QString& pane) override { openedPanes.append(pane); }
};

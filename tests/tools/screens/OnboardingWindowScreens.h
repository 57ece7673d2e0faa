#pragma once
// The first-run window as a whole (pager and bar, 540x460) for vt-screens.
// Header-only: every .cpp in tests/tools is a program of its own.
//
//   onboarding-0  the welcome page
//   onboarding-4  the sign-in page signed out (the service offers Google),
//                 with a code sent (and an error line), and signed in
//   onboarding-5  the ready page signed out and signed in
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingView.h"
#include "support/ScriptedSession.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QStringList>

#include <memory>
#include <vector>

namespace onboarding_window_screens {

inline QStringList ids()
{
    return {QStringLiteral("onboarding-0"), QStringLiteral("onboarding-4"), QStringLiteral("onboarding-5")};
}

class Sheet : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VTColor::surfaceBase().resolve(this)); }
};

struct Scene {
    const char* title;
    const char* script; // a ScriptedSession script
};

inline const char* signedOut()
{
    return R"({"preferences": {"uiLanguage": "zh-Hans"}, "state": "idle", "providers": {"google": true}})";
}

inline const char* signedIn()
{
    return R"({"preferences": {"uiLanguage": "zh-Hans", "accountEmail": "ana.lindqvist@example.com"},
               "state": "idle", "signedIn": true})";
}

inline std::vector<Scene> scenes(const QString& id)
{
    if (id == QLatin1String("onboarding-0"))
        return {{"WELCOME", signedOut()}};
    if (id == QLatin1String("onboarding-4"))
        return {{"SIGNED OUT (the service offers Google)", signedOut()},
                {"CODE SENT (with an error line)",
                 R"({"preferences": {"uiLanguage": "zh-Hans", "accountEmail": "ana.lindqvist@example.com"},
                     "state": "idle", "providers": {"google": true}, "codeSent": true,
                     "activationError": "验证码不对"})"},
                {"SIGNED IN", signedIn()}};
    if (id == QLatin1String("onboarding-5"))
        return {{"SIGNED OUT", signedOut()}, {"SIGNED IN", signedIn()}};
    return {};
}

// The window's content on a session of its own: a view fixed at the window's
// size, on page `page`. The sessions are kept in `keep` until exit.
inline QWidget* window(const char* script, int page, std::vector<std::shared_ptr<void>>& keep)
{
    auto session = std::make_shared<ScriptedSession>(QJsonDocument::fromJson(script).object());
    keep.push_back(session);
    // Only pages 0, 4 and 5 are drawn: the permissions page and its services are never built.
    auto* view = new OnboardingView(session->state(), [](bool) {}, PermissionServices{});
    view->setFixedSize(OnboardingController::contentWidth, OnboardingController::contentHeight);
    view->setPage(page);
    return view;
}

// The sheet of `id`; null when `id` is none of ids().
inline QWidget* sheet(const QString& id, std::vector<std::shared_ptr<void>>& keep)
{
    const std::vector<Scene> all = scenes(id);
    if (all.empty())
        return nullptr;
    const int page = id.mid(QStringLiteral("onboarding-").size()).toInt();
    auto* sheet = new Sheet;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < int(all.size()); ++i) {
        auto* caption = new VTLabel(QString::fromUtf8(all[i].title), VTColor::textTertiary());
        QFont f = caption->font();
        f.setPixelSize(11);
        f.setBold(true);
        caption->setFont(f);
        grid->addWidget(caption, 0, i);
        grid->addWidget(window(all[i].script, page, keep), 1, i);
    }
    return sheet;
}

} // namespace onboarding_window_screens

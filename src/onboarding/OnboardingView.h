#pragma once
// The first-run pager: six pages in a fixed order (welcome, UI language,
// meeting languages, permissions, sign-in, ready) above a bar with "上一步",
// the counter "n / 6" and one trailing button: "下一步", "以后再说" (on the
// sign-in page while signed out) or "完成" on the last page. The bar follows
// the session token, so signing in on the sign-in page turns "以后再说" into
// "下一步" at once.
//
// Each page sits in a scroll area inside a keyboard page "onboarding-<n>" and
// is shown from its top. Pages 0 to 3 are built afresh on every entry; the
// sign-in and ready pages once per view, so what is typed there lives as long
// as the view. Main thread.
#include "onboarding/PermissionServices.h"
#include "views/KeyboardPage.h"

#include <QWidget>

#include <functional>

class CaptionState;
class QPushButton;
class QScrollArea;
class VTButton;
class VTLabel;

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int total = 6;
    static constexpr int signInPage = 4;
    using Finish = std::function<void(bool openMain)>;

    static inline const QString previousName = QStringLiteral("vt-onboarding-previous");
    static inline const QString nextName = QStringLiteral("vt-onboarding-next");
    static inline const QString skipName = QStringLiteral("vt-onboarding-skip");
    static inline const QString finishName = QStringLiteral("vt-onboarding-finish");

    // `finish` runs with true from "完成" and with false from the ready page's try button.
    OnboardingView(CaptionState& state, Finish finish, PermissionServices permissions, QWidget* parent = nullptr);
    ~OnboardingView() override;

    int page() const { return m_page; }
    // Shows page `page` (clamped to 0 … total - 1) from its top.
    void setPage(int page);

    KeyboardPage* currentPage() const { return m_current; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The sign-in and ready pages, null until first entered.
    QWidget* signInContent() const { return m_signInPage ? m_signInPage->content() : nullptr; }
    QWidget* readyContent() const { return m_readyPage ? m_readyPage->content() : nullptr; }

    VTButton* previousButton() const { return m_previous; }
    VTButton* nextButton() const { return m_next; }
    QPushButton* skipButton() const { return m_skip; }
    VTButton* finishButton() const { return m_finish; }
    VTLabel* counterLabel() const { return m_counter; }

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildContent(int index);
    KeyboardPage* pageFor(int index);
    void updateBar();
    // The bar's buttons look their texts up again (after a change of UI language).
    void retranslate();

    CaptionState& m_state;
    Finish m_onFinish;
    PermissionServices m_permissions;
    int m_page = -1;
    QScrollArea* m_scroll;
    KeyboardPage* m_current = nullptr;
    KeyboardPage* m_signInPage = nullptr;
    KeyboardPage* m_readyPage = nullptr;
    VTButton* m_previous;
    VTLabel* m_counter;
    VTButton* m_next;
    QPushButton* m_skip;
    VTButton* m_finish;
};

#pragma once
// The one-time question of the home page whether meetings may be summarised:
// shown only while the consent is undecided. "生成会议总结" turns summaries on,
// "暂不使用" off; both are stored by the session, so the card stays away
// afterwards, also after a relaunch. Main thread.
#include <QPointer>
#include <QWidget>

class CaptionState;
class VTButton;

class SummaryConsentCard : public QWidget {
    Q_OBJECT
public:
    explicit SummaryConsentCard(CaptionState& state, QWidget* parent = nullptr);

    VTButton* enableButton() const { return m_enable; }
    VTButton* declineButton() const { return m_decline; }

private:
    void follow();

    QPointer<CaptionState> m_state;
    VTButton* m_enable;
    VTButton* m_decline;
};

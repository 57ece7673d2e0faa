#pragma once
// A compact side view of an info presenter: its leading or trailing label,
// as tall as the slot allows and as wide as it is tall.
#include <QWidget>

class BrimwellInfo;
class InfoLabelView;

class InfoCompactView final : public QWidget {
    Q_OBJECT
public:
    InfoCompactView(BrimwellInfo& info, bool leading, QWidget* parent = nullptr);

    InfoLabelView* labelView() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();

    BrimwellInfo& m_info;
    bool m_leading;
    InfoLabelView* m_label = nullptr;
};

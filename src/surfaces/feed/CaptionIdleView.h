#pragma once
// The island's idle pill: a 22 by 8 capsule and, while captions run, three
// level bars that follow the audio level. Its accessibility label says whether
// captions run and whether sound arrives.
#include "surfaces/rules/CaptionFeedLayout.h"

#include <QWidget>

class CaptionIdleView : public QWidget {
    Q_OBJECT
public:
    explicit CaptionIdleView(QWidget* parent = nullptr);
    void setLook(const CaptionFeedLayout::IdleLook& look);
    const CaptionFeedLayout::IdleLook& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CaptionFeedLayout::IdleLook m_look;
};

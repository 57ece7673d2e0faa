#pragma once
// A bar over the captions: a symbol, a text, a flexible gap, an optional action
// button and an optional close button, on surfaceRaised (14 by 8 inside). It
// slides in from the top edge and out again with a blur.
#include <QWidget>

class CaptionSymbolButton;
class QGraphicsBlurEffect;
class QVariantAnimation;
class VTButton;
class VTDynamicColor;
class VTLabel;

class CaptionBannerBar : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        const VTDynamicColor* symbolColour = nullptr;
        QString text;            // shown as it is
        QString actionTitle;     // no action button when empty
        QString actionAccessibleName;
        bool closable = false;
    };
    explicit CaptionBannerBar(const Look& look, QWidget* parent = nullptr);

    QString symbol() const { return m_look.symbol; }
    QString text() const;
    VTButton* actionButton() const { return m_action; }
    CaptionSymbolButton* closeButton() const { return m_close; }

    // Slides in (from height 0, blurred) or out, then hides; `progress` 0 is
    // out of view, 1 in place. finish() jumps to the end of a running slide.
    void slideIn();
    void slideOut();
    void finish();
    bool leaving() const { return m_leaving; }

Q_SIGNALS:
    void actionPressed();
    void closePressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setProgress(double progress);
    // Runs the slide from one progress to another (blurred on the way).
    void slide(double from, double to);

    Look m_look;
    VTLabel* m_text = nullptr;
    VTButton* m_action = nullptr;
    CaptionSymbolButton* m_close = nullptr;
    QGraphicsBlurEffect* m_blur = nullptr;
    QVariantAnimation* m_slide = nullptr;
    bool m_leaving = false;
};

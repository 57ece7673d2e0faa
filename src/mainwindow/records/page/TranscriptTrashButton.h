#pragma once
// A row's trash button: 20 x 20, the trash symbol in the error colour,
// accessible name and tooltip "删除". It never takes keyboard focus, and a
// click on it leaves the focus where it was. It is drawn and clickable only
// while revealed (the pointer is over its row); otherwise clicks at its place
// go to the row beneath.
#include "foundation/ui/VTButton.h"

class TranscriptTrashButton : public VTButton {
    Q_OBJECT
public:
    static constexpr int side = 20;

    explicit TranscriptTrashButton(QWidget* parent = nullptr);

    bool isRevealed() const { return m_revealed; }
    void setRevealed(bool revealed);
    // A busy record's button is disabled and says why.
    void setBusy(bool busy);

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void keepFocusWhereItWas();

    bool m_revealed = false;
};

#pragma once
// The application icon as a square picture of a fixed side, drawn as vectors
// at every scale; decoration only, so assistive technologies skip it.
#include <QWidget>

class BrandImage : public QWidget {
    Q_OBJECT
public:
    explicit BrandImage(int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

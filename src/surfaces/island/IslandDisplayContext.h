#pragma once
// The island screen's geometry as the island views read it: the screen's whole
// frame (bottom-left coordinates), the housing's width and the side inset of
// the shape hosting the content (30 with a housing, 15 elsewhere). Each
// setter signals only when the value really changes. Main thread.
#include <QObject>
#include <QRectF>

class IslandDisplayContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(QRectF visibleFrame READ visibleFrame WRITE setVisibleFrame NOTIFY visibleFrameChanged)
    Q_PROPERTY(double notchWidth READ notchWidth WRITE setNotchWidth NOTIFY notchWidthChanged)
    Q_PROPERTY(double hostSideInset READ hostSideInset WRITE setHostSideInset NOTIFY hostSideInsetChanged)
public:
    using QObject::QObject;

    QRectF visibleFrame() const { return m_visibleFrame; }
    double notchWidth() const { return m_notchWidth; }
    double hostSideInset() const { return m_hostSideInset; }
    void setVisibleFrame(const QRectF& frame);
    void setNotchWidth(double width);
    void setHostSideInset(double inset);

Q_SIGNALS:
    void visibleFrameChanged();
    void notchWidthChanged();
    void hostSideInsetChanged();

private:
    QRectF m_visibleFrame;
    double m_notchWidth = 0;
    double m_hostSideInset = 15;
};

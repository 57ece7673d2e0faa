/*
 * Stores the island screen's geometry for the island views; each setter emits its signal only when
 * the new value differs, so repeated values never make listeners recompute.
 */
#include "surfaces/island/IslandDisplayContext.h"

void IslandDisplayContext::setVisibleFrame(const QRectF& frame)
{
    if (frame == m_visibleFrame)
        return;
    m_visibleFrame = frame;
    Q_EMIT visibleFrameChanged();
}

void IslandDisplayContext::setNotchWidth(double width)
{
    if (width == m_notchWidth)
        return;
    m_notchWidth = width;
    Q_EMIT notchWidthChanged();
}

void IslandDisplayContext::setHostSideInset(double inset)
{
    if (inset == m_hostSideInset)
        return;
    m_hostSideInset = inset;
    Q_EMIT hostSideInsetChanged();
}

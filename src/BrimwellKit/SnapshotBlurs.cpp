/*
 * Caches blurred copies of one pixmap by box size. A new cacheKey clears everything, the
 * premultiplied source is converted once, and each box size is blurred once.
 */
#include "BrimwellKit/SnapshotBlurs.h"

#include "BrimwellKit/ViewTransition.h"

SnapshotBlurs::Blurred SnapshotBlurs::of(const QPixmap& snapshot, double radius)
{
    if (snapshot.cacheKey() != m_key) {
        clear();
        m_key = snapshot.cacheKey();
    }
    // Radii 9.5 and 10 both give box 6 and pad 18, so they share one image.
    const int box = blurBox(radius);
    const int pad = blurReach(radius); // room for all of the spread
    for (const auto& [size, image] : m_byBox) {
        if (size == box)
            return {image, pad};
    }
    if (m_source.isNull())
        m_source = snapshot.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage image = boxBlurredImage(m_source, box, pad);
    m_byBox.emplace_back(box, image);
    ++m_blurs;
    return {image, pad};
}

void SnapshotBlurs::clear()
{
    m_key = 0;
    m_source = QImage();
    m_byBox.clear();
}

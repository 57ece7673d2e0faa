#pragma once
// The blurred pictures of one snapshot while it arrives or leaves. A
// transition's blur radius falls from 10 to 0 over a dozen frames or more, yet
// the blur only has a handful of box sizes, so each is worked out once per
// snapshot instead of once per frame.
#include <QImage>
#include <QPixmap>

#include <vector>

class SnapshotBlurs {
public:
    struct Blurred {
        QImage image; // the snapshot with room for the spread
        int pad = 0;  // pixels of that room on each side
    };

    // `snapshot` blurred by `radius` (at least 0.5). Another snapshot than
    // the last one asked about starts afresh.
    Blurred of(const QPixmap& snapshot, double radius);
    // Lets go of the pictures (the transition is over).
    void clear();
    // Blurs worked out since this was made (tests).
    int blurs() const { return m_blurs; }

private:
    qint64 m_key = 0;
    QImage m_source; // the snapshot as premultiplied ARGB
    std::vector<std::pair<int, QImage>> m_byBox;
    int m_blurs = 0;
};

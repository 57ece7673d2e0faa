#pragma once
// The segment ids whose source text is unfolded, one set for every item of a
// detail view: unfolding a segment under one item unfolds it under all.
#include <QObject>
#include <QSet>
#include <QString>

class ExpandedSourceSet : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool contains(const QString& segmentID) const { return m_ids.contains(segmentID); }
    const QSet<QString>& ids() const { return m_ids; }
    // Removes the id when it is there, adds it otherwise.
    void toggle(const QString& segmentID)
    {
        if (!m_ids.remove(segmentID))
            m_ids.insert(segmentID);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QSet<QString> m_ids;
};

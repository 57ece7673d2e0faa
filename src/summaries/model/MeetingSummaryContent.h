#pragma once
// The structured summary of a meeting: six sections of items, each item
// resting on the transcript segments it was drawn from.
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// A reference from a summary item to the segment it rests on.
struct SummarySourceRef {
    QString segmentID;
    qint64 startSeconds = 0; // the segment's start second; validation compares the two

    bool operator==(const SummarySourceRef&) const = default;
};

inline size_t qHash(const SummarySourceRef& ref, size_t seed = 0)
{
    return qHashMulti(seed, ref.segmentID, ref.startSeconds);
}

// One item of a section.
struct SummaryBlock {
    QString id; // chosen by the service
    QString text;
    QList<SummarySourceRef> sourceRefs; // at least one in an accepted answer

    bool operator==(const SummaryBlock&) const = default;
};

// One agreed task.
struct SummaryActionItem {
    QString id;
    QString text;
    std::optional<QString> owner;    // free text
    std::optional<QString> deadline; // free text
    QList<SummarySourceRef> sourceRefs;

    bool operator==(const SummaryActionItem&) const = default;
};

// All six sections are always present; an empty section is an empty list.
// Section caps are enforced on answers (MeetingSummaryValidation).
struct MeetingSummaryContent {
    QList<SummaryBlock> overview;      // what the meeting is about (at most 2)
    QList<SummaryBlock> currentState;  // where the discussion stands (8)
    QList<SummaryBlock> decisions;     // decisions taken (20)
    QList<SummaryActionItem> actionItems; // tasks agreed (20)
    QList<SummaryBlock> personalItems; // items about the user, named by an alias (20)
    QList<SummaryBlock> openQuestions; // questions left open (20)

    bool isEmpty() const
    {
        return overview.isEmpty() && currentState.isEmpty() && decisions.isEmpty() && actionItems.isEmpty()
            && personalItems.isEmpty() && openQuestions.isEmpty();
    }

    bool operator==(const MeetingSummaryContent&) const = default;
};

/*
 * Wraps VTSegmentedPicker with three fixed values and turns its selectionChanged into
 * levelPicked(), except while setLevel() runs.
 */
#include "surfaces/controls/CaptionSizeLevelPicker.h"

#include "foundation/L10n.h"

CaptionSizeLevelPicker::CaptionSizeLevelPicker(const QString& title, const QString& level, const QString& low,
                                               const QString& high, QWidget* parent)
    : VTSegmentedPicker(title, levelOptions(low, high), parent)
{
    // This runs before the connect below, and setLevel() sets m_quiet as well, so the initial
    // level is never reported.
    setLevel(level);
    connect(this, &VTSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
        if (!m_quiet)
            Q_EMIT levelPicked(value.toString());
    });
}

QList<VTSegmentedPicker::Option> CaptionSizeLevelPicker::levelOptions(const QString& low, const QString& high)
{
    return {{L10n::tr(low), QStringLiteral("small")},
            {L10n::tr(QStringLiteral("中")), QStringLiteral("medium")},
            {L10n::tr(high), QStringLiteral("large")}};
}

QString CaptionSizeLevelPicker::level() const
{
    return selection().toString();
}

void CaptionSizeLevelPicker::setLevel(const QString& level)
{
    // m_quiet is true only while setSelection() runs, so a selectionChanged emitted during that
    // call produces no levelPicked().
    m_quiet = true;
    setSelection(level);
    m_quiet = false;
}

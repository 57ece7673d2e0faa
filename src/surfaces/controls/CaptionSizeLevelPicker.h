#pragma once
// A three-step size choice, "small", "medium" and "large", on the design
// system's segmented picker: the segments read L10n::tr(low), L10n::tr("中") and
// L10n::tr(high). The title (already looked up by the caller) names the control
// for accessibility and is not drawn; the picker adds no spacing, label or frame
// of its own.
//
// levelPicked() reports the user's picks only, never setLevel(), so a caller
// that mirrors a stored preference with setLevel() does not write it back.
// Used by the caption settings card and the settings page.
//
//   auto* font = new CaptionSizeLevelPicker(L10n::tr("字号"), state.captionFontLevel(), "小", "大");
//   connect(font, &CaptionSizeLevelPicker::levelPicked, &state, &CaptionState::setCaptionFontLevel);
//   connect(&state, &CaptionState::captionFontLevelChanged, font, [&] { font->setLevel(state.captionFontLevel()); });
#include "foundation/ui/VTSegmentedPicker.h"

class CaptionSizeLevelPicker : public VTSegmentedPicker {
    Q_OBJECT
public:
    // `low` and `high` are source texts (looked up here); `level` is the current value.
    CaptionSizeLevelPicker(const QString& title, const QString& level, const QString& low, const QString& high,
                           QWidget* parent = nullptr);

    // The selected level; a value that is none of the three selects no segment.
    QString level() const;
    void setLevel(const QString& level);

    static QList<Option> levelOptions(const QString& low, const QString& high);

Q_SIGNALS:
    void levelPicked(const QString& level);

private:
    bool m_quiet = false;
};

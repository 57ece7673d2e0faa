#pragma once
// A segmented choice among a few values: one plain button per option in a row
// on a surfaceRaised plate (radius 7, padding 2, spacing 2). The selected
// segment has a surfaceSelected fill, textPrimary text and a 1 px textPrimary
// border (radius 5); the others textSecondary on surfaceRaised with an
// invisible border of the same size. Segments share the width equally, unless
// that would shorten a title the row has room for: then each gets its own
// width and an equal part of the rest. Titles that still do not fit are
// shortened with "…" (the whole title is the segment's tooltip).
// A disabled picker draws at 0.75 opacity. The title is not drawn: it labels
// the whole control for accessibility.
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <utility>

class VTButton;

class VTSegmentedPicker : public QWidget {
    Q_OBJECT
public:
    using Option = std::pair<QString, QVariant>; // segment title, value

    VTSegmentedPicker(const QString& title, const QList<Option>& options, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QList<Option> options() const { return m_options; }
    // May hold a value that no option has: then no segment is selected.
    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& value);
    // Index of the selected segment, or -1.
    int selectedIndex() const;
    QList<VTButton*> segments() const { return m_segments; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutSegments();
    // The segments' widths in `available` px (the spacing excluded).
    QList<int> segmentWidths(int available) const;
    void applyEnabledLook();

    QString m_title;
    QList<Option> m_options;
    QVariant m_selection;
    QList<VTButton*> m_segments;
};

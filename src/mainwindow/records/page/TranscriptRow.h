#pragma once
// One row of the records list: the record's title (12 px medium, at most two
// lines, the whole title as tooltip) above its date (10 px, date only), and
// the trash button at the trailing edge, shown while the pointer is over the
// row. The row paints the selection itself: surfaceRaised, with
// surfaceSelected over it at full opacity in dark and 4/7 in light.
// objectName "vt-transcript-row-<accessibilityID>", accessible name = title.
#include "session/records/TranscriptFile.h"

#include <QWidget>

class PlainTextLabel;
class TranscriptTrashButton;
class TwoLineTitle;

class TranscriptRow : public QWidget {
    Q_OBJECT
public:
    static QString identifier(const TranscriptFile& file);

    explicit TranscriptRow(const TranscriptFile& file, QWidget* parent = nullptr);

    const TranscriptFile& file() const { return m_file; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    void setBusy(bool busy);

    TranscriptTrashButton* trashButton() const { return m_trash; }
    // The title as drawn (at most two lines).
    QString shownTitle() const;

    // The opacity of the selection overlay in an appearance.
    static qreal selectionOpacity(bool dark);

Q_SIGNALS:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    TranscriptFile m_file;
    TwoLineTitle* m_title;
    PlainTextLabel* m_date;
    TranscriptTrashButton* m_trash;
    bool m_selected = false;
    bool m_hovering = false;
};

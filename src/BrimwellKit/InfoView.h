#pragma once
// The expanded view of an info presenter: a row 40 high with the icon, the
// title over the optional description, pushed to the leading edge. Texts are
// white (the description at 50 %) on a notch, the palette's text and secondary
// text elsewhere, or the owner's one colour.
#include "BrimwellKit/BrimwellStyle.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <optional>
#include <utility>

class BrimwellInfo;
class InfoLabelView;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

class InfoView final : public QWidget {
    Q_OBJECT
public:
    explicit InfoView(BrimwellInfo& info, QWidget* parent = nullptr);

    // Title and description colours for a resolved style.
    static std::pair<QColor, QColor> textColors(const BrimwellStyle& resolved, std::optional<QColor> textColor,
                                                const QPalette& palette);

    InfoLabelView* iconView() const { return m_icon; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    QVBoxLayout* textColumn() const { return m_column; }

    static constexpr int kRowHeight = 40;

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    BrimwellInfo& m_info;
    QHBoxLayout* m_row = nullptr;
    QVBoxLayout* m_column = nullptr;
    InfoLabelView* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
};

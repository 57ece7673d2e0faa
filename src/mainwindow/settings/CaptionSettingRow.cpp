/*
 * Lays out one caption-setting row as a title label, a stretch and the given control, and presents
 * it to assistive technologies as a grouping named by the title that carries the row's stored
 * value. A factory installed once per process maps CaptionSettingRow widgets to RowAccessible,
 * which reads title() and value() from the row on demand. setValue raises a value-change event so
 * assistive tools learn of the new choice.
 */
#include "mainwindow/settings/CaptionSettingRow.h"

#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>

namespace {
class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(CaptionSettingRow* row) : QAccessibleWidget(row, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* row = static_cast<const CaptionSettingRow*>(widget());
        if (t == QAccessible::Name)
            return row->title();
        if (t == QAccessible::Value)
            return row->value();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* rowFactory(const QString& className, QObject* object)
{
    // Any other class name yields nullptr, so Qt falls back to its usual interfaces.
    if (className == QLatin1String("CaptionSettingRow") && object && object->isWidgetType())
        return new RowAccessible(static_cast<CaptionSettingRow*>(object));
    return nullptr;
}
} // namespace

CaptionSettingRow::CaptionSettingRow(const QString& title, const QString& value, QWidget* content, QWidget* parent)
    : QWidget(parent), m_title(new VTLabel(title, VTColor::textPrimary())), m_content(content), m_value(value)
{
    // The function-local static installs the factory during the first row's construction only.
    static const bool installed = [] {
        QAccessible::installFactory(rowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    // Plain text keeps a title from ever being read as markup.
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    setAccessibleName(title);
}

QString CaptionSettingRow::title() const
{
    return m_title->text();
}

void CaptionSettingRow::setValue(const QString& value)
{
    // An equal value stores nothing and raises no event.
    if (m_value == value)
        return;
    m_value = value;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

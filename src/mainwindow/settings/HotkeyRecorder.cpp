/*
 * Lays out the recorder row and runs its recording state. start installs an application-wide event
 * filter and stop removes it; hideEvent calls stop, and the destructor removes a filter still in
 * place. While the filter is installed, eventFilter hands each key press to
 * HotkeyRecorderRules::decide and acts on the outcome. refresh then redraws the button, the cancel
 * button, the hint and the warning from m_recording, m_display and the warning's text.
 */
#include "mainwindow/settings/HotkeyRecorder.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/settings/HotkeyRecorderRules.h"
#include "mainwindow/settings/SettingsSection.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace HotkeyRecorderRules;

HotkeyRecorder::HotkeyRecorder(SettingsStore& settings, HotkeyBackend backend, std::function<void()> onChange,
                               QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_backend(std::move(backend))
    , m_onChange(std::move(onChange))
    , m_display(m_backend.comboDisplay())
    , m_record(new VTButton(VTButton::Style::Quiet))
    , m_cancel(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("取消"))))
    , m_hint(settingsText(VTColor::textSecondary()))
    , m_warning(settingsText(VTColor::warning()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* title = new VTLabel(L10n::tr(QStringLiteral("组合键")), VTColor::textPrimary());
    title->setMinimumWidth(60); // wider where the language needs it
    row->addWidget(title);
    m_record->setMinimumWidth(140);
    row->addWidget(m_record);
    row->addWidget(m_cancel);
    row->addWidget(m_hint, 1);
    column->addLayout(row);
    column->addWidget(m_warning);

    // One button both starts and stops recording. While recording, the cancel button is a second
    // way out.
    connect(m_record, &VTButton::clicked, this, [this] { m_recording ? stop() : start(); });
    connect(m_cancel, &VTButton::clicked, this, &HotkeyRecorder::stop);
    refresh();
}

HotkeyRecorder::~HotkeyRecorder()
{
    if (m_recording)
        qApp->removeEventFilter(this);
}

void HotkeyRecorder::start()
{
    if (m_recording)
        return;
    m_recording = true;
    m_warning->clear();
    // The filter is installed on the application rather than on this widget, so it sees presses
    // whichever widget has focus.
    qApp->installEventFilter(this);
    refresh();
}

void HotkeyRecorder::stop()
{
    if (!m_recording)
        return;
    m_recording = false;
    qApp->removeEventFilter(this);
    refresh();
}

void HotkeyRecorder::hideEvent(QHideEvent* event)
{
    stop();
    QWidget::hideEvent(event);
}

bool HotkeyRecorder::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!m_recording || !(press || override) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A passOn decision lets the event through in both phases, so plain typing and lone modifier
    // keys keep working while recording.
    const Decision decision = decide(key->key(), key->modifiers());
    if (decision.outcome == Outcome::passOn)
        return false;
    if (override) {
        // Claim the press before any shortcut does; it comes back as a KeyPress.
        event->accept();
        return true;
    }
    switch (decision.outcome) {
    case Outcome::passOn:
        return false;
    case Outcome::cancel:
        stop();
        return true;
    case Outcome::refuse:
        // A refused press does not stop recording; refresh makes the new warning visible.
        m_warning->setText(L10n::tr(decision.warning));
        refresh();
        return true;
    case Outcome::store:
        // Both values first, then one reinstall: never the new key with the old modifiers.
        m_settings.setValue(QStringLiteral("hotkeyKeyCode"), qint64(decision.keyCode));
        m_settings.setValue(QStringLiteral("hotkeyModifiers"), qint64(decision.modifiers));
        m_backend.reinstall();
        // m_display must be updated before stop(), because stop's refresh puts m_display on the
        // button. In the other order the button would show the old combination.
        m_display = m_backend.comboDisplay();
        m_warning->clear();
        stop();
        // onChange runs last, after recording has stopped and the filter has been removed.
        if (m_onChange)
            m_onChange();
        return true;
    }
    return false;
}

void HotkeyRecorder::refresh()
{
    m_record->setText(m_recording ? L10n::tr(QStringLiteral("请按下组合键…")) : m_display);
    m_cancel->setVisible(m_recording);
    m_hint->setText(L10n::tr(hint(m_recording)));
    // The warning line takes space only while it has text. start clears it, so each recording
    // begins without a warning.
    m_warning->setVisible(!m_warning->text().isEmpty());
}

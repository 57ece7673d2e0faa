/*
 * Shows the mode picker, a detail box and a status line, in that column order. The detail box is
 * rebuilt whenever the stored mode, the input-monitoring check or, without X11, the portal trigger
 * may have changed. chooseMode and grant each reinstall the hotkey through the backend, bump
 * m_view.hotkeyTick and rebuild. A recorded combination only bumps the tick and refreshes the
 * status. The status line follows the backend's effective mode, which can differ from the stored
 * mode.
 */
#include "mainwindow/settings/HotkeySection.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/settings/HotkeyRecorder.h"
#include "mainwindow/settings/SettingsViewState.h"
#include "mainwindow/settings/SettingsSection.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "shell/HotkeyDisplayRevision.h"
#include "shell/HotkeyInForce.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

HotkeySection::HotkeySection(CaptionState& state, SettingsViewState& view, HotkeyBackend backend, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_view(view)
    , m_backend(std::move(backend))
    , m_mode(new VTSegmentedPicker(L10n::tr(QStringLiteral("方式")),
                                   {{L10n::tr(QStringLiteral("双击左 Super")), HotkeySettings::rawValue(HotkeyMode::doubleCommand)},
                                    {L10n::tr(QStringLiteral("组合键")), HotkeySettings::rawValue(HotkeyMode::combo)}}))
    , m_status(settingsText(VTColor::textTertiary(), 10))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 4, 0, 4);
    m_column->setSpacing(8);
    m_column->addWidget(m_mode);
    m_column->addWidget(m_status);
    connect(m_mode, &VTSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
        // Only a mode different from the stored one is acted on, so echoing the stored mode back
        // into the picker cannot start chooseMode again.
        const HotkeyMode chosen = HotkeySettings::mode(QJsonValue(value.toString()));
        if (m_state && chosen != HotkeySettings::mode(m_state->settings()))
            chooseMode(chosen);
    });
    if (m_backend.revision)
        connect(m_backend.revision, &HotkeyDisplayRevision::valueChanged, this, [this] {
            // Without X11 the detail depends on the portal's trigger too.
            if (m_backend.available())
                refreshStatus();
            else
                rebuild();
        });
    rebuild();
}

void HotkeySection::chooseMode(HotkeyMode mode)
{
    m_state->settings().setValue(QStringLiteral("hotkeyMode"), HotkeySettings::rawValue(mode));
    m_backend.reinstall();
    ++m_view.hotkeyTick;
    rebuild();
}

void HotkeySection::grant()
{
    m_backend.requestInputMonitoring(); // on this desktop it only answers
    m_backend.reinstall();
    ++m_view.hotkeyTick;
    rebuild();
}

void HotkeySection::rebuild()
{
    if (!m_state)
        return;
    const HotkeyMode mode = HotkeySettings::mode(m_state->settings());
    m_mode->setSelection(HotkeySettings::rawValue(mode));
    if (m_detailBox) {
        // Hiding the box first lets an old recorder's hideEvent stop it and remove its
        // application-wide filter. The box is removed with deleteLater, not deleted at once,
        // because rebuild can run from a click on m_grant, which lives inside this box.
        m_detailBox->hide(); // stops a recorder inside
        m_column->removeWidget(m_detailBox);
        m_detailBox->deleteLater();
    }
    // All three pointers are cleared before the branches run, so each one is null unless the
    // chosen branch creates it.
    m_recorder = nullptr;
    m_detail = nullptr;
    m_grant = nullptr;
    m_detailBox = new QWidget;
    auto* box = new QHBoxLayout(m_detailBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    // portalTrigger is an optional function, so an unset one counts as no trigger.
    const QString portalTrigger = m_backend.portalTrigger ? m_backend.portalTrigger() : QString();
    // The order of the branches matters: where hotkeys cannot be registered, neither the recorder
    // nor the double-tap text is shown, even when combo is stored.
    if (!m_backend.available() && !portalTrigger.isEmpty()) {
        // Bound through the desktop's shortcuts portal: the desktop owns the key.
        m_detail = settingsText(VTColor::textSecondary());
        m_detail->setText(L10n::tr(QStringLiteral("这个桌面通过系统的全局快捷键服务开关字幕，按键可在系统设置里更改。")));
        box->addWidget(m_detail, 1);
    } else if (!m_backend.available()) {
        m_detail = settingsText(VTColor::textSecondary());
        m_detail->setText(L10n::tr(QStringLiteral(
            "这个桌面不允许应用注册全局快捷键。请在系统设置的键盘快捷键里添加命令 vantorel --toggle。")));
        // The text is selectable so the command can be copied into the desktop's shortcut
        // settings.
        m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->addWidget(m_detail, 1);
    } else if (mode == HotkeyMode::combo) {
        m_recorder = new HotkeyRecorder(m_state->settings(), m_backend, [this] {
            ++m_view.hotkeyTick;
            refreshStatus();
        });
        box->addWidget(m_recorder, 1);
    } else if (m_backend.inputMonitoringGranted()) {
        m_detail = settingsText(VTColor::textSecondary());
        m_detail->setText(L10n::tr(QStringLiteral("已授权「输入监控」，双击左 Super 键开关字幕。")));
        box->addWidget(m_detail, 1);
    } else {
        m_detail = settingsText(VTColor::warning());
        // Nothing can be granted here: the double tap needs XInput2 from the
        // X server, so the button only checks again.
        m_detail->setText(L10n::tr(QStringLiteral("双击左 Super 需要带 XInput 扩展的 X11 会话，这个桌面没有 XInput；现在用 %@。"),
                                   {m_backend.comboDisplay()}));
        box->addWidget(m_detail, 1);
        m_grant = new VTButton(VTButton::Style::Link, L10n::tr(QStringLiteral("重新检查")));
        connect(m_grant, &VTButton::clicked, this, &HotkeySection::grant);
        box->addWidget(m_grant);
    }
    // Index 1 puts the box between the picker and the status line.
    m_column->insertWidget(1, m_detailBox);
    m_detailBox->show();
    refreshStatus();
}

void HotkeySection::refreshStatus()
{
    const bool available = m_backend.available();
    // The effective mode, not the stored one, decides whether a registration error can be shown.
    const bool combo = m_backend.effectiveMode() == HotkeyMode::combo;
    const QString inForce =
        HotkeyInForce::name(available, m_backend.effectiveMode(), m_backend.comboDisplay(), m_backend.doubleTapDisplay(),
                            m_backend.portalTrigger ? m_backend.portalTrigger() : QString());
    // An empty name hides the line altogether and leaves its text and colour as they were.
    if (inForce.isEmpty()) {
        m_status->hide();
        return;
    }
    // A nonzero registration error turns the line into a warning, but only while hotkeys can be
    // registered and the combination is in force.
    if (available && combo && m_backend.lastRegisterError() != 0) {
        m_status->setColour(VTColor::warning());
        m_status->setText(L10n::tr(QStringLiteral("组合键注册失败（可能被其他 app 占用），换一个")));
    } else {
        m_status->setColour(VTColor::textTertiary());
        m_status->setText(L10n::tr(QStringLiteral("当前生效：%@"), {inForce}));
    }
    m_status->show();
}

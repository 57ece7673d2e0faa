#pragma once
// The first-run pages for vt-screens, each in the states worth looking at.
// Header-only: every .cpp in tests/tools is a program of its own.
//
//   onboarding-1  the UI-language page on the scripted session
//   onboarding-2  the meeting-languages page with show-all off and on (two
//                 models installed, five to download, two chosen)
//   onboarding-3  the permissions page: all granted, system audio unconfirmed,
//                 system audio failed, no X11 session; and the hint panel for
//                 system audio and for the hotkey.
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/DropHintPanel.h"
#include "onboarding/LanguagePage.h"
#include "onboarding/MeetingLanguagesPage.h"
#include "session/CaptionState.h"
#include "support/FakeSpeechModels.h"
#include "onboarding/PermissionDropHelper.h"
#include "onboarding/PermissionsPage.h"
#include "support/FakeClock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace onboarding_screens {

inline QStringList ids()
{
    return {QStringLiteral("onboarding-1"), QStringLiteral("onboarding-2"), QStringLiteral("onboarding-3")};
}

class Sheet : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VTColor::surfaceBase().resolve(this)); }
};

inline VTLabel* caption(const QString& text)
{
    auto* label = new VTLabel(text, VTColor::textTertiary());
    QFont f = label->font();
    f.setPixelSize(11);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A probe that answers at once.
inline QCoro::Task<SystemAudioTap::PermissionProbe> answer(SystemAudioTap::PermissionProbe probe)
{
    co_return probe;
}

// The hint panels of the sheets: never shown on their own, they only draw.
inline PermissionDropHelper& quietHints()
{
    static FakeClock clock;
    static PermissionDropHelper hints(clock);
    return hints;
}

inline PermissionsPage* permissionsPage(SystemAudioTap::PermissionProbe probe, bool keysAllowed)
{
    PermissionServices services;
    services.probeAudio = [probe] { return answer(probe); };
    services.inputMonitoringGranted = [keysAllowed] { return keysAllowed; };
    services.requestInputMonitoring = [keysAllowed] { return keysAllowed; };
    services.reinstallHotkey = [] {};
    services.comboDisplay = [] { return QStringLiteral("Ctrl+Alt+K"); };
    services.hints = &quietHints();
    auto* page = new PermissionsPage(std::move(services));
    page->setFixedSize(540, 420);
    return page;
}

inline QWidget* permissionsSheet()
{
    using Evidence = SystemAudioTap::PermissionEvidence;
    auto* sheet = new Sheet;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    struct State {
        const char* title;
        SystemAudioTap::PermissionProbe probe;
        bool keys;
    };
    const State states[] = {
        {"ALL GRANTED", {Evidence::verified, {}}, true},
        {"SYSTEM AUDIO UNCONFIRMED (silence)", {Evidence::unconfirmed, {}}, true},
        {"SYSTEM AUDIO FAILED (no sound server)",
         {Evidence::failed, QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：Connection refused")}, true},
        {"NO X11 SESSION (keys cannot be monitored)", {Evidence::verified, {}}, false},
    };
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(caption(QString::fromLatin1(states[i].title)), (i / 2) * 2, i % 2);
        grid->addWidget(permissionsPage(states[i].probe, states[i].keys), (i / 2) * 2 + 1, i % 2);
    }
    const auto panel = [](const QString& list, const QString& whatToDo, const QString& command) {
        auto* hint = new DropHintPanel(list, whatToDo, command);
        hint->setParent(nullptr);
        hint->setWindowFlags(Qt::Widget);
        hint->setFixedSize(hint->sizeHint().expandedTo({DropHintPanel::minimumWidth, DropHintPanel::minimumHeight}));
        return hint;
    };
    grid->addWidget(caption(QStringLiteral("HINT PANEL: SYSTEM AUDIO")), 4, 0);
    grid->addWidget(panel(L10n::tr(QStringLiteral("系统音频录制")),
                          L10n::tr(QStringLiteral("请确认 PulseAudio 或 PipeWire 正在运行并有默认输出设备，播放一段声音后回到这里。")),
                          QString()),
                    5, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("HINT PANEL: HOTKEY")), 4, 1);
    grid->addWidget(panel(L10n::tr(QStringLiteral("输入监控")),
                          L10n::tr(QStringLiteral("这个桌面不允许应用监听按键。请在系统设置 › 键盘 › 自定义快捷键里添加下面的命令。")),
                          PermissionsPage::toggleCommand),
                    5, 1, Qt::AlignTop | Qt::AlignLeft);
    grid->setRowMinimumHeight(5, 180);
    return sheet;
}

inline QWidget* languageSheet(CaptionState& state)
{
    auto* sheet = new Sheet;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new LanguagePage(state);
    page->setFixedSize(540, 400);
    column->addWidget(page);
    return sheet;
}

inline QWidget* meetingLanguagesSheet(CaptionState& state)
{
    if (auto* models = dynamic_cast<FakeSpeechModels*>(&state.models())) {
        for (const char* key : {"en_us", "zh_cn"})
            models->installed.insert(QString::fromLatin1(key));
        for (const char* key : {"ja_jp", "de_de", "fr_ca", "es_mx", "pt_pt"})
            models->supported.append(QString::fromLatin1(key));
    }
    state.setMeetingLocales({QStringLiteral("en_US"), QStringLiteral("fr_CA")});
    auto* sheet = new Sheet;
    auto* row = new QHBoxLayout(sheet);
    row->setContentsMargins(0, 0, 0, 0);
    for (const bool all : {false, true}) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(16, 12, 0, 0);
        column->addWidget(caption(all ? QStringLiteral("SHOW ALL ON") : QStringLiteral("SHOW ALL OFF")));
        auto* page = new MeetingLanguagesPage(state);
        page->setShowAll(all);
        // In a scroll area, as the first-run window holds its pages: the
        // whole list scrolls there.
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(page);
        scroll->setFixedSize(540, 520);
        column->addWidget(scroll);
        row->addLayout(column);
    }
    return sheet;
}

// The sheet of `id` on `state`; null when `id` is none of ids().
inline QWidget* sheet(const QString& id, CaptionState& state)
{
    if (id == QLatin1String("onboarding-1"))
        return languageSheet(state);
    if (id == QLatin1String("onboarding-2"))
        return meetingLanguagesSheet(state);
    if (id == QLatin1String("onboarding-3"))
        return permissionsSheet();
    return nullptr;
}

} // namespace onboarding_screens

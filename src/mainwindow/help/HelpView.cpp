/*
 * Lays out the help page as titled boxes in a scroll area, with two of the usage lines filled from
 * runtime values. The hotkey line is rewritten whenever the global hotkey's display revision
 * changes. The records-folder line is set during construction and again on every show. The rerun
 * button calls the injected callback or, by default, the shell's rerun hook when one is set.
 */
#include "mainwindow/help/HelpView.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/PageScrollArea.h"
#include "mainwindow/help/AboutView.h"
#include "mainwindow/help/HelpTexts.h"
#include "mainwindow/home/HomeGroupBox.h"
#include "session/CaptionState.h"
#include "shell/GlobalHotkey.h"
#include "shell/ShellLog.h"
#include "shell/VantorelApp.h"

#include <QVBoxLayout>

namespace {

VTLabel* boxText(const QString& text, const VTDynamicColor& colour)
{
    auto* label = new VTLabel(text, colour);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

HomeGroupBox* box(const char* title)
{
    // The title arrives as UTF-8 bytes and is translated when the box is made.
    return new HomeGroupBox({}, L10n::tr(QString::fromUtf8(title)));
}

} // namespace

HelpView::HelpView(QWidget* parent, Rerun rerun)
    : QWidget(parent)
    , m_rerun(new VTButton(VTButton::Style::Link, L10n::tr(QStringLiteral("重新运行首次引导"))))
    , m_about(new AboutView)
{
    auto* page = new QWidget;
    QFont body = page->font();
    body.setPixelSize(13);
    page->setFont(body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 0, 32, 32);
    column->setSpacing(16);

    HomeGroupBox* usage = box("怎么用");
    // Order matters: hotkeyStep() and recordsStep() read entries 1 and 3, which start empty and
    // are filled by the refresh methods.
    m_usage = {
        boxText(L10n::tr(QStringLiteral("1. 开会前在「语言」里选好会议语言和译文语言。")), VTColor::textPrimary()),
        boxText({}, VTColor::textPrimary()),
        boxText(L10n::tr(QStringLiteral("3. 字幕默认显示在屏幕顶部的灵动岛，也可在托盘面板的「字幕位置」切到桌面窗口。")),
                VTColor::textPrimary()),
        boxText({}, VTColor::textPrimary()),
        boxText(L10n::tr(QStringLiteral("只字幕你听到的声音；你自己说的话不会被记录。")), VTColor::textSecondary()),
    };
    for (VTLabel* line : m_usage)
        usage->contentLayout()->addWidget(line);
    column->addWidget(usage);

    HomeGroupBox* privacy = box("隐私");
    privacy->contentLayout()->addWidget(boxText(HelpTexts::privacy(), VTColor::textPrimary()));
    column->addWidget(privacy);

    HomeGroupBox* requirements = box("系统要求");
    requirements->contentLayout()->addWidget(
        boxText(L10n::tr(QStringLiteral("Debian 12 或更新的 Linux 桌面（X11 或 Wayland），需要 PulseAudio 或 PipeWire。"
                                        "英语离线转写模型随系统提供，其他会议语言首次使用时下载一次。")),
                VTColor::textPrimary()));
    column->addWidget(requirements);

    m_rerun->setObjectName(QStringLiteral("vt-help-rerun-onboarding"));
    column->addWidget(m_rerun, 0, Qt::AlignLeft);
    // An empty Rerun is replaced by a default that reads VantorelApp::rerunOnboarding at click
    // time, so a hook set after construction still works. When no hook is set, the click only
    // logs.
    if (!rerun) {
        rerun = [] {
            if (VantorelApp::rerunOnboarding)
                VantorelApp::rerunOnboarding();
            else
                qCInfo(lcShell) << "no onboarding to rerun yet";
        };
    }
    connect(m_rerun, &VTButton::clicked, this, std::move(rerun));

    column->addWidget(m_about);
    column->addStretch();
    vtPageScrollArea(this, page);

    // Connected before the first refresh, so every later change to the hotkey display rewrites
    // step two.
    connect(&GlobalHotkey::displayRevision(), &HotkeyDisplayRevision::valueChanged, this, &HelpView::refreshHotkey);
    refreshHotkey();
    refreshRecordsFolder();
}

void HelpView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read again on each show, so the step names the folder as it is at that moment.
    refreshRecordsFolder();
}

void HelpView::refreshHotkey()
{
    hotkeyStep()->setText(HelpTexts::hotkeyStep(GlobalHotkey::inForceDisplay(), GlobalHotkey::doubleTapDisplay()));
}

void HelpView::refreshRecordsFolder()
{
    recordsStep()->setText(HelpTexts::recordsStep(CaptionState::transcriptDir()));
}

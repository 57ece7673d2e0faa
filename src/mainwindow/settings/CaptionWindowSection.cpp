/*
 * Builds the caption-window settings as a replaceable block of rows inside a fixed outer layout.
 * rebuild discards the block and creates a new one whenever the surface or the effective mode
 * changes, since those decide which rows exist. refresh copies every stored value back into the
 * existing controls when any other setting changes. Each picker is recorded with its read and
 * label functions, so refresh can walk them without knowing which row is which. m_syncing is set
 * during refresh so that change signals fired by programmatic updates are not written back to the
 * session.
 */
#include "mainwindow/settings/CaptionWindowSection.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/settings/CaptionSettingRow.h"
#include "mainwindow/settings/CaptionWindowRules.h"
#include "mainwindow/settings/SettingsSection.h"
#include "session/CaptionState.h"
#include "surfaces/controls/CaptionSizeLevelPicker.h"

#include <QSlider>
#include <QVBoxLayout>

using namespace CaptionWindowRules;

namespace {
// Slider positions are whole thousandths of opacity: 925 means 0.925.
constexpr int opacitySteps = 1000; // the slider moves in thousandths


VTSegmentedPicker* picker(const QString& title, const Choices& choices)
{
    QList<VTSegmentedPicker::Option> options;
    for (const auto& [text, value] : choices)
        options.append({L10n::tr(text), value});
    return new VTSegmentedPicker(title, options);
}

VTNativeSwitch* toggle(const QString& title)
{
    auto* control = new VTNativeSwitch(title);
    control->setControlSize(VTControlSize::Small);
    return control;
}
} // namespace

CaptionWindowSection::CaptionWindowSection(CaptionState& state, QWidget* parent) : QWidget(parent), m_state(&state)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // These two decide which rows exist, so they trigger rebuild rather than refresh.
    for (auto changed : {&CaptionState::captionSurfaceChanged, &CaptionState::effectiveModeChanged})
        connect(&state, changed, this, &CaptionWindowSection::rebuild);
    // Every other setting keeps the rows and only updates their values.
    for (auto changed : {&CaptionState::captionDisplayChanged, &CaptionState::captionWidthLevelChanged,
                         &CaptionState::islandHeightLevelChanged, &CaptionState::chunkLengthChanged,
                         &CaptionState::captionOpacityChanged, &CaptionState::captionFontLevelChanged,
                         &CaptionState::captionFontFamilyChanged, &CaptionState::islandCollapseLevelChanged,
                         &CaptionState::captionClickThroughChanged,
                         &CaptionState::captionsVisibleInScreenShareChanged})
        connect(&state, changed, this, &CaptionWindowSection::refresh);
    // Builds the first block; rebuild ends by calling refresh.
    rebuild();
}

QString CaptionWindowSection::opacityText(double opacity)
{
    // The percentage comes from opacityPercent and is truncated: 0.925 shows as 92.
    return L10n::tr(QStringLiteral("背景不透明度 %@%"), {opacityPercent(opacity)});
}

QList<CaptionSettingRow*> CaptionWindowSection::pickerRows() const
{
    QList<CaptionSettingRow*> rows;
    for (const Picker& p : m_pickers)
        rows.append(p.row);
    return rows;
}

QStringList CaptionWindowSection::rowTitles() const
{
    return m_titles;
}

CaptionSettingRow* CaptionWindowSection::pickerRow(const QString& title) const
{
    for (const Picker& p : m_pickers) {
        // The match is on the translated title the row was created with. A row that does not
        // exist, such as height off the island, gives nullptr.
        if (p.row->title() == title)
            return p.row;
    }
    return nullptr;
}

void CaptionWindowSection::addPicker(QVBoxLayout* rows, const QString& title, VTSegmentedPicker* control,
                                     std::function<QString()> read, std::function<void(const QString&)> write,
                                     std::function<QString(const QString&)> label)
{
    // The selection is set before the signal is connected, so this initial value is never written
    // back.
    control->setSelection(read());
    // The row's spoken value starts as the translated label of the current stored value.
    auto* row = new CaptionSettingRow(title, L10n::tr(label(read())), control);
    connect(control, &VTSegmentedPicker::selectionChanged, this, [this, write](const QVariant& value) {
        // Changes made during refresh are skipped, and so is any change once the session is gone.
        if (!m_syncing && m_state)
            write(value.toString());
    });
    rows->addWidget(row);
    // read and label are kept for refresh; write lives only inside the connection.
    m_pickers.append({row, control, std::move(read), std::move(label)});
    m_titles.append(title);
}

void CaptionWindowSection::addSizePicker(QVBoxLayout* rows, const char* title, const char* low, const char* high,
                                         std::function<QString()> read, std::function<void(const QString&)> write)
{
    // lowText and highText stay source texts: sizeLabel returns them as labels, and addPicker
    // translates the label.
    const QString lowText = QString::fromUtf8(low);
    const QString highText = QString::fromUtf8(high);
    const QString shown = L10n::tr(QString::fromUtf8(title));
    auto* control = new CaptionSizeLevelPicker(shown, read(), lowText, highText);
    addPicker(rows, shown, control, std::move(read),
              std::move(write), [lowText, highText](const QString& v) { return sizeLabel(v, lowText, highText); });
}

void CaptionWindowSection::rebuild()
{
    if (!m_state)
        return;
    // The old rows may hold the control whose choice brought this about: they
    // go once control is back in the event loop.
    if (m_content) {
        // Hiding and removing take the old block out of the layout at once, while deleteLater
        // delays destruction until the current signal has returned.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    // These lists and pointers referred to the old block, so they are cleared before refresh can
    // reach them again.
    m_pickers.clear();
    m_titles.clear();
    m_opacity = nullptr;
    m_opacityLabel = nullptr;
    m_clickThrough = nullptr;

    // The read and write lambdas capture the raw session pointer; every path that calls them first
    // checks m_state.
    CaptionState* s = m_state;
    const QString surface = s->captionSurface();
    const bool island = islandRows(surface, s->effectiveMode());
    const bool window = windowRows(surface);

    m_content = new QWidget;
    auto* rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(6);
    layout()->addWidget(m_content);

    // 1, 2: where captions appear.
    const QString surfaceTitle = L10n::tr(QStringLiteral("字幕位置"));
    addPicker(rows, surfaceTitle, picker(surfaceTitle, surfaceChoices()), [s] { return s->captionSurface(); },
              [s](const QString& v) { s->selectCaptionSurface(v); }, &surfaceLabel);
    // The hint is fixed from the surface at build time, and a surface change always rebuilds it.
    m_hint = settingsText(VTColor::textSecondary(), 11, L10n::tr(CaptionWindowRules::surfaceHint(surface)));
    rows->addWidget(m_hint);

    // 3: which lines.
    const QString displayTitle = L10n::tr(QStringLiteral("显示内容"));
    addPicker(rows, displayTitle, picker(displayTitle, displayChoices()), [s] { return s->captionDisplay(); },
              [s](const QString& v) { s->setCaptionDisplay(v); }, &displayLabel);
    // 4, 5: width, and the island's height.
    addSizePicker(rows, "字幕窗宽度", "窄", "宽", [s] { return s->captionWidthLevel(); },
                  [s](const QString& v) { s->setCaptionWidthLevel(v); });
    // The height row exists only when islandRows holds.
    if (island)
        addSizePicker(rows, "高度", "低", "高", [s] { return s->islandHeightLevel(); },
                      [s](const QString& v) { s->setIslandHeightLevel(v); });
    // 6, 7: how long a caption may grow.
    const QString lengthTitle = L10n::tr(QStringLiteral("字幕长度"));
    addPicker(rows, lengthTitle, picker(lengthTitle, chunkLengthChoices()), [s] { return s->chunkLength(); },
              [s](const QString& v) { s->setChunkLength(v); }, &chunkLengthLabel);
    rows->addWidget(settingsText(VTColor::textSecondary(), 11, L10n::tr(QStringLiteral("更长 = 一句更完整、更连贯，但每句晚出 1～2 秒。"))));

    // 8: the desktop window's background.
    if (window) {
        m_opacityLabel = new VTLabel(QString(), VTColor::textPrimary());
        m_opacityLabel->setTextFormat(Qt::PlainText);
        rows->addWidget(m_opacityLabel);
        m_opacity = new QSlider(Qt::Horizontal);
        m_opacity->setObjectName(QStringLiteral("vt-caption-opacity"));
        // The range 600 to 1000 means opacity 0.6 to 1.0; a page step of 10 moves 0.01.
        m_opacity->setRange(int(0.6 * opacitySteps), opacitySteps);
        m_opacity->setSingleStep(1);
        m_opacity->setPageStep(10);
        m_opacity->setFocusPolicy(Qt::StrongFocus);
        VTFocusRing::attach(m_opacity, 6);
        connect(m_opacity, &QSlider::valueChanged, this, [this](int value) {
            if (!m_syncing && m_state)
                m_state->setCaptionOpacity(double(value) / opacitySteps);
        });
        rows->addWidget(m_opacity);
        // The slider's entry in m_titles is its objectName, not a translated title.
        m_titles.append(m_opacity->objectName());
    }

    // 9, 10, 11: the translation's size and face; how fast the island folds away.
    addSizePicker(rows, "译文字号", "小", "大", [s] { return s->captionFontLevel(); },
                  [s](const QString& v) { s->setCaptionFontLevel(v); });
    const QString familyTitle = L10n::tr(QStringLiteral("字体"));
    addPicker(rows, familyTitle, picker(familyTitle, fontFamilyChoices()), [s] { return s->captionFontFamily(); },
              [s](const QString& v) { s->setCaptionFontFamily(v); }, &fontFamilyLabel);
    if (island) {
        const QString collapseTitle = L10n::tr(QStringLiteral("无人说话后收回"));
        addPicker(rows, collapseTitle, picker(collapseTitle, collapseChoices()),
                  [s] { return s->islandCollapseLevel(); }, [s](const QString& v) { s->setIslandCollapseLevel(v); },
                  &collapseLabel);
    }

    // 12: click-through of the compact desktop captions.
    if (window) {
        m_clickThrough = toggle(L10n::tr(QStringLiteral("紧凑字幕点击穿透（鼠标直接点到下面的窗口）")));
        // Each change of the switch goes straight to the session.
        connect(m_clickThrough, &VTNativeSwitch::changed, this, [this](bool on) {
            if (m_state)
                m_state->setCaptionClickThrough(on);
        });
        rows->addWidget(m_clickThrough);
        rows->addWidget(settingsText(VTColor::textSecondary(), 11, L10n::tr(QStringLiteral(
            "仅桌面紧凑字幕生效，开启后无法点击工具条或拖动窗口。可在这里关闭；停止字幕也可用托盘菜单或快捷键。"))));
        m_titles.append(m_clickThrough->accessibleLabel());
    }

    // 13: screen sharing, which this desktop cannot honour: captions always
    // appear in a share, so the switch shows on and cannot be changed.
    m_screenShare = toggle(L10n::tr(QStringLiteral("允许字幕窗出现在屏幕共享中")));
    // Always on and disabled; no session value is read or written for this switch, and refresh
    // never touches it.
    m_screenShare->setChecked(true);
    m_screenShare->setEnabled(false);
    rows->addWidget(m_screenShare);
    m_screenShareNote = settingsText(VTColor::textSecondary(), 11, 
        L10n::tr(QStringLiteral("Linux 桌面无法把字幕窗排除在屏幕共享之外：共享整个屏幕时，对方会看到字幕。")));
    rows->addWidget(m_screenShareNote);
    // m_titles follows the visual order of the titled controls.
    m_titles.append(m_screenShare->accessibleLabel());

    m_content->show();
    // Fills the values left empty at build time, such as the slider position and the opacity
    // label.
    refresh();
}

void CaptionWindowSection::refresh()
{
    if (!m_state)
        return;
    // Set for the whole pass, so every setter below runs without writing back.
    m_syncing = true;
    for (const Picker& p : m_pickers) {
        const QString value = p.read();
        p.picker->setSelection(value);
        // Each row's spoken value follows the stored value; setValue raises an event only on a
        // real change.
        p.row->setValue(L10n::tr(p.label(value)));
    }
    const double opacity = m_state->captionOpacity();
    if (m_opacity) {
        // qRound picks the nearest thousandth: 0.9254 gives 925.
        m_opacity->setValue(qRound(opacity * opacitySteps));
        // m_opacityLabel is created together with m_opacity, so one check covers both.
        m_opacityLabel->setText(opacityText(opacity));
        m_opacity->setAccessibleName(opacityText(opacity));
    }
    if (m_clickThrough)
        m_clickThrough->setChecked(m_state->captionClickThrough());
    // Cleared only after every control is updated, so later user changes are written again.
    m_syncing = false;
}

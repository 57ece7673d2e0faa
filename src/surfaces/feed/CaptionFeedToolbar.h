#pragma once
// The caption feed's toolbar: pause or resume, stop, compact captions and the
// caption settings card, in that order, as 12-px symbols on a translucent
// capsule. Pause and stop are absent (not disabled) while captions are not
// running; pause is disabled while a resume or a meeting-language switch is
// under way. Each button's tooltip and accessible name are the same text.
//
// Pause, stop and compact act on the session directly (stop with the reason
// "已停止", then the surfaces hide in the same click); the settings button only
// asks the feed to toggle its card (settingsPressed), and the feed opens and
// closes the card's popover through setSettingsOpen().
// Main thread; the session must outlive the toolbar.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class CaptionSettingsPopover;
class CaptionState;
class CaptionSymbolButton;

class CaptionFeedToolbar : public QWidget {
    Q_OBJECT
public:
    // In tab order.
    enum class Action { pause, stop, compact, settings };
    Q_ENUM(Action)

    static constexpr double symbolSize = 12;

    explicit CaptionFeedToolbar(CaptionState& state, QWidget* parent = nullptr);
    ~CaptionFeedToolbar() override;

    CaptionSymbolButton* button(Action action) const { return m_buttons[std::size_t(action)]; }
    // The buttons present now, left to right.
    QList<Action> presentActions() const;
    // Which button has the keyboard focus.
    std::optional<Action> focusedAction() const;

    // Opens the settings popover below (or above) the settings button, or closes it.
    void setSettingsOpen(bool open);
    bool settingsOpen() const;
    CaptionSettingsPopover* popover() const;
    // The drawn capsule, in the toolbar's coordinates (the rest is transparent padding).
    QRect capsuleRect() const;

Q_SIGNALS:
    void settingsPressed();
    // The popover closed by itself (a click outside, Escape, its window hidden).
    void settingsDismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void press(Action action);

    CaptionState& m_state;
    std::array<CaptionSymbolButton*, 4> m_buttons{};
    QPointer<CaptionSettingsPopover> m_popover;
    bool m_closing = false;
};

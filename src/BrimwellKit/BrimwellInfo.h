#pragma once
// A ready-made presenter for a short notice: an icon, a title and an optional
// description in the expanded state, a label on each side of the housing in
// the compact state. The owner passes texts (already looked up) and labels
// instead of whole widgets. Without a compact leading label the icon is used
// there, conversions skip the intermediate hide and the icon travels between
// its two places; a compact side without a label is disabled, so compact()
// hides when both are.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/InfoLabel.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class InfoIconFlight;

class BrimwellInfo final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool shouldSkipHideWhenConverting READ shouldSkipHideWhenConverting WRITE setShouldSkipHideWhenConverting NOTIFY shouldSkipHideWhenConvertingChanged)

public:
    using Label = InfoLabel;

    BrimwellInfo(std::optional<Label> icon, QString title, QString description = {},
                 std::optional<Label> compactLeading = std::nullopt, std::optional<Label> compactTrailing = std::nullopt,
                 BrimwellHoverBehavior hover = {}, BrimwellStyle style = BrimwellStyle::automatic(),
                 BrimwellServices services = {}, QObject* parent = nullptr);
    ~BrimwellInfo() override;

    const std::optional<Label>& icon() const { return m_icon; }
    void setIcon(std::optional<Label> icon);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Empty: the title stands alone.
    QString description() const { return m_description; }
    void setDescription(const QString& description);
    // One colour for title and description (the description at 50 %); none: by style.
    std::optional<QColor> textColor() const { return m_textColor; }
    void setTextColor(std::optional<QColor> color);
    const std::optional<Label>& compactLeading() const { return m_compactLeading; }
    void setCompactLeading(std::optional<Label> label);
    const std::optional<Label>& compactTrailing() const { return m_compactTrailing; }
    void setCompactTrailing(std::optional<Label> label);
    bool shouldSkipHideWhenConverting() const { return m_skipHide; }
    void setShouldSkipHideWhenConverting(bool skip);

    // The presenter, for reading its state (the owner has no hook, fallback or
    // transition settings: the presenter's defaults apply).
    const Brimwell& presenter() const { return *m_presenter; }

    QCoro::Task<> expand(ScreenInfo screen);
    QCoro::Task<> compact(ScreenInfo screen);
    QCoro::Task<> hide();

Q_SIGNALS:
    void iconChanged();
    void titleChanged(const QString& title);
    void descriptionChanged(const QString& description);
    void textColorChanged();
    void compactLeadingChanged();
    void compactTrailingChanged();
    void shouldSkipHideWhenConvertingChanged(bool skip);

private:
    void onStateChanged(BrimwellState state);

    std::optional<Label> m_icon;
    QString m_title;
    QString m_description;
    std::optional<QColor> m_textColor;
    std::optional<Label> m_compactLeading;
    std::optional<Label> m_compactTrailing;
    bool m_skipHide = false;
    std::unique_ptr<Brimwell> m_presenter;
    BrimwellState m_lastState = BrimwellState::Hidden;
};

/*
 * Builds a notice presenter whose three widgets (an InfoView and two InfoCompactViews) read this
 * object's fields and follow its change signals. Each setter stores its value and emits a signal;
 * the two compact setters also enable or disable that side on the presenter. expand and compact
 * forward the current skip-hide flag. onStateChanged tracks the presenter's state and, on a direct
 * conversion, makes the icon fly between its compact and expanded places.
 */
#include "BrimwellKit/BrimwellInfo.h"

#include "BrimwellKit/InfoIconFlight.h"
#include "BrimwellKit/InfoCompactView.h"
#include "BrimwellKit/InfoView.h"

BrimwellInfo::BrimwellInfo(std::optional<Label> icon, QString title, QString description,
                           std::optional<Label> compactLeading, std::optional<Label> compactTrailing,
                           BrimwellHoverBehavior hover, BrimwellStyle style, BrimwellServices services, QObject* parent)
    : QObject(parent)
    , m_icon(std::move(icon))
    , m_title(std::move(title))
    , m_description(std::move(description))
{
    // The presenter calls these factories in its constructor, while the compact labels are still
    // unset; the compact views pick them up through the change signals emitted just below.
    m_presenter = std::make_unique<Brimwell>(
        hover, style, [this] { return new InfoView(*this); }, [this] { return new InfoCompactView(*this, true); },
        [this] { return new InfoCompactView(*this, false); }, std::move(services));
    // With no leading label the icon takes that side, and conversions skip the intermediate hide
    // so the icon can fly.
    if (compactLeading) {
        setCompactLeading(std::move(compactLeading));
    } else {
        setCompactLeading(m_icon);
        m_skipHide = true;
    }
    m_presenter->setDisableCompactLeading(!m_compactLeading);
    setCompactTrailing(std::move(compactTrailing));
    m_presenter->setDisableCompactTrailing(!m_compactTrailing);
    // m_lastState starts Hidden, matching a fresh presenter, so the first change is compared
    // correctly.
    connect(m_presenter.get(), &Brimwell::stateChanged, this, &BrimwellInfo::onStateChanged);
}

BrimwellInfo::~BrimwellInfo() = default;

void BrimwellInfo::setIcon(std::optional<Label> icon)
{
    // Emits without comparing, unlike title and description.
    m_icon = std::move(icon);
    Q_EMIT iconChanged();
}

void BrimwellInfo::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged(title);
}

void BrimwellInfo::setDescription(const QString& description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT descriptionChanged(description);
}

void BrimwellInfo::setTextColor(std::optional<QColor> color)
{
    m_textColor = color;
    Q_EMIT textColorChanged();
}

void BrimwellInfo::setCompactLeading(std::optional<Label> label)
{
    // An empty label disables that side, so compact() hides once both sides are empty.
    m_compactLeading = std::move(label);
    if (m_presenter)
        m_presenter->setDisableCompactLeading(!m_compactLeading);
    Q_EMIT compactLeadingChanged();
}

void BrimwellInfo::setCompactTrailing(std::optional<Label> label)
{
    m_compactTrailing = std::move(label);
    if (m_presenter)
        m_presenter->setDisableCompactTrailing(!m_compactTrailing);
    Q_EMIT compactTrailingChanged();
}

void BrimwellInfo::setShouldSkipHideWhenConverting(bool skip)
{
    if (skip == m_skipHide)
        return;
    m_skipHide = skip;
    Q_EMIT shouldSkipHideWhenConvertingChanged(skip);
}

QCoro::Task<> BrimwellInfo::expand(ScreenInfo screen)
{
    // m_skipHide is read at call time, so a later change affects only later calls.
    co_await m_presenter->expand(std::move(screen), m_skipHide);
}

QCoro::Task<> BrimwellInfo::compact(ScreenInfo screen)
{
    co_await m_presenter->compact(std::move(screen), m_skipHide);
}

QCoro::Task<> BrimwellInfo::hide()
{
    co_await m_presenter->hide();
}

void BrimwellInfo::onStateChanged(BrimwellState state)
{
    // Updated before the early return, so the next call always compares with the real previous
    // state.
    const BrimwellState from = std::exchange(m_lastState, state);
    // For example, Compact then Expanded qualifies, but Compact, Hidden, Expanded does not.
    const bool between = (from == BrimwellState::Compact && state == BrimwellState::Expanded)
                      || (from == BrimwellState::Expanded && state == BrimwellState::Compact);
    // Only a conversion in place goes straight from one shown state to the other
    // on the same panel; the icon then travels instead of each view showing its copy.
    if (!between || !m_skipHide || !m_icon || !m_presenter->window())
        return;
    // The casts return null if the presenter's widgets are of other types; then no flight starts.
    auto* leading = qobject_cast<InfoCompactView*>(m_presenter->compactLeadingContent());
    auto* expanded = qobject_cast<InfoView*>(m_presenter->expandedContent());
    // From Compact the flight runs from the leading label to the expanded icon, and the reverse
    // from Expanded.
    if (leading && expanded)
        InfoIconFlight::start(*m_presenter, from == BrimwellState::Compact ? leading->labelView() : expanded->iconView(),
                              state == BrimwellState::Compact ? leading->labelView() : expanded->iconView());
}

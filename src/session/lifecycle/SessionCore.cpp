#include "session/lifecycle/SessionCore.h"

SessionCore::SessionCore(CaptionState& state, std::unique_ptr<ActivityToken> activity)
    : m_lifecycle(state)
    , m_engineRuns(state, m_lifecycle)
    , m_captureRecovery(state, m_lifecycle)
    , m_audioHealth(state, m_lifecycle)
    , m_activity(activity ? std::move(activity) : std::make_unique<ActivityToken>())
{
    m_lifecycle.setStartedHandler([this](quint64) {
        m_activity->begin(QStringLiteral("Live captions"));
        m_audioHealth.startPolling();
    });
    setCompletionHooks({});
}

SessionCore::~SessionCore()
{
    m_lifecycle.setStartedHandler({});
    m_lifecycle.setCompletionHooks({});
}

void SessionCore::setCompletionHooks(SessionLifecycle::CompletionHooks hooks)
{
    auto ownEnd = std::move(hooks.endActivity);
    hooks.endActivity = [this, ownEnd] {
        m_activity->end();
        if (ownEnd)
            ownEnd();
    };
    m_lifecycle.setCompletionHooks(std::move(hooks));
}

/*
 * Bridges one GLib callback to a coroutine. State is shared by this object, the timer lambda and
 * each heap-held copy made by callbackData. Whichever of ready, notify or the timeout comes first
 * calls finish and resumes the waiter; later arrivals see finished and return.
 */
#include "calendar/eds/GLibOperation.h"

#include <utility>

GLibOperation::GLibOperation(std::chrono::milliseconds bound)
    : m_state(std::make_shared<State>())
    , m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new()))
{
    m_bound.setSingleShot(true);
    QObject::connect(&m_bound, &QTimer::timeout, [state = m_state, cancellable = m_cancellable.get()] {
        if (state->finished)
            return;
        state->timedOut = true;
        g_cancellable_cancel(cancellable);
        state->finish();
    });
    m_bound.start(bound);
}

GLibOperation::~GLibOperation()
{
    m_bound.stop();
    // Work still running stops; its callback only drops its data.
    g_cancellable_cancel(m_cancellable.get());
}

void GLibOperation::State::finish()
{
    finished = true;
    if (std::coroutine_handle<> handle = std::exchange(waiter, {}))
        handle.resume();
}

gpointer GLibOperation::callbackData()
{
    return new std::shared_ptr<State>(m_state);
}

void GLibOperation::ready(GObject*, GAsyncResult* result, gpointer data)
{
    // The heap copy from callbackData is freed here on every path, so each callbackData must be
    // matched by exactly one ready or notify call.
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
    const std::shared_ptr<State> state = *holder;
    if (state->finished)
        return;
    state->result = GObjectPtr<GAsyncResult>::ref(result);
    state->finish();
}

void GLibOperation::notify(gpointer data)
{
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
    const std::shared_ptr<State> state = *holder;
    if (!state->finished)
        state->finish();
}

#pragma once
// Awaits one asynchronous GLib operation from a coroutine on the main thread,
// with an upper bound on the wait.
//
//   GLibOperation op(std::chrono::seconds(10));
//   e_cal_client_connect(source, type, 10, op.cancellable(), GLibOperation::ready, op.callbackData());
//   GAsyncResult* result = co_await op;   // null when the bound passed first
//   EClient* client = e_cal_client_connect_finish(result, &error);
//
// The operation's callback arrives on GLib's default main context, which is the
// loop Qt runs on the main thread. When the bound passes first, the operation
// is cancelled and the waiter resumes with no result; the callback that still
// comes later finds nobody waiting. A coroutine destroyed while it waits is
// never resumed. Operations that report completion through a destroy notify
// (GDestroyNotify) use notifyData() and GLibOperation::notify instead.
#include "calendar/eds/GObjectPtr.h"

#include <gio/gio.h>

#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

class GLibOperation {
public:
    explicit GLibOperation(std::chrono::milliseconds bound);
    ~GLibOperation();
    GLibOperation(const GLibOperation&) = delete;
    GLibOperation& operator=(const GLibOperation&) = delete;

    GCancellable* cancellable() const { return m_cancellable.get(); }

    // For GAsyncReadyCallback operations: pass `ready` and callbackData().
    static void ready(GObject* source, GAsyncResult* result, gpointer data);
    gpointer callbackData();
    // For operations that end with a GDestroyNotify: pass `notify` and notifyData().
    static void notify(gpointer data);
    gpointer notifyData() { return callbackData(); }

    // Whether the bound passed before the operation ended.
    bool timedOut() const { return m_state->timedOut; }

    auto operator co_await()
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->finished; }
            void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
            GAsyncResult* await_resume() const noexcept { return state->timedOut ? nullptr : state->result.get(); }
            ~Awaiter()
            {
                if (state)
                    state->waiter = {};
            }
        };
        return Awaiter{m_state};
    }

private:
    struct State {
        GObjectPtr<GAsyncResult> result;
        std::coroutine_handle<> waiter;
        bool finished = false;
        bool timedOut = false;
        void finish();
    };

    std::shared_ptr<State> m_state;
    GObjectPtr<GCancellable> m_cancellable;
    QTimer m_bound;
};

#pragma once
// SpeechModels for tests: installs wait until the test finishes them (or the
// caller cancels), progress is reported when the test says, and every install
// and release is recorded.
#include "session/ports/SpeechModels.h"
#include "session/preferences/LocaleIdentifier.h"

#include <QStringList>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

class FakeSpeechModels final : public SpeechModels {
public:
    struct Install {
        QString localeID;
        std::function<void(double)> onProgress;
        std::shared_ptr<ModelStore::Cancellation> cancellation;
        std::optional<InstallOutcome> outcome;
        std::coroutine_handle<> waiter;
    };

    QSet<QString> installed;      // normalised
    QStringList installCalls;     // locales, in call order
    QStringList releaseCalls;
    // Installs end at once with this outcome instead of waiting.
    std::optional<InstallOutcome> immediateOutcome;

    // Model keys offered besides the installed ones.
    QStringList supported;
    // False: the catalogue cannot be reached, and only the installed ones are listed.
    bool catalogueReachable = true;
    // While set, supportedLocales() answers only when releaseSupported() says
    // (the list as it is then).
    bool holdSupported = false;
    int heldSupported() const { return int(m_heldSupported.size()); }
    // Answers the oldest waiting supportedLocales().
    void releaseSupported()
    {
        if (m_heldSupported.empty())
            return;
        const std::coroutine_handle<> h = m_heldSupported.front();
        m_heldSupported.pop_front();
        h.resume();
    }

    QSet<QString> installedLocales() const override { return installed; }

    QCoro::Task<ModelStore::SupportedLocales> supportedLocales() const override
    {
        if (holdSupported) {
            struct Held {
                std::deque<std::coroutine_handle<>>& waiting;
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<> h) { waiting.push_back(h); }
                void await_resume() const noexcept {}
            };
            Held held{m_heldSupported}; // named: g++ 12 and co_await temporaries
            co_await held;
        }
        QSet<QString> all = installed;
        if (catalogueReachable)
            all.unite(QSet<QString>(supported.begin(), supported.end()));
        QStringList sorted(all.begin(), all.end());
        sorted.sort();
        co_return ModelStore::SupportedLocales{sorted, catalogueReachable};
    }

    QCoro::Task<InstallOutcome> install(QString localeID, std::function<void(double)> onProgress,
                                        std::shared_ptr<ModelStore::Cancellation> cancellation) override
    {
        installCalls.append(localeID);
        if (immediateOutcome) {
            settleInstalled(localeID, *immediateOutcome);
            co_return *immediateOutcome;
        }
        auto call = std::make_shared<Install>(Install{localeID, std::move(onProgress), cancellation, {}, {}});
        m_pending.push_back(call);
        if (cancellation) {
            std::weak_ptr<Install> weak = call;
            cancellation->setAbort([this, weak] {
                if (auto c = weak.lock())
                    complete(c, InstallOutcome::Cancelled);
            });
        }
        struct Awaiter {
            std::shared_ptr<Install> call;
            bool await_ready() const noexcept { return call->outcome.has_value(); }
            void await_suspend(std::coroutine_handle<> h) { call->waiter = h; }
            InstallOutcome await_resume() const { return *call->outcome; }
        };
        Awaiter installed{call}; // named: g++ 12 destroys a co_await temporary twice
        const InstallOutcome outcome = co_await installed;
        co_return outcome;
    }

    QCoro::Task<bool> release(QString localeID) override
    {
        releaseCalls.append(localeID);
        co_return installed.remove(LocaleIdentifier::modelKey(localeID));
    }

    // The install waiting now (oldest first), if any.
    std::shared_ptr<Install> current() const { return m_pending.empty() ? nullptr : m_pending.front(); }
    int waiting() const { return int(m_pending.size()); }

    void progress(double fraction)
    {
        if (auto c = current())
            c->onProgress(fraction);
    }
    // Ends the oldest waiting install; Installed adds the locale to `installed`.
    void finish(InstallOutcome outcome = InstallOutcome::Installed)
    {
        if (auto c = current()) {
            settleInstalled(c->localeID, outcome);
            complete(c, outcome);
        }
    }

private:
    void settleInstalled(const QString& localeID, InstallOutcome outcome)
    {
        if (outcome == InstallOutcome::Installed)
            installed.insert(LocaleIdentifier::modelKey(localeID));
    }
    void complete(const std::shared_ptr<Install>& call, InstallOutcome outcome)
    {
        if (call->outcome)
            return;
        call->outcome = outcome;
        std::erase(m_pending, call);
        if (call->cancellation)
            call->cancellation->setAbort({});
        if (auto h = std::exchange(call->waiter, {}))
            h.resume();
    }

    std::deque<std::shared_ptr<Install>> m_pending;
    mutable std::deque<std::coroutine_handle<>> m_heldSupported;
};

#pragma once
// Keeping translations moving after failures: the retry pass over queued
// chunks (in-flight limit, back-off, the three-attempt limit and its banner),
// the banner's Retry that brings every incomplete chunk back, and the reading
// of the translator's failure reports (status line, banner, rate-limit hold,
// an expired session or a refused key).
//
// Main thread only.
#include "pipeline/translation/exchange/TranslateFailure.h"

#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class CaptionState;
class TranslationDispatch;

class TranslationRetries {
public:
    static constexpr int maxAttempts = 3;
    static constexpr std::chrono::milliseconds rateLimitHold{4000};
    static constexpr std::chrono::milliseconds rateLimitRetry{4200};

    TranslationRetries(CaptionState& state, TranslationDispatch& dispatch);
    ~TranslationRetries();
    TranslationRetries(const TranslationRetries&) = delete;
    TranslationRetries& operator=(const TranslationRetries&) = delete;

    void retryFailedChunks();
    // Every chunk that is not a marker, not complete and not in flight is
    // given fresh attempts and queued in chunk order; then a retry pass.
    void retryIncompleteChunks();
    void handleFailure(const TranslateFailure& failure);

private:
    // The service refused the session token: it is forgotten, translations
    // wait for a new sign-in and the user is asked for one. Nothing when the
    // token is empty already.
    void expireSession();
    QCoro::Task<> retryAfterRateLimit();

    CaptionState& m_state;
    TranslationDispatch& m_dispatch;
    QCoro::Task<> m_rateLimitTask;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

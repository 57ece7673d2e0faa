// Translation dispatch, streamed results, back-off, retries and failure
// reports of a running session, over a fake translator on FakeClock.
#include "session/chunks/FlowSession.h"

#include "foundation/L10n.h"
#include "session/lifecycle/SessionCore.h"
#include "support/WaitUntil.h"

namespace {

// Drives a started session with five distinct sentences and checks what the fake translator is
// asked and what comes back into the chunks. At most three requests run at once and the rest
// queue. Streamed deltas show until a final answer, and failures back off 2 s, then 4 s, before
// the give-up banner. Retries go in chunk order, a repeated acknowledgement reuses its
// translation, and results of a stopped session are dropped. Each kind of failure report sets the
// status, banner, token and pause in its own way. Every step advances FakeClock and then settles
// the event loop, so the timings are exact.
const QString sentences[] = {
    QStringLiteral("The first point is about the budget."),   QStringLiteral("The second point is about hiring."),
    QStringLiteral("The third point is about the roadmap."),  QStringLiteral("The fourth point is about travel."),
    QStringLiteral("The fifth point is about the offices."),
};

// Each sentence final on its own and cut.
void speak(FlowSession& f, int count, int from = 0)
{
    // Two 0.2 s ticks after each final are enough to cut it into a chunk of its own, so speak(f,
    // 5) leaves five sources. The from argument picks the first sentence, so speak(f, 1, 1) speaks
    // only the second.
    for (int i = from; i < from + count; ++i) {
        f.final(sentences[i]);
        f.run(0.4);
    }
}

// The banner left once a chunk has failed three times: info severity with a Retry action.
CaptionBanner retryBanner()
{
    return {L10n::tr(QStringLiteral("部分字幕未翻译完成，可重试")), CaptionBanner::Severity::info,
            CaptionBanner::Action::retry};
}

TEST(TranslationFlow, AtMostThreeInFlightAndAFreedSlotIsUsedAtOnce)
{
    FlowSession f;
    f.start();
    speak(f, 5);
    ASSERT_EQ(f.sources().size(), 5);
    // Five chunks but only three requests: the other two wait in the retry queue's pending list
    // until a slot frees.
    EXPECT_EQ(f.translator().requests.size(), 3);
    EXPECT_EQ(f.state().inflight(), 3);
    EXPECT_EQ(f.state().translationRetryQueue().pending.size(), 2);

    // Each delta replaces zh with the newest partial, and while the chunk is incomplete the
    // display appends an ellipsis.
    f.translator().stream(0, {QStringLiteral("第一"), QStringLiteral("第一点")});
    FlowSession::settle();
    EXPECT_EQ(f.chunk(0).zh, QStringLiteral("第一点"));
    EXPECT_EQ(f.chunk(0).displayTranslation(), QStringLiteral("第一点 …"));
    f.answer(0, QStringLiteral("第一点是预算。"));
    EXPECT_TRUE(f.chunk(0).translationComplete);
    EXPECT_EQ(f.chunk(0).displayTranslation(), QStringLiteral("第一点是预算。"));
    // Completing request 0 frees a slot that goes at once to the fourth sentence, with the
    // preceding chunk's text as previous, so three requests stay in flight.
    ASSERT_EQ(f.translator().requests.size(), 4);
    EXPECT_EQ(f.translator().requests.at(3).chunk, sentences[3]);
    EXPECT_EQ(f.translator().requests.at(3).previous, sentences[2]);
    EXPECT_EQ(f.state().inflight(), 3);
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("字幕运行中")));

    // A delta after the final result leaves the final translation.
    f.translator().stream(0, {QStringLiteral("迟到")});
    FlowSession::settle();
    EXPECT_EQ(f.chunk(0).zh, QStringLiteral("第一点是预算。"));
}

TEST(TranslationFlow, FailuresBackOffTwoThenFourSecondsThenTheBannerAndRetryRetries)
{
    FlowSession f;
    f.start();
    speak(f, 1);
    ASSERT_EQ(f.translator().requests.size(), 1);

    // After the first failure the resend comes 2 s later: none at 1.8 s, one by 2.2 s.
    f.failRequest(0);
    EXPECT_EQ(f.chunk(0).translationAttempts, 1);
    f.run(1.8);
    EXPECT_EQ(f.translator().requests.size(), 1);
    f.run(0.4);
    ASSERT_EQ(f.translator().requests.size(), 2);

    // The second failure doubles the wait to 4 s: nothing at 3.8 s, a third request by 4.2 s.
    f.failRequest(1);
    f.run(3.8);
    EXPECT_EQ(f.translator().requests.size(), 2);
    f.run(0.4);
    ASSERT_EQ(f.translator().requests.size(), 3);

    // The third failure is the last one. There is no resend, the retry banner shows and the chunk
    // leaves the pending queue, so even 10 s later nothing is sent.
    f.failRequest(2);
    f.run(0.4);
    EXPECT_EQ(f.translator().requests.size(), 3);
    EXPECT_EQ(f.state().errorBanner(), retryBanner());
    EXPECT_TRUE(f.state().translationRetryQueue().pending.isEmpty());
    f.run(10);
    EXPECT_EQ(f.translator().requests.size(), 3); // given up

    // The banner's Retry brings the chunk back; a marker is never sent.
    f.state().appendChunk(CaptionChunk::marker(QStringLiteral("（暂停了 1 分钟）"), f.clock().now(), f.clock().uptime()));
    // With the banner cleared, retryIncompleteChunks sends one request, for sentences[0]. The
    // retried chunk's attempt count then reads 1, the same as after its first failure.
    f.state().setErrorBanner(std::nullopt);
    f.state().core().chunkFlow().retries().retryIncompleteChunks();
    ASSERT_EQ(f.translator().requests.size(), 4);
    EXPECT_EQ(f.translator().requests.at(3).chunk, sentences[0]);
    EXPECT_EQ(f.chunk(0).translationAttempts, 1);
    // Setting the banner again lets the next answer show that a completion clears it.
    f.state().setErrorBanner(retryBanner());
    f.answer(3, QStringLiteral("第一点是预算。"));
    EXPECT_EQ(f.state().errorBanner(), std::nullopt); // every chunk is translated or a marker
}

TEST(TranslationFlow, RetryRequeuesEveryIncompleteChunkInChunkOrder)
{
    FlowSession f;
    f.start();
    speak(f, 4);
    ASSERT_EQ(f.translator().requests.size(), 3);
    // Answering request 1 sends chunk 3 into the freed slot.
    f.answer(1, QStringLiteral("第二点。"));
    // Chunk 0 and 2 in flight, chunk 3 sent after the completion; all but 1 fail for good.
    for (int round = 0; round < 3; ++round) {
        // Each round fails every request still active, then waits 9 s, longer than either
        // back-off, so each resend goes out before the next round. After three rounds chunks 0, 2
        // and 3 have each failed three times and are given up.
        for (qsizetype i = 0; i < f.translator().requests.size(); ++i)
            if (f.state().activeTranslationAttempts().contains(f.translator().requests.at(i).id))
                f.failRequest(i);
        f.run(9);
    }
    EXPECT_TRUE(f.state().activeTranslationAttempts().isEmpty());
    const qsizetype before = f.translator().requests.size();

    // The retry walks the chunks in order, not in the order they failed, and skips the completed
    // chunk 1.
    f.state().core().chunkFlow().retries().retryIncompleteChunks();
    const QStringList sent = f.translator().sentChunks().mid(before);
    EXPECT_EQ(sent, (QStringList{sentences[0], sentences[2], sentences[3]}));
}

TEST(TranslationFlow, AnEmptyFinalTranslationIsAFailure)
{
    FlowSession f;
    f.start();
    speak(f, 1);
    f.translator().stream(0, {QStringLiteral("第")});
    // A whitespace-only answer after a streamed delta leaves the chunk incomplete and puts its id
    // back in the retry queue. It is resent after the 2 s back-off.
    f.answer(0, QStringLiteral("  "));
    EXPECT_FALSE(f.chunk(0).translationComplete);
    EXPECT_EQ(f.state().translationRetryQueue().pending, QList<QUuid>{f.chunk(0).id});
    f.run(2.2);
    EXPECT_EQ(f.translator().requests.size(), 2);
}

TEST(TranslationFlow, ARepeatedAcknowledgementReusesTheTranslation)
{
    FlowSession f;
    f.start();
    f.final(QStringLiteral("Okay."));
    f.run(2);
    ASSERT_EQ(f.translator().requests.size(), 1);
    f.answer(0, QStringLiteral("好的。"));
    // The same acknowledgement, differing only in case and punctuation, is finalized after the
    // first was translated. It takes that translation without a request: complete, with zero
    // attempts, and the views collapse the pair to one row.
    f.final(QStringLiteral("okay"));
    f.run(2);
    ASSERT_EQ(f.sources(), (QStringList{QStringLiteral("Okay."), QStringLiteral("okay")}));
    EXPECT_EQ(f.translator().requests.size(), 1);
    EXPECT_TRUE(f.chunk(1).translationComplete);
    EXPECT_EQ(f.chunk(1).zh, QStringLiteral("好的。"));
    EXPECT_EQ(f.chunk(1).translationAttempts, 0);
    EXPECT_EQ(f.state().visibleCaptionChunks().size(), 1);

    // While the first is still streaming, the second is requested normally.
    FlowSession g;
    g.start();
    g.final(QStringLiteral("Okay."));
    g.run(2);
    g.final(QStringLiteral("okay"));
    g.run(2);
    EXPECT_EQ(g.translator().requests.size(), 2);
}

TEST(TranslationFlow, ResultsOfAnEarlierSessionAreDropped)
{
    FlowSession f;
    f.start();
    speak(f, 1);
    // Stopping and starting again makes request 0 belong to the earlier session.
    f.state().stop(L10n::tr(QStringLiteral("已停止")));
    FlowSession::settle();
    f.start();
    speak(f, 1, 1);
    ASSERT_EQ(f.translator().requests.size(), 2);
    EXPECT_EQ(f.state().inflight(), 1);

    // Its delta and answer are dropped: no slot frees, inflight stays 1 for the second session's
    // request, and chunk 0 gets no text.
    f.translator().stream(0, {QStringLiteral("旧的")});
    f.answer(0, QStringLiteral("旧的结果"));
    EXPECT_EQ(f.state().inflight(), 1);
    EXPECT_TRUE(f.chunk(0).zh.isEmpty());
}

TEST(TranslationFlow, ARateLimitHoldsEveryRequestFourSeconds)
{
    FlowSession f;
    f.start();
    speak(f, 1);
    // The rate-limit report comes before request 0 fails, so the status shows the wait and no
    // banner is set.
    f.translator().report(TranslateFailure::rateLimited());
    f.failRequest(0);
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("请求太频繁，稍等片刻")));
    EXPECT_EQ(f.state().errorBanner(), std::nullopt);
    speak(f, 1, 1); // a new chunk waits too
    // Counting the 0.4 s of speak, nothing more has gone out 3.4 s after the failure. By 4.8 s
    // both the held resend of sentences[0] and the new sentences[1] have been sent.
    f.run(3.0);
    EXPECT_EQ(f.translator().requests.size(), 1);
    f.run(1.4);
    EXPECT_EQ(f.translator().sentChunks(), (QStringList{sentences[0], sentences[0], sentences[1]}));
}

TEST(TranslationFlow, FailureReportsSetTheStatusAndOneBanner)
{
    FlowSession f;
    f.start();
    const QString offline = L10n::tr(QStringLiteral("无网络 · 字幕仅转写，恢复联网后自动继续翻译"));
    // A network report sets both the status and an info banner with Retry.
    f.translator().report(TranslateFailure::network(offline));
    EXPECT_EQ(f.state().status(), offline);
    EXPECT_EQ(f.state().errorBanner(),
              (CaptionBanner{offline, CaptionBanner::Severity::info, CaptionBanner::Action::retry}));

    // A server report arriving while the offline banner shows does not replace that banner. Once
    // the banner is cleared, the same report shows the server banner with its code.
    f.translator().report(TranslateFailure::server(503));
    const QString server = L10n::tr(QStringLiteral("翻译服务错误 %@，稍后自动重试"), {503});
    // The status of a server failure is the translator's own report: one line per change.
    EXPECT_EQ(f.state().status(), offline);
    EXPECT_EQ(f.state().errorBanner()->text, offline); // one banner at a time
    f.state().setErrorBanner(std::nullopt);
    f.translator().report(TranslateFailure::server(503));
    EXPECT_EQ(f.state().errorBanner()->text, server);

    // After stop, a failure report sets no banner.
    f.state().stop(L10n::tr(QStringLiteral("已停止")));
    f.state().setErrorBanner(std::nullopt);
    f.translator().report(TranslateFailure::server(500));
    EXPECT_EQ(f.state().errorBanner(), std::nullopt);
}

TEST(TranslationFlow, AServiceRefusalExpiresTheSessionOnlyForTheCurrentToken)
{
    FlowSession f;
    f.start();
    const QString token = f.state().sessionToken();
    // A refusal that carries an older token is ignored: the token is kept and translation is not
    // paused.
    TranslateFailure stale = TranslateFailure::unauthorized();
    stale.sessionToken = QStringLiteral("an-older-token");
    f.translator().report(stale);
    EXPECT_EQ(f.state().sessionToken(), token);
    EXPECT_FALSE(f.state().translationPaused());

    TranslateFailure refused = TranslateFailure::unauthorized();
    refused.sessionToken = token;
    // A refusal for the current token clears the token, pauses translation and shows a banner
    // asking for login.
    f.translator().report(refused);
    EXPECT_TRUE(f.state().sessionToken().isEmpty());
    EXPECT_TRUE(f.state().translationPaused());
    EXPECT_EQ(f.state().errorBanner()->action, CaptionBanner::Action::login);

    // Captions go on with the source text only; chunks wait.
    speak(f, 1);
    EXPECT_EQ(f.sources().size(), 1);
    EXPECT_TRUE(f.translator().requests.isEmpty());

    // A second refusal with the now empty token changes nothing.
    f.state().setErrorBanner(std::nullopt);
    refused.sessionToken.clear();
    f.translator().report(refused);
    EXPECT_EQ(f.state().errorBanner(), std::nullopt);
}

TEST(TranslationFlow, TheDirectModeTreatsARefusalAsAKeyProblem)
{
    // Passing true selects direct mode, with useProxy false in the script. A refusal marked direct
    // reports an invalid key in the status and banner, and leaves the token and translation
    // untouched.
    FlowSession f(true);
    f.start();
    const QString token = f.state().sessionToken();
    TranslateFailure refused = TranslateFailure::unauthorized();
    refused.direct = true;
    f.translator().report(refused);
    const QString text = L10n::tr(QStringLiteral("API key 无效或已吊销 · 打开设置检查"));
    EXPECT_EQ(f.state().status(), text);
    EXPECT_EQ(f.state().errorBanner()->text, text);
    EXPECT_EQ(f.state().sessionToken(), token);
    EXPECT_FALSE(f.state().translationPaused());
}

// Signed out while the direct mode runs: the banner says only the source text
// shows, and nothing is sent while it says so; a new start keeps the pause and
// says it again. Signing in again sends what waited.
TEST(TranslationFlow, TheDirectModeHoldsTranslationsWhileSignedOutAsTheBannerSays)
{
    FlowSession f(true);
    f.start();
    const QString token = f.state().sessionToken();
    const CaptionBanner signedOut{L10n::tr(QStringLiteral("已退出登录，字幕只显示原文；登录后继续翻译")),
                                  CaptionBanner::Severity::error, CaptionBanner::Action::login};
    // Signing out pauses translation and shows the signed-out banner with Login. Chunks are still
    // cut but never sent.
    f.state().signOut();
    EXPECT_TRUE(f.state().translationPaused());
    EXPECT_EQ(f.state().errorBanner(), signedOut);
    speak(f, 2);
    EXPECT_EQ(f.state().chunks().size(), 2);
    EXPECT_TRUE(f.translator().requests.empty());

    f.state().stop();
    f.settle();
    // The next start waits until transcription has stopped draining.
    ASSERT_TRUE(waitUntil([&] { return !f.state().drainingTranscription(); }));
    f.start();
    EXPECT_TRUE(f.state().translationPaused());
    // The pause survives the restart with reason session, and its banner is shown again.
    EXPECT_EQ(f.state().pauseReason(), CaptionState::PauseReason::session);
    EXPECT_EQ(f.state().errorBanner(), signedOut);
    speak(f, 1, 2);
    EXPECT_TRUE(f.translator().requests.empty());

    // Restoring the token and lifting the pause lets a request go out within the next 0.4 s.
    f.state().setSessionToken(token);
    f.state().unpause(); // what an accepted sign-in does
    f.run(0.4);
    EXPECT_EQ(f.translator().requests.size(), 1);
}

} // namespace

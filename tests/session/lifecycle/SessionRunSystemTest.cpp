// A whole session on a private PulseAudio daemon: the real tap and the real
// on-device engine, flite speech played into the default null sink.
#include "session/lifecycle/SessionCore.h"

#include "pipeline/audio/AudioMeter.h"
#include "pipeline/speech/TranscribeEngine.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/SessionTokenStore.h"
#include "session/ports/EngineTranscriber.h"
#include "support/DecoderGate.h"
#include "support/FakeCalendarProvider.h"
#include "support/FakeChunkTranslator.h"
#include "support/FakeSecretStore.h"
#include "support/FakeSessionHooks.h"
#include "support/FakeSpeechModels.h"
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/SteppedSystemClock.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace std::chrono_literals;

namespace {

constexpr double kMaxWordErrorRate = 0.35;

class SessionRunSystemTest : public TempHomeTest {
protected:
    QTemporaryDir work;
    PulseServer pulse;
    SteppedSystemClock clock;
    FakeSecretStore secrets;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SessionTokenStore> tokens;
    std::unique_ptr<CaptionState> state;
    FakeChunkTranslator* translator = nullptr; // the session's; answers only what the test answers

    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
        settings = std::make_unique<SettingsStore>(work.filePath(QStringLiteral("settings.json")));
        tokens = std::make_unique<SessionTokenStore>(secrets);
        makeState(nullptr);
    }
    // The session under test; the on-device engine when `transcriber` is null.
    void makeState(std::unique_ptr<Transcriber> transcriber)
    {
        state.reset();
        CaptionServices services;
        services.transcriber = std::move(transcriber);
        services.settings = settings.get();
        services.tokens = tokens.get();
        auto fakeTranslator = std::make_unique<FakeChunkTranslator>();
        translator = fakeTranslator.get();
        services.translator = std::move(fakeTranslator);
        services.clock = &clock;
        services.models = std::make_unique<FakeSpeechModels>();
        services.calendarProviders = {std::make_shared<FakeCalendarProvider>()};
        services.activity = std::make_unique<ActivityToken>(QDBusConnection(QStringLiteral("no-bus-in-this-test")));
        state = std::make_unique<CaptionState>(std::move(services));
        state->setUiLanguage(QStringLiteral("zh-Hans"));
        state->setUseProxy(false);
        state->setLocaleID(QStringLiteral("en-US"));
    }
    void TearDown() override
    {
        if (state && (state->running() || state->starting()))
            state->stop();
        if (state)
            waitUntil([&] { return !state->drainingTranscription(); }, 30s);
        state.reset();
        TempHomeTest::TearDown();
    }

    // Plays `sentences` into `sink` (the default when empty) and waits until it ended.
    void play(const QStringList& sentences, const QString& name, const QString& sink = QString())
    {
        const auto speech = FliteSpeech::speak(sentences, work.path());
        ASSERT_TRUE(speech.has_value());
        const QString path = work.filePath(name);
        ASSERT_TRUE(speech->write(path));
        auto player = pulse.play(path, sink, 100);
        ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));
        EXPECT_THAT(player->end(), ExitedWith(0));
    }
    // Whether at least a third of the words of `spoken` are among the words of `heard`.
    static bool holdsAThirdOf(const QStringList& spoken, const QString& heard)
    {
        const QStringList words = FliteSpeech::words(spoken.join(u' '));
        const QStringList heardWords = FliteSpeech::words(heard);
        qsizetype found = 0;
        for (const QString& word : words)
            found += heardWords.contains(word) ? 1 : 0;
        return found * 3 >= words.size();
    }
    void waitForCapture()
    {
        const double since = state->meter().reading().lastIOAt;
        ASSERT_TRUE(waitUntil([&] { return state->meter().reading().lastIOAt > since; }, 30s));
    }
};

TEST_F(SessionRunSystemTest, SpokenWordsLandInTheRunningTextAcrossAnOutputSwitch)
{
    ASSERT_TRUE(state->start());
    ASSERT_TRUE(waitUntil([&] { return state->running() || !state->starting(); }, 120s));
    ASSERT_TRUE(state->running()) << state->status().toStdString();
    waitForCapture();

    const QStringList before = FliteSpeech::meetingSentences().mid(0, 2);
    play(before, QStringLiteral("before.wav"));
    // Both sentences, every word of them final: a decoder behind real time
    // still commits the second one after the player has ended, and words of
    // it committed after the switch would count as heard after it.
    ASSERT_TRUE(waitUntil([&] {
        return state->volatileEn().isEmpty()
            && FliteSpeech::wordErrorRate(before.join(u' '), state->committedEn()) <= kMaxWordErrorRate;
    }, 60s)) << "heard: " << state->committedEn().toStdString() << " | not yet final: "
             << state->volatileEn().toStdString();

    // A new default output: capture moves once, speech after the switch still arrives.
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("othersink"), QStringLiteral("OtherSink")).has_value());
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("othersink")));
    ASSERT_TRUE(waitUntil([&] { return state->status() == QStringLiteral("输出设备已切换，继续字幕"); }, 30s))
        << state->status().toStdString();
    EXPECT_EQ(pulse.listShort(QStringLiteral("source-outputs")).size(), 1);
    waitForCapture();
    const QString heardBefore = state->committedEn();
    const QStringList after = FliteSpeech::meetingSentences().mid(2, 1);
    play(after, QStringLiteral("after.wav"), QStringLiteral("othersink"));

    state->stop(QStringLiteral("已停止"));
    ASSERT_TRUE(waitUntil([&] { return !state->drainingTranscription(); }, 60s));
    const QString heardAfter = state->committedEn().mid(heardBefore.size());
    EXPECT_LE(FliteSpeech::wordErrorRate(after.join(u' '), heardAfter), kMaxWordErrorRate)
        << "heard: " << heardAfter.toStdString();
    EXPECT_FALSE(state->running());
    EXPECT_EQ(state->errorBanner(), std::nullopt);
}

TEST_F(SessionRunSystemTest, ASoundServerAwayFor5SecondsIsAwaitedAndTheRecordHoldsSpeechFromBeforeAndAfter)
{
    QElapsedTimer sessionTime;
    sessionTime.start();
    ASSERT_TRUE(state->start());
    ASSERT_TRUE(waitUntil([&] { return state->running() || !state->starting(); }, 120s));
    ASSERT_TRUE(state->running()) << state->status().toStdString();
    waitForCapture();

    const QStringList before = FliteSpeech::meetingSentences().mid(0, 2);
    play(before, QStringLiteral("before.wav"));
    // What the record must hold of this speech is committed, and nothing of it
    // is still open, before the server goes: words of it made final only once
    // capture is back would count as heard after the outage.
    ASSERT_TRUE(waitUntil([&] { return state->volatileEn().isEmpty() && holdsAThirdOf(before, state->committedEn()); },
                          60s))
        << "heard: " << state->committedEn().toStdString() << " | not yet final: "
        << state->volatileEn().toStdString();

    // The server goes away for 5 s (a restart after an update): the session waits.
    pulse.stop();
    ASSERT_TRUE(waitUntil([&] { return state->status() == QStringLiteral("正在等待声音服务器…"); }, 30s))
        << state->status().toStdString();
    QDeadlineTimer away(5s);
    waitUntil([&] { return away.hasExpired() || !state->running(); }, 30s);
    ASSERT_TRUE(state->running()) << state->status().toStdString();
    EXPECT_EQ(state->errorBanner(), std::nullopt);
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return state->status() == QStringLiteral("音频已恢复") || !state->running(); }, 60s))
        << state->status().toStdString();
    ASSERT_TRUE(state->running()) << state->status().toStdString();
    EXPECT_EQ(pulse.clientNames().count(QStringLiteral("Vantorel")), 1);
    waitForCapture();

    const QString heardBefore = state->committedEn();
    const QStringList after = FliteSpeech::meetingSentences().mid(2, 2);
    play(after, QStringLiteral("after.wav"));
    ASSERT_TRUE(waitUntil([&] { return holdsAThirdOf(after, state->committedEn().mid(heardBefore.size())); }, 60s))
        << "heard after the outage: " << state->committedEn().mid(heardBefore.size()).toStdString();
    // A record needs a session of at least 30 s.
    waitUntil([&] { return sessionTime.elapsed() > 31'000; }, 60s);

    const int revision = state->transcriptDiskRevision();
    state->stop(QStringLiteral("已停止"));
    ASSERT_TRUE(waitUntil([&] { return !state->drainingTranscription(); }, 60s));
    ASSERT_TRUE(waitUntil([&] { return state->transcriptDiskRevision() > revision; }, 60s)) << state->status().toStdString();
    ASSERT_TRUE(waitUntil([&] { return state->status().startsWith(QStringLiteral("已停止 · ")); }, 30s));
    EXPECT_EQ(state->status(), QStringLiteral("已停止 · 记录已存 ") + QFileInfo(state->transcriptPath()).fileName());
    QFile file(state->transcriptPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << state->transcriptPath().toStdString();
    const QString written = QString::fromUtf8(file.readAll()).replace(u'`', u' ');
    // Speech from both sides of the outage is in the record.
    for (const QStringList& spoken : {before, after})
        EXPECT_TRUE(holdsAThirdOf(spoken, written)) << spoken.join(u' ').toStdString() << " / " << written.toStdString();
}

// Only the log is filled from other threads; the handler goes with it.
struct TranscribeLog {
    static inline std::mutex mutex;
    static inline QStringList lines;
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (QLatin1String(context.category) != QLatin1String("vantorel.transcribe"))
            return;
        std::lock_guard lock(mutex);
        lines << text;
    });
    ~TranscribeLog() { qInstallMessageHandler(previous); }
    QStringList containing(const QString& part) const
    {
        std::lock_guard lock(mutex);
        return lines.filter(part);
    }
};

// A decoder that falls behind: the audio it dropped is on the status line once
// per stretch, readable while translations complete, the log keeps its lines,
// and the record holds what was heard.
TEST_F(SessionRunSystemTest, AudioTheDecoderDroppedIsReportedOncePerStretchAndTheRecordKeepsWhatWasHeard)
{
    QLoggingCategory::setFilterRules(QStringLiteral("vantorel.transcribe.info=true"));
    TranscribeLog log;
    const auto gate = std::make_shared<DecoderGate>();
    TranscribeEngine::Options options;
    options.beforeBatch = gate->passer();
    const auto reopen = qScopeGuard([&] { gate->open(); }); // a failed step leaves no worker held
    auto engineOwner = std::make_unique<TranscribeEngine>(std::move(options));
    TranscribeEngine& engine = *engineOwner;
    makeState(std::make_unique<EngineTranscriber>(std::move(engineOwner)));
    const QRegularExpression skippedText(QStringLiteral("^解码跟不上，已跳过 (\\d+\\.\\d) 秒音频$"));
    QStringList statuses;
    double warnedAt = 0; // on the session's clock
    QObject::connect(state.get(), &CaptionState::statusChanged, [&] {
        statuses << state->status();
        if (skippedText.match(state->status()).hasMatch())
            warnedAt = clock.uptime();
    });
    const auto skipReports = [&] { return statuses.filter(skippedText); };
    qsizetype answered = 0;
    const auto answerTranslations = [&] {
        for (; answered < translator->requests.size(); ++answered)
            translator->finish(answered, QStringLiteral("译文%1").arg(answered));
    };

    QElapsedTimer sessionTime;
    sessionTime.start();
    ASSERT_TRUE(state->start());
    ASSERT_TRUE(waitUntil([&] { return state->running() || !state->starting(); }, 120s));
    ASSERT_TRUE(state->running()) << state->status().toStdString();
    waitForCapture();
    const QStringList before = FliteSpeech::meetingSentences().mid(0, 2);
    play(before, QStringLiteral("before.wav"));
    // What the record must hold of this speech is decoded before the decoder is
    // held: audio of it still queued then may be what gets dropped.
    ASSERT_TRUE(waitUntil([&] { return state->volatileEn().isEmpty() && holdsAThirdOf(before, state->committedEn()); },
                          60s))
        << "heard: " << state->committedEn().toStdString() << " | not yet final: "
        << state->volatileEn().toStdString();
    EXPECT_TRUE(skipReports().isEmpty()) << statuses.join(u'|').toStdString();
    // Left unanswered until the decoder's warning is shown.
    ASSERT_TRUE(waitUntil([&] { return !translator->requests.isEmpty(); }, 30s));

    for (int episode = 1; episode <= 2; ++episode) {
        state->setStatus(QStringLiteral("字幕运行中"));
        const quint64 droppedBefore = engine.droppedBuffers();
        gate->hold();
        // The capture goes on; the queue fills and its oldest audio is dropped.
        ASSERT_TRUE(waitUntil([&] { return engine.droppedBuffers() >= droppedBefore + 50; }, 60s));
        gate->open();
        ASSERT_TRUE(waitUntil([&] { return skipReports().size() == episode; }, 60s)) << statuses.join(u'|').toStdString();
        const double seconds = skippedText.match(state->status()).captured(1).toDouble();
        EXPECT_GT(seconds, 0.0) << state->status().toStdString();
        EXPECT_EQ(log.containing(QStringLiteral("decoder caught up")).size(), episode);
    }

    // The warning stays readable while translations complete: with the
    // session's clock held 4.9 s after it appeared, every translation under
    // way completes, and the warning is still what the status line says.
    const QString warning = state->status();
    clock.hold(warnedAt + 4.9);
    ASSERT_LT(clock.uptime() - warnedAt, 5.0);
    QList<QUuid> underWay;
    for (const FakeChunkTranslator::Request& request : translator->requests)
        underWay.append(request.id);
    answerTranslations();
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(underWay.begin(), underWay.end(), [&](const QUuid& id) {
            const qsizetype index = state->chunkIndex(id);
            return index < 0 || state->chunkAt(index).translationComplete;
        });
    }, 30s));
    EXPECT_EQ(state->status(), warning) << statuses.join(u'|').toStdString();
    clock.release();

    // Caught up, the decoder hears what follows, and says nothing more of the past.
    const QString heardBefore = state->committedEn();
    const QStringList after = FliteSpeech::meetingSentences().mid(2, 2);
    play(after, QStringLiteral("after.wav"));
    ASSERT_TRUE(waitUntil([&] { return holdsAThirdOf(after, state->committedEn().mid(heardBefore.size())); }, 60s))
        << "heard after the held stretches: " << state->committedEn().mid(heardBefore.size()).toStdString();
    // Shown more than 5 s, the warning gives way to the next completed translation.
    ASSERT_TRUE(waitUntil([&] {
        answerTranslations();
        return state->status() == QStringLiteral("字幕运行中");
    }, 60s)) << statuses.join(u'|').toStdString();
    EXPECT_EQ(skipReports().size(), 2) << statuses.join(u'|').toStdString();
    EXPECT_FALSE(state->committedEn().contains(QStringLiteral("跳过")));
    // A record needs a session of at least 30 s.
    waitUntil([&] { return sessionTime.elapsed() > 31'000; }, 60s);

    const int revision = state->transcriptDiskRevision();
    state->stop(QStringLiteral("已停止"));
    ASSERT_TRUE(waitUntil([&] { return !state->drainingTranscription(); }, 60s));
    ASSERT_TRUE(waitUntil([&] { return state->transcriptDiskRevision() > revision; }, 60s)) << state->status().toStdString();
    // The run's closing line still counts every buffer dropped.
    ASSERT_TRUE(waitUntil([&] { return !log.containing(QStringLiteral("decoder fell behind")).isEmpty(); }, 30s));
    EXPECT_TRUE(log.containing(QStringLiteral("decoder fell behind"))
                    .constFirst()
                    .contains(QStringLiteral("; %1 buffers dropped").arg(engine.droppedBuffers())));
    QFile file(state->transcriptPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << state->transcriptPath().toStdString();
    const QString record = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(record.contains(QStringLiteral("跳过"))) << record.toStdString();
    const QString written = QString(record).replace(u'`', u' ');
    for (const QStringList& spoken : {before, after})
        EXPECT_TRUE(holdsAThirdOf(spoken, written)) << spoken.join(u' ').toStdString() << " / " << written.toStdString();
}

} // namespace

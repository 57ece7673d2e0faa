#include "pipeline/speech/TranscribeEngine.h"

#include "foundation/L10n.h"
#include "pipeline/speech/SpeechRecognizerError.h"
#include "pipeline/speech/TranscribeError.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Shared by the test and the fake recognisers it makes (on worker threads).
// Every fed buffer carries its number in all of its samples; the fake reports
// "w<number>" as a volatile text per buffer and "last words" as the final text
// when the input ends. A buffer numbered kBreak makes it fail; one numbered
// from kFinals on reports that entry of kFinals as a final.
struct FakeBackend {
    static constexpr int kBreak = 999;
    static constexpr int kFinals = 900;

    struct Final {
        const char* text;
        bool endsAtPause;
    };
    static constexpr Final kFinalTexts[] = {
        {"we will continue after a short break", true},
        {"and then the budget for", false}, // forced on continuous speech
        {"is that right?", true},           // already ends a sentence
        {"", true},                         // a pause after noise only
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> processed; // buffer numbers in the order decoded
    int created = 0;
    int destroyed = 0;
    int finishing = 0;
    int holdCreate = 0;       // the recogniser made as number N waits in its construction
    bool holdProcess = false; // process() waits while set
    bool holdFinish = false;  // finish() waits while set
    int waitingInProcess = 0;

    template <class T>
    void set(T FakeBackend::*field, T value)
    {
        std::lock_guard lock(mutex);
        this->*field = value;
        changed.notify_all();
    }
    void release()
    {
        std::lock_guard lock(mutex);
        holdCreate = 0;
        holdProcess = holdFinish = false;
        changed.notify_all();
    }
    // Blocks the test thread (without running its event loop) until `done`.
    template <class Pred>
    bool waitFor(Pred done)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, done);
    }
};

class FakeRecognizer final : public SpeechRecognizer {
public:
    explicit FakeRecognizer(FakeBackend& backend)
        : m_backend(backend)
    {
    }
    ~FakeRecognizer() override
    {
        std::lock_guard lock(m_backend.mutex);
        ++m_backend.destroyed;
        m_backend.changed.notify_all();
    }
    void process(std::span<const int16_t> samples, const ResultSink& sink) override
    {
        const int number = samples[0];
        {
            std::unique_lock lock(m_backend.mutex);
            ++m_backend.waitingInProcess;
            m_backend.changed.notify_all();
            m_backend.changed.wait(lock, [&] { return !m_backend.holdProcess; });
            --m_backend.waitingInProcess;
            m_backend.processed.push_back(number);
            m_backend.changed.notify_all();
        }
        if (number == FakeBackend::kBreak)
            throw SpeechRecognizerError(SpeechRecognizerError::Kind::decodingFailed, "decoder broke");
        if (number >= FakeBackend::kFinals && number < FakeBackend::kFinals + int(std::size(FakeBackend::kFinalTexts))) {
            const FakeBackend::Final& final = FakeBackend::kFinalTexts[number - FakeBackend::kFinals];
            Result result{QString::fromUtf8(final.text), true};
            result.endsAtPause = final.endsAtPause;
            sink(result);
            return;
        }
        sink({QStringLiteral("w%1").arg(number), false});
    }
    void finish(const ResultSink& sink) override
    {
        {
            std::unique_lock lock(m_backend.mutex);
            ++m_backend.finishing;
            m_backend.changed.notify_all();
            m_backend.changed.wait(lock, [&] { return !m_backend.holdFinish; });
        }
        sink({QStringLiteral("last words"), true});
    }

private:
    FakeBackend& m_backend;
};

struct Recorder {
    std::vector<TranscriptEvent> events;
    TranscribeEngine::EventHandler handler()
    {
        return [this](const TranscriptEvent& e) { events.push_back(e); };
    }
};

TranscriptEvent V(const char* text) { return TranscriptEvent::makeVolatile(QString::fromUtf8(text)); }
TranscriptEvent F(const char* text) { return TranscriptEvent::makeFinalized(QString::fromUtf8(text)); }

void PrintTo(const TranscriptEvent& e, std::ostream* os)
{
    *os << int(e.kind) << ":" << e.text.toStdString();
}

class TranscribeEngineTest : public ::testing::Test {
protected:
    TranscribeEngineTest()
    {
        // A system model for en-US whose files only need to exist.
        QDir(models.path()).mkpath(QStringLiteral("system/en-us/en-us"));
        for (const char* name : {"system/en-us/en-us.lm.bin", "system/en-us/cmudict-en-us.dict"}) {
            QFile file(QDir(models.path()).filePath(QLatin1String(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    ~TranscribeEngineTest() override
    {
        // A recogniser left to a detached worker must be gone before the backend.
        backend.release();
        EXPECT_TRUE(backend.waitFor([this] { return backend.destroyed == backend.created; }));
    }

    std::unique_ptr<TranscribeEngine> makeEngine(Clock* clockToUse = nullptr,
                                                 std::chrono::milliseconds finishTimeout = TranscribeEngine::kFinishTimeout)
    {
        TranscribeEngine::Options options;
        options.finishTimeout = finishTimeout;
        options.modelStore = ModelStore({QDir(models.path()).filePath(QStringLiteral("system")),
                                         QDir(models.path()).filePath(QStringLiteral("user")), QString()});
        options.clock = clockToUse ? clockToUse : &clock;
        options.recognizerFactory = [this](const SpeechModel& model) -> std::unique_ptr<SpeechRecognizer> {
            EXPECT_EQ(model.locale, QStringLiteral("en_us"));
            std::unique_lock lock(backend.mutex);
            const int number = ++backend.created;
            backend.changed.notify_all();
            backend.changed.wait(lock, [this, number] { return backend.holdCreate != number; });
            return std::make_unique<FakeRecognizer>(backend);
        };
        return std::make_unique<TranscribeEngine>(std::move(options));
    }

    // 10 ms of 16 kHz mono audio whose samples all hold `number`, through `feed`.
    static void feedNumbered(const TranscribeEngine::Feeder& feed, int number)
    {
        std::vector<int16_t> samples(160, int16_t(number));
        AudioBufferList list;
        list.count = 1;
        list.buffers[0] = {1, samples.size() * sizeof(int16_t), samples.data()};
        feed(list, AudioFormat{16000, 1, SampleType::Int16, true});
    }
    static void feedNumbered(TranscribeEngine& engine, int number)
    {
        feedNumbered([&engine](const AudioBufferList& list, const AudioFormat& format) { engine.feed(list, format); },
                     number);
    }

    static void startNow(TranscribeEngine& engine, Recorder& recorder)
    {
        runTask(engine.start(QStringLiteral("en-US"), recorder.handler()));
    }

    QTemporaryDir models;
    FakeClock clock;
    FakeBackend backend;
};

TEST_F(TranscribeEngineTest, finishDeliversTheLastWordsBeforeReturning)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    feedNumbered(*engine, 1);
    feedNumbered(*engine, 2);
    const qint64 generation = engine->generation();

    runTask(engine->finish());

    EXPECT_EQ(recorder.events, (std::vector<TranscriptEvent>{V("w1"), V("w2"), F("last words")}));
    EXPECT_EQ(engine->generation(), generation + 1);
    // The input is closed: later audio goes nowhere.
    feedNumbered(*engine, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(backend.processed, (std::vector<int>{1, 2}));
}

// The recogniser writes no punctuation: a final that ended because the
// speaker paused gets the meeting language's full stop; volatile text, a final
// forced on continuous speech and the final the end of input forces do not.
TEST_F(TranscribeEngineTest, finalsEndingAtAPauseGetAFullStop)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    for (int number : {1, FakeBackend::kFinals, 2, FakeBackend::kFinals + 1, FakeBackend::kFinals + 2,
                       FakeBackend::kFinals + 3})
        feedNumbered(*engine, number);
    runTask(engine->finish());

    EXPECT_EQ(recorder.events,
              (std::vector<TranscriptEvent>{V("w1"), F("we will continue after a short break."), V("w2"),
                                            F("and then the budget for"), F("is that right?"), F(""),
                                            F("last words")}));
}

TEST_F(TranscribeEngineTest, feedBeforeStartIsDropped)
{
    auto engine = makeEngine();
    feedNumbered(*engine, 7);
    Recorder recorder;
    startNow(*engine, recorder);
    feedNumbered(*engine, 8);
    runTask(engine->finish());
    EXPECT_EQ(backend.processed, (std::vector<int>{8}));
}

TEST_F(TranscribeEngineTest, stopSilencesEventsAlreadyOnTheirWay)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    for (int n = 1; n <= 3; ++n)
        feedNumbered(*engine, n);
    // Decoded, and their events queued for the main thread, but not delivered yet.
    ASSERT_TRUE(backend.waitFor([&] { return backend.processed.size() == 3; }));

    engine->stop();
    QCoreApplication::processEvents();
    feedNumbered(*engine, 4);
    QCoreApplication::processEvents();

    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(backend.processed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(backend.finishing, 0); // abandoned, not drained
}

TEST_F(TranscribeEngineTest, aNewerStartSupersedesOneStillLoading)
{
    auto engine = makeEngine();
    Recorder first, second;
    backend.set(&FakeBackend::holdCreate, 1);
    QCoro::Task<> older = engine->start(QStringLiteral("en-US"), first.handler());
    ASSERT_TRUE(backend.waitFor([&] { return backend.created == 1; }));

    // The newer start does not wait for the older recogniser to load.
    QCoro::Task<> newer = engine->start(QStringLiteral("en-US"), second.handler());
    runTask(newer);
    EXPECT_FALSE(older.isReady());
    backend.release();
    EXPECT_THROW(runTask(older), TranscribeCancelled);

    feedNumbered(*engine, 5);
    runTask(engine->finish());
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(second.events, (std::vector<TranscriptEvent>{V("w5"), F("last words")}));
}

TEST_F(TranscribeEngineTest, keepsTheNewestBuffersWhenTheDecoderFallsBehind)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    backend.set(&FakeBackend::holdProcess, true);
    feedNumbered(*engine, 0);
    ASSERT_TRUE(backend.waitFor([&] { return backend.waitingInProcess == 1; }));
    // Buffer 0 is being decoded; 300 more arrive meanwhile.
    for (int n = 1; n <= 300; ++n)
        feedNumbered(*engine, n);
    backend.release();
    runTask(engine->finish());

    std::vector<int> expected{0};
    for (int n = 300 - int(TranscribeEngine::kMaxQueuedBuffers) + 1; n <= 300; ++n)
        expected.push_back(n);
    EXPECT_EQ(backend.processed, expected);
    EXPECT_EQ(engine->droppedBuffers(), 300 - TranscribeEngine::kMaxQueuedBuffers);
}

// Each stretch of dropping is reported once, when the decoder has caught up,
// with the audio it dropped; a stretch still open when the input closes is not.
TEST_F(TranscribeEngineTest, reportsTheAudioSkippedOncePerEpisodeOfFallingBehind)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    const auto skips = [&recorder] {
        std::vector<double> seconds;
        for (const TranscriptEvent& e : recorder.events)
            if (e.kind == TranscriptEvent::Kind::AudioSkipped)
                seconds.push_back(e.skippedSeconds);
        return seconds;
    };
    constexpr std::size_t kQueued = TranscribeEngine::kMaxQueuedBuffers;
    // While buffer 0 is decoded, `extra` more 10 ms buffers arrive.
    const auto fallBehind = [&](int extra) {
        backend.set(&FakeBackend::holdProcess, true);
        const std::size_t before = backend.processed.size();
        feedNumbered(*engine, 0);
        ASSERT_TRUE(backend.waitFor([&] { return backend.waitingInProcess == 1; }));
        for (int n = 1; n <= extra; ++n)
            feedNumbered(*engine, n);
        backend.release();
        ASSERT_TRUE(backend.waitFor([&] { return backend.processed.size() == before + 1 + kQueued; }));
    };

    fallBehind(300); // 44 buffers dropped
    ASSERT_TRUE(waitUntil([&] { return skips().size() == 1; }));
    EXPECT_DOUBLE_EQ(skips()[0], 0.44);
    // Reported after everything still queued was decoded.
    EXPECT_EQ(recorder.events.back().kind, TranscriptEvent::Kind::AudioSkipped);
    EXPECT_EQ(recorder.events[recorder.events.size() - 2], V("w300"));

    fallBehind(260); // a new episode: 4 more dropped
    ASSERT_TRUE(waitUntil([&] { return skips().size() == 2; }));
    EXPECT_DOUBLE_EQ(skips()[1], 0.04);

    // Behind when the input closes: the drain decodes the rest, reporting nothing.
    backend.set(&FakeBackend::holdProcess, true);
    feedNumbered(*engine, 0);
    ASSERT_TRUE(backend.waitFor([&] { return backend.waitingInProcess == 1; }));
    for (int n = 1; n <= 300; ++n)
        feedNumbered(*engine, n);
    QCoro::Task<> finishing = engine->finish(); // closes the input before it waits
    backend.release();
    runTask(std::move(finishing));
    EXPECT_EQ(skips().size(), 2u);
    EXPECT_EQ(recorder.events.back(), F("last words"));
    EXPECT_EQ(engine->droppedBuffers(), 44u + 4u + 44u);
}

TEST_F(TranscribeEngineTest, finishGivesUpOnAStuckDrainAfterItsTimeout)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    backend.set(&FakeBackend::holdFinish, true);
    feedNumbered(*engine, 1);
    QCoro::Task<> finishing = engine->finish();
    ASSERT_TRUE(backend.waitFor([&] { return backend.finishing == 1; }));

    clock.advance(TranscribeEngine::kFinishTimeout - 100ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(finishing.isReady());
    clock.advance(200ms);
    ASSERT_TRUE(waitUntil([&] { return finishing.isReady(); }));

    // The stuck recogniser does not hold up the next session.
    Recorder next;
    startNow(*engine, next);
    feedNumbered(*engine, 2);
    ASSERT_TRUE(waitUntil([&] { return !next.events.empty(); }));
    EXPECT_EQ(next.events.front(), V("w2"));
    backend.release();
    QCoreApplication::processEvents();
    // The abandoned drain's final words never arrive.
    for (const auto& e : recorder.events)
        EXPECT_NE(e, F("last words"));
}

// Destroying the engine does not wait for a recogniser it has given up on:
// one whose drain finish() abandoned is left at once; one stopped while stuck
// in decoding is waited for at most the finish timeout. Either worker ends on
// its own once its recogniser returns.
TEST_F(TranscribeEngineTest, destroyingTheEngineDoesNotWaitForAStuckRecogniser)
{
    {
        SCOPED_TRACE("drain given up on by finish");
        auto engine = makeEngine();
        Recorder recorder;
        startNow(*engine, recorder);
        backend.set(&FakeBackend::holdFinish, true);
        QCoro::Task<> finishing = engine->finish();
        ASSERT_TRUE(backend.waitFor([&] { return backend.finishing == 1; }));
        clock.advance(TranscribeEngine::kFinishTimeout);
        ASSERT_TRUE(waitUntil([&] { return finishing.isReady(); }));

        engine.reset(); // returns although finish() still blocks
        EXPECT_EQ(backend.destroyed, 0);
        backend.release();
        ASSERT_TRUE(backend.waitFor([&] { return backend.destroyed == 1; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(recorder.events.empty()); // its last words went nowhere
    }
    {
        SCOPED_TRACE("stopped while decoding");
        auto engine = makeEngine(nullptr, 50ms);
        Recorder recorder;
        startNow(*engine, recorder);
        backend.set(&FakeBackend::holdProcess, true);
        feedNumbered(*engine, 1);
        ASSERT_TRUE(backend.waitFor([&] { return backend.waitingInProcess == 1; }));
        engine->stop();
        engine.reset();
        EXPECT_EQ(backend.destroyed, 1);
        backend.release();
        ASSERT_TRUE(backend.waitFor([&] { return backend.destroyed == 2; }));
    }
}

// The feeder a capture tap is given holds the engine's input weakly: it feeds
// while the engine lives and does nothing after, even while a capture thread
// keeps calling it as the engine goes away.
TEST_F(TranscribeEngineTest, anInputFeederOutlivesItsEngineHarmlessly)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    const TranscribeEngine::Feeder feeder = engine->inputFeeder();
    feedNumbered(feeder, 1);
    ASSERT_TRUE(backend.waitFor([&] { return backend.processed.size() == 1; }));

    std::atomic<bool> capturing{true};
    std::atomic<int> fed{0};
    std::thread capture([&] {
        while (capturing.load()) {
            feedNumbered(feeder, 2);
            ++fed;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return fed.load() > 10; }));
    engine.reset();
    const int fedAtDestruction = fed.load();
    ASSERT_TRUE(waitUntil([&] { return fed.load() > fedAtDestruction + 10; }));
    capturing = false;
    capture.join();

    feedNumbered(feeder, 3);
    std::lock_guard lock(backend.mutex);
    EXPECT_EQ(backend.processed.front(), 1);
    EXPECT_EQ(std::count(backend.processed.begin(), backend.processed.end(), 3), 0);
}

// Audio the converter cannot take is dropped and counted, and the input stays
// open for audio it can.
TEST_F(TranscribeEngineTest, refusedAudioIsCountedAndSkipped)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    std::vector<int16_t> samples(160, 4);
    AudioBufferList list;
    list.count = 1;
    list.buffers[0] = {1, samples.size() * sizeof(int16_t), samples.data()};
    engine->feed(list, AudioFormat{500, 1, SampleType::Int16, true});   // a rate it does not take
    engine->feed(list, AudioFormat{16000, 2, SampleType::Int16, true}); // one channel fed as two
    engine->feed(list, AudioFormat{16000, 2, SampleType::Int16, true});
    EXPECT_EQ(engine->refusedBuffers(), 3u);
    feedNumbered(*engine, 5);
    runTask(engine->finish());
    EXPECT_EQ(backend.processed, (std::vector<int>{5}));
    EXPECT_EQ(engine->refusedBuffers(), 3u);
}

TEST_F(TranscribeEngineTest, aFailingDecoderReportsOneErrorAndNothingAfter)
{
    auto engine = makeEngine();
    Recorder recorder;
    startNow(*engine, recorder);
    feedNumbered(*engine, 1);
    feedNumbered(*engine, FakeBackend::kBreak);
    feedNumbered(*engine, 2);
    runTask(engine->finish());

    const QString expected = QStringLiteral("转写流中断：识别器处理音频时出错"); // the decoder's own text only goes to the log
    EXPECT_EQ(recorder.events, (std::vector<TranscriptEvent>{V("w1"), TranscriptEvent::makeError(expected)}));
}

TEST_F(TranscribeEngineTest, aRecogniserThatCannotLoadFailsTheStartWithATranslatedReason)
{
    // The user reads the reason in their language; the technical text is for the log.
    const std::vector<std::pair<std::function<void()>, QString>> cases{
        {[] { throw SpeechRecognizerError(SpeechRecognizerError::Kind::modelUnreadable, "bad model"); },
         QStringLiteral("语音识别器无法启动：无法加载语音模型")},
        {[] { throw std::runtime_error("bad model"); }, QStringLiteral("语音识别器无法启动：未知错误")},
    };
    for (const auto& [raise, expected] : cases) {
        TranscribeEngine::Options options;
        options.modelStore =
            ModelStore({QDir(models.path()).filePath(QStringLiteral("system")), QString(), QString()});
        options.recognizerFactory = [raise = raise](const SpeechModel&) -> std::unique_ptr<SpeechRecognizer> {
            raise();
            return nullptr;
        };
        TranscribeEngine engine(std::move(options));
        Recorder recorder;
        try {
            runTask(engine.start(QStringLiteral("en_US"), recorder.handler()));
            ADD_FAILURE() << "start succeeded";
        } catch (const TranscribeError& e) {
            EXPECT_EQ(e.message(), expected);
        }
        feedNumbered(engine, 1); // no input is open
    }
}

} // namespace

// The caption surfaces under continuous speech, without sound: the real island
// (drawn by the notch kit) and the real desktop panel on a private Xvfb, over
// a scripted session whose transcriber, translator and capture are fakes
// driven at speech rate. The session itself (chunk cuts, translation dispatch,
// level meter, record writing) is the real one.
//
//   vt-caption-load [--seconds N] [--quiet-seconds N] [--surface island|window|both]
//                   [--wm] [--chinese-source]
//
// Per surface: 2 s to settle (not measured), N s of speech (default 30), then
// the quiet: the speaker stops, the last translations end and the capture
// delivers silence; after 3 s of it, the quiet is measured for the given
// seconds (default 5). --wm adds openbox and xcompmgr (the desktop as a user
// has it). The speech: a sentence of about 3 words a second per utterance,
// a volatile hypothesis every 100 ms (its last word revised every other
// time), the final at the end of each sentence; each translation request is
// answered in parts, 3 characters every 120 ms. Audio: a 50 ms buffer every
// 50 ms, its loudness following the syllables.
//
// Reported per phase: the process's CPU time (user + system) per second of
// session, and for each window: repaints per second (window updates that
// painted something), widget paint events per second, painted pixels per
// second, and paints outside a window update (snapshots); the time spent in
// window updates (paint and flush), in layout (layout requests, resizes and
// moves outside a paint), and in the driver's steps and the clock's ticks
// (the session's work and the surfaces' synchronous reaction to it), each as
// this thread's CPU time.
#include "foundation/L10n.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "support/XServer.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/CaptionPanelSurfaces.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonObject>
#include <QPaintEvent>
#include <QRegion>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QStringList kSentences = {
    QStringLiteral("Good morning everyone and thank you for joining the meeting today"),
    QStringLiteral("Today we will review the budget for the next quarter"),
    QStringLiteral("Our sales grew by ten percent compared with last year"),
    QStringLiteral("The new office will open in the spring and we need more people there"),
    QStringLiteral("Please send me the report before the end of the week"),
    QStringLiteral("I would like to hear what the design team thinks about the plan"),
    QStringLiteral("We should also talk about the schedule for the product launch"),
    QStringLiteral("The marketing team has prepared a short presentation for us"),
    QStringLiteral("After that we will answer your questions about the travel budget"),
    QStringLiteral("Let us make sure that every team has what it needs"),
};

// A stand-in translation: two characters per word.
QString pseudoTranslation(const QString& english)
{
    static const QString pool = QStringLiteral("会议预算季度销售增长团队计划报告产品市场时间问题设计办公春天人员发布演示旅行需要");
    QString out;
    const QStringList words = english.split(u' ', Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const size_t h = qHash(word.toLower());
        out += pool.at(qsizetype(h % pool.size()));
        out += pool.at(qsizetype((h / 7) % pool.size()));
    }
    return out + QStringLiteral("。");
}

// This thread's CPU time, in seconds: the figures do not count waits for the X server.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What one phase saw of one window.
struct WindowFigures {
    qint64 repaints = 0;     // window updates that painted
    qint64 paintEvents = 0;  // widget paint events within them
    double pixels = 0;       // painted area (window pixels)
    qint64 offscreenPaints = 0; // paint events outside a window update (grabs)
};

// Counts and times the event delivery the figures need.
class MeasuredApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool measuring = false;
    std::map<QString, WindowFigures> windows;
    double updateSeconds = 0; // window updates (paint and flush)
    double layoutSeconds = 0; // layout requests, resizes and moves outside a paint

    void reset()
    {
        windows.clear();
        updateSeconds = layoutSeconds = 0;
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!measuring || !receiver->isWidgetType())
            return QApplication::notify(receiver, event);
        auto* widget = static_cast<QWidget*>(receiver);
        switch (event->type()) {
        case QEvent::UpdateRequest:
            if (widget->isWindow() && m_updateDepth == 0)
                return timedUpdate(widget, event);
            break;
        case QEvent::Paint:
            notePaint(widget, static_cast<QPaintEvent*>(event));
            break;
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
            if (m_updateDepth == 0 && m_layoutDepth == 0)
                return timedLayout(receiver, event);
            break;
        default:
            break;
        }
        return QApplication::notify(receiver, event);
    }

    static QString windowName(QWidget* window)
    {
        QString name = QString::fromLatin1(window->metaObject()->className());
        if (!window->objectName().isEmpty())
            name += u'#' + window->objectName();
        return name;
    }

private:
    bool timedUpdate(QWidget* window, QEvent* event)
    {
        ++m_updateDepth;
        m_painted = QRegion();
        m_paints = 0;
        const double start = threadCpuSeconds();
        const bool result = QApplication::notify(window, event);
        updateSeconds += threadCpuSeconds() - start;
        --m_updateDepth;
        if (m_paints > 0) {
            WindowFigures& f = windows[windowName(window)];
            ++f.repaints;
            f.paintEvents += m_paints;
            for (const QRect& r : m_painted)
                f.pixels += double(r.width()) * r.height();
        }
        return result;
    }

    bool timedLayout(QObject* receiver, QEvent* event)
    {
        ++m_layoutDepth;
        const double start = threadCpuSeconds();
        const bool result = QApplication::notify(receiver, event);
        layoutSeconds += threadCpuSeconds() - start;
        --m_layoutDepth;
        return result;
    }

    void notePaint(QWidget* widget, QPaintEvent* event)
    {
        if (m_updateDepth == 0) {
            ++windows[windowName(widget->window())].offscreenPaints;
            return;
        }
        ++m_paints;
        const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
        m_painted += event->region().translated(at);
    }

    int m_updateDepth = 0;
    int m_layoutDepth = 0;
    int m_paints = 0;
    QRegion m_painted;
};

MeasuredApplication* app()
{
    return static_cast<MeasuredApplication*>(qApp);
}

struct Options {
    double speechSeconds = 30;
    double quietSeconds = 5;
    QStringList surfaces{QStringLiteral("island"), QStringLiteral("window")};
    bool windowManager = false;
};

// One surface's run: the session, its surfaces and the speaker.
class SurfaceRun final : public QObject {
public:
    SurfaceRun(const QString& surface, const QString& recordsDir)
        : m_session(QJsonObject{
              {QStringLiteral("preferences"),
               QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")},
                           {QStringLiteral("captionSurface"), surface},
                           {QStringLiteral("captionSurfaceUserSelected"), true},
                           {QStringLiteral("islandEngine"), QStringLiteral("notchkit")},
                           // Open for the whole run: the quiet shows what stays on screen.
                           {QStringLiteral("islandCollapseLevel"), QStringLiteral("off")},
                           {QStringLiteral("transcriptDir"), recordsDir}}},
              {QStringLiteral("signedIn"), true}})
    {
        CaptionState& state = m_session.state();
        m_island = std::make_unique<IslandNotchController>(state, QtScreenInfoSource::shared(), m_session.clock());
        m_panel = std::make_unique<CaptionPanelController>(state, std::make_unique<NullAudioSourceWindow>(),
                                                           std::make_unique<QtPanelScreens>());
        m_panel->setIslandEngine(std::shared_ptr<CaptionIslandEngine>(m_island.get(), [](CaptionIslandEngine*) {}));
        CaptionPanelSurfaces::install(state, *m_panel);
    }

    ~SurfaceRun() override
    {
        m_session.state().stop();
        m_session.clock().advance(2.0);
        m_panel.reset();
        m_island.reset();
    }

    bool start()
    {
        // As the menu, the hotkey and the tray start captions: the surface comes with them.
        m_session.state().toggle();
        if (!m_session.state().running() && !m_session.state().starting())
            return false;
        m_elapsed.start();
        connect(&m_clockTick, &QTimer::timeout, this, [this] {
            // The session's clock follows the real one.
            const qint64 ms = m_elapsed.restart();
            m_session.clock().advance(std::chrono::milliseconds(ms));
        });
        m_clockTick.start(10);
        connect(&m_speechTick, &QTimer::timeout, this, &SurfaceRun::speechStep);
        m_speechTick.start(100);
        connect(&m_translationTick, &QTimer::timeout, this, &SurfaceRun::translationStep);
        m_translationTick.start(120);
        connect(&m_audioTick, &QTimer::timeout, this, &SurfaceRun::audioStep);
        m_audioTick.start(50);
        m_speechClock.start();
        return true;
    }

    void stopSpeaking() { m_speaking = false; }
    int chunks() { return int(m_session.state().chunks().size()); }
    double steppedSeconds() const { return m_stepSeconds; }
    void resetSteps() { m_stepSeconds = 0; }

private:
    // Times a step of the driver: the session's and the surfaces' reaction.
    template <typename F>
    void timed(F&& step)
    {
        const double start = threadCpuSeconds();
        step();
        m_stepSeconds += threadCpuSeconds() - start;
    }

    void speechStep()
    {
        if (!m_speaking)
            return;
        constexpr double wordsPerSecond = 3.0;
        const QStringList words = kSentences.at(m_sentence % kSentences.size()).split(u' ');
        const double t = double(m_speechClock.elapsed()) / 1000.0;
        const int heard = std::min(int(words.size()), 1 + int(t * wordsPerSecond));
        FakeTranscriber& engine = m_session.transcriber();
        if (heard >= words.size() && t * wordsPerSecond >= words.size() + 1) {
            // The end of the sentence: its final, and the next one begins.
            timed([&] { engine.deliver(TranscriptEvent::makeFinalized(words.join(u' '))); });
            ++m_sentence;
            m_speechClock.restart();
            return;
        }
        QStringList hypothesis = words.mid(0, heard);
        // Every other hypothesis revises the word being spoken.
        if ((++m_flip & 1) && !hypothesis.isEmpty())
            hypothesis.last() = hypothesis.last().left(std::max<qsizetype>(1, hypothesis.last().size() - 2));
        timed([&] { engine.deliver(TranscriptEvent::makeVolatile(hypothesis.join(u' '))); });
    }

    void translationStep()
    {
        FakeChunkTranslator& translator = m_session.translator();
        for (qsizetype i = 0; i < translator.requests.size(); ++i) {
            const FakeChunkTranslator::Request& request = translator.requests.at(i);
            if (m_finished.contains(request.id) || translator.cancelled.contains(request.id))
                continue;
            const QString full = pseudoTranslation(request.chunk);
            const qsizetype shown = m_sent.value(request.id) + 3;
            if (shown >= full.size()) {
                m_finished.insert(request.id);
                timed([&] { translator.finish(i, full); });
            } else {
                m_sent.insert(request.id, shown);
                timed([&] { translator.stream(i, {full.left(shown)}); });
            }
        }
    }

    void audioStep()
    {
        FakeCaptureSource& capture = m_session.capture();
        if (!capture.ioBlock)
            return;
        constexpr int rate = 48000;
        constexpr int frames = rate / 20;
        std::vector<float> samples(frames);
        double amplitude = 0;
        if (m_speaking) {
            // Syllables: about four a second.
            const double t = double(m_speechClock.elapsed()) / 1000.0;
            amplitude = 0.05 + 0.3 * std::abs(std::sin(t * 4 * M_PI));
        }
        for (int i = 0; i < frames; ++i)
            samples[size_t(i)] = float(amplitude * std::sin(2 * M_PI * 220 * (m_frame + i) / rate));
        m_frame += frames;
        AudioBufferList list;
        list.count = 1;
        list.buffers[0] = AudioBuffer{1, samples.size() * sizeof(float), samples.data()};
        timed([&] { capture.ioBlock(list, AudioFormat{rate, 1, SampleType::Float32, true}); });
    }

    ScriptedSession m_session;
    std::unique_ptr<IslandNotchController> m_island;
    std::unique_ptr<CaptionPanelController> m_panel;
    QTimer m_clockTick, m_speechTick, m_translationTick, m_audioTick;
    QElapsedTimer m_elapsed, m_speechClock;
    bool m_speaking = true;
    int m_sentence = 0;
    int m_flip = 0;
    qint64 m_frame = 0;
    QHash<QUuid, qsizetype> m_sent;
    QSet<QUuid> m_finished;
    double m_stepSeconds = 0;
};

void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(qint64(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char* phase, double wall, double cpu, double steps, int chunks)
{
    MeasuredApplication* a = app();
    std::printf("  %s: %.1f s, CPU %.1f %% of one core (%.3f s/s)", phase, wall, 100 * cpu / wall, cpu / wall);
    if (chunks >= 0)
        std::printf(", %d chunks", chunks);
    std::printf("\n    time per second: window updates %.1f ms, layout %.1f ms, driver steps and clock ticks %.1f ms\n",
                1000 * a->updateSeconds / wall, 1000 * a->layoutSeconds / wall, 1000 * steps / wall);
    if (a->windows.empty())
        std::printf("    no window painted\n");
    for (const auto& [name, f] : a->windows) {
        std::printf("    %-28s repaints %6.1f/s  paint events %7.1f/s  pixels %9.0f/s  snapshots %5.1f/s\n",
                    qPrintable(name), f.repaints / wall, f.paintEvents / wall, f.pixels / wall,
                    f.offscreenPaints / wall);
    }
    std::fflush(stdout);
}

void runSurface(const QString& surface, const Options& options, const QString& recordsDir)
{
    std::printf("%s\n", surface == QLatin1String("island") ? "island (notch kit)" : "desktop panel");
    SurfaceRun run(surface, recordsDir);
    if (!run.start()) {
        std::printf("  the session did not start\n");
        return;
    }
    runFor(2.0);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            std::printf("  window %s %d,%d %dx%d\n", qPrintable(MeasuredApplication::windowName(w)), w->x(), w->y(),
                        w->width(), w->height());
    }

    MeasuredApplication* a = app();
    auto measure = [&](const char* phase, double seconds, bool countChunks) {
        a->reset();
        run.resetSteps();
        a->measuring = true;
        const int chunksBefore = run.chunks();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        runFor(seconds);
        const double cpu = cpuSeconds() - cpu0;
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        a->measuring = false;
        report(phase, elapsed, cpu, run.steppedSeconds(), countChunks ? run.chunks() - chunksBefore : -1);
    };
    measure("speech", options.speechSeconds, true);
    run.stopSpeaking();
    runFor(3.0);
    measure("quiet", options.quietSeconds, false);
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--seconds" || arg == "--quiet-seconds") {
            const char* v = value();
            const double seconds = v ? std::atof(v) : 0;
            if (seconds <= 0)
                return false;
            (arg == "--seconds" ? options.speechSeconds : options.quietSeconds) = seconds;
        } else if (arg == "--surface") {
            const char* v = value();
            const QString s = v ? QString::fromUtf8(v) : QString();
            if (s == QLatin1String("both"))
                options.surfaces = {QStringLiteral("island"), QStringLiteral("window")};
            else if (s == QLatin1String("island") || s == QLatin1String("window"))
                options.surfaces = {s};
            else
                return false;
        } else if (arg == "--wm") {
            options.windowManager = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: vt-caption-load [--seconds N] [--quiet-seconds N] [--surface island|window|both] [--wm]\n");
        return 2;
    }
    XServer server;
    if (!server.start("1920x1080x24") || (options.windowManager && !(server.startWindowManager() && server.startCompositor()))) {
        std::fprintf(stderr, "no X server: %s\n", server.errorText().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    TempHome home;
    MeasuredApplication application(argc, argv);
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    std::printf("caption surfaces under speech: %.0f s of speech, %.0f s of quiet per surface%s\n",
                options.speechSeconds, options.quietSeconds, options.windowManager ? ", openbox and xcompmgr" : "");
    for (const QString& surface : options.surfaces)
        runSurface(surface, options, home.documents());
    return 0;
}

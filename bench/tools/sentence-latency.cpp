// How soon a spoken sentence becomes a caption chunk and its translation.
//
// flite speaks the sentences of a meeting passage one by one; they are joined
// with a known pause after each, so every sentence's end of speech is known by
// sample count (its last sample above -32 dBFS). The passage plays into a
// private PulseAudio (paplay --latency-msec=20, as a sound card behaves) while
// vt-captions --trace captions it with the loopback stub service (each
// translation streamed in two parts, 300 ms apart). From the trace lines, as
// they arrive, per sentence:
//
//   first words the first provisional words after the sentence's speech
//               began (and after the previous sentence's final)
//   final       the recogniser's final after the sentence's speech ended
//   cut         the chunk cut after that final: the live chunks (not
//               withdrawn) first hold as many words as the finals so far
//   translated  every chunk holding the sentence's words is translated,
//               counted from the end of the speech
//
// and the chunks withdrawn after being cut, by a final or by a change of the
// provisional words. Reported: min / median / max of each and the counts,
// per run and in all.
//
//   vt-sentence-latency [--captions PATH] [--pause SECONDS] [--runs N] [--verbose]
//
// --captions runs another build of vt-captions (by default the one of this
// build); --verbose prints every trace line with its arrival time.
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Sound above this (-32 dBFS) is speech; flite's own margins are quieter.
constexpr int kLoud = 800;

struct Sentence {
    QString text;
    double start = 0; // seconds into the played file where its speech begins
    double end = 0;   // seconds into the played file where its speech ends
};

struct Passage {
    WavFile wav;
    std::vector<Sentence> sentences;
};

QStringList passageSentences()
{
    QStringList out;
    for (const QString& s : FliteSpeech::continuousPassage().split(QStringLiteral(". "), Qt::SkipEmptyParts))
        out << (s.endsWith(u'.') ? s : s + u'.');
    return out;
}

std::optional<Passage> speakPassage(const QString& dir, double pauseSeconds)
{
    Passage passage;
    passage.wav.format = AudioFormat{16000, 1, SampleType::Int16, true};
    // A short lead-in, so the first words are not the sink's first audio.
    passage.wav.samples = QByteArray(16000 / 2 * 2, '\0');
    for (const QString& text : passageSentences()) {
        const std::optional<WavFile> spoken = FliteSpeech::speak({text}, dir, 0.0);
        if (!spoken)
            return std::nullopt;
        const auto* samples = reinterpret_cast<const int16_t*>(spoken->samples.constData());
        std::size_t last = spoken->frameCount();
        while (last > 0 && std::abs(int(samples[last - 1])) < kLoud)
            --last;
        std::size_t first = 0;
        while (first < last && std::abs(int(samples[first])) < kLoud)
            ++first;
        const double start = passage.wav.durationSeconds();
        passage.sentences.push_back({text, start + double(first) / 16000.0, start + double(last) / 16000.0});
        passage.wav.samples += spoken->samples;
        passage.wav.samples += QByteArray(qsizetype(pauseSeconds * 16000) * 2, '\0');
    }
    passage.wav.samples += QByteArray(16000 * 2, '\0');
    return passage;
}

// One trace line, timed from the start of playback.
struct Line {
    double at = 0;
    QString kind; // utterance, volatile, cut, withdrawn, chunk
    QString text; // the final's words, or the chunk's source
};

struct Chunk {
    QString source;
    int words = 0;
    bool translated = false;
};

struct Figures {
    std::vector<double> firstWordsAfterStart, finalAfterSpeech, cutAfterFinal, translatedAfterSpeech;
    int sentences = 0, missedFinals = 0, untranslated = 0, cut = 0, withdrawn = 0;
    int withdrawnOnFinal = 0; // of the withdrawn: by a final (the others by provisional words)
};

int wordCount(const QString& text)
{
    return int(FliteSpeech::words(text).size());
}

// Words held by the live chunks in cut order; whether those that cover the
// first `through` words are all translated.
struct Coverage {
    int words = 0;
    bool translated = false;
};

Coverage coverage(const std::vector<Chunk>& live, int through)
{
    Coverage c{0, true};
    for (const Chunk& chunk : live) {
        if (c.words >= through)
            break;
        c.words += chunk.words;
        c.translated = c.translated && chunk.translated;
    }
    c.translated = c.translated && c.words >= through;
    return c;
}

void analyse(const std::vector<Line>& lines, const std::vector<Sentence>& sentences, Figures& figures, bool verbose)
{
    // The finals in order, and which one ended each sentence: the first to
    // arrive after its speech ended.
    std::vector<std::size_t> finalOf(sentences.size(), std::size_t(-1));
    std::vector<int> wordsThrough(sentences.size(), 0);
    {
        int words = 0;
        std::size_t next = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != QLatin1String("utterance"))
                continue;
            words += wordCount(lines[i].text);
            while (next < sentences.size() && lines[i].at >= sentences[next].end) {
                // A final that arrives after a later sentence ended too ends
                // only the latest of them; the earlier ones missed theirs.
                if (next + 1 < sentences.size() && lines[i].at >= sentences[next + 1].end) {
                    ++next;
                    continue;
                }
                finalOf[next] = i;
                wordsThrough[next] = words;
                ++next;
                break;
            }
        }
    }
    // The first provisional words of each sentence: the first that arrive
    // after its speech began and after the previous sentence's final.
    for (std::size_t s = 0; s < sentences.size(); ++s) {
        if (s > 0 && finalOf[s - 1] == std::size_t(-1))
            continue; // where the previous sentence ended is unknown
        const std::size_t from = s > 0 ? finalOf[s - 1] + 1 : 0;
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].kind != QLatin1String("volatile") || lines[i].text.isEmpty()
                || lines[i].at < sentences[s].start)
                continue;
            figures.firstWordsAfterStart.push_back(lines[i].at - sentences[s].start);
            break;
        }
    }
    std::vector<Chunk> live;
    std::vector<std::optional<double>> cutAt(sentences.size()), translatedAt(sentences.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == QLatin1String("cut")) {
            live.push_back({line.text, wordCount(line.text), false});
            ++figures.cut;
        } else if (line.kind == QLatin1String("withdrawn")) {
            const auto it = std::find_if(live.begin(), live.end(), [&](const Chunk& c) { return c.source == line.text; });
            if (it != live.end())
                live.erase(it);
            ++figures.withdrawn;
            // The revision that withdrew it: a final empties the provisional
            // words right after its own line.
            std::size_t j = i;
            while (j > 0 && lines[j - 1].kind != QLatin1String("volatile")
                   && lines[j - 1].kind != QLatin1String("utterance"))
                --j;
            if (j >= 2 && lines[j - 1].kind == QLatin1String("volatile") && lines[j - 1].text.isEmpty()
                && lines[j - 2].kind == QLatin1String("utterance"))
                ++figures.withdrawnOnFinal;
        } else if (line.kind == QLatin1String("chunk")) {
            const QString source = line.text.section(QStringLiteral(" => "), 0, 0);
            const auto it = std::find_if(live.begin(), live.end(),
                                         [&](const Chunk& c) { return !c.translated && c.source == source; });
            if (it != live.end())
                it->translated = true;
        }
        for (std::size_t s = 0; s < sentences.size(); ++s) {
            if (finalOf[s] == std::size_t(-1) || i < finalOf[s])
                continue;
            const Coverage c = coverage(live, wordsThrough[s]);
            if (!cutAt[s] && c.words >= wordsThrough[s])
                cutAt[s] = line.at;
            if (!translatedAt[s] && c.translated)
                translatedAt[s] = line.at;
        }
    }
    for (std::size_t s = 0; s < sentences.size(); ++s) {
        ++figures.sentences;
        if (finalOf[s] == std::size_t(-1)) {
            ++figures.missedFinals;
            continue;
        }
        const double finalAt = lines[finalOf[s]].at;
        figures.finalAfterSpeech.push_back(finalAt - sentences[s].end);
        if (cutAt[s])
            figures.cutAfterFinal.push_back(*cutAt[s] - finalAt);
        if (translatedAt[s])
            figures.translatedAfterSpeech.push_back(*translatedAt[s] - sentences[s].end);
        else
            ++figures.untranslated;
        if (verbose)
            std::printf("  sentence %zu ends %.2f: final +%.2f, cut +%.2f after it, translated +%.2f: %s\n", s + 1,
                        sentences[s].end, finalAt - sentences[s].end, cutAt[s] ? *cutAt[s] - finalAt : NAN,
                        translatedAt[s] ? *translatedAt[s] - sentences[s].end : NAN,
                        qPrintable(lines[finalOf[s]].text));
    }
}

void printRow(const char* name, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("| %-36s | %5s | %6s | %5s | %2d |\n", name, "-", "-", "-", 0);
        return;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("| %-36s | %5.2f | %6.2f | %5.2f | %2zu |\n", name, values.front(), median, values.back(), n);
}

// One captioned playing of the passage; false when a service failed.
bool runOnce(const QString& captions, const Passage& passage, const QString& wavPath, bool verbose, Figures& figures)
{
    PulseServer pulse;
    StubServer stub;
    if (!pulse.start()) {
        std::fprintf(stderr, "the sound server did not start: %s\n", qPrintable(pulse.errorText()));
        return false;
    }
    stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                StubServer::chatAnswer({QStringLiteral("会议"), QStringLiteral("译文")}, 300ms));

    QProcessEnvironment env = toolEnvironment(pulse.environment());
    env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
    env.insert(QStringLiteral("VANTOREL_SESSION_TOKEN"), QStringLiteral("tok-latency"));
    QProcess tool;
    tool.setProcessEnvironment(env);
    QElapsedTimer clock;
    bool running = false;
    bool playing = false;
    std::vector<Line> lines;
    QObject::connect(&tool, &QProcess::readyReadStandardOutput, &tool, [&] {
        while (tool.canReadLine()) {
            const QString line = QString::fromUtf8(tool.readLine()).trimmed();
            if (line == QStringLiteral("status: 字幕运行中"))
                running = true;
            const double at = playing ? double(clock.nsecsElapsed()) / 1e9 : -1;
            if (verbose)
                std::printf("%8.2f %s\n", at, qPrintable(line.left(600)));
            static const QRegularExpression form(
                QStringLiteral("^(utterance|volatile|cut|withdrawn|chunk):(?: (.*))?$"));
            const QRegularExpressionMatch m = form.match(line);
            if (!m.hasMatch())
                continue;
            QString text = m.captured(2);
            if (m.captured(1) == QLatin1String("utterance"))
                text = text.section(QStringLiteral(": "), 1); // after "<length> s of audio …, final at …"
            lines.push_back({at, m.captured(1), text});
        }
    });
    tool.start(captions, {QStringLiteral("--locale"), QStringLiteral("en-US"), QStringLiteral("--target"),
                          QStringLiteral("Simplified Chinese"), QStringLiteral("--trace"),
                          QStringLiteral("--stop-on-input")});
    if (!waitUntil([&] { return running || tool.state() == QProcess::NotRunning; }, 120s) || !running) {
        std::fprintf(stderr, "%s did not start captions: %s\n", qPrintable(captions),
                     tool.readAllStandardError().constData());
        return false;
    }
    // The null sink's first monitor data can lag its idle block (up to 2 s).
    waitUntil([] { return false; }, 2500ms);

    auto player = pulse.play(wavPath, QString(), 20);
    clock.start();
    playing = true;
    const double played = passage.wav.durationSeconds();
    waitUntil([&] { return player->state() == QProcess::NotRunning; }, std::chrono::seconds(int(played) + 60));
    // The last sentence's final and translation, at most this long.
    const auto translatedAll = [&] {
        int finals = 0;
        for (const Line& l : lines)
            finals += l.kind == QLatin1String("utterance") ? 1 : 0;
        return finals >= int(passage.sentences.size()) && !lines.empty() && lines.back().kind == QLatin1String("chunk");
    };
    waitUntil(translatedAll, 10s);
    waitUntil([] { return false; }, 1s);
    tool.write("stop\n");
    waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 60s);

    // Lines before playback (none expected) have no time; keep the rest.
    std::erase_if(lines, [](const Line& l) { return l.at < 0; });
    analyse(lines, passage.sentences, figures, verbose);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QString captions;
    double pauseSeconds = 0.8;
    int runs = 1;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--captions" && value) {
            captions = QString::fromLocal8Bit(value);
            ++i;
        } else if (arg == "--pause" && value && std::atof(value) >= 0.4 && std::atof(value) <= 5) {
            pauseSeconds = std::atof(value);
            ++i;
        } else if (arg == "--runs" && value && std::atoi(value) > 0) {
            runs = std::atoi(value);
            ++i;
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr, "usage: vt-sentence-latency [--captions PATH] [--pause SECONDS (0.4-5)] [--runs N] "
                                 "[--verbose]\n");
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    if (captions.isEmpty())
        captions = toolPath("vt-captions");

    TempHome home;
    QTemporaryDir work;
    const std::optional<Passage> passage = speakPassage(work.path(), pauseSeconds);
    const QString wavPath = work.filePath(QStringLiteral("passage.wav"));
    if (!passage || !passage->wav.write(wavPath)) {
        std::fprintf(stderr, "flite did not speak\n");
        return 1;
    }

    Figures figures;
    for (int run = 0; run < runs; ++run) {
        const int cutBefore = figures.cut;
        const int withdrawnBefore = figures.withdrawn;
        const int onFinalBefore = figures.withdrawnOnFinal;
        if (!runOnce(captions, *passage, wavPath, verbose, figures))
            return 1;
        std::printf("run %d: chunks cut %d, withdrawn after being cut %d (%d by a final)\n", run + 1,
                    figures.cut - cutBefore, figures.withdrawn - withdrawnBefore,
                    figures.withdrawnOnFinal - onFinalBefore);
        std::fflush(stdout);
    }

    std::printf("%s: %d sentences (%zu per run, %.1f s pause after each, %.1f s of audio), %d runs\n",
                qPrintable(captions), figures.sentences, passage->sentences.size(), pauseSeconds,
                passage->wav.durationSeconds(), runs);
    std::printf("| %-36s | %5s | %6s | %5s | %2s |\n", "seconds", "min", "median", "max", "n");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(7, '-').c_str(),
                std::string(8, '-').c_str(), std::string(7, '-').c_str(), std::string(4, '-').c_str());
    printRow("first words after the speech starts", figures.firstWordsAfterStart);
    printRow("final after the speech ends", figures.finalAfterSpeech);
    printRow("chunk cut after the final", figures.cutAfterFinal);
    printRow("translated after the speech ends", figures.translatedAfterSpeech);
    std::printf("chunks cut %d, withdrawn after being cut %d (%d by a final, %d by provisional words); sentences "
                "without a final %d, untranslated %d\n",
                figures.cut, figures.withdrawn, figures.withdrawnOnFinal, figures.withdrawn - figures.withdrawnOnFinal,
                figures.missedFinals, figures.untranslated);
    return 0;
}

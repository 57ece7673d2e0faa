// A continuous spoken passage (flite speaks it in one breath, about 35 s,
// without a pause between its sentences) played into a private PulseAudio,
// captioned by vt-captions with the loopback stub service, and stopped while
// the speech still plays: the record keeps every translation that was on
// screen, its stamps follow the speech, the service gets each text about
// once, and no utterance runs long.
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kPassage = FliteSpeech::continuousPassage();

// Seconds of the passage after which the session is stopped.
constexpr double kStopAfter = 31.0;

struct Paragraph {
    int stamp = 0; // seconds since the session started
    QString source;
    QString translation;
};

// The speech paragraphs of a record: "`HH:MM:SS` source", a blank line, the
// translation line (blank when there is none), a blank line.
QList<Paragraph> paragraphs(const QString& record)
{
    static const QRegularExpression head(QStringLiteral("^`(\\d+):(\\d\\d):(\\d\\d)` (.*)$"));
    const QStringList lines = record.split(u'\n');
    QList<Paragraph> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = head.match(lines[i]);
        if (!m.hasMatch())
            continue;
        Paragraph p;
        p.stamp = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
        p.source = m.captured(4);
        p.translation = i + 2 < lines.size() ? lines[i + 2].trimmed() : QString();
        out << p;
    }
    return out;
}

// A trace line "<length> s of audio <from>-<to>, final at <at>: <text>".
struct Utterance {
    double audioFrom = -1;
    double audioTo = -1;
    double arrival = -1; // seconds since the session started
    QString text;

    bool spanned() const { return audioFrom >= 0 && audioTo >= audioFrom && arrival >= 0; }
    double length() const { return spanned() ? audioTo - audioFrom : 0; }
};

QList<Utterance> parsedUtterances(const QStringList& lines)
{
    static const QRegularExpression form(
        QStringLiteral("^(-?[\\d.]+) s of audio (-?[\\d.]+)-(-?[\\d.]+), final at (-?[\\d.]+): (.*)$"));
    QList<Utterance> out;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = form.match(line);
        EXPECT_TRUE(m.hasMatch()) << "unreadable trace line: " << line.toStdString();
        if (!m.hasMatch())
            continue;
        out << Utterance{m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)};
    }
    return out;
}

QString folded(const QString& text)
{
    return FliteSpeech::words(text).join(u' ');
}

class ContinuousSpeechSystemTest : public TempHomeTest {
protected:
    QTemporaryDir work;
    PulseServer pulse;
    StubServer stub;
    TestProcess tool;
    QStringList lines;
    QElapsedTimer clock;
    qint64 sessionStartedMs = -1; // when the tool reported its session starting

    void SetUp() override
    {
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
        ASSERT_TRUE(QFileInfo(toolPath("vt-captions")).isExecutable());
        clock.start();
    }
    void TearDown() override
    {
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished();
        }
    }

    QStringList linesAfter(const QString& prefix) const
    {
        QStringList out;
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                out << line.mid(prefix.size());
        return out;
    }
};

TEST_F(ContinuousSpeechSystemTest, StoppedMidSpeechTheRecordKeepsWhatWasShown)
{
    stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                StubServer::chatAnswer({QStringLiteral("会议"), QStringLiteral("译文")}, 300ms));
    const auto speech = FliteSpeech::speak({kPassage}, work.path(), 0.5);
    ASSERT_TRUE(speech.has_value());
    const QString wavPath = work.filePath(QStringLiteral("passage.wav"));
    ASSERT_TRUE(speech->write(wavPath));
    const double passageSeconds = speech->durationSeconds();
    ASSERT_GT(passageSeconds, kStopAfter + 4);

    QProcessEnvironment env = toolEnvironment(pulse.environment());
    env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
    env.insert(QStringLiteral("VANTOREL_SESSION_TOKEN"), QStringLiteral("tok-continuous"));
    tool.setProcessEnvironment(env);
    QObject::connect(&tool, &QProcess::readyReadStandardOutput, &tool, [this] {
        while (tool.canReadLine()) {
            const QString line = QString::fromUtf8(tool.readLine()).trimmed();
            // The first status comes right before the session starts.
            if (sessionStartedMs < 0 && line.startsWith(QStringLiteral("status: ")))
                sessionStartedMs = clock.elapsed();
            lines.append(line);
        }
    });
    tool.start(toolPath("vt-captions"),
               {QStringLiteral("--locale"), QStringLiteral("en-US"), QStringLiteral("--target"),
                QStringLiteral("Simplified Chinese"), QStringLiteral("--trace"), QStringLiteral("--stop-on-input")});
    ASSERT_TRUE(waitUntil([&] { return lines.contains(QStringLiteral("status: 字幕运行中")) || tool.state() == QProcess::NotRunning; }, 120s))
        << lines.join(u'\n').toStdString();
    ASSERT_EQ(tool.state(), QProcess::Running) << describe(tool.end());

    auto player = pulse.play(wavPath, QString(), 100);
    const qint64 playedMs = clock.elapsed();
    // Stop while the passage still plays, timed by the player's own start.
    ASSERT_TRUE(waitUntil([&] { return clock.elapsed() - playedMs >= qint64(kStopAfter * 1000); }, 120s));
    ASSERT_EQ(player->state(), QProcess::Running) << "the passage ended before the stop";
    const qint64 stoppedMs = clock.elapsed();
    tool.write("stop\n");
    ASSERT_TRUE(waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 120s)) << lines.join(u'\n').toStdString();
    while (tool.canReadLine())
        lines.append(QString::fromUtf8(tool.readLine()).trimmed());
    player->kill();
    player->waitForFinished();
    EXPECT_THAT(tool.end(), ExitedWith(0)) << lines.join(u'\n').toStdString();

    const QStringList named = linesAfter(QStringLiteral("transcript: "));
    ASSERT_EQ(named.size(), 1) << lines.join(u'\n').toStdString();
    QFile file(named.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString record = QString::fromUtf8(file.readAll());
    const QList<Paragraph> written = paragraphs(record);
    ASSERT_FALSE(written.isEmpty()) << record.toStdString();

    // The figures. Utterance lengths are the audio their words span, so a
    // decoder that falls behind real time does not stretch them.
    const QList<Utterance> utterances = parsedUtterances(linesAfter(QStringLiteral("utterance: ")));
    ASSERT_FALSE(utterances.isEmpty()) << lines.join(u'\n').toStdString();
    double longest = 0;
    for (const Utterance& u : utterances) {
        EXPECT_TRUE(u.spanned()) << "a final without its audio span: " << u.text.toStdString();
        longest = std::max(longest, u.length());
    }
    // How far the decoder fell behind: each final's arrival less the moment
    // the end of its audio was played. The engine's audio clock (decoder
    // frames) is put on the session's clock at the passage's first words,
    // which the player started at `speechFrom`; so a decoder that is behind
    // from its very first frame (a loaded machine) counts as behind too.
    const double speechFrom = double(playedMs - sessionStartedMs) / 1000.0;
    const Utterance* opening = nullptr;
    for (const Utterance& u : utterances)
        if (u.spanned() && (!opening || u.audioFrom < opening->audioFrom))
            opening = &u;
    ASSERT_NE(opening, nullptr) << lines.join(u'\n').toStdString();
    // The anchor holds only if that final is the passage's opening: a decoder
    // that lost the opening would make every final look later than it was.
    const QStringList openingWords = FliteSpeech::words(kPassage).mid(0, 3); // good morning everyone
    const QStringList heardFirst = FliteSpeech::words(opening->text);
    ASSERT_TRUE(std::any_of(openingWords.cbegin(), openingWords.cend(),
                            [&](const QString& w) { return heardFirst.contains(w); }))
        << "the first final is not the passage's opening: " << opening->text.toStdString();
    const double passageAudioFrom = opening->audioFrom;
    const auto lateBy = [&](const Utterance& u) {
        return u.arrival - (speechFrom + (u.audioTo - passageAudioFrom));
    };
    double mostBehind = 0;
    for (const Utterance& u : utterances)
        mostBehind = std::max(mostBehind, lateBy(u));
    const auto requests = stub.requests(QStringLiteral("/translate"));
    QMap<QString, int> sent;
    for (const auto& request : requests)
        sent[folded(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("chunk")).toString())] += 1;
    int repeated = 0;
    for (const int n : sent)
        repeated += n - 1;
    const QStringList shown = linesAfter(QStringLiteral("chunk: "));
    int untranslated = 0;
    for (const Paragraph& p : written)
        untranslated += p.translation.isEmpty() ? 1 : 0;
    std::printf("continuous speech: %lld utterances (longest %.1f s of audio), decoder behind by up to %.1f s, "
                "%lld chunks cut, %lld withdrawn, %zu requests (%d repeating a text), %lld translated rows shown, "
                "%lld paragraphs (%d without translation)\n",
                (long long)utterances.size(), longest, mostBehind, (long long)linesAfter(QStringLiteral("cut: ")).size(),
                (long long)linesAfter(QStringLiteral("withdrawn: ")).size(), requests.size(), repeated,
                (long long)shown.size(), (long long)written.size(), untranslated);
    for (const QString& line : linesAfter(QStringLiteral("utterance: ")))
        std::printf("  utterance %s\n", qPrintable(line.left(140)));
    std::fflush(stdout);

    // No utterance grows long; the service sees each text about once.
    EXPECT_LE(longest, 15.0) << lines.join(u'\n').toStdString();
    EXPECT_LE(requests.size(), std::size_t(2 * written.size()));

    // A paragraph without translation is text the stop cut first: it holds
    // no text that was on screen as a translated row.
    for (const Paragraph& p : written) {
        if (!p.translation.isEmpty())
            continue;
        const QString text = folded(p.source);
        for (const QString& line : shown) {
            const QString source = folded(line.section(QStringLiteral(" => "), 0, 0));
            EXPECT_FALSE(!source.isEmpty() && (text.contains(source) || source.contains(text)))
                << "shown translated, written without: " << p.source.toStdString() << "\n" << record.toStdString();
        }
    }

    // Stamps: in order, within the speech, and close to when their words were
    // spoken (words spread evenly over the passage). A row is stamped when its
    // words are first on screen, so a decoder behind real time stamps it late
    // by as much as it was behind then: the allowance grows by the most the
    // finals up to that moment (and the first after it) were behind.
    const double stopAt = double(stoppedMs - sessionStartedMs) / 1000.0;
    const double wordsPerSecond = double(FliteSpeech::words(kPassage).size()) / passageSeconds;
    const auto behindBy = [&](double at) {
        double behind = 0;
        for (const Utterance& u : utterances) {
            behind = std::max(behind, lateBy(u));
            if (u.arrival > at)
                break;
        }
        return behind;
    };
    qsizetype wordsBefore = 0;
    int previous = 0;
    for (const Paragraph& p : written) {
        const double behind = behindBy(p.stamp + 1);
        EXPECT_GE(p.stamp, previous) << record.toStdString();
        EXPECT_GE(p.stamp, int(speechFrom) - 1) << p.source.toStdString();
        EXPECT_LE(p.stamp, stopAt + 1 + behind) << p.source.toStdString();
        const double expected = speechFrom + double(wordsBefore) / wordsPerSecond;
        EXPECT_GE(p.stamp, expected - 5.0) << p.source.toStdString() << "\n" << record.toStdString();
        EXPECT_LE(p.stamp, expected + 5.0 + behind)
            << p.source.toStdString() << " (decoder behind by " << behind << " s)\n" << record.toStdString();
        previous = p.stamp;
        wordsBefore += FliteSpeech::words(p.source).size();
    }
}

} // namespace

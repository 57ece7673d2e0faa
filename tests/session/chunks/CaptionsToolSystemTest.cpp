// The whole caption flow without a window: flite speech played into a private
// PulseAudio null sink, the real tap and engine in vt-captions, translations
// streamed slowly by the loopback stub service, and the meeting record the
// session leaves in the records folder.
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each test gets its own private PulseAudio server, loopback stub service and vt-captions process.
// The tests check only the tool's trimmed stdout lines gathered in lines, the stub's request log
// and the files left under the temporary home.
class CaptionsToolSystemTest : public TempHomeTest {
protected:
    // Scratch folder for the synthesized WAV file, removed along with the fixture.
    QTemporaryDir work;
    PulseServer pulse;
    StubServer stub;
    TestProcess tool;
    QStringList lines;

    // Fails before any test body runs if the private PulseAudio cannot start or vt-captions is not
    // an executable file.
    void SetUp() override
    {
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
        ASSERT_TRUE(QFileInfo(toolPath("vt-captions")).isExecutable());
    }
    void TearDown() override
    {
        // A test that stops on a failed assertion can leave the tool running; it is killed and
        // reaped here so it cannot outlive the test.
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished();
        }
    }

    // Launches a run of the given length, en-US to Simplified Chinese, and waits up to 120 s for
    // the running status line.
    void startTool(int seconds)
    {
        launch({QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--locale"),
                QStringLiteral("en-US"), QStringLiteral("--target"), QStringLiteral("Simplified Chinese")});
        // The wait also ends when the process exits, so an early exit is reported at once with its
        // output rather than after the full timeout.
        ASSERT_TRUE(waitUntil([&] { return lines.contains(QStringLiteral("status: 字幕运行中")) || tool.state() == QProcess::NotRunning; }, 120s))
            << lines.join(u'\n').toStdString();
        ASSERT_EQ(tool.state(), QProcess::Running) << lines.join(u'\n').toStdString() << describe(tool.end());
    }

    // The tool talks to the stub through its URL and carries the session token that the first test
    // expects back as a bearer header.
    void launch(const QStringList& arguments)
    {
        QProcessEnvironment env = toolEnvironment(pulse.environment());
        env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
        env.insert(QStringLiteral("VANTOREL_SESSION_TOKEN"), QStringLiteral("tok-captions"));
        tool.setProcessEnvironment(env);
        // Connected before start, so no output is lost. Only complete lines are taken; a partial
        // line stays buffered until its newline arrives or waitForExit drains it.
        QObject::connect(&tool, &QProcess::readyReadStandardOutput, &tool, [this] {
            while (tool.canReadLine())
                lines.append(QString::fromUtf8(tool.readLine()).trimmed());
        });
        tool.start(toolPath("vt-captions"), arguments);
    }

    // Synthesizes the sentences with flite into speech.wav and plays it into the private server.
    // The call blocks until the player exits, up to 120 s, so the length of the speech sets how
    // long it waits.
    void speak(const QStringList& sentences)
    {
        const auto speech = FliteSpeech::speak(sentences, work.path());
        ASSERT_TRUE(speech.has_value());
        const QString path = work.filePath(QStringLiteral("speech.wav"));
        ASSERT_TRUE(speech->write(path));
        auto player = pulse.play(path, QString(), 100);
        ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));
    }

    // The wait's result is ignored; the lines that arrived after the last handled readyRead signal
    // are then drained before the end is described.
    ProgramEnd waitForExit()
    {
        waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 120s);
        while (tool.canReadLine())
            lines.append(QString::fromUtf8(tool.readLine()).trimmed());
        return tool.end();
    }

    // Each chunk line reads "chunk: <source> => <translation>".
    QStringList chunkLines() const { return lines.filter(QRegularExpression(QStringLiteral("^chunk: "))); }
};

TEST_F(CaptionsToolSystemTest, SpokenWordsBecomeChunksWithTheServicesTranslations)
{
    // Every translate request is answered by streaming the pieces 会议 and 译文, paced by 300 ms. With
    // --seconds 45 the tool ends on its own and exits 0.
    stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                StubServer::chatAnswer({QStringLiteral("会议"), QStringLiteral("译文")}, 300ms));
    startTool(45);
    const QStringList sentences = FliteSpeech::meetingSentences().mid(0, 3);
    speak(sentences);
    EXPECT_THAT(waitForExit(), ExitedWith(0)) << lines.join(u'\n').toStdString();

    const QStringList chunks = chunkLines();
    ASSERT_FALSE(chunks.isEmpty()) << lines.join(u'\n').toStdString();
    QStringList heard;
    for (const QString& line : chunks) {
        // The two streamed pieces may be joined with or without a space, so both endings are
        // accepted.
        EXPECT_TRUE(line.endsWith(QStringLiteral(" => 会议 译文")) || line.endsWith(QStringLiteral(" => 会议译文")))
            << line.toStdString();
        // section keeps the source before " => ", and mid(7) drops the 7-character prefix "chunk:
        // ".
        heard += FliteSpeech::words(line.section(QStringLiteral(" => "), 0, 0).mid(7));
    }
    // Most spoken words arrive in the chunks' sources.
    const QStringList spoken = FliteSpeech::words(sentences.join(u' '));
    qsizetype found = 0;
    for (const QString& word : spoken)
        found += heard.contains(word) ? 1 : 0;
    // This is the integer form of found/spoken ≥ 0.6. For example, 20 spoken words need at least
    // 12 found, since 12·10 = 120 ≥ 20·6 = 120.
    EXPECT_GE(found * 10, spoken.size() * 6) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(stub.requests(QStringLiteral("/translate")).empty());
    // The first request carries the token set in launch as a bearer authorization.
    EXPECT_EQ(stub.requests(QStringLiteral("/translate")).front().headers.value(QStringLiteral("authorization")),
              QStringLiteral("Bearer tok-captions"));

    // The record the tool names, in the records folder, with the spoken
    // words and their translations in it.
    const QStringList named = lines.filter(QRegularExpression(QStringLiteral("^transcript: ")));
    // Exactly one "transcript: " line names the record; mid(12) strips that 12-character prefix.
    ASSERT_EQ(named.size(), 1) << lines.join(u'\n').toStdString();
    const QString path = named.first().mid(12);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(tempHome.documents()).filePath(QStringLiteral("Vantorel")));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Vantorel "))) << path.toStdString();
    QFile record(path);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(record.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("# 会议字幕记录\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("会议 译文")) || text.contains(QStringLiteral("会议译文")));
    // Backquotes and line breaks become spaces so the backquoted stamps and line ends do not fuse
    // with neighbouring words.
    const QStringList written = FliteSpeech::words(QString(text).replace(u'\n', u' ').replace(u'`', u' '));
    qsizetype inRecord = 0;
    for (const QString& word : spoken)
        inRecord += written.contains(word) ? 1 : 0;
    EXPECT_GE(inRecord * 10, spoken.size() * 6) << text.toStdString();
    // The final status line names the saved record by its file name.
    EXPECT_TRUE(lines.contains(QStringLiteral("status: 已停止 · 记录已存 ") + QFileInfo(path).fileName()))
        << lines.join(u'\n').toStdString();
}

TEST_F(CaptionsToolSystemTest, AFailingServicePrintsTheRetryBannerAndTheToolExitsCleanly)
{
    // Every translate request gets a 500 response with a JSON error. The run still ends with exit
    // 0, prints no chunk line, shows the retry banner, and its stop status carries no record name.
    stub.respondError(QStringLiteral("POST"), QStringLiteral("/translate"), 500,
                      QJsonObject{{QStringLiteral("error"), QStringLiteral("internal")}});
    startTool(30);
    speak(FliteSpeech::meetingSentences().mid(0, 1));
    EXPECT_THAT(waitForExit(), ExitedWith(0)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(chunkLines().isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("banner: 翻译服务错误 500，稍后自动重试"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("status: 已停止"))) << lines.join(u'\n').toStdString();
}

TEST_F(CaptionsToolSystemTest, SIGTERMSavesTheRecordAndExitsCleanly)
{
    // Each request is answered by a single streamed piece 译文 with finish reason "stop", then the
    // end of the stream.
    stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                StubServer::Script().event(StubServer::chatChunk(QStringLiteral("译文"), QStringLiteral("stop"))).done());
    startTool(0); // runs until told to stop
    // The timer starts only after startTool returns, so it under-counts the session; waiting past
    // 31 000 ms therefore covers more than 30 s of session.
    QElapsedTimer sessionTime; // the session runs from before this point
    sessionTime.start();
    const QStringList sentences = FliteSpeech::meetingSentences().mid(0, 3);
    speak(sentences);
    // A record needs three spoken chunks and 30 s.
    waitUntil([&] { return sessionTime.elapsed() > 31'000 && chunkLines().size() >= 3; }, 90s);
    tool.terminate(); // SIGTERM
    EXPECT_THAT(waitForExit(), ExitedWith(0)) << lines.join(u'\n').toStdString();
    const QStringList named = lines.filter(QRegularExpression(QStringLiteral("^transcript: ")));
    ASSERT_EQ(named.size(), 1) << lines.join(u'\n').toStdString();
    QFile record(named.first().mid(12));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QStringList written = FliteSpeech::words(QString::fromUtf8(record.readAll()).replace(u'`', u' '));
    const QStringList spoken = FliteSpeech::words(sentences.join(u' '));
    qsizetype found = 0;
    for (const QString& word : spoken)
        found += written.contains(word) ? 1 : 0;
    // Half of the spoken words must reach the record; 20 spoken words need 10, since 10·2 ≥ 20.
    EXPECT_GE(found * 2, spoken.size()) << written.join(u' ').toStdString(); // the decoder may drop words under load
}

TEST_F(CaptionsToolSystemTest, AStartThatFailsAtOnceExits1)
{
    // An unusable locale ends the tool with exit code 1, yet it still prints at least one status
    // line.
    launch({QStringLiteral("--locale"), QStringLiteral("x/y")});
    EXPECT_THAT(waitForExit(), ExitedWith(1)) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^status: "))).isEmpty());
}

TEST_F(CaptionsToolSystemTest, ACorruptSettingsFileIsOnlyRead)
{
    const QString folder = tempHome.configHome() + QStringLiteral("/vantorel");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/settings.json");
    // Truncated JSON: the string value and the object are never closed.
    const QByteArray corrupt = "{\"glossary\": \"Acme";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(corrupt);
    }
    launch({QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--locale"), QStringLiteral("en-US")});
    // Either exit code is accepted; what matters is that the file is left byte for byte as
    // written.
    EXPECT_THAT(waitForExit(), ::testing::AnyOf(ExitedWith(0), ExitedWith(1))) << lines.join(u'\n').toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the user's file is still in its place";
    EXPECT_EQ(file.readAll(), corrupt);
    // No other file, hidden or not, appears next to it, so no backup or replacement was written.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.json")});
}

} // namespace

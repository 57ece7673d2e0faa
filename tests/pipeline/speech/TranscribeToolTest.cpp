// vt-transcribe on inputs it must refuse: each ends at once with a reason and
// a non-zero status, never by looping, allocating without bound or printing
// nothing with success. A short silent recording goes through the real
// recogniser and succeeds.
#include "pipeline/audio/WavFile.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A 16-bit WAV header claiming `rate` and `channels`, with 0.1 s of silence at 16 kHz mono's size.
QByteArray header(quint32 rate, quint16 channels)
{
    WavFile wav;
    wav.format = AudioFormat{16000, 1, SampleType::Int16, true};
    wav.samples = QByteArray(3200, '\0');
    QByteArray bytes = wav.serialize();
    qToLittleEndian(channels, bytes.data() + 22);
    qToLittleEndian(rate, bytes.data() + 24);
    return bytes;
}

class TranscribeToolTest : public TempHomeTest {
protected:
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = work.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir work;
};

TEST_F(TranscribeToolTest, exitsWithAReasonOnInputItCannotRead)
{
    QByteArray garbage(1 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    struct Case {
        const char* name;
        QString path;
        const char* reason;
    };
    const Case cases[] = {
        {"endless zeros", QStringLiteral("/dev/zero"), "not a RIFF/WAVE file"},
        {"missing file", work.filePath(QStringLiteral("missing.wav")), "No such file"},
        {"empty file", writeFile("empty.wav", {}), "not a RIFF/WAVE file"},
        {"garbage", writeFile("garbage.wav", garbage), "not a RIFF/WAVE file"},
        {"50 Hz", writeFile("50.wav", header(50, 1)), "sample rate 50 Hz"},
        {"500 Hz", writeFile("500.wav", header(500, 1)), "sample rate 500 Hz"},
        {"65,535 channels", writeFile("channels.wav", header(16000, 65535)), "channel count 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun tool = runToEnd(toolPath("vt-transcribe"), {c.path}, toolEnvironment(), 60s);
        ASSERT_NE(tool.end.way, ProgramEnd::Way::running) << describe(tool.end);
        EXPECT_THAT(tool.end, ExitedWith(2));
        const QString errors = QString::fromUtf8(tool.end.errors);
        EXPECT_TRUE(errors.contains(QLatin1String(c.reason))) << errors.toStdString();
        EXPECT_TRUE(tool.output.isEmpty());
    }
}

TEST_F(TranscribeToolTest, transcribesASilentRecordingWithoutComplaint)
{
    const ProgramRun tool =
        runToEnd(toolPath("vt-transcribe"), {writeFile("silence.wav", header(16000, 1))}, toolEnvironment(), 120s);
    EXPECT_THAT(tool.end, ExitedWith(0));
    EXPECT_FALSE(tool.output.contains("error: "));
}

} // namespace

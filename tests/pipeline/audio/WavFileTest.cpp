/*
 * Checks WAV parsing, streaming and writing against RIFF bytes built by hand. The helpers build a
 * file from the bottom up: le16 and le32 give little-endian fields, chunk wraps a body in an id
 * and a length, fmt and extensibleFloat build format chunks, and riff wraps the chunks in the
 * outer header. WavFile::parse takes a whole byte array and reports a refusal through its error
 * string. WavReader reads the header from a QIODevice and then hands out frames piece by piece,
 * and serialize is checked only by reading its output back.
 */
#include "pipeline/audio/WavFile.h"
#include "pipeline/audio/WavReader.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray le16(quint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// The length field holds announced when it is given and the body's size otherwise, so a case can
// misstate a chunk's length while its real bytes stay the same. An odd body gets one zero pad byte
// that the length does not count, which keeps each following chunk at an even offset:
// chunk("LIST", "abc") is 4 + 4 + 3 + 1 = 12 bytes and announces 3.
QByteArray chunk(const char* id, const QByteArray& body, std::optional<quint32> announced = std::nullopt)
{
    QByteArray out = QByteArray(id, 4) + le32(announced.value_or(quint32(body.size()))) + body;
    if (body.size() & 1)
        out += '\0';
    return out;
}

QByteArray fmt(quint16 encoding, quint32 channels, quint32 rate, quint16 bits)
{
    // The byte rate and block align follow from the sample width. fmt(1, 2, 16000, 16) has 2-byte
    // samples, so it gives 64000 bytes a second and 4-byte frames.
    const quint16 bytes = quint16(bits / 8);
    return chunk("fmt ", le16(encoding) + le16(quint16(channels)) + le32(rate) + le32(rate * channels * bytes)
                             + le16(quint16(channels * bytes)) + le16(bits));
}

QByteArray extensibleFloat(quint16 channels, quint32 rate)
{
    // This is an extended-form format chunk with 32-bit samples. The case that uses it expects
    // Float32, and the byte rate and block align count 4 bytes per sample per channel.
    QByteArray body = le16(0xFFFE) + le16(channels) + le32(rate) + le32(rate * channels * 4) + le16(quint16(channels * 4))
        + le16(32) + le16(22) + le16(32) + le32(0) + le16(3) + QByteArray(14, '\x01');
    return chunk("fmt ", body);
}

QByteArray riff(const QByteArray& chunks)
{
    // The RIFF length counts the "WAVE" tag and every chunk, but not the eight bytes of its own id
    // and length.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

const QByteArray kSamples = QByteArray::fromHex("0100020003000400050006000700080009000a00"); // 20 bytes

struct HeaderCase {
    const char* name;
    QByteArray bytes;
    std::optional<AudioFormat> format; // none: refused
    QByteArray samples;
    // This is text the refusal message must contain, and it is only checked when format is empty.
    const char* errorPart = "";
};

TEST(WavFileTest, readsSaneHeadersAndRefusesTheRest)
{
    const QByteArray pcm16k = fmt(1, 1, 16000, 16);
    // Accepted rates run from 8000 to 384000 Hz and accepted channel counts from 1 to 32, while
    // the neighbours 7999, 384001, 0 and 33 are refused. Stereo 16-bit frames are 4 bytes, so 18
    // bytes of data give 4 whole frames, which is 16 bytes.
    const HeaderCase cases[] = {
        {"16-bit mono 16 kHz", riff(pcm16k + chunk("data", kSamples)), AudioFormat{16000, 1, SampleType::Int16, true}, kSamples},
        {"float stereo 48 kHz", riff(fmt(3, 2, 48000, 32) + chunk("data", kSamples.left(16))),
         AudioFormat{48000, 2, SampleType::Float32, true}, kSamples.left(16)},
        {"64-bit float 8 kHz", riff(fmt(3, 1, 8000, 64) + chunk("data", kSamples.left(16))),
         AudioFormat{8000, 1, SampleType::Float64, true}, kSamples.left(16)},
        {"32-bit 384 kHz, 32 channels", riff(fmt(1, 32, 384000, 32) + chunk("data", QByteArray(256, 'a'))),
         AudioFormat{384000, 32, SampleType::Int32, true}, QByteArray(256, 'a')},
        {"extensible float", riff(extensibleFloat(1, 44100) + chunk("data", kSamples.left(8))),
         AudioFormat{44100, 1, SampleType::Float32, true}, kSamples.left(8)},
        {"other chunks around, odd sizes padded", riff(chunk("LIST", "abc") + pcm16k + chunk("fact", "x") + chunk("data", kSamples)),
         AudioFormat{16000, 1, SampleType::Int16, true}, kSamples},
        {"cut short: what is there", riff(pcm16k + chunk("data", kSamples, 4000)), AudioFormat{16000, 1, SampleType::Int16, true}, kSamples},
        {"a partial last frame is left out", riff(fmt(1, 2, 16000, 16) + chunk("data", kSamples.left(18))),
         AudioFormat{16000, 2, SampleType::Int16, true}, kSamples.left(16)},
        {"unknown data length: up to the end", riff(pcm16k + chunk("data", kSamples, 0xFFFFFFFF)),
         AudioFormat{16000, 1, SampleType::Int16, true}, kSamples},
        {"empty", QByteArray(), std::nullopt, {}, "not a RIFF/WAVE"},
        {"zeros", QByteArray(4096, '\0'), std::nullopt, {}, "not a RIFF/WAVE"},
        {"not WAVE", "RIFF" + le32(4) + "AVI " + pcm16k, std::nullopt, {}, "not a RIFF/WAVE"},
        {"50 Hz", riff(fmt(1, 1, 50, 16) + chunk("data", kSamples)), std::nullopt, {}, "sample rate 50 Hz"},
        {"500 Hz", riff(fmt(1, 1, 500, 16) + chunk("data", kSamples)), std::nullopt, {}, "sample rate 500 Hz"},
        {"7,999 Hz", riff(fmt(1, 1, 7999, 16) + chunk("data", kSamples)), std::nullopt, {}, "sample rate"},
        {"384,001 Hz", riff(fmt(1, 1, 384001, 16) + chunk("data", kSamples)), std::nullopt, {}, "sample rate"},
        {"0 Hz", riff(fmt(1, 1, 0, 16) + chunk("data", kSamples)), std::nullopt, {}, "sample rate"},
        {"no channels", riff(fmt(1, 0, 16000, 16) + chunk("data", kSamples)), std::nullopt, {}, "channel count 0"},
        {"33 channels", riff(fmt(1, 33, 16000, 16) + chunk("data", kSamples)), std::nullopt, {}, "channel count 33"},
        {"65,535 channels", riff(fmt(1, 65535, 16000, 16) + chunk("data", kSamples)), std::nullopt, {}, "channel count 65535"},
        {"8-bit", riff(fmt(1, 1, 16000, 8) + chunk("data", kSamples)), std::nullopt, {}, "unsupported encoding"},
        {"24-bit", riff(fmt(1, 1, 16000, 24) + chunk("data", kSamples)), std::nullopt, {}, "unsupported encoding"},
        {"format chunk too short", riff(chunk("fmt ", le16(1) + le16(1)) + chunk("data", kSamples)), std::nullopt, {},
         "too short"},
        {"format chunk of absurd size", riff(chunk("fmt ", pcm16k.mid(8), 0x7FFFFFFF)), std::nullopt, {}, "format chunk of"},
        {"data before the format", riff(chunk("data", kSamples) + pcm16k), std::nullopt, {}, "before the format"},
        {"no data chunk", riff(pcm16k), std::nullopt, {}, "no data chunk"},
        {"a chunk claiming more than the header may hold", riff(pcm16k + chunk("LIST", "abcd", 0x7FFFFFF0)),
         std::nullopt, {}, "no data chunk within"},
    };
    // Each case must be accepted exactly when it has an expected format. The error is printed on a
    // mismatch, so a case that is wrongly refused shows its reason.
    for (const HeaderCase& c : cases) {
        QString error;
        const std::optional<WavFile> wav = WavFile::parse(c.bytes, &error);
        // ASSERT ends the whole test at the first such mismatch, before the format or samples of
        // an absent WavFile could be read.
        ASSERT_EQ(wav.has_value(), c.format.has_value()) << c.name << ": " << error.toStdString();
        if (wav) {
            EXPECT_EQ(wav->format, *c.format) << c.name;
            EXPECT_EQ(wav->samples, c.samples) << c.name;
        } else {
            EXPECT_TRUE(error.contains(QLatin1String(c.errorPart))) << c.name << ": " << error.toStdString();
        }
    }
}

// The reader hands out whole frames in bounded pieces and stops at the data
// chunk's end even when more bytes follow it.
TEST(WavFileTest, readerStreamsWholeFramesUpToTheDataChunksEnd)
{
    // There are 1000 stereo frames of two 16-bit values each, 4000 bytes in all. Every frame
    // differs, so a dropped or repeated frame changes the joined result.
    QByteArray samples;
    for (int i = 0; i < 1000; ++i)
        samples += le16(quint16(i)) + le16(quint16(~i));
    QBuffer device;
    device.setData(riff(fmt(1, 2, 16000, 16) + chunk("data", samples) + chunk("LIST", "trailer")));
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    WavReader reader(device);
    ASSERT_TRUE(reader.readHeader()) << reader.error().toStdString();
    QByteArray all;
    while (!reader.atEnd()) {
        // read takes a frame count: at most 7 frames of 4 bytes, 28 bytes, and each piece holds a
        // whole number of frames.
        const QByteArray piece = reader.read(7);
        EXPECT_LE(piece.size(), 7 * 4);
        EXPECT_EQ(piece.size() % 4, 0);
        all += piece;
    }
    EXPECT_TRUE(reader.error().isEmpty());
    EXPECT_EQ(all, samples);
    // Past the end of the data chunk, further reads give nothing rather than the trailing LIST
    // chunk.
    EXPECT_TRUE(reader.read(7).isEmpty());
}

// An endless device is refused at its header rather than read into memory.
TEST(WavFileTest, anEndlessDeviceIsRefusedAtItsHeader)
{
    // /dev/zero never reaches an end, so reading it whole would never return. The reader and
    // WavFile::read must both refuse it from its first bytes, which lack the RIFF tag.
    QFile zero(QStringLiteral("/dev/zero"));
    ASSERT_TRUE(zero.open(QIODevice::ReadOnly));
    WavReader reader(zero);
    EXPECT_FALSE(reader.readHeader());
    EXPECT_EQ(reader.error(), QStringLiteral("not a RIFF/WAVE file"));
    QString error;
    EXPECT_FALSE(WavFile::read(QStringLiteral("/dev/zero"), &error));
    EXPECT_EQ(error, QStringLiteral("not a RIFF/WAVE file"));
}

TEST(WavFileTest, whatItWritesItReadsBack)
{
    WavFile wav;
    wav.format = AudioFormat{22050, 3, SampleType::Float64, true};
    // Three channels of 8-byte samples over 5 frames make 120 bytes, a whole number of frames, so
    // nothing is dropped when the data is read back.
    wav.samples = QByteArray(3 * 8 * 5, 'q');
    const std::optional<WavFile> back = WavFile::parse(wav.serialize());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format, wav.format);
    EXPECT_EQ(back->samples, wav.samples);
}

} // namespace

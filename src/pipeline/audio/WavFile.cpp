/*
 * Holds a whole WAV file in memory as a format plus the raw bytes of its data chunk, and converts
 * it to and from the RIFF layout. Reading goes through readWhole, which lets WavReader parse the
 * header (the reader calls parseFormat for the "fmt " chunk) and then pulls samples in pieces of
 * about 1 MiB until the reader returns nothing, refusing anything past kMaxWholeBytes. serialize
 * writes a fixed 44-byte header in front of the samples. slice and interleaved hand out buffer
 * lists that point into existing bytes rather than copying them.
 */
#include "pipeline/audio/WavFile.h"

#include "pipeline/audio/WavReader.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

// WAVE format tags: 1 is integer PCM, 3 is IEEE float, and 0xFFFE is the extensible layout, whose
// real tag sits in its sub-format.
constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
constexpr quint16 kExtensible = 0xFFFE;

// Sets `error` only when the caller passed one, and always returns false.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Reads the samples that follow a header, at most kMaxWholeBytes of them.
std::optional<WavFile> readWhole(QIODevice& device, QString* error)
{
    WavReader reader(device);
    if (!reader.readHeader()) {
        fail(error, reader.error());
        return std::nullopt;
    }
    WavFile wav;
    wav.format = reader.format();
    const std::size_t frameBytes = std::size_t(wav.format.channels * wav.format.bytesPerSample());
    // Frames per read, so that each piece is at most 1 MiB: with 4-byte frames that is 262144
    // frames. The max keeps it at one frame or more.
    const std::size_t piece = std::max<std::size_t>(1, (1 << 20) / frameBytes);
    while (true) {
        const QByteArray bytes = reader.read(piece);
        if (bytes.isEmpty())
            break;
        // The cap is checked before appending, so `samples` never grows past it, while data
        // exactly at the cap still reads.
        if (wav.samples.size() + bytes.size() > WavFile::kMaxWholeBytes) {
            fail(error, QStringLiteral("more than %1 bytes of samples").arg(WavFile::kMaxWholeBytes));
            return std::nullopt;
        }
        wav.samples += bytes;
    }
    // An empty read means either the end of the samples or a failure, and the reader's error tells
    // the two apart.
    if (!reader.error().isEmpty()) {
        fail(error, reader.error());
        return std::nullopt;
    }
    return wav;
}

} // namespace

AudioBufferList WavFile::interleaved(const AudioFormat& format, const QByteArray& bytes)
{
    AudioBufferList list;
    // For empty bytes or a format without channels, nothing is filled in.
    if (bytes.isEmpty() || format.channels <= 0)
        return list;
    list.count = 1;
    // The list keeps bytes.constData(), so `bytes` must stay alive and unmodified for as long as
    // the list is used.
    list.buffers[0] = {format.channels, std::size_t(bytes.size()), bytes.constData()};
    return list;
}

AudioBufferList WavFile::slice(std::size_t firstFrame, std::size_t frames) const
{
    AudioBufferList list;
    const std::size_t total = frameCount();
    // A start at or past the end yields an unfilled list, and otherwise the count is clamped: with
    // 100 frames, a start of 90 and 20 asked for, 10 are given.
    if (firstFrame >= total)
        return list;
    frames = std::min(frames, total - firstFrame);
    const std::size_t frameBytes = std::size_t(format.channels * format.bytesPerSample());
    list.count = 1;
    list.buffers[0] = {format.channels, frames * frameBytes, samples.constData() + firstFrame * frameBytes};
    return list;
}

QByteArray WavFile::serialize() const
{
    const int bps = format.bytesPerSample();
    const quint16 encoding = format.isFloat() ? kFloat : kPcm;
    QByteArray out;
    const auto put32 = [&out](quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        out.append(reinterpret_cast<const char*>(b), 4);
    };
    const auto put16 = [&out](quint16 v) {
        uchar b[2];
        qToLittleEndian(v, b);
        out.append(reinterpret_cast<const char*>(b), 2);
    };
    out.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // with its header and 8 for the data header, hence 36 plus the samples.
    put32(quint32(36 + samples.size()));
    out.append("WAVEfmt ");
    // A plain 16-byte fmt chunk is always written, never the extensible layout. Its tag is float
    // or integer PCM, following the sample type.
    put32(16);
    put16(encoding);
    put16(quint16(format.channels));
    put32(quint32(format.sampleRate));
    // Byte rate and block align: at 48000 Hz with 2 channels of 2-byte samples, this gives 192000
    // bytes per second and 4 bytes per frame.
    put32(quint32(format.sampleRate * format.channels * bps));
    put16(quint16(format.channels * bps));
    put16(quint16(bps * 8));
    out.append("data");
    put32(quint32(samples.size()));
    out.append(samples);
    return out;
}

bool WavFile::write(const QString& path) const
{
    QFile file(path);
    const QByteArray bytes = serialize();
    // Returns false when the file cannot be opened or fewer bytes are written than serialized.
    // Opening truncates any existing file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

std::optional<WavFile> WavFile::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    return readWhole(file, error);
}

std::optional<WavFile> WavFile::parse(const QByteArray& bytes, QString* error)
{
    QBuffer buffer;
    // A QBuffer over the bytes lets the same device-based reader serve both files and in-memory
    // data.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readWhole(buffer, error);
}

std::optional<AudioFormat> WavFile::parseFormat(const QByteArray& chunk, QString* error)
{
    if (chunk.size() < 16) {
        fail(error, QStringLiteral("format chunk too short"));
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const uchar*>(chunk.constData());
    // The fields sit at fixed offsets in the fmt chunk: the tag at 0, channels at 2, the sample
    // rate at 4 and bits per sample at 14. Byte rate and block align, at 8 to 13, are not read.
    quint16 encoding = qFromLittleEndian<quint16>(data);
    const int channels = qFromLittleEndian<quint16>(data + 2);
    const quint32 rate = qFromLittleEndian<quint32>(data + 4);
    const int bits = qFromLittleEndian<quint16>(data + 14);
    // An extensible chunk shorter than 26 bytes keeps tag 0xFFFE, which the checks below then
    // refuse.
    if (encoding == kExtensible && chunk.size() >= 26)
        encoding = qFromLittleEndian<quint16>(data + 24); // sub-format GUID's first field
    SampleType type;
    // Only these four tag and bit-depth pairs are taken, so 8- or 24-bit PCM, for example, fails
    // here.
    if (encoding == kPcm && bits == 16)
        type = SampleType::Int16;
    else if (encoding == kPcm && bits == 32)
        type = SampleType::Int32;
    else if (encoding == kFloat && bits == 32)
        type = SampleType::Float32;
    else if (encoding == kFloat && bits == 64)
        type = SampleType::Float64;
    else {
        fail(error, QStringLiteral("unsupported encoding %1 with %2 bits").arg(encoding).arg(bits));
        return std::nullopt;
    }
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        fail(error, QStringLiteral("unsupported sample rate %1 Hz (%2 to %3 Hz are read)")
                        .arg(rate)
                        .arg(kMinSampleRate)
                        .arg(kMaxSampleRate));
        return std::nullopt;
    }
    if (channels < 1 || channels > kMaxChannels) {
        fail(error, QStringLiteral("unsupported channel count %1 (1 to %2 are read)").arg(channels).arg(kMaxChannels));
        return std::nullopt;
    }
    return AudioFormat{double(rate), channels, type, true};
}

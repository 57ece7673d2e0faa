#include "pipeline/audio/WavFile.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
constexpr quint16 kExtensible = 0xFFFE;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

AudioBufferList WavFile::slice(std::size_t firstFrame, std::size_t frames) const
{
    AudioBufferList list;
    const std::size_t total = frameCount();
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
    put32(quint32(36 + samples.size()));
    out.append("WAVEfmt ");
    put32(16);
    put16(encoding);
    put16(quint16(format.channels));
    put32(quint32(format.sampleRate));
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
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

std::optional<WavFile> WavFile::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

std::optional<WavFile> WavFile::parse(const QByteArray& bytes, QString* error)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        fail(error, QStringLiteral("not a RIFF/WAVE file"));
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    WavFile wav;
    bool haveFormat = false;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(data + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = std::min<qsizetype>(size, bytes.size() - body);
        if (id == "fmt " && available >= 16) {
            quint16 encoding = qFromLittleEndian<quint16>(data + body);
            const int channels = qFromLittleEndian<quint16>(data + body + 2);
            const quint32 rate = qFromLittleEndian<quint32>(data + body + 4);
            const int bits = qFromLittleEndian<quint16>(data + body + 14);
            if (encoding == kExtensible && available >= 26)
                encoding = qFromLittleEndian<quint16>(data + body + 24); // sub-format GUID's first field
            SampleType type;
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
            wav.format = AudioFormat{double(rate), channels, type, true};
            haveFormat = wav.format.isValid();
        } else if (id == "data") {
            wav.samples = bytes.mid(body, available);
            haveData = true;
        }
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        fail(error, QStringLiteral("no format or no data chunk"));
        return std::nullopt;
    }
    return wav;
}

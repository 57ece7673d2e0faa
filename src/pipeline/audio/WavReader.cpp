/*
 * Parses a WAV header from a device chunk by chunk, then hands out the sample data in whole
 * frames. readHeader must run first: it leaves the device at the first sample byte and sets
 * m_format and m_remaining, which read then counts down. fail records the message and also marks
 * the reader ended, so every read after a failure returns nothing.
 */
#include "pipeline/audio/WavReader.h"

#include "pipeline/audio/WavFile.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// A "fmt " chunk is 16 to 40 bytes; anything much larger is not one.
constexpr quint32 kMaxFormatChunk = 1024;
// An unknown length, as streaming writers put in the data chunk's header.
constexpr quint32 kUnknownLength = 0xFFFFFFFF;

} // namespace

bool WavReader::fail(const QString& text)
{
    m_error = text;
    m_ended = true;
    return false;
}

// Keeps reading until `bytes` have arrived. When a read yields nothing, it waits without a timeout
// for more data, and gives up only when waitForReadyRead reports there will be none, as at the end
// of a file.
bool WavReader::readExactly(char* into, qint64 bytes)
{
    qint64 done = 0;
    while (done < bytes) {
        const qint64 n = m_device.read(into + done, bytes - done);
        if (n <= 0 && !m_device.waitForReadyRead(-1))
            return false;
        if (n > 0)
            done += n;
    }
    return true;
}

bool WavReader::readHeader()
{
    char riff[12];
    // The 12-byte RIFF header is "RIFF", a size that is not checked, then "WAVE".
    if (!readExactly(riff, sizeof riff) || QByteArray(riff, 4) != "RIFF" || QByteArray(riff + 8, 4) != "WAVE")
        return fail(QStringLiteral("not a RIFF/WAVE file"));
    std::optional<AudioFormat> format;
    qint64 skipped = 0;
    while (true) {
        char header[8];
        if (!readExactly(header, sizeof header))
            return fail(format ? QStringLiteral("no data chunk") : QStringLiteral("no format chunk"));
        const QByteArray id(header, 4);
        const quint32 size = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(header + 4));
        if (id == "data") {
            if (!format)
                return fail(QStringLiteral("data chunk before the format chunk"));
            m_format = *format;
            // Streaming writers put 0xFFFFFFFF here, and -1 makes read go on to the end of the
            // device.
            m_remaining = size == kUnknownLength ? -1 : qint64(size);
            return true;
        }
        // RIFF chunks are padded to an even length, so a 17-byte chunk takes 18 bytes before the
        // next header.
        const qint64 padded = qint64(size) + (size & 1);
        if (id == "fmt ") {
            if (size > kMaxFormatChunk)
                return fail(QStringLiteral("format chunk of %1 bytes").arg(size));
            // The chunk is read with its pad byte to stay aligned, then cut back to the declared
            // size for parseFormat. A later fmt chunk replaces an earlier one.
            QByteArray body(qsizetype(padded), Qt::Uninitialized);
            if (!readExactly(body.data(), padded))
                return fail(QStringLiteral("format chunk cut short"));
            body.truncate(qsizetype(size));
            format = WavFile::parseFormat(body, &m_error);
            if (!format)
                return fail(m_error);
            continue;
        }
        // Only skipped chunks, each with its 8-byte header, count toward kMaxHeaderBytes. The fmt
        // chunk is bounded separately by kMaxFormatChunk.
        skipped += 8 + padded;
        if (skipped > kMaxHeaderBytes)
            return fail(QStringLiteral("no data chunk within the first %1 bytes").arg(kMaxHeaderBytes));
        if (m_device.skip(padded) != padded)
            return fail(format ? QStringLiteral("no data chunk") : QStringLiteral("no format chunk"));
    }
}

QByteArray WavReader::read(std::size_t frames)
{
    if (m_ended || frames == 0)
        return {};
    const qint64 frameBytes = qint64(m_format.channels) * m_format.bytesPerSample();
    // At most 2^24 frames are read per call. When the data length is known, the request is also
    // rounded down to the whole frames left: 10 bytes left with 4-byte frames gives 8.
    qint64 want = qint64(std::min<std::size_t>(frames, std::size_t(1) << 24)) * frameBytes;
    if (m_remaining >= 0)
        want = std::min(want, m_remaining - m_remaining % frameBytes);
    QByteArray bytes(qsizetype(want), Qt::Uninitialized);
    qint64 done = 0;
    while (done < want) {
        const qint64 n = m_device.read(bytes.data() + done, want - done);
        if (n < 0) {
            fail(m_device.errorString());
            return {};
        }
        if (n == 0 && !m_device.waitForReadyRead(-1))
            break; // the end of the device: a recording cut short ends here
        done += n;
    }
    // A partial frame at the end is dropped, so 7 bytes with 4-byte frames returns 4, while
    // m_remaining counts all 7 as consumed.
    bytes.truncate(qsizetype(done - done % frameBytes));
    if (m_remaining >= 0)
        m_remaining -= done;
    // A short read or an exhausted data chunk ends the reader, so later calls return empty without
    // touching the device.
    if (bytes.size() < want || m_remaining == 0)
        m_ended = true;
    return bytes;
}

#pragma once
// Reads a RIFF/WAVE file (see WavFile for the encodings, rates and channel
// counts it takes) from a device piece by piece, so that a long recording, an
// endless device or a file of garbage never has to fit in memory: the header
// is read up to the data chunk within kMaxHeaderBytes, then the samples in
// pieces of whole frames.
#include "pipeline/audio/AudioFormat.h"

#include <QByteArray>
#include <QString>

class QIODevice;

class WavReader {
public:
    // Chunks before the data chunk together, at most.
    static constexpr qint64 kMaxHeaderBytes = qint64(16) << 20;

    // Reads from `device` (opened for reading; it must outlive the reader).
    explicit WavReader(QIODevice& device)
        : m_device(device)
    {
    }

    // Reads up to the first sample; false with error() set when the device
    // does not start with a WAV header this reader takes.
    bool readHeader();
    const AudioFormat& format() const { return m_format; }

    // The next `frames` whole frames (fewer at the end of the samples); empty
    // at the end or on a read error (then error() is set).
    QByteArray read(std::size_t frames);
    bool atEnd() const { return m_ended; }
    QString error() const { return m_error; }

private:
    bool fail(const QString& text);
    bool readExactly(char* into, qint64 bytes);

    QIODevice& m_device;
    AudioFormat m_format;
    qint64 m_remaining = 0; // bytes left in the data chunk; -1: up to the device's end
    bool m_ended = false;
    QString m_error;
};

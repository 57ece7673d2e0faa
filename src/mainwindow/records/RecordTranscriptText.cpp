/*
 * Reads a transcript as UTF-8 text, keeping only its first maxBytes bytes. When the limit falls
 * inside a multi-byte character, that partial character is dropped first, so the decoder does not
 * reject the text because of the cut. A failed open, a failed read or invalid UTF-8 all give an
 * empty string.
 */
#include "mainwindow/records/RecordTranscriptText.h"

#include <QFile>
#include <QStringDecoder>

namespace RecordTranscriptText {

QByteArray cutAtCharacter(QByteArray bytes)
{
    // Find the start of the last sequence (at most 4 bytes back).
    qsizetype start = bytes.size();
    // Walks back over continuation bytes (10xxxxxx) to the lead byte. If all of the last four are
    // continuation bytes, start stays at the end and the bytes come back unchanged.
    for (qsizetype i = 1; i <= 4 && i <= bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - i]);
        if ((byte & 0xC0) != 0x80) {
            start = bytes.size() - i;
            break;
        }
    }
    if (start == bytes.size())
        return bytes;
    const auto lead = static_cast<unsigned char>(bytes[start]);
    // The sequence length comes from the lead byte's high bits, and any other pattern counts as 1.
    // For example, bytes ending E4 B8 have lead E4, which wants 3 bytes while only 2 are present,
    // so both are cut.
    const qsizetype length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (bytes.size() - start < length)
        bytes.truncate(start);
    return bytes;
}

QString read(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return {};
    // The cut is made only when the read filled the limit and more of the file remains; a file of
    // exactly maxBytes is kept whole.
    if (bytes.size() == maxBytes && !file.atEnd())
        bytes = cutAtCharacter(std::move(bytes));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace RecordTranscriptText

/*
 * Splits a streamed body into lines while enforcing a per-line and a whole-body byte limit. feed()
 * scans each piece, keeps an unfinished line in m_partial, and remembers a CR that ended a piece
 * in m_skipLineFeed so that a CRLF split across two pieces counts as one break. finish() returns
 * the unterminated tail. Once either limit is crossed, m_overflow stays set, feed() returns false,
 * and finish() returns nothing.
 */
#include "pipeline/translation/exchange/BoundedLineReader.h"

BoundedLineReader::BoundedLineReader(qsizetype maxLineBytes, qint64 maxBodyBytes)
    : m_maxLine(maxLineBytes)
    , m_maxBody(maxBodyBytes)
{
}

bool BoundedLineReader::feed(QByteArrayView data, QList<QString>& lines)
{
    if (m_overflow != Overflow::none)
        return false;
    // For example, with a 10-byte body limit and 8 bytes already read, a 5-byte piece is cut to
    // its first 2 bytes. Lines inside those 2 bytes are still delivered before false is returned.
    const qint64 allowed = m_maxBody - m_total;
    const bool bodyOverflow = data.size() > allowed;
    if (bodyOverflow)
        data = data.first(qsizetype(allowed));
    m_total += data.size();

    qsizetype pos = 0;
    // This piece's leading LF completes a CR from the previous piece and is skipped.
    if (m_skipLineFeed && !data.isEmpty()) {
        if (data[0] == '\n')
            pos = 1;
        m_skipLineFeed = false;
    }
    while (pos < data.size()) {
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        // The line length is checked before appending, so m_partial never grows past the line
        // limit.
        if (m_partial.size() + (end - pos) > m_maxLine) {
            m_overflow = Overflow::line;
            m_partial.clear();
            return false;
        }
        m_partial.append(data.sliced(pos, end - pos));
        // No terminator in the rest of the piece, so those bytes wait in m_partial for the next
        // piece.
        if (end == data.size())
            break;
        lines.append(QString::fromUtf8(m_partial));
        m_partial.clear();
        if (data[end] == '\r') {
            if (end + 1 < data.size()) {
                if (data[end + 1] == '\n')
                    ++end;
            } else {
                m_skipLineFeed = true;
            }
        }
        pos = end + 1;
    }
    if (bodyOverflow) {
        m_overflow = Overflow::body;
        m_partial.clear();
        return false;
    }
    return true;
}

std::optional<QString> BoundedLineReader::finish()
{
    if (m_overflow != Overflow::none || m_partial.isEmpty())
        return std::nullopt;
    QString line = QString::fromUtf8(m_partial);
    m_partial.clear();
    return line;
}

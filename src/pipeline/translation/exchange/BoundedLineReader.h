#pragma once
// Splits a response body into lines as it arrives, with hard limits on the
// length of one line and on the whole body, checked while reading so a peer
// that never ends a line or a body cannot make memory grow without bound.
//
// A line ends at LF, CRLF or a lone CR; lines are decoded as UTF-8.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

class BoundedLineReader {
public:
    enum class Overflow { none, line, body };

    static constexpr qsizetype defaultMaxLineBytes = 64 * 1024;
    static constexpr qint64 defaultMaxBodyBytes = 1024 * 1024;

    explicit BoundedLineReader(qsizetype maxLineBytes = defaultMaxLineBytes,
                               qint64 maxBodyBytes = defaultMaxBodyBytes);

    // Appends the next bytes of the body; every line they complete is appended
    // to `lines`. Returns false, and reads nothing more, once a line grows past
    // its limit or the body past its limit (lines completed before that point
    // are still delivered).
    bool feed(QByteArrayView data, QList<QString>& lines);

    // At the end of the body: the last line when it had no terminator.
    std::optional<QString> finish();

    Overflow overflow() const { return m_overflow; }
    qint64 bytesRead() const { return m_total; }

private:
    qsizetype m_maxLine;
    qint64 m_maxBody;
    qint64 m_total = 0;
    QByteArray m_partial;
    bool m_skipLineFeed = false; // the previous piece ended with CR
    Overflow m_overflow = Overflow::none;
};

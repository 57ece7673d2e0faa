#pragma once
// What TranscribeEngine::start and the model store throw.
#include <QByteArray>
#include <QString>

#include <exception>

// A failure with a finished, translated message for the user.
class TranscribeError : public std::exception {
public:
    explicit TranscribeError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The start was superseded by a newer start, a stop or a finish. Not a failure:
// the caller reports nothing.
class TranscribeCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "transcription start cancelled"; }
};

#include "pipeline/translation/exchange/TranslationExchange.h"

#include "pipeline/text/GraphemeText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>

namespace {

constexpr qsizetype kErrorBodyCharacters = 8192;
// What is taken from the reply at a time: an answer that arrived faster than
// it is read is copied piece by piece, and once the exchange has ended on one
// piece the rest is never copied at all.
constexpr qint64 kReadPieceBytes = 64 * 1024;

// Errors that Qt derives from a non-200 HTTP status rather than from the transport.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499);
}

} // namespace

TranslationExchange::TranslationExchange(Clock& clock, bool readErrorBody, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_readErrorBody(readErrorBody)
    , m_callbacks(std::move(callbacks))
{
    // The limits count from here: a request that waits for its key (a keyring
    // waiting to be unlocked) ends at the same limits as a silent server.
    m_deadline = ExchangeDeadline::start(m_clock, idleTimeout, totalTimeout);
    m_deadline->onExpire = [self = QPointer<TranslationExchange>(this)] {
        if (self)
            self->timeOut();
    };
}

TranslationExchange::~TranslationExchange()
{
    m_deadline->over = true;
    if (m_reply) {
        // This may run inside one of the reply's signals (a callback destroyed
        // the owner): the reply goes later.
        QObject::disconnect(m_reply, nullptr, this, nullptr);
        m_reply->deleteLater();
    }
}

bool TranslationExchange::stopReply(QNetworkReply* reply, QObject* receiver)
{
    if (reply->error() == QNetworkReply::NoError) {
        reply->abort();
        return false;
    }
    QObject::disconnect(reply, nullptr, receiver, nullptr);
    reply->deleteLater();
    return true;
}

void TranslationExchange::start(QNetworkAccessManager* network, const QNetworkRequest& request, const QByteArray& body)
{
    if (m_phase == Phase::ended)
        return;
    if (cancelled()) {
        QMetaObject::invokeMethod(this, [this] { abortForCancel(); }, Qt::QueuedConnection);
        return;
    }
    touch();
    m_reply = network->post(request, body);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onMetaData(); });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
    connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
}

void TranslationExchange::endUnsent()
{
    finish(ExchangeOutcome::of(ExchangeOutcome::Kind::endedQuietly), false);
}

void TranslationExchange::abortForCancel()
{
    if (m_phase == Phase::ended)
        return;
    finish(m_phase == Phase::streaming ? ExchangeOutcome::of(ExchangeOutcome::Kind::endedQuietly)
                                       : ExchangeOutcome::failed({NetworkFailure::Kind::cancelled, {}}),
           true);
}

void TranslationExchange::touch()
{
    m_deadline->lastActivity = m_clock.uptime();
}

bool TranslationExchange::stillWanted()
{
    touch();
    if (!cancelled())
        return true;
    abortForCancel();
    return false;
}

void TranslationExchange::onMetaData()
{
    if (m_phase != Phase::ended && stillWanted())
        takeStatus();
}

void TranslationExchange::onReadyRead()
{
    if (m_phase == Phase::ended)
        drain(m_reply->readAll().size());
    else if (stillWanted() && takeStatus() == Status::known)
        consumeAvailable();
}

void TranslationExchange::onFinished()
{
    if (m_phase == Phase::ended) {
        deleteLater();
        return;
    }
    if (cancelled()) {
        abortForCancel();
        return;
    }
    const Status status = takeStatus();
    if (status == Status::ended || (status == Status::known && !consumeAvailable()))
        return;

    const QNetworkReply::NetworkError error = m_reply->error();
    const bool statusError = m_status != 0 && m_status != 200 && isStatusError(error);
    if (error != QNetworkReply::NoError && !statusError) {
        finish(ExchangeOutcome::failed(NetworkFailure::fromReply(*m_reply)), true);
        return;
    }
    if (m_phase == Phase::sending) {
        finish(ExchangeOutcome::of(ExchangeOutcome::Kind::noStatus), false);
        return;
    }
    if (const auto last = m_reader.finish(); last && !bodyLines({*last}))
        return;
    if (m_phase == Phase::streaming)
        finishStream();
    else if (m_phase == Phase::errorBody)
        finishErrorBody();
}

TranslationExchange::Status TranslationExchange::takeStatus()
{
    if (m_phase == Phase::ended)
        return Status::ended;
    if (m_phase != Phase::sending)
        return Status::known;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return Status::unknown;
    m_status = status.toInt();
    if (m_status == 200) {
        m_phase = Phase::streaming;
    } else if (m_readErrorBody) {
        m_phase = Phase::errorBody;
    } else {
        // The body of the answer is not read; it drains.
        finish(ExchangeOutcome::httpStatus(m_status), false);
        return Status::ended;
    }
    return Status::known;
}

bool TranslationExchange::consume(const QByteArray& data)
{
    if (m_phase == Phase::ended)
        return false;
    if (m_phase == Phase::sending || data.isEmpty())
        return true;
    QList<QString> lines;
    const bool withinLimits = m_reader.feed(data, lines);
    if (!bodyLines(lines))
        return false;
    if (!withinLimits) {
        finish(ExchangeOutcome::of(ExchangeOutcome::Kind::tooLong), true);
        return false;
    }
    return true;
}

bool TranslationExchange::consumeAvailable()
{
    while (m_reply->bytesAvailable() > 0) {
        // Only what is there: an event of a few hundred bytes must not cost a
        // 64 KiB buffer taken from and handed back to the system each time.
        const QByteArray piece = m_reply->read(std::min(m_reply->bytesAvailable(), kReadPieceBytes));
        if (piece.isEmpty())
            break;
        if (!consume(piece))
            return false;
    }
    return true;
}

bool TranslationExchange::bodyLines(const QList<QString>& lines)
{
    if (m_phase == Phase::streaming)
        return streamLines(lines);
    if (m_phase == Phase::errorBody)
        return collectErrorLines(lines);
    return m_phase != Phase::ended;
}

bool TranslationExchange::streamLines(const QList<QString>& lines)
{
    const QPointer<TranslationExchange> self(this);
    for (const QString& line : lines) {
        if (cancelled()) {
            abortForCancel();
            return false;
        }
        const qsizetype before = m_stream.text.size();
        m_stream.accept(line);
        if (m_textLimit >= 0 && m_stream.text.size() > m_textLimit) {
            finish(ExchangeOutcome::of(ExchangeOutcome::Kind::overlong), true);
            return false;
        }
        if (m_stream.text.size() != before && m_callbacks.onDelta) {
            // Only the new piece: a copy of the whole text for each event would
            // make reading a long answer cost the square of its length.
            const auto onDelta = m_callbacks.onDelta; // the callback may end this exchange
            onDelta(m_stream.text.sliced(before));
            if (!self || m_phase != Phase::streaming)
                return false;
        }
        if (m_stream.done) {
            finishStream();
            return false;
        }
    }
    return true;
}

bool TranslationExchange::collectErrorLines(const QList<QString>& lines)
{
    for (const QString& line : lines) {
        m_errorText += line;
        m_errorCharacters += GraphemeText(line).size();
        if (m_errorCharacters > kErrorBodyCharacters) {
            finishErrorBody(); // the rest of the body is drained unread
            return false;
        }
    }
    return true;
}

void TranslationExchange::drain(qint64 bytes)
{
    m_drained += bytes;
    if (m_drained > BoundedLineReader::defaultMaxBodyBytes)
        abortReply();
}

void TranslationExchange::finishStream()
{
    if (cancelled())
        finish(ExchangeOutcome::of(ExchangeOutcome::Kind::endedQuietly), false);
    else if (!m_stream.readable)
        finish(ExchangeOutcome::of(ExchangeOutcome::Kind::unreadable), false);
    else if (!m_stream.succeeded())
        finish(ExchangeOutcome::of(ExchangeOutcome::Kind::incomplete), false);
    else
        finish(ExchangeOutcome::answered(m_stream.text.trimmed()), false);
}

void TranslationExchange::finishErrorBody()
{
    std::optional<QString> code;
    const QJsonDocument doc = QJsonDocument::fromJson(m_errorText.toUtf8());
    if (doc.isObject()) {
        const QJsonValue error = doc.object().value(QLatin1String("error"));
        if (error.isString())
            code = error.toString();
    }
    finish(ExchangeOutcome::httpStatus(m_status, code), false);
}

void TranslationExchange::timeOut()
{
    if (m_phase == Phase::ended)
        abortReply();
    else
        finish(ExchangeOutcome::failed({NetworkFailure::Kind::timedOut, {}}), true);
}

void TranslationExchange::finish(const ExchangeOutcome& outcome, bool stopReading)
{
    if (m_phase == Phase::ended)
        return;
    m_phase = Phase::ended;
    const auto onEnd = std::move(m_callbacks.onEnd);
    m_callbacks = {};
    if (!m_reply || m_reply->isFinished())
        deleteLater();
    else if (stopReading)
        abortReply();
    // Last: the callback may destroy this exchange.
    if (onEnd)
        onEnd(outcome);
}

void TranslationExchange::abortReply()
{
    if (!m_reply || m_reply->isFinished())
        return;
    if (stopReply(m_reply, this)) {
        m_reply = nullptr;
        deleteLater();
    }
    // otherwise the reply finishes at once and onFinished deletes this exchange
}

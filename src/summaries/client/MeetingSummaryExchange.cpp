/*
 * Runs one POST as a heap-allocated Exchange that owns the reply and settles a shared SettleOnce
 * result once, from whichever comes first: the cancel token's action, the deadline coroutine, a
 * body over its cap, or the reply's finished signal. metaDataChanged and readyRead first fix the
 * status and the cap it implies, then append body bytes up to one past the cap. finish() detaches
 * everything, settles and schedules the object's deletion, which deletes the reply with it; post()
 * only awaits the result's future.
 */
#include "summaries/client/MeetingSummaryExchange.h"

#include "foundation/SettleOnce.h"
#include "platform/NetworkFailure.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace MeetingSummaryExchange {

namespace {

using Kind = MeetingSummaryClientError::Kind;

// Errors Qt derives from an HTTP status rather than from the transport.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Qt numbers its content errors 201 to 299 and its server errors 401 to 499 and reports them
    // for HTTP error statuses; such replies still carry a status and body, so onFinished reads
    // them as answers rather than transport failures.
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 401 && code <= 499);
}

class Exchange : public QObject {
public:
    Exchange(Options options, std::shared_ptr<SettleOnce<Outcome>> result)
        : m_options(std::move(options))
        , m_result(std::move(result))
    {
    }

    void start(const QNetworkRequest& request, const QByteArray& body)
    {
        if (m_options.cancel) {
            // The QPointer keeps a cancel that fires after the exchange is gone from touching it.
            m_options.cancel->setAction([self = QPointer<Exchange>(this)] {
                if (self)
                    self->finish({MeetingSummaryClientError(Kind::cancelled), 0, std::nullopt});
            });
        }
        watchDeadline(*m_options.clock, QPointer<Exchange>(this));
        m_reply = m_options.network->post(request, body);
        m_reply->setParent(this);
        // Qt buffers no more than this for us between two readyRead signals.
        m_reply->setReadBufferSize(maxAnswerBytes + 1);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { takeStatus(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            if (takeStatus())
                readAvailable();
        });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

private:
    static QCoro::Task<> watchDeadline(Clock& clock, QPointer<Exchange> self)
    {
        co_await clock.sleepFor(timeLimit);
        if (self)
            self->finish({MeetingSummaryClientError(Kind::network), 0, std::nullopt});
    }

    bool settled() const { return m_result->isSettled(); }

    // Reads the status once it is known; returns whether the exchange goes on
    // with a known status.
    bool takeStatus()
    {
        if (settled())
            return false;
        if (m_status != 0)
            return true;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        m_status = status.toInt();
        // A 503 answer gets a cap of 8192 and a 200 answer one of 32768; a Content-Length of 9000
        // on the 503 ends the exchange here without reading a byte.
        m_cap = m_status == 200 ? maxAnswerBytes : maxErrorBodyBytes;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_cap) {
            overflow();
            return false;
        }
        return true;
    }

    void readAvailable()
    {
        // Reading at most one byte past the cap is enough to see an overflow: with a cap of 8192
        // and 8000 bytes held, at most 193 are read, and a total of 8193 triggers overflow().
        m_body += m_reply->read(m_cap + 1 - m_body.size());
        if (m_body.size() > m_cap)
            overflow();
    }

    void overflow()
    {
        // An oversized error body is no failure: the status still stands and mapHTTPError gets no
        // body.
        if (m_status == 200)
            finish({MeetingSummaryClientError(Kind::invalidResponse), m_status, std::nullopt});
        else
            finish({std::nullopt, m_status, std::nullopt});
    }

    void onFinished()
    {
        if (settled())
            return;
        const QNetworkReply::NetworkError error = m_reply->error();
        if (error != QNetworkReply::NoError && !isStatusError(error)) {
            const bool cancelled = NetworkFailure::fromReply(*m_reply).kind == NetworkFailure::Kind::cancelled;
            finish({MeetingSummaryClientError(cancelled ? Kind::cancelled : Kind::network), 0, std::nullopt});
            return;
        }
        // takeStatus may already have settled through overflow(); only a reply that has no status
        // at all becomes invalidResponse.
        if (!takeStatus()) {
            if (!settled()) // finished without an HTTP status
                finish({MeetingSummaryClientError(Kind::invalidResponse), 0, std::nullopt});
            return;
        }
        // Bytes still buffered when the reply finishes are taken here before the whole body is
        // handed over.
        readAvailable();
        if (!settled())
            finish({std::nullopt, m_status, m_body});
    }

    // Settles the exchange once, then drops the reply without reading more.
    void finish(Outcome outcome)
    {
        if (settled())
            return;
        if (m_options.cancel)
            m_options.cancel->setAction(nullptr);
        if (m_options.onBodyRead)
            m_options.onBodyRead(m_body.size());
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            // A reply with an error status is not aborted (Qt reports the
            // error of its status, at once or later, and would report a second
            // one); deleting it with the exchange ends its connection too.
            const bool statusError = m_status != 0 && m_status != 200;
            if (!m_reply->isFinished() && !statusError)
                m_reply->abort();
        }
        m_result->settle(std::move(outcome));
        deleteLater();
    }

    Options m_options;
    std::shared_ptr<SettleOnce<Outcome>> m_result;
    QNetworkReply* m_reply = nullptr;
    int m_status = 0;
    qint64 m_cap = maxAnswerBytes;
    QByteArray m_body;
};

} // namespace

QCoro::Task<Outcome> post(QNetworkRequest request, QByteArray body, Options options)
{
    auto result = SettleOnce<Outcome>::make();
    auto* exchange = new Exchange(std::move(options), result);
    exchange->start(request, body);
    co_return co_await result->future();
}

} // namespace MeetingSummaryExchange

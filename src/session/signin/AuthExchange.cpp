/*
 * Runs one sign-in HTTP request as a self-deleting QObject that settles a shared SettleOnce result
 * once. The first of three events wins: the deadline coroutine waking, a size check finding the
 * answer over the cap, or the reply finishing. finish disconnects the reply, aborts it if it is
 * still running, settles the result and schedules deletion; finish ignores any later call. send
 * awaits only the shared future and does not touch the object after start.
 */
#include "session/signin/AuthExchange.h"

#include "foundation/SettleOnce.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace AuthExchange {

namespace {

class Exchange : public QObject {
public:
    Exchange(Options options, std::shared_ptr<SettleOnce<Outcome>> result)
        : m_options(options)
        , m_result(std::move(result))
    {
    }

    void start(QNetworkRequest request, const std::optional<QByteArray>& body)
    {
        // With manual redirects, a 3xx answer is itself the outcome, and its status is returned
        // rather than followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Uncompressed, so that Content-Length is the size the cap applies to.
        request.setRawHeader("Accept-Encoding", "identity");
        // The deadline starts before the request is sent. The QPointer lets the sleeping coroutine
        // see that the exchange was already deleted.
        watchDeadline(*m_options.clock, m_options.timeLimit, QPointer<Exchange>(this));
        m_reply = body ? m_options.network->post(request, *body) : m_options.network->get(request);
        // Parenting the reply to the exchange deletes the reply along with the exchange.
        m_reply->setParent(this);
        // A buffer of cap+1 bytes lets readAvailable see one byte past the cap, enough to detect
        // an oversized answer without holding more.
        m_reply->setReadBufferSize(m_options.cap + 1);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkLength(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { readAvailable(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

private:
    static QCoro::Task<> watchDeadline(Clock& clock, std::chrono::milliseconds limit, QPointer<Exchange> self)
    {
        co_await clock.sleepFor(limit);
        // If the exchange is still alive at the deadline, it settles as timed out; finish ignores
        // this when an outcome is already set.
        if (self)
            self->finish({NetworkFailure{NetworkFailure::Kind::timedOut, QStringLiteral("timed out")}, 0, {}, false});
    }

    std::optional<int> status() const
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    }

    void checkLength()
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length above the cap ends the exchange before any body is read. With the
        // default cap of 65,536, a length of 65,537 is oversized.
        if (length.isValid() && length.toLongLong() > m_options.cap)
            oversize();
    }

    void readAvailable()
    {
        if (m_result->isSettled())
            return;
        // Reading at most cap+1 minus what is already held keeps m_body at or below cap+1 bytes.
        m_body += m_reply->read(m_options.cap + 1 - m_body.size());
        if (m_body.size() > m_options.cap)
            oversize();
    }

    void oversize()
    {
        const std::optional<int> code = status();
        // An oversized outcome keeps the status but carries no body.
        finish({std::nullopt, code.value_or(0), {}, true});
    }

    void onFinished()
    {
        if (m_result->isSettled())
            return;
        // An answer with an HTTP status counts as an answer, whatever Qt
        // derives from the status; without one the transport failed.
        const std::optional<int> code = status();
        if (!code) {
            finish({NetworkFailure::fromReply(*m_reply), 0, {}, false});
            return;
        }
        // Drains bytes still buffered when finished fires, so the body is complete before
        // settling. This drain can itself settle the outcome as oversized.
        readAvailable();
        if (!m_result->isSettled())
            finish({std::nullopt, *code, m_body, false});
    }

    void finish(Outcome outcome)
    {
        if (m_result->isSettled())
            return;
        if (m_reply) {
            // Disconnecting first keeps the reply's signals from abort from re-entering the
            // handlers.
            disconnect(m_reply, nullptr, this, nullptr);
            if (!m_reply->isFinished())
                m_reply->abort();
        }
        m_result->settle(std::move(outcome));
        // deleteLater is used rather than delete because finish can run inside a handler of the
        // reply's own signals.
        deleteLater();
    }

    Options m_options;
    std::shared_ptr<SettleOnce<Outcome>> m_result;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
};

} // namespace

QCoro::Task<Outcome> send(QNetworkRequest request, std::optional<QByteArray> body, Options options)
{
    auto result = SettleOnce<Outcome>::make();
    // The exchange is deleted by its own finish call, so nothing here holds or frees it.
    auto* exchange = new Exchange(options, result);
    exchange->start(std::move(request), body);
    co_return co_await result->future();
}

} // namespace AuthExchange

#pragma once
// A network access manager that answers every request from memory: a 200
// answer whose body arrives in pieces of a given size, one piece per turn of
// the event loop, as a socket delivers it. For measuring what the clients do
// with a body without a server's threads and sockets in the figures.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

class MemoryNetwork : public QNetworkAccessManager {
public:
    // Every answer: status 200, `body` in pieces of at most `pieceBytes`.
    MemoryNetwork(QByteArray body, qsizetype pieceBytes)
        : m_body(std::move(body))
        , m_piece(std::max<qsizetype>(pieceBytes, 1))
    {
    }

    // The bytes all replies of this manager have handed out so far.
    qint64 bytesDelivered() const { return m_delivered; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override
    {
        return new Reply(*this, operation, request);
    }

private:
    class Reply : public QNetworkReply {
    public:
        Reply(MemoryNetwork& network, Operation operation, const QNetworkRequest& request)
            : QNetworkReply(&network)
            , m_network(network)
        {
            setOperation(operation);
            setRequest(request);
            setUrl(request.url());
            setOpenMode(QIODevice::ReadOnly | QIODevice::Unbuffered);
            QTimer::singleShot(0, this, [this] {
                setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
                Q_EMIT metaDataChanged();
                next();
            });
        }

        void abort() override
        {
            if (isFinished())
                return;
            m_aborted = true;
            m_buffer.clear();
            setError(OperationCanceledError, QStringLiteral("aborted"));
            setFinished(true);
            Q_EMIT errorOccurred(OperationCanceledError);
            Q_EMIT finished();
        }
        qint64 bytesAvailable() const override { return m_buffer.size() + QNetworkReply::bytesAvailable(); }
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            const qint64 n = std::min<qint64>(maxSize, m_buffer.size());
            std::copy_n(m_buffer.constData(), n, data);
            m_buffer.remove(0, n);
            return n;
        }

    private:
        void next()
        {
            if (m_aborted)
                return;
            const QByteArray& body = m_network.m_body;
            if (m_sent >= body.size()) {
                setFinished(true);
                Q_EMIT finished();
                return;
            }
            const qsizetype n = std::min(m_network.m_piece, body.size() - m_sent);
            m_buffer.append(body.constData() + m_sent, n);
            m_sent += n;
            m_network.m_delivered += n;
            Q_EMIT readyRead();
            QTimer::singleShot(0, this, [this] { next(); });
        }

        MemoryNetwork& m_network;
        QByteArray m_buffer;
        qsizetype m_sent = 0;
        bool m_aborted = false;
    };

    QByteArray m_body;
    qsizetype m_piece;
    qint64 m_delivered = 0;
};

#pragma once
// An HTTP/1.1 server on 127.0.0.1 (a free port) for tests of the service and
// chat-completions clients. It runs on its own thread, records every request it
// receives, and answers from routes the test scripts. Extend it with further
// scripting helpers rather than writing another server.
#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

class StubServer {
public:
    struct Request {
        QString method;
        QString path;                     // without the query
        QMap<QString, QString> headers;   // names lower-cased
        QMap<QString, QString> query;
        QByteArray body;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    StubServer();
    ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    int port() const { return m_port; }

    // Routes: the newest route for a method and path wins. Unknown paths answer 404.
    void route(const QString& method, const QString& path, Handler handler);
    // A fixed answer.
    void respond(const QString& method, const QString& path, int status, const QByteArray& body,
                 const QString& contentType = QStringLiteral("application/json"));

    std::vector<Request> requests() const;
    std::vector<Request> requests(const QString& path) const;
    void clearRequests();

    // Asks open streaming answers to end; also done by the destructor.
    void stopStreams();
    bool stopping() const;

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::pair<QString, std::pair<QString, Handler>>> m_routes; // method -> (path, handler)
    std::shared_ptr<std::atomic<bool>> m_stopping;
};

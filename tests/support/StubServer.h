#pragma once
// An HTTP/1.1 server on 127.0.0.1 (a free port) for tests of the service and
// chat-completions clients. It runs on its own thread, records every request it
// receives, and answers from routes the test scripts. Extend it with further
// scripting helpers rather than writing another server.
#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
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

    // Holds a scripted answer at a step until the test opens it (or the server
    // stops), so a test can look at the client between two parts of a body.
    class Gate {
    public:
        void open();
        bool isOpen() const;
        // Returns true once open, false when `stopping` was set first.
        bool wait(const std::atomic<bool>& stopping) const;

    private:
        mutable std::mutex m_mutex;
        mutable std::condition_variable m_changed;
        bool m_open = false;
    };

    // A body sent as HTTP/1.1 chunks, each step written (and flushed) on its own.
    class Script {
    public:
        // One server-sent event: "data: <data>" and a blank line.
        Script& event(const QByteArray& data);
        // "data: [DONE]" and a blank line.
        Script& done();
        // These bytes as they are.
        Script& raw(const QByteArray& bytes);
        // `bytes` bytes made of `unit` repeated, written in pieces of at most 64 KiB.
        Script& repeat(const QByteArray& unit, qint64 bytes);
        // The event "data: <data>" repeated for `bytes` bytes (the last one may
        // be cut short), as repeat() writes them: a long answer in small events.
        Script& repeatEvent(const QByteArray& data, qint64 bytes);
        // A pause in the serving thread.
        Script& delay(std::chrono::milliseconds duration);
        // Waits until the gate is open.
        Script& waitFor(std::shared_ptr<Gate> gate);
        // The status of this answer, in place of the one the route was given.
        Script& status(int code);
        // Sends not even the status line until the gate is open.
        Script& holdHeadersUntil(std::shared_ptr<Gate> gate);

        // How the body ends after the last step (by default: properly).
        // Drops the connection without ending the chunked body.
        Script& cutOff();
        // Never ends: a comment line every `interval` until stopStreams() or the
        // client goes away.
        Script& endless(std::chrono::milliseconds interval = std::chrono::milliseconds(50));

    private:
        friend class StubServer;
        struct Step {
            enum class Kind { write, repeat, delay, wait } kind;
            QByteArray bytes;
            qint64 count = 0;
            std::chrono::milliseconds duration{0};
            std::shared_ptr<Gate> gate;
        };
        enum class Ending { finish, cutOff, endless };
        std::vector<Step> m_steps;
        Ending m_ending = Ending::finish;
        std::shared_ptr<Gate> m_headersGate;
        int m_status = 0;
        std::chrono::milliseconds m_interval{50};
    };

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

    // A scripted chunked body (server-sent events by default).
    void stream(const QString& method, const QString& path, Script script, int status = 200,
                const QString& contentType = QStringLiteral("text/event-stream"));
    // A script chosen for each request from what the request holds.
    void stream(const QString& method, const QString& path, std::function<Script(const Request&)> choose,
                int status = 200, const QString& contentType = QStringLiteral("text/event-stream"));
    // A redirect: `status` (3xx) with the header Location and no body.
    void redirect(const QString& method, const QString& path, int status, const QString& location);
    // An error status with a JSON body.
    void respondError(const QString& method, const QString& path, int status, const QJsonObject& body);
    // A chat-completions streaming chunk: {"choices":[{"delta":{"content":…},"finish_reason":…}]};
    // no content and no finish reason leave those members out.
    static QByteArray chatChunk(const QString& content, const QString& finishReason = {});
    // A complete streamed chat answer: one chunk per piece, `pause` apart, the
    // last one with the finish reason "stop", then "[DONE]".
    static Script chatAnswer(const QStringList& pieces,
                             std::chrono::milliseconds pause = std::chrono::milliseconds::zero());

    std::vector<Request> requests() const;
    std::vector<Request> requests(const QString& path) const;
    void clearRequests();

    // Asks open streaming answers to end; also done by the destructor.
    void stopStreams();
    bool stopping() const;

private:
    static Request toRequest(const httplib::Request& req);
    void dispatch(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::pair<QString, std::pair<QString, Handler>>> m_routes; // method -> (path, handler)
    std::shared_ptr<std::atomic<bool>> m_stopping;
};

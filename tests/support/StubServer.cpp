/*
 * Serves scripted HTTP answers for tests: the constructor binds a loopback port and runs
 * cpp-httplib's listener on its own thread, sending every method and path to dispatch(), which
 * records the request and then calls the newest matching route. Routes and recorded requests share
 * m_mutex, because the test thread writes them while serving threads read them. Streaming routes
 * replay a Script through a chunked content provider. Its delays, gates and endless tails all poll
 * the shared m_stopping flag, which stopStreams() and the destructor set so that blocked answers
 * give up before the listener is stopped and joined.
 */
#include "support/StubServer.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Sleeps in short slices so a stopping server is not held up.
bool pause(std::chrono::milliseconds duration, const std::atomic<bool>& stopping)
{
    // Sleeps at most 10 ms at a time and checks `stopping` between slices. False means the stop
    // flag was seen; true means the whole duration passed. A 25 ms pause sleeps 10, 10 and 5 ms.
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        if (stopping.load())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            until - std::chrono::steady_clock::now(), std::chrono::milliseconds(10)));
    }
    return !stopping.load();
}

} // namespace

void StubServer::Gate::open()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    // Notifies after the lock is released, so woken waiters can take the mutex at once.
    m_changed.notify_all();
}

bool StubServer::Gate::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool StubServer::Gate::wait(const std::atomic<bool>& stopping) const
{
    std::unique_lock lock(m_mutex);
    // Wakes every 10 ms even without a notification, because setting `stopping` does not signal
    // this condition variable. A gate that is already open returns true even while the server is
    // stopping.
    while (!m_open) {
        if (stopping.load())
            return false;
        m_changed.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

StubServer::Script& StubServer::Script::event(const QByteArray& data)
{
    return raw("data: " + data + "\n\n");
}

StubServer::Script& StubServer::Script::done()
{
    return event("[DONE]");
}

StubServer::Script& StubServer::Script::raw(const QByteArray& bytes)
{
    // The step's fields are, in order, kind, bytes, count, duration and gate; only the ones this
    // kind uses are filled.
    m_steps.push_back({Step::Kind::write, bytes, 0, {}, {}});
    return *this;
}

StubServer::Script& StubServer::Script::repeat(const QByteArray& unit, qint64 bytes)
{
    m_steps.push_back({Step::Kind::repeat, unit, bytes, {}, {}});
    return *this;
}

StubServer::Script& StubServer::Script::repeatEvent(const QByteArray& data, qint64 bytes)
{
    return repeat("data: " + data + "\n\n", bytes);
}

StubServer::Script& StubServer::Script::delay(std::chrono::milliseconds duration)
{
    m_steps.push_back({Step::Kind::delay, {}, 0, duration, {}});
    return *this;
}

StubServer::Script& StubServer::Script::waitFor(std::shared_ptr<Gate> gate)
{
    m_steps.push_back({Step::Kind::wait, {}, 0, {}, std::move(gate)});
    return *this;
}

StubServer::Script& StubServer::Script::status(int code)
{
    m_status = code;
    return *this;
}

StubServer::Script& StubServer::Script::holdHeadersUntil(std::shared_ptr<Gate> gate)
{
    m_headersGate = std::move(gate);
    return *this;
}

StubServer::Script& StubServer::Script::cutOff()
{
    m_ending = Ending::cutOff;
    return *this;
}

StubServer::Script& StubServer::Script::endless(std::chrono::milliseconds interval)
{
    m_ending = Ending::endless;
    m_interval = interval;
    return *this;
}

QByteArray StubServer::chatChunk(const QString& content, const QString& finishReason)
{
    QJsonObject choice;
    // A null content gives an empty delta object, while an empty but non-null string still sends
    // "content": "".
    if (!content.isNull())
        choice.insert(QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}});
    else
        choice.insert(QStringLiteral("delta"), QJsonObject{});
    if (!finishReason.isEmpty())
        choice.insert(QStringLiteral("finish_reason"), finishReason);
    const QJsonObject chunk{{QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
                            {QStringLiteral("choices"), QJsonArray{choice}}};
    return QJsonDocument(chunk).toJson(QJsonDocument::Compact);
}

StubServer::Script StubServer::chatAnswer(const QStringList& pieces, std::chrono::milliseconds pause)
{
    Script script;
    // Puts a delay before every piece but the first and marks only the last piece with "stop". For
    // pieces {"a","b"} and 20 ms the script is: event a, a 20 ms delay, event b with "stop", then
    // [DONE]. An empty list gives a single chunk with an empty delta and "stop".
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0 && pause > std::chrono::milliseconds::zero())
            script.delay(pause);
        script.event(chatChunk(pieces.at(i), i + 1 == pieces.size() ? QStringLiteral("stop") : QString()));
    }
    if (pieces.isEmpty())
        script.event(chatChunk(QString(), QStringLiteral("stop")));
    return script.done();
}

StubServer::StubServer()
    : m_server(std::make_unique<httplib::Server>())
    , m_stopping(std::make_shared<std::atomic<bool>>(false))
{
    // The same handler takes every path of these five methods, so httplib's own routing is
    // bypassed and dispatch() chooses the route.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Patch(".*", handler);
    // bind_to_any_port returns the chosen port; a value that is not positive means binding failed,
    // and the constructor throws.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("stub server: cannot bind a loopback port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Returns only once the listening thread reports that it is running.
    while (!m_server->is_running())
        std::this_thread::yield();
}

StubServer::~StubServer()
{
    // Streams are told to stop first, so content providers blocked in a gate, a pause or an
    // endless tail return, and the serving threads can finish before stop() and join().
    stopStreams();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString StubServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void StubServer::route(const QString& method, const QString& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Upper-cases the method so "post" and "POST" register the same route. Entries are only
    // appended and dispatch() scans from the end, so a later route for the same method and path
    // shadows earlier ones.
    m_routes.push_back({method.toUpper(), {path, std::move(handler)}});
}

void StubServer::respond(const QString& method, const QString& path, int status, const QByteArray& body,
                         const QString& contentType)
{
    // Body and content type are converted once and captured by value, so every request is answered
    // from the same copy.
    const std::string b = body.toStdString();
    const std::string ct = contentType.toStdString();
    route(method, path, [status, b, ct](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(b, ct.c_str());
    });
}

void StubServer::stream(const QString& method, const QString& path, Script script, int status,
                        const QString& contentType)
{
    // Each request receives its own copy of the one script, so repeated requests replay the same
    // steps.
    stream(method, path, [script = std::move(script)](const Request&) { return script; }, status, contentType);
}

void StubServer::stream(const QString& method, const QString& path, std::function<Script(const Request&)> choose,
                        int status, const QString& contentType)
{
    const std::string type = contentType.toStdString();
    // The provider captures the flag and the script through shared pointers rather than `this`,
    // because httplib calls it after this handler has returned.
    auto stopping = m_stopping;
    route(method, path, [status, type, stopping, choose](const httplib::Request& req, httplib::Response& res) {
        auto shared = std::make_shared<const Script>(choose(toRequest(req)));
        // If the server starts stopping before the headers gate opens, the answer becomes a bare
        // 503 without any scripted bytes.
        if (shared->m_headersGate && !shared->m_headersGate->wait(*stopping)) {
            res.status = 503;
            return;
        }
        // A script status of zero means none was set, so the route's status is used.
        res.status = shared->m_status ? shared->m_status : status;
        res.set_header("Cache-Control", "no-cache");
        // The offset argument is ignored: one call writes the whole script. Returning false makes
        // httplib drop the connection.
        res.set_chunked_content_provider(type, [stopping, shared](size_t, httplib::DataSink& sink) {
            using Kind = Script::Step::Kind;
            for (const Script::Step& step : shared->m_steps) {
                switch (step.kind) {
                case Kind::write:
                    if (!sink.write(step.bytes.constData(), size_t(step.bytes.size())))
                        return false;
                    break;
                case Kind::repeat: {
                    // Builds a block of whole units at least 64 KiB long and writes it whole until
                    // the remainder, which may end in the middle of a unit. A 10-byte unit gives a
                    // 65540-byte block, so 100000 bytes go out as 65540 and then 34460.
                    constexpr qint64 piece = 64 * 1024;
                    QByteArray block;
                    while (block.size() < piece)
                        block += step.bytes;
                    for (qint64 left = step.count; left > 0;) {
                        const qint64 n = std::min<qint64>(left, block.size());
                        if (stopping->load() || !sink.write(block.constData(), size_t(n)))
                            return false;
                        left -= n;
                    }
                    break;
                }
                case Kind::delay:
                    if (!pause(step.duration, *stopping))
                        return false;
                    break;
                case Kind::wait:
                    if (!step.gate->wait(*stopping))
                        return false;
                    break;
                }
            }
            switch (shared->m_ending) {
            case Script::Ending::finish:
                // done() sends the closing zero-length chunk that cutOff leaves out.
                sink.done();
                return true;
            case Script::Ending::cutOff:
                return false; // the connection is closed without the last chunk
            case Script::Ending::endless:
                // Writes an SSE comment line each interval until stopping is set or a write fails;
                // either way the body is then dropped rather than finished.
                while (pause(shared->m_interval, *stopping)) {
                    static const char keepAlive[] = ": keep-alive\n\n";
                    if (!sink.write(keepAlive, sizeof keepAlive - 1))
                        return false;
                }
                return false;
            }
            return false;
        });
    });
}

void StubServer::redirect(const QString& method, const QString& path, int status, const QString& location)
{
    const std::string target = location.toStdString();
    route(method, path, [status, target](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_header("Location", target);
    });
}

void StubServer::respondError(const QString& method, const QString& path, int status, const QJsonObject& body)
{
    // Uses respond()'s default content type, application/json.
    respond(method, path, status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

std::vector<StubServer::Request> StubServer::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, since serving threads may append at the same time.
    return m_requests;
}

std::vector<StubServer::Request> StubServer::requests(const QString& path) const
{
    std::vector<Request> out;
    // Matches the exact path, which never includes the query string.
    for (const Request& r : requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

void StubServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void StubServer::stopStreams()
{
    // The flag is never cleared. After this call, streaming answers on this server end at their
    // first pause, unopened gate, repeat piece or endless tail.
    m_stopping->store(true);
}

bool StubServer::stopping() const
{
    return m_stopping->load();
}

StubServer::Request StubServer::toRequest(const httplib::Request& req)
{
    Request recorded;
    recorded.method = QString::fromStdString(req.method);
    recorded.path = QString::fromStdString(req.path);
    // Repeated header names or query parameters keep only the last value seen, since QMap::insert
    // replaces the earlier one.
    for (const auto& [name, value] : req.headers)
        recorded.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    for (const auto& [name, value] : req.params)
        recorded.query.insert(QString::fromStdString(name), QString::fromStdString(value));
    recorded.body = QByteArray::fromStdString(req.body);
    return recorded;
}

void StubServer::dispatch(const httplib::Request& req, httplib::Response& res)
{
    const Request recorded = toRequest(req);

    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        // Every request is recorded, including ones that no route matches.
        m_requests.push_back(recorded);
        for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
            if (it->first == recorded.method && it->second.first == recorded.path) {
                handler = it->second.second;
                break;
            }
        }
    }
    // The handler runs outside the lock because streaming and gated handlers can block, and other
    // requests must still be recorded and routed meanwhile.
    if (handler) {
        handler(req, res);
    } else {
        res.status = 404;
        res.set_content("{\"error\":\"not_found\"}", "application/json");
    }
}

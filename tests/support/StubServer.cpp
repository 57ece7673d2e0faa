#include "support/StubServer.h"

#include <httplib.h>

#include <atomic>
#include <stdexcept>

StubServer::StubServer()
    : m_server(std::make_unique<httplib::Server>())
    , m_stopping(std::make_shared<std::atomic<bool>>(false))
{
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Patch(".*", handler);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("stub server: cannot bind a loopback port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::yield();
}

StubServer::~StubServer()
{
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
    m_routes.push_back({method.toUpper(), {path, std::move(handler)}});
}

void StubServer::respond(const QString& method, const QString& path, int status, const QByteArray& body,
                         const QString& contentType)
{
    const std::string b = body.toStdString();
    const std::string ct = contentType.toStdString();
    route(method, path, [status, b, ct](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(b, ct.c_str());
    });
}

std::vector<StubServer::Request> StubServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<StubServer::Request> StubServer::requests(const QString& path) const
{
    std::vector<Request> out;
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
    m_stopping->store(true);
}

bool StubServer::stopping() const
{
    return m_stopping->load();
}

void StubServer::dispatch(const httplib::Request& req, httplib::Response& res)
{
    Request recorded;
    recorded.method = QString::fromStdString(req.method);
    recorded.path = QString::fromStdString(req.path);
    for (const auto& [name, value] : req.headers)
        recorded.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    for (const auto& [name, value] : req.params)
        recorded.query.insert(QString::fromStdString(name), QString::fromStdString(value));
    recorded.body = QByteArray::fromStdString(req.body);

    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(recorded);
        for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
            if (it->first == recorded.method && it->second.first == recorded.path) {
                handler = it->second.second;
                break;
            }
        }
    }
    if (handler) {
        handler(req, res);
    } else {
        res.status = 404;
        res.set_content("{\"error\":\"not_found\"}", "application/json");
    }
}

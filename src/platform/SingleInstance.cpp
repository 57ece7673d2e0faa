#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int connectWaitMs = 1000;
constexpr int answerWaitMs = 5000;
// How long a later start waits for a first start that holds the instance lock
// to come up and listen (it reads its settings, however large, and builds its
// application object meanwhile).
constexpr int comingUpWaitMs = 60000;
constexpr int lockPollMs = 50;
constexpr int messageWaitMs = 5000;
constexpr char ackByte = 'k';

QByteArray encode(const QStringList& arguments)
{
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(quint32(json.size()), message.data());
    return message + json;
}

// Test seam: with VANTOREL_TEST_LISTEN_GATE naming a FIFO, a start that
// became the instance waits before it listens until a byte is written there,
// so that tests can hold a start that is coming up. Unset, nothing happens.
void waitAtTestGate()
{
    const QByteArray gate = qgetenv("VANTOREL_TEST_LISTEN_GATE");
    if (gate.isEmpty())
        return;
    const int fd = ::open(gate.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char byte = 0;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

} // namespace

SingleInstance::SingleInstance(QString name, QString runtimeDir, QObject* parent)
    : QObject(parent)
    , m_dir(runtimeDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtimeDir)
    , m_path(m_dir + QLatin1Char('/') + name + QStringLiteral(".socket"))
    , m_acceptedUid(geteuid())
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::peerHasUid(int fd, uid_t uid)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == uid;
}

bool SingleInstance::privateRuntimeDir()
{
    struct stat info {};
    if (m_dir.isEmpty() || stat(QFile::encodeName(m_dir).constData(), &info) != 0) {
        m_error = QStringLiteral("no runtime folder");
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        m_error = QStringLiteral("the runtime folder %1 is not private to this user").arg(m_dir);
        return false;
    }
    return true;
}

SingleInstance::Outcome SingleInstance::claim(const QStringList& arguments)
{
    const Outcome outcome = handOver(arguments);
    if (outcome != Outcome::primary)
        return outcome;
    return startListening() ? Outcome::primary : Outcome::failed;
}

SingleInstance::Outcome SingleInstance::handOver(const QStringList& arguments, Handing handing)
{
    if (m_server || m_lock)
        return Outcome::primary;
    if (!privateRuntimeDir())
        return Outcome::failed;

    // Two processes starting at once must not both decide the socket is
    // stale: the check and the take-over happen under one lock.
    auto lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    if (!takeLock(*lock))
        return Outcome::failed;

    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (socket.waitForConnected(connectWaitMs))
        return forward(socket, arguments, handing);
    // Nobody answers: no socket, or one left by an instance that died.
    QLocalServer::removeServer(m_path);
    m_lock = std::move(lock);
    return Outcome::primary;
}

bool SingleInstance::takeLock(QLockFile& lock)
{
    // The lock is held by a start that is coming up, for as long as that
    // takes; it is stale only once its holder is gone, never by its age.
    lock.setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    bool waiting = false;
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot take the instance lock %1").arg(lock.fileName());
            return false;
        }
        // What this start carries is delivered once that start listens; a
        // holder that dies first leaves the instance to this start.
        if (!waiting) {
            qInfo("single instance: another start is coming up; waiting for it to listen (at most %d s)",
                  comingUpWaitMs / 1000);
            waiting = true;
        } else if (waited.hasExpired(comingUpWaitMs)) {
            m_error = QStringLiteral("another start held the instance lock for over %1 s without listening")
                          .arg(comingUpWaitMs / 1000);
            return false;
        }
        QThread::msleep(lockPollMs);
    }
    if (waiting)
        qInfo("single instance: the instance lock came free after %.1f s", double(waited.elapsed()) / 1000);
    return true;
}

bool SingleInstance::startListening()
{
    if (m_server)
        return true;
    if (!m_lock) {
        m_error = QStringLiteral("this process is not the instance");
        return false;
    }
    waitAtTestGate();
    const bool listening = listen();
    m_lock.reset();
    return listening;
}

SingleInstance::Outcome SingleInstance::forward(QLocalSocket& socket, const QStringList& arguments, Handing handing)
{
    const QByteArray message = encode(arguments);
    if (message.size() - 4 > maxMessageBytes) {
        m_error = QStringLiteral("the arguments are too long to hand over");
        return Outcome::failed;
    }
    // The running instance must be this user's too.
    if (!peerHasUid(int(socket.socketDescriptor()), geteuid())) {
        m_error = QStringLiteral("the instance socket belongs to another user");
        return Outcome::failed;
    }
    if (handing == Handing::nothing) {
        // A connection closed before a whole message is dropped unread.
        socket.disconnectFromServer();
        return Outcome::forwarded;
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(answerWaitMs)) {
            m_error = socket.errorString();
            return Outcome::failed;
        }
    }
    if (!socket.waitForReadyRead(answerWaitMs) || socket.read(1) != QByteArray(1, ackByte)) {
        m_error = QStringLiteral("the running instance did not take the arguments");
        return Outcome::failed;
    }
    socket.disconnectFromServer();
    return Outcome::forwarded;
}

bool SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        m_error = server->errorString();
        return false;
    }
    // Qt sets the mode already; make sure of it.
    if (chmod(QFile::encodeName(m_path).constData(), S_IRUSR | S_IWUSR) != 0) {
        m_error = QStringLiteral("cannot restrict the instance socket");
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server = std::move(server);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!peerHasUid(int(socket->socketDescriptor()), m_acceptedUid)) {
            qWarning("single instance: refused a connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(maxMessageBytes + 4);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(messageWaitMs, socket, [socket] { socket->abort(); });
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    char header[4];
    socket->peek(header, 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > maxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(length) + 4)
        return;
    socket->read(4);
    const QJsonDocument doc = QJsonDocument::fromJson(socket->read(length));
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    if (!doc.isArray()) {
        socket->abort();
        return;
    }
    QStringList arguments;
    for (const QJsonValue& value : doc.array()) {
        if (value.isString())
            arguments.append(value.toString());
    }
    socket->write(QByteArray(1, ackByte));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT argumentsReceived(arguments);
}

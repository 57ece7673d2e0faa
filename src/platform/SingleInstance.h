#pragma once
// One running instance per user. The first process listens on a local socket
// in the user's runtime folder ($XDG_RUNTIME_DIR); a later process started with
// arguments (a vantorel:// link the browser opened, a command such as
// --toggle) hands them to the running one and exits.
//
// Only the same user can reach the instance: the runtime folder must be the
// user's own and private, the socket is made readable and writable by its
// owner only, and the listening side checks each connection's peer
// credentials (SO_PEERCRED) before reading a byte. A socket left behind by a
// crashed instance is noticed (nobody answers on it) and taken over.
//
// Wire format: a 4-byte big-endian length, then a JSON array of strings
// (UTF-8, at most maxMessageBytes); the instance answers with one byte.
//
// A start hands over before it reads anything else (its settings included):
// handOver() needs no application object, so it runs first; a process that
// becomes the instance keeps the instance lock until startListening(), once
// its application object exists. A later start that finds the lock held
// meanwhile waits (up to a minute, said on stderr) until the first listens and
// then hands over; when the holder dies before it listens, the later start
// becomes the instance.
//
// Main thread only.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        primary,   // this process is the instance and listens
        forwarded, // the arguments went to the running instance
        failed,    // neither (see errorString())
    };
    // What a start that finds the instance running hands it.
    enum class Handing {
        arguments, // its arguments, even none (a plain start: the instance comes forward)
        nothing,   // no message at all: the instance is not asked for anything
    };
    static constexpr qint64 maxMessageBytes = 8 * 1024;

    // `runtimeDir` empty: $XDG_RUNTIME_DIR (Qt's runtime location).
    explicit SingleInstance(QString name = QStringLiteral("vantorel"), QString runtimeDir = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Forwards `arguments` to the running instance, or becomes the instance:
    // handOver() then startListening(). Blocks for a few seconds, or up to a
    // minute while another start is coming up (meant for the start of the
    // process).
    Outcome claim(const QStringList& arguments);
    // Before the application object exists (it needs none): forwards
    // `arguments` to the running instance (forwarded); when none answers,
    // holds the instance lock for startListening() and returns primary, so no
    // other start can take the instance meanwhile. While another start holds
    // that lock, waits for it to listen (or to die) first. With
    // Handing::nothing, a running instance is left as it is (forwarded).
    Outcome handOver(const QStringList& arguments, Handing handing = Handing::arguments);
    // After handOver() returned primary, once the application object exists:
    // listens for later starts and lets the lock go. False (see errorString())
    // when it cannot listen, or when handOver() did not make this the instance.
    bool startListening();

    QString socketPath() const { return m_path; }
    QString errorString() const { return m_error; }

    // Whether the peer of the connected Unix socket `fd` runs as `uid`.
    static bool peerHasUid(int fd, uid_t uid);

    // Test seam: the user whose connections the instance accepts (the
    // effective user by default).
    void setAcceptedUidForTesting(uid_t uid) { m_acceptedUid = uid; }

Q_SIGNALS:
    // Arguments another process handed over.
    void argumentsReceived(const QStringList& arguments);

private:
    bool privateRuntimeDir();
    bool takeLock(QLockFile& lock);
    Outcome forward(QLocalSocket& socket, const QStringList& arguments, Handing handing);
    bool listen();
    void onNewConnection();
    void readMessage(QLocalSocket* socket);

    QString m_dir;
    QString m_path;
    QString m_error;
    uid_t m_acceptedUid;
    std::unique_ptr<QLockFile> m_lock; // held from handOver() to startListening()
    std::unique_ptr<QLocalServer> m_server;
};

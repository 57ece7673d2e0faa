#pragma once
// Failures of system-audio capture. Every error that SystemAudioTap::start()
// throws carries a finished, translated text: localizedDescription() returns it
// and what() returns the same text in UTF-8, so a caller may catch
// std::exception and show QString::fromUtf8(e.what()).
#include <QByteArray>
#include <QString>
#include <exception>

class AudioTapError : public std::exception {
public:
    enum class Kind {
        // No sound server, connection refused, or the server refused our
        // record stream: the one failure that may mean capture is not allowed.
        PermissionOrTapCreation,
        // A named step of setting up the capture failed.
        Device,
    };

    static AudioTapError permissionOrTapCreation(int status);
    // `step` is one of the untranslated step texts below; it is translated when
    // the description is built.
    static AudioTapError device(const QString& step, int status);

    static inline const QString stepCreateStream = QStringLiteral("创建聚合设备");
    static inline const QString stepCreateIoThread = QStringLiteral("创建 IO proc");
    static inline const QString stepStartStream = QStringLiteral("启动聚合设备");

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString step() const { return m_step; } // empty for PermissionOrTapCreation

    // Looked up with trAny() each time, so it follows the current UI language.
    QString localizedDescription() const;
    // The description in UTF-8 as it was when the error was made.
    const char* what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const AudioTapError& a, const AudioTapError& b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_step == b.m_step;
    }

private:
    AudioTapError(Kind kind, QString step, int status);

    Kind m_kind;
    QString m_step;
    int m_status;
    QByteArray m_what;
};

// A failure whose text was already looked up and filled in when it was thrown.
class PlainTextError : public std::exception {
public:
    explicit PlainTextError(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8()) {}
    QString localizedDescription() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};

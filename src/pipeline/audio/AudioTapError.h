#pragma once
// Failures of system-audio capture. Every error that SystemAudioTap::start()
// throws carries a finished, translated text: localizedDescription() returns it
// and what() returns the same text in UTF-8, so a caller may catch
// std::exception and show QString::fromUtf8(e.what()).
//
// The detail in each text is libpulse's own description of the status
// (pa_strerror), e.g. "Connection refused" or "Timeout".
#include <QByteArray>
#include <QString>
#include <exception>

class AudioTapError : public std::exception {
public:
    enum class Kind {
        // No sound server (PulseAudio, or PipeWire's PulseAudio layer) could be
        // reached: none runs, it refused the connection, or it did not answer
        // in time.
        ServerUnreachable,
        // The server answered, but a named step of setting up the capture failed.
        Step,
    };

    // `status` is a libpulse error code (PA_ERR_*).
    static AudioTapError serverUnreachable(int status);
    // `step` is one of the untranslated step texts below; it is translated when
    // the description is built.
    static AudioTapError step(const QString& step, int status);
    // A step that failed outside libpulse: `detail` describes why.
    static AudioTapError step(const QString& step, int status, const QString& detail);

    static inline const QString stepFindMonitor = QStringLiteral("查找默认输出的监听源");
    static inline const QString stepStartRecording = QStringLiteral("开始录音");
    static inline const QString stepStartDelivery = QStringLiteral("启动音频处理线程");
    static inline const QString stepListDevices = QStringLiteral("列出输出设备");

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString step() const { return m_step; } // empty for ServerUnreachable
    QString detail() const { return m_detail; }

    // Looked up with trAny() each time, so it follows the current UI language.
    QString localizedDescription() const;
    // The description in UTF-8 as it was when the error was made.
    const char* what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const AudioTapError& a, const AudioTapError& b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_step == b.m_step;
    }

    // pa_strerror's text for a libpulse status; the number when it has none.
    static QString describeStatus(int status);

private:
    AudioTapError(Kind kind, QString step, int status, QString detail);

    Kind m_kind;
    QString m_step;
    int m_status;
    QString m_detail;
    QByteArray m_what;
};

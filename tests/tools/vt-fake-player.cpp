// A stand-in for a program that plays sound: one process with a titled window
// and a steady tone played through the sound server until it is killed.
//
//   vt-fake-player --size WxH --at X,Y [--title TEXT] [--paused]
//
// The window's client area goes to X,Y (Qt coordinates) with the given size.
// --paused connects the tone's stream corked, as a player on pause. Once the
// window is shown and the stream is connected it prints "ready <window id>"
// on a line of its own. Without a sound server or a display it fails (exit 1).
// A line "move DX DY" on its standard input moves the window by that much.
#include "pipeline/audio/PulseConnection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <optional>
#include <cstdio>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <unistd.h>
#include <vector>

namespace {

// A 440 Hz tone on its own playback stream, written from libpulse's thread.
class TonePlayer {
public:
    // Does nothing when start never created a stream. Otherwise it disconnects and releases the
    // stream under the connection's lock, because libpulse's thread can still be calling write.
    ~TonePlayer()
    {
        if (!m_stream)
            return;
        PulseConnection::Locker lock(m_pulse);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }

    // Connects to the sound server, opens a mono float stream and blocks until that stream is
    // ready or has failed. It returns false with a readable reason in *error, so error must not be
    // null.
    bool start(bool paused, QString* error)
    {
        if (const int code = m_pulse.connect(); code != 0) {
            *error = QString::fromUtf8(pa_strerror(code));
            return false;
        }
        PulseConnection::Locker lock(m_pulse);
        // One channel of 32-bit little-endian floats at 44100 Hz, so one frame is 4 bytes.
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
        m_stream = pa_stream_new(m_pulse.context(), "tone", &spec, nullptr);
        if (!m_stream) {
            *error = QString::fromUtf8(pa_strerror(m_pulse.lastError()));
            return false;
        }
        pa_stream_set_state_callback(
            m_stream, [](pa_stream*, void* self) { static_cast<TonePlayer*>(self)->m_pulse.signal(); }, this);
        pa_stream_set_write_callback(m_stream, &TonePlayer::write, this);
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        // A 100 ms target buffer: 4410 frames of 4 bytes, that is 17640 bytes. The fields set to
        // -1 are left to the server.
        attr.tlength = uint32_t(pa_usec_to_bytes(100 * 1000, &spec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        // START_CORKED connects the stream paused, as --paused asks.
        auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (paused ? PA_STREAM_START_CORKED : 0));
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
            *error = QString::fromUtf8(pa_strerror(m_pulse.lastError()));
            return false;
        }
        const auto settled = [this] {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
        };
        // Blocks until the stream is READY, FAILED or TERMINATED; only READY counts as success.
        m_pulse.waitFor(settled);
        if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            *error = QStringLiteral("the tone's stream did not connect");
            return false;
        }
        return true;
    }

private:
    static constexpr uint32_t kRate = 44100;

    // Fills exactly the amount libpulse asks for. For example, a 17640-byte request becomes 4410
    // samples, 0.1 s of tone at amplitude 0.25.
    static void write(pa_stream* stream, size_t bytes, void* self)
    {
        auto* player = static_cast<TonePlayer*>(self);
        std::vector<float> samples(bytes / sizeof(float));
        for (float& sample : samples) {
            sample = float(0.25 * std::sin(2 * M_PI * 440.0 * double(player->m_frame) / kRate));
            // 440 Hz fits exactly 440 whole cycles into 44100 frames, so wrapping the counter at
            // kRate keeps the sine continuous and stops the counter from growing.
            player->m_frame = (player->m_frame + 1) % kRate;
        }
        pa_stream_write(stream, samples.data(), samples.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }

    PulseConnection m_pulse;
    pa_stream* m_stream = nullptr;
    uint64_t m_frame = 0;
};

// Parses two integers around a separator. "640x480" with "x" gives (640, 480). Signs other than a
// leading "-", spaces and a third part are rejected, so "640x480x1" and "+5,3" give nothing.
std::optional<QPoint> pair(const QString& text, const QString& separator)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
    const QStringList parts = text.split(separator);
    if (parts.size() != 2 || !number.match(parts[0]).hasMatch() || !number.match(parts[1]).hasMatch())
        return std::nullopt;
    return QPoint(parts[0].toInt(), parts[1].toInt());
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before QApplication is built, so a missing display ends with this message and status
    // 1.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "vt-fake-player: no X11 display (DISPLAY is not set)\n");
        return 1;
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("size"), QStringLiteral("Client size."), QStringLiteral("WxH")});
    parser.addOption({QStringLiteral("at"), QStringLiteral("Client position."), QStringLiteral("X,Y")});
    parser.addOption({QStringLiteral("title"), QStringLiteral("Window title."), QStringLiteral("TEXT")});
    parser.addOption({QStringLiteral("paused"), QStringLiteral("Connect the tone corked.")});
    parser.process(app);

    const auto size = pair(parser.value(QStringLiteral("size")), QStringLiteral("x"));
    const auto at = pair(parser.value(QStringLiteral("at")), QStringLiteral(","));
    // The size must be positive; the position may be negative.
    if (!size || !at || size->x() <= 0 || size->y() <= 0) {
        std::fprintf(stderr, "vt-fake-player: give --size WxH and --at X,Y\n");
        return 2;
    }

    TonePlayer tone;
    QString error;
    // The tone connects before the window is shown, so "ready" is never printed without a
    // connected stream.
    if (!tone.start(parser.isSet(QStringLiteral("paused")), &error)) {
        std::fprintf(stderr, "vt-fake-player: no sound: %s\n", qPrintable(error));
        return 1;
    }

    QWidget window;
    window.setWindowTitle(parser.isSet(QStringLiteral("title")) ? parser.value(QStringLiteral("title"))
                                                                : QStringLiteral("vt-fake-player"));
    // In Qt, setGeometry places the client area without the frame, which is what --at and --size
    // describe.
    window.setGeometry(QRect(*at, QSize(size->x(), size->y())));
    window.show();
    // Polls every 20 ms until the native window exists and is exposed, then prints once and stops.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        ready.stop();
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        // Flushed at once, since stdout to a pipe is buffered and a reader waiting for "ready"
        // would otherwise stall.
        std::fflush(stdout);
    });
    ready.start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Holds the bytes after the last newline, so a command split across reads is only parsed once
    // its line is complete.
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // At end of input or on a read error the notifier is turned off so it does not fire
            // again.
            input.setEnabled(false); // input closed: play on until killed
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            // simplified() collapses runs of whitespace, so "move  10\t-5" splits into "move",
            // "10", "-5" and moves the window by (10, -5). Any other line is dropped.
            const QList<QByteArray> words = pending.left(end).simplified().split(' ');
            pending.remove(0, end + 1);
            bool okX = false;
            bool okY = false;
            if (words.size() == 3 && words[0] == "move") {
                const int dx = words[1].toInt(&okX);
                const int dy = words[2].toInt(&okY);
                if (okX && okY)
                    window.move(window.pos() + QPoint(dx, dy));
            }
        }
    });
    return app.exec();
}

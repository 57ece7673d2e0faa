#pragma once
// Speech with soft pink noise under it, as a recording of a noisy room gives
// it: sox synthesises the noise (seeded, so every run mixes the same noise)
// and mixes it at full level with the speech. Header-only so the benchmarks
// can use it too.
#include "pipeline/audio/WavFile.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <optional>

namespace NoisySpeech {

// The noise level sox's "vol" gives the synthesised noise: about 26 dB below
// full scale, well under flite's speech.
constexpr double kSoftNoise = 0.05;

// `speech` (16 kHz mono s16) with pink noise of `volume` mixed in; none when
// sox fails or writes something else.
inline std::optional<WavFile> withPinkNoise(const WavFile& speech, const QString& workDir, double volume = kSoftNoise)
{
    const QDir dir(workDir);
    const QString clean = dir.filePath(QStringLiteral("noisy-speech-clean.wav"));
    const QString noise = dir.filePath(QStringLiteral("noisy-speech-noise.wav"));
    const QString mixed = dir.filePath(QStringLiteral("noisy-speech-mixed.wav"));
    if (!speech.write(clean))
        return std::nullopt;
    const auto sox = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("sox"), arguments);
        return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    const QString rate = QString::number(int(speech.format.sampleRate));
    if (!sox({QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), rate, QStringLiteral("-c"),
              QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), noise, QStringLiteral("synth"),
              QString::number(speech.durationSeconds(), 'f', 3), QStringLiteral("pinknoise"), QStringLiteral("vol"),
              QString::number(volume)}))
        return std::nullopt;
    // "-v 1" on each input: sox -m would otherwise halve both.
    if (!sox({QStringLiteral("-m"), QStringLiteral("-v"), QStringLiteral("1"), clean, QStringLiteral("-v"),
              QStringLiteral("1"), noise, mixed}))
        return std::nullopt;
    std::optional<WavFile> wav = WavFile::read(mixed);
    if (!wav || wav->format != speech.format)
        return std::nullopt;
    return wav;
}

} // namespace NoisySpeech

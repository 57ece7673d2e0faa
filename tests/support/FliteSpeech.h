#pragma once
// Spoken English for recogniser tests and benchmarks: each sentence is spoken by
// flite's "rms" voice (which the en-US model recognises well) and the sentences
// are joined with a pause between them, so each one ends an utterance.
// Header-only so the benchmarks can use it too.
#include "pipeline/audio/WavFile.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace FliteSpeech {

// A meeting's opening spoken in one breath (about 35 s): no pause long enough to
// end an utterance between its sentences.
inline QString continuousPassage()
{
    return QStringLiteral(
        "Good morning everyone and thank you for joining the meeting. Today we will review the budget for the next "
        "quarter. Our sales grew by ten percent compared with last year. The new office will open in the spring and "
        "we need more people there. Please send me the report before the end of the week. I would like to hear what "
        "the design team thinks about the plan. We should also talk about the schedule for the product launch. The "
        "marketing team has prepared a short presentation for us. After that we will answer your questions about "
        "the travel budget. Let us make sure that every team has what it needs.");
}

// Sentences of a meeting, short enough that each is one utterance.
inline QStringList meetingSentences()
{
    return {
        QStringLiteral("Good morning everyone and thank you for joining the meeting."),
        QStringLiteral("Today we will review the budget for the next quarter."),
        QStringLiteral("Please send me the report before the end of the week."),
        QStringLiteral("The new office will open in the spring."),
        QStringLiteral("We will continue after a short break."),
    };
}

// 16 kHz mono 16-bit speech of `sentences` with `pauseSeconds` of silence after
// each; none when flite fails or writes something else.
inline std::optional<WavFile> speak(const QStringList& sentences, const QString& workDir, double pauseSeconds = 1.0)
{
    WavFile joined;
    joined.format = AudioFormat{16000, 1, SampleType::Int16, true};
    for (int i = 0; i < sentences.size(); ++i) {
        const QString path = QDir(workDir).filePath(QStringLiteral("sentence-%1.wav").arg(i));
        QProcess flite;
        flite.start(QStringLiteral("flite"),
                    {QStringLiteral("-voice"), QStringLiteral("rms"), QStringLiteral("-t"), sentences[i],
                     QStringLiteral("-o"), path});
        if (!flite.waitForFinished(60000) || flite.exitStatus() != QProcess::NormalExit || flite.exitCode() != 0)
            return std::nullopt;
        const std::optional<WavFile> wav = WavFile::read(path);
        if (!wav || wav->format != joined.format)
            return std::nullopt;
        joined.samples += wav->samples;
        joined.samples += QByteArray(qsizetype(pauseSeconds * 16000) * 2, '\0');
    }
    return joined;
}

// Lower-case words without punctuation: every mark (". , ? 。 …") separates
// words like a space, so sentence ends the recogniser's finals carry, with or
// without a space after them, neither join nor split words.
inline QStringList words(const QString& text)
{
    QString cleaned = text.toLower();
    static const QRegularExpression notWord(QStringLiteral("[^a-z0-9']+"));
    cleaned.replace(notWord, QStringLiteral(" "));
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Word error rate of `hypothesis` against `reference`: (substitutions +
// deletions + insertions) / reference words.
inline double wordErrorRate(const QString& reference, const QString& hypothesis)
{
    const QStringList ref = words(reference);
    const QStringList hyp = words(hypothesis);
    std::vector<int> previous(std::size_t(hyp.size()) + 1), current(previous.size());
    for (std::size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (int i = 1; i <= ref.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= hyp.size(); ++j) {
            const int substitution = previous[std::size_t(j - 1)] + (ref[i - 1] == hyp[j - 1] ? 0 : 1);
            current[std::size_t(j)] = std::min({substitution, previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1});
        }
        std::swap(previous, current);
    }
    return ref.isEmpty() ? (hyp.isEmpty() ? 0.0 : 1.0) : double(previous.back()) / double(ref.size());
}

} // namespace FliteSpeech

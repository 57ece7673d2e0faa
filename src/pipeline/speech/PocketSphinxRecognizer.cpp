/*
 * Drives a PocketSphinx decoder over incoming audio and turns its hypotheses into provisional and
 * final results. process() starts an utterance on the first audio it gets, feeds the samples,
 * reports a changed partial at each kPartialInterval of speech, and ends and restarts the
 * utterance when voice detection leaves speech. finish() closes an utterance that is still open.
 * Long speech is finalised in pieces through m_boundary, the frame after which hypothesis() and
 * wordsAfterBoundary() take words, so no later result repeats words already reported.
 */
#include "pipeline/speech/PocketSphinxRecognizer.h"

#include "pipeline/speech/ProvisionalText.h"
#include "pipeline/speech/SpeechRecognizerError.h"

#include <QStringList>

#include <algorithm>

#include <pocketsphinx.h>

PocketSphinxRecognizer::SearchBounds PocketSphinxRecognizer::SearchBounds::standard()
{
    SearchBounds bounds;
    bounds.maxHmmsPerFrame = kStandardMaxHmms;
    bounds.maxWordsPerFrame = kStandardMaxWords;
    return bounds;
}

PocketSphinxRecognizer::PocketSphinxRecognizer(const SpeechModel& model)
    : PocketSphinxRecognizer(model, SearchBounds::standard())
{
}

PocketSphinxRecognizer::PocketSphinxRecognizer(const SpeechModel& model, const SearchBounds& bounds)
{
    const QByteArray hmm = model.acousticModel.toLocal8Bit();
    const QByteArray lm = model.languageModel.toLocal8Bit();
    const QByteArray dict = model.dictionary.toLocal8Bit();
    const QByteArray endSilence = QByteArray::number(kEndSilenceFrames);
    // The QByteArrays stay alive until the constructor returns, so the strings passed here outlive
    // the call.
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                           dict.constData(), "-vad_postspeech", endSilence.constData(), "-logfn", "/dev/null", nullptr);
    if (!m_config)
        throw SpeechRecognizerError(SpeechRecognizerError::Kind::invalidConfiguration, "invalid decoder configuration for model " + model.folder.toStdString());
    // Only positive bounds override the library defaults; zero or negative leaves its own value in
    // the configuration.
    if (bounds.maxHmmsPerFrame > 0)
        cmd_ln_set_int32_r(m_config, "-maxhmmpf", bounds.maxHmmsPerFrame);
    if (bounds.maxWordsPerFrame > 0)
        cmd_ln_set_int32_r(m_config, "-maxwpf", bounds.maxWordsPerFrame);
    if (bounds.beam > 0)
        cmd_ln_set_float_r(m_config, "-beam", bounds.beam);
    if (bounds.wordBeam > 0)
        cmd_ln_set_float_r(m_config, "-wbeam", bounds.wordBeam);
    if (bounds.phoneBeam > 0)
        cmd_ln_set_float_r(m_config, "-pbeam", bounds.phoneBeam);
    m_decoder = ps_init(m_config);
    if (!m_decoder) {
        // A constructor that throws gets no destructor call, so the configuration is released
        // here.
        cmd_ln_free_r(m_config);
        m_config = nullptr;
        throw SpeechRecognizerError(SpeechRecognizerError::Kind::modelUnreadable, "cannot load speech model " + model.folder.toStdString());
    }
    // If the configuration reports no positive frame rate, the default of 100 frames per second
    // stays.
    if (const long frameRate = cmd_ln_int32_r(m_config, "-frate"); frameRate > 0)
        m_frameRate = int(frameRate);
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    if (m_decoder)
        ps_free(m_decoder);
    if (m_config)
        cmd_ln_free_r(m_config);
}

SpeechRecognizerFactory PocketSphinxRecognizer::factory()
{
    return [](const SpeechModel& model) -> std::unique_ptr<SpeechRecognizer> {
        return std::make_unique<PocketSphinxRecognizer>(model);
    };
}

void PocketSphinxRecognizer::startUtterance()
{
    if (ps_start_utt(m_decoder) < 0)
        throw SpeechRecognizerError(SpeechRecognizerError::Kind::decodingFailed, "the decoder cannot start an utterance");
    m_uttStarted = true;
    m_inSpeech = false;
    m_sinceLastPartial = 0;
    m_stretch = 0;
    m_boundary = -1;
    m_lastPartial.clear();
}

QString PocketSphinxRecognizer::hypothesis()
{
    // After an early final, only the words past the boundary form the hypothesis, so reported
    // words never reappear.
    if (m_boundary >= 0)
        return wordsAfterBoundary();
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_decoder, &score);
    return hyp ? QString::fromUtf8(hyp).simplified() : QString();
}

QString PocketSphinxRecognizer::wordsAfterBoundary(int until, int* firstStart, int* lastEnd)
{
    if (firstStart)
        *firstStart = -1;
    if (lastEnd)
        *lastEnd = -1;
    QStringList words;
    for (ps_seg_t* seg = ps_seg_iter(m_decoder); seg; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        // Silence, sentence marks and noise fillers are no words.
        if (!word || !*word || word[0] == '<' || word[0] == '[' || word[0] == '+')
            continue;
        int start = 0;
        int end = 0;
        ps_seg_frames(seg, &start, &end);
        // A word belongs to the side of the boundary where its middle lies.
        if ((start + end) / 2 <= m_boundary)
            continue;
        // Words come in time order, so the first word ending past `until` ends the walk. The
        // iterator is freed here because the loop no longer runs it to its end.
        if (until >= 0 && end > until) {
            ps_seg_free(seg);
            break;
        }
        QString text = QString::fromUtf8(word);
        if (const qsizetype variant = text.indexOf(u'('); variant > 0)
            text.truncate(variant); // "will(2)": the second pronunciation of "will"
        words << text;
        if (firstStart && *firstStart < 0)
            *firstStart = start;
        if (lastEnd)
            *lastEnd = end;
    }
    return words.join(u' ');
}

SpeechRecognizer::Result PocketSphinxRecognizer::finalResult(const QString& text, int firstStart, int lastEnd) const
{
    Result result{text, true};
    // Without any word frames, the final carries its text but no audio span.
    if (firstStart < 0 || lastEnd < firstStart)
        return result;
    // The decoder numbers its frames from the first audio it was given, on
    // across utterances and through the silence its voice detection drops.
    const double given = double(m_samplesGiven) / kSampleRate;
    result.audioFrom = std::clamp(double(firstStart) / m_frameRate, 0.0, given);
    // The end frame counts as covered, hence the +1. At 100 frames per second, frames 250 to 399
    // give 2.5 s to 4.0 s, clamped to the audio given so far.
    result.audioTo = std::clamp(double(lastEnd + 1) / m_frameRate, result.audioFrom, given);
    return result;
}

void PocketSphinxRecognizer::finalizeSettledWords(const ResultSink& sink)
{
    int firstStart = -1;
    int lastEnd = -1;
    // Word frames count from the first audio given (not from the utterance's
    // start), so the decoding front is the audio given so far.
    const int front = int(m_samplesGiven * std::size_t(m_frameRate) / kSampleRate);
    const QString settled = wordsAfterBoundary(front - kSettledLag, &firstStart, &lastEnd);
    // When nothing has settled, the boundary stays put and m_stretch keeps growing, so the attempt
    // repeats at the next partial interval.
    if (settled.isEmpty() || lastEnd < 0)
        return;
    sink(finalResult(settled, firstStart, lastEnd));
    m_boundary = lastEnd;
    // Resetting the stretch means the next early final waits for another kLongStretch of speech.
    // Clearing the last partial makes the next partial be sent even if its text matches.
    m_stretch = 0;
    m_lastPartial.clear();
}

void PocketSphinxRecognizer::endUtterance(const ResultSink& sink, bool atPause)
{
    m_uttStarted = false;
    if (ps_end_utt(m_decoder) < 0)
        throw SpeechRecognizerError(SpeechRecognizerError::Kind::decodingFailed, "the decoder cannot end an utterance");
    const QString text = hypothesis();
    int firstStart = -1;
    int lastEnd = -1;
    // This call is made only for the frame span of the words after the boundary; their text is
    // already in `text`.
    wordsAfterBoundary(-1, &firstStart, &lastEnd);
    if (!text.isEmpty()) {
        Result result = finalResult(text, firstStart, lastEnd);
        result.endsAtPause = atPause;
        sink(result);
    } else if (!m_lastPartial.isEmpty()) {
        sink({QString(), false}); // the provisional words turned out to be nothing
    }
    m_lastPartial.clear();
    m_inSpeech = false;
}

void PocketSphinxRecognizer::process(std::span<const int16_t> samples, const ResultSink& sink)
{
    if (samples.empty())
        return;
    if (!m_uttStarted)
        startUtterance();
    // The sample count grows before decoding, so the frame front in finalizeSettledWords includes
    // this block.
    m_samplesGiven += samples.size();
    if (ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE) < 0)
        throw SpeechRecognizerError(SpeechRecognizerError::Kind::decodingFailed, "the decoder rejected audio");
    const bool inSpeech = ps_get_in_speech(m_decoder) != 0;
    if (inSpeech) {
        m_inSpeech = true;
        m_sinceLastPartial += samples.size();
        m_stretch += samples.size();
        if (m_sinceLastPartial >= kPartialInterval) {
            m_sinceLastPartial = 0;
            // The settled words are finalised before the partial is taken, so the partial already
            // excludes them.
            if (m_stretch >= kLongStretch)
                finalizeSettledWords(sink);
            const QString partial = ProvisionalText::withoutOpenWord(hypothesis());
            if (partial != m_lastPartial) {
                m_lastPartial = partial;
                sink({partial, false});
            }
        }
    } else if (m_inSpeech) {
        // The next utterance starts at once, so the following audio is decoded in a fresh
        // utterance with its state reset.
        endUtterance(sink, true);
        startUtterance();
    }
}

void PocketSphinxRecognizer::finish(const ResultSink& sink)
{
    if (m_uttStarted)
        endUtterance(sink, false);
}

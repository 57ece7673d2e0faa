/*
 * Routes fed audio into the current run: under m_lock feed() takes the run and a converter
 * matching the buffer's format, building a new one when the format changes or after open() or
 * resetConverter(), then converts and pushes outside the lock, so the engine's open and close
 * never wait for a conversion. Refusals are counted atomically and logged.
 */
#include "pipeline/speech/TranscribeInput.h"

#include "foundation/Log.h"
#include "pipeline/audio/AudioConverter.h"
#include "pipeline/speech/TranscribeRun.h"

#include <vector>

void TranscribeInput::open(std::shared_ptr<TranscribeRun> run)
{
    std::lock_guard lock(m_lock);
    m_run = std::move(run);
    m_converter.reset();
}

void TranscribeInput::resetConverter()
{
    std::lock_guard lock(m_lock);
    m_converter.reset();
}

std::size_t TranscribeInput::pending() const
{
    std::shared_ptr<TranscribeRun> run;
    {
        std::lock_guard lock(m_lock);
        run = m_run;
    }
    return run ? run->pending() : 0;
}

void TranscribeInput::feed(const AudioBufferList& buffers, const AudioFormat& sourceFormat)
{
    std::shared_ptr<TranscribeRun> run;
    std::shared_ptr<AudioConverter> converter;
    {
        std::lock_guard lock(m_lock);
        if (!m_run)
            return;
        run = m_run;
        if (!m_converter || m_converter->sourceFormat() != sourceFormat)
            m_converter = AudioConverter::create(sourceFormat);
        converter = m_converter;
    }
    if (!converter) {
        refuse(sourceFormat, "a format the converter does not take");
        return;
    }
    std::vector<int16_t> samples;
    if (!converter->convert(buffers, samples)) {
        refuse(sourceFormat, "buffers that do not match their format");
        return;
    }
    if (!samples.empty())
        run->push(std::move(samples));
}

void TranscribeInput::refuse(const AudioFormat& format, const char* why)
{
    // The count grows on every refusal, but a warning is logged only when the format differs from
    // the last refused one: the same format refused repeatedly logs once, two alternating formats
    // log every time.
    const quint64 count = m_refused.fetch_add(1) + 1;
    {
        std::lock_guard lock(m_lock);
        if (m_lastRefusedFormat == format)
            return;
        m_lastRefusedFormat = format;
    }
    qCWarning(lcTranscribe, "audio refused (%s): %s; %llu buffers refused so far", why,
              qUtf8Printable(format.description()), (unsigned long long)count);
}

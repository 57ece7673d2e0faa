/*
 * Forwards every Transcriber call to the owned TranscribeEngine and keeps no state of its own. The
 * default constructor makes its own engine; the other takes ownership of the one passed in.
 */
#include "session/ports/EngineTranscriber.h"

#include "pipeline/speech/TranscribeEngine.h"

EngineTranscriber::EngineTranscriber()
    : m_engine(std::make_unique<TranscribeEngine>())
{
}

EngineTranscriber::EngineTranscriber(std::unique_ptr<TranscribeEngine> engine)
    : m_engine(std::move(engine))
{
}

EngineTranscriber::~EngineTranscriber() = default;

QCoro::Task<> EngineTranscriber::start(QString localeID, EventHandler onEvent)
{
    // Completes when the engine's start completes; an exception thrown by the engine passes on to
    // the awaiting caller.
    co_await m_engine->start(std::move(localeID), std::move(onEvent));
}

QCoro::Task<> EngineTranscriber::finish()
{
    co_await m_engine->finish();
}

void EngineTranscriber::stop()
{
    m_engine->stop();
}

CaptureSource::IOBlock EngineTranscriber::feeder() const
{
    return m_engine->inputFeeder();
}

void EngineTranscriber::setModelStateSink(ModelStateSink sink)
{
    m_engine->setModelStateSink(std::move(sink));
}

void EngineTranscriber::setDownloadProgressHandler(std::function<void(double)> onProgress)
{
    // Stored directly in the engine's public member, replacing any handler set earlier.
    m_engine->onDownloadProgress = std::move(onProgress);
}

QString EngineTranscriber::downloadingModelLocale() const
{
    return m_engine->downloadingModelLocale();
}

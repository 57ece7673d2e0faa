/*
 * Declares the adapter that owns its TranscribeEngine through a unique pointer, with the engine
 * type only forward-declared here.
 */
#pragma once
// Transcriber over the on-device transcription engine.
#include "session/ports/Transcriber.h"

#include <memory>

class TranscribeEngine;

class EngineTranscriber final : public Transcriber {
public:
    EngineTranscriber();
    // Over `engine` (one made with options of its own).
    explicit EngineTranscriber(std::unique_ptr<TranscribeEngine> engine);
    // Defaulted in the source file, where TranscribeEngine is a complete type, because destroying
    // the unique_ptr needs it.
    ~EngineTranscriber() override;

    QCoro::Task<> start(QString localeID, EventHandler onEvent) override;
    QCoro::Task<> finish() override;
    void stop() override;
    CaptureSource::IOBlock feeder() const override;
    void setModelStateSink(ModelStateSink sink) override;
    void setDownloadProgressHandler(std::function<void(double)> onProgress) override;
    QString downloadingModelLocale() const override;

    // Reaches the wrapped engine for calls the Transcriber interface lacks; the reference is valid
    // only while this object lives.
    TranscribeEngine& engine() { return *m_engine; }

private:
    std::unique_ptr<TranscribeEngine> m_engine;
};

/*
 * Declares the ChunkTranslator adapter that owns a Translator behind a unique pointer, with
 * Translator only forward-declared.
 */
#pragma once
// ChunkTranslator over the streaming translation client (service or direct mode).
#include "session/ports/ChunkTranslator.h"

#include <memory>

class Translator;

class StreamingChunkTranslator final : public ChunkTranslator {
public:
    StreamingChunkTranslator();
    // Defined in the source file, where Translator is complete, because destroying the unique_ptr
    // needs the full type.
    ~StreamingChunkTranslator() override;

    Settings settings() const override;
    void setModel(const QString& model) override;
    void setGlossary(const QString& glossary) override;
    void setTargetLanguage(const QString& language) override;
    void setUseProxy(bool useProxy) override;
    void setProxyURL(const QString& url) override;
    void setSessionToken(const QString& token) override;
    void setCallbacks(std::function<void(const QString&)> onStatus,
                      std::function<void(const TranslateFailure&)> onFailure) override;
    void translate(const QUuid& id, const QString& chunk, const QString& previous, DeltaCallback onDelta,
                   DoneCallback onDone) override;
    void warmup() override;
    void cancel(const QUuid& id) override;
    void cancelAll() override;

private:
    // Created in the constructor and never reset, so every member dereferences it without a null
    // check.
    std::unique_ptr<Translator> m_translator;
};

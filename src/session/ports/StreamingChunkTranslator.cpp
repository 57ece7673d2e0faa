/*
 * Adapts the Translator client to ChunkTranslator. Each setter writes one public field of the
 * owned Translator, and settings() reads all of them back. translate, warmup, cancel and the
 * callbacks are handed straight through. No state lives here beyond the owned client.
 */
#include "session/ports/StreamingChunkTranslator.h"

#include "pipeline/translation/Translator.h"

StreamingChunkTranslator::StreamingChunkTranslator()
    : m_translator(std::make_unique<Translator>())
{
}

StreamingChunkTranslator::~StreamingChunkTranslator() = default;

ChunkTranslator::Settings StreamingChunkTranslator::settings() const
{
    const Translator& t = *m_translator;
    // The brace order must match ChunkTranslator::Settings (model, glossary, target language,
    // proxy flag, proxy URL, token). Reordering fields of the same type there would still compile
    // but would swap the values.
    return {t.model, t.glossary, t.targetLanguage, t.useProxy, t.proxyURL, t.sessionToken};
}

void StreamingChunkTranslator::setModel(const QString& model) { m_translator->model = model; }
void StreamingChunkTranslator::setGlossary(const QString& glossary) { m_translator->glossary = glossary; }
void StreamingChunkTranslator::setTargetLanguage(const QString& language) { m_translator->targetLanguage = language; }
void StreamingChunkTranslator::setUseProxy(bool useProxy) { m_translator->useProxy = useProxy; }
void StreamingChunkTranslator::setProxyURL(const QString& url) { m_translator->proxyURL = url; }
void StreamingChunkTranslator::setSessionToken(const QString& token) { m_translator->sessionToken = token; }

void StreamingChunkTranslator::setCallbacks(std::function<void(const QString&)> onStatus,
                                            std::function<void(const TranslateFailure&)> onFailure)
{
    // Both callbacks are replaced together; passing empty functions also discards the earlier
    // ones.
    m_translator->onStatus = std::move(onStatus);
    m_translator->onFailure = std::move(onFailure);
}

void StreamingChunkTranslator::translate(const QUuid& id, const QString& chunk, const QString& previous,
                                         DeltaCallback onDelta, DoneCallback onDone)
{
    // The callbacks are moved into the client, so this adapter keeps no copy of them.
    m_translator->translate(id, chunk, previous, std::move(onDelta), std::move(onDone));
}

void StreamingChunkTranslator::warmup() { m_translator->warmup(); }
void StreamingChunkTranslator::cancel(const QUuid& id) { m_translator->cancel(id); }
void StreamingChunkTranslator::cancelAll() { m_translator->cancelAll(); }

#pragma once
// ChunkTranslator for tests: keeps the settings it is given, counts warm-ups
// and records requests; the test answers them.
#include "session/ports/ChunkTranslator.h"

#include <QList>
#include <QStringList>

class FakeChunkTranslator final : public ChunkTranslator {
public:
    struct Request {
        QUuid id;
        QString chunk;
        QString previous;
        DeltaCallback onDelta;
        DoneCallback onDone;
    };

    Settings current;
    int warmups = 0;
    int cancelAlls = 0;
    QList<QUuid> cancelled;
    QList<Request> requests;
    // How often each setter ran (also with an unchanged value).
    int modelSets = 0, glossarySets = 0, targetSets = 0, proxySets = 0, tokenSets = 0;
    std::function<void(const QString&)> onStatus;
    std::function<void(const TranslateFailure&)> onFailure;

    Settings settings() const override { return current; }
    void setModel(const QString& model) override { current.model = model; ++modelSets; }
    void setGlossary(const QString& glossary) override { current.glossary = glossary; ++glossarySets; }
    void setTargetLanguage(const QString& language) override { current.targetLanguage = language; ++targetSets; }
    void setUseProxy(bool useProxy) override { current.useProxy = useProxy; }
    void setProxyURL(const QString& url) override { current.proxyURL = url; ++proxySets; }
    void setSessionToken(const QString& token) override { current.sessionToken = token; ++tokenSets; }
    void setCallbacks(std::function<void(const QString&)> status,
                      std::function<void(const TranslateFailure&)> failure) override
    {
        onStatus = std::move(status);
        onFailure = std::move(failure);
    }
    void translate(const QUuid& id, const QString& chunk, const QString& previous, DeltaCallback onDelta,
                   DoneCallback onDone) override
    {
        requests.append({id, chunk, previous, std::move(onDelta), std::move(onDone)});
    }
    // Answers request `index` as the translator would: the whole text so far
    // for each delta, then the final translation (none: a failure).
    void stream(qsizetype index, const QStringList& deltas)
    {
        for (const QString& delta : deltas)
            requests.at(index).onDelta(delta);
    }
    void finish(qsizetype index, const std::optional<QString>& translation)
    {
        requests.at(index).onDone(translation);
    }
    // Reports a failure through the failure callback, as the translator does
    // before it ends the failed request.
    void report(const TranslateFailure& failure)
    {
        if (onFailure)
            onFailure(failure);
    }
    QStringList sentChunks() const
    {
        QStringList out;
        for (const Request& request : requests)
            out.append(request.chunk);
        return out;
    }
    void warmup() override { ++warmups; }
    void cancel(const QUuid& id) override { cancelled.append(id); }
    void cancelAll() override { ++cancelAlls; }
};

#pragma once
// A translation request in the direct mode: the chat-completions API with the
// user's own key, streamed, with the system message that carries the rules,
// the glossary and the context.
//
// Three fields are optional because some models refuse them: "service_tier",
// "temperature" and "reasoning_effort". A request records which of them it
// sent, so a 400 to it can only drop a field that request carried.
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <optional>

struct DirectRequest {
    struct Options {
        bool priority = true;        // "service_tier": "priority"
        bool temperature = true;     // "temperature": 0.2
        bool reasoningEffort = true; // "reasoning_effort": "none"

        bool any() const { return priority || temperature || reasoningEffort; }
        Options operator&(const Options& other) const
        {
            return {priority && other.priority, temperature && other.temperature,
                    reasoningEffort && other.reasoningEffort};
        }
        friend bool operator==(const Options&, const Options&) = default;
    };
    enum class Field { priority, temperature, reasoningEffort };

    QString model;
    QString targetLanguage;
    QString glossary;
    QString context; // the source before the part
    QString text;    // the part to translate
    Options options; // the optional fields this request sends

    // The streamed chat-completions body as compact JSON.
    QByteArray body() const;

    // The request to "/v1/chat/completions" under `base` with `key`, or none
    // when `base` gives no URL a key may be sent to.
    static std::optional<QNetworkRequest> networkRequest(const QString& base, const QString& key);
    // The warm-up body: one "hi", one completion token, nothing optional.
    static QByteArray warmupBody(const QString& model);

    // The system message for a part whose context is `previous`.
    static QString systemPrompt(const QString& targetLanguage, const QString& glossary, const QString& previous);

    // The field a 400 to a request that sent `sent` leaves out from then on:
    // the first it sent of "service_tier", "temperature", "reasoning_effort";
    // none when it sent none of them.
    static std::optional<Field> fieldToDrop(const Options& sent);
    static Options without(Options options, Field field);
};

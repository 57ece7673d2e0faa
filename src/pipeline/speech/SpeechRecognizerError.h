#pragma once
// What a speech recogniser throws: a kind the user is told about in their
// language, and a technical detail that only goes to the log.
#include <QString>

#include <stdexcept>
#include <string>

class SpeechRecognizerError : public std::runtime_error {
public:
    enum class Kind {
        invalidConfiguration, // the model's files do not make a decoder configuration
        modelUnreadable,      // the decoder cannot load the model
        noRecognizer,         // no recogniser exists for the model
        decodingFailed,       // the decoder refused audio or an utterance boundary
    };

    SpeechRecognizerError(Kind kind, const std::string& detail)
        : std::runtime_error(detail)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }
    // The user's description, in the UI language (any thread).
    QString localizedDescription() const;

    // The description of any exception a recogniser may throw: ours by their
    // kind, anything else as an unknown error (its text goes to the log only).
    static QString describe(const std::exception& error);

private:
    Kind m_kind;
};

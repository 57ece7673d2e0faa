#pragma once
// Reads one streamed chat-completion answer (server-sent events), line by line.
// Both the service and the chat-completions API answer in this format.
#include <QString>

struct TranslationStream {
    QString text;         // the delta contents received so far, concatenated
    bool done = false;    // a "data: [DONE]" line has been seen
    bool stopped = false; // the latest finish reason was "stop"
    bool failed = false;  // a malformed event, an "error" event or another finish reason was seen
    bool readable = false; // some line was an event: "[DONE]" or a JSON object

    // One line of the body, without its terminator.
    void accept(const QString& line);

    // The answer is complete: "[DONE]" seen, finished with "stop", nothing bad
    // seen, and some text that is not blank.
    bool succeeded() const;
};

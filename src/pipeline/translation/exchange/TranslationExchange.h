#pragma once
// One HTTP exchange of one translation request: sends it, reads the status,
// then either the streamed answer (server-sent events) or, for the service, the
// error body, and ends with exactly one call of `onEnd`. After its end it keeps
// draining the reply, so a finished connection can be reused, until the reply
// finishes or a limit is passed; then it deletes itself.
//
// A callback may destroy the exchange (with its parent): the exchange settles
// all of its own state before it calls out, and after a call touches nothing
// of its own unless it is known to be alive. The reply is never deleted from
// inside one of its own signals.
//
// Main thread only (the thread of the network access manager).
#include "foundation/Clock.h"
#include "pipeline/translation/exchange/BoundedLineReader.h"
#include "pipeline/translation/exchange/ExchangeDeadline.h"
#include "pipeline/translation/exchange/ExchangeOutcome.h"
#include "pipeline/translation/exchange/TranslationStream.h"

#include <QNetworkRequest>
#include <QObject>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

class TranslationExchange : public QObject {
public:
    struct Callbacks {
        // Each time the streamed text grows: the text it grew by. The exchange
        // hands out each piece once and keeps the whole text to itself, so
        // reading an answer costs time in proportion to its length.
        std::function<void(const QString& added)> onDelta;
        std::function<void(const ExchangeOutcome&)> onEnd;     // once
        std::function<bool()> cancelled;                       // asked before each step
    };

    static constexpr double idleTimeout = 15.0;  // no data for this long ends a request
    static constexpr double totalTimeout = 30.0; // the whole exchange, streaming included

    // `readErrorBody`: an answer other than 200 is read for the service's error
    // code; otherwise such an answer ends the exchange at once, unread.
    TranslationExchange(Clock& clock, bool readErrorBody, Callbacks callbacks, QObject* parent);
    ~TranslationExchange() override;

    // The longest streamed text accepted (UTF-16 units; none by default). A
    // text that grows past it ends the exchange as `overlong` at once: the
    // piece that passed it is not handed out and nothing more is read.
    void setTextLimit(qsizetype units) { m_textLimit = units; }

    void start(QNetworkAccessManager* network, const QNetworkRequest& request, const QByteArray& body);
    // Ends quietly without sending anything.
    void endUnsent();
    // The request was cancelled: noticed while a 200 answer streams, it ends
    // quietly; before that it ends as a cancellation.
    void abortForCancel();
    bool hasEnded() const { return m_phase == Phase::ended; }

    // Ends a reply that is still running. A reply that already carries the
    // error of its HTTP status is deleted later rather than aborted (Qt would
    // report a second error): its signals to `receiver` are cut and true is
    // returned. Otherwise it is aborted and finishes at once.
    static bool stopReply(QNetworkReply* reply, QObject* receiver);

private:
    enum class Phase { sending, streaming, errorBody, ended };
    enum class Status { unknown, known, ended };

    bool cancelled() const { return m_callbacks.cancelled && m_callbacks.cancelled(); }
    void touch();
    // Notes activity; false once a cancellation ended the exchange.
    bool stillWanted();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    Status takeStatus();
    // These return false once the exchange has ended (it may be gone then).
    bool consume(const QByteArray& data);
    // Consumes what the reply holds, a bounded piece at a time.
    bool consumeAvailable();
    bool bodyLines(const QList<QString>& lines);
    bool streamLines(const QList<QString>& lines);
    bool collectErrorLines(const QList<QString>& lines);
    void drain(qint64 bytes);
    void finishStream();
    void finishErrorBody();
    void timeOut();
    // Settles the end (stopping the reply when `stopReading`), then calls onEnd last.
    void finish(const ExchangeOutcome& outcome, bool stopReading);
    void abortReply();

    Clock& m_clock;
    bool m_readErrorBody;
    Callbacks m_callbacks;
    Phase m_phase = Phase::sending;
    QNetworkReply* m_reply = nullptr;
    std::shared_ptr<ExchangeDeadline> m_deadline;
    int m_status = 0;
    BoundedLineReader m_reader;
    TranslationStream m_stream;
    qsizetype m_textLimit = -1; // none
    QString m_errorText;
    qsizetype m_errorCharacters = 0;
    qint64 m_drained = 0;
};

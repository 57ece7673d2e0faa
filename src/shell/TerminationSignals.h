#pragma once
// SIGTERM, SIGINT and SIGHUP (a closed terminal, some session managers)
// delivered on the main loop (through a self-pipe), so a signal goes through
// the same quit rules as the quit command. A hang-up ignored from the start
// (nohup) stays ignored. One instance.
#include <QObject>
#include <vector>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool installed() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signal);

private:
    void drain();
    QSocketNotifier* m_notifier = nullptr;
    std::vector<int> m_installed;
};

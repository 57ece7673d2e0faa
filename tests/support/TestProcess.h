#pragma once
// A program that a test starts and watches, with its standard error kept as it
// arrives, so that the test can say how the program ended and why
// (ProgramEnd.h). Use it wherever a test runs a program whose end it checks.
//
// A sanitizer's report in its standard error fails the running test, whatever
// the test checks of its end: a program the test stops, or whose end it does
// not judge, is covered too. Only a sanitizer build writes such reports.
#include "support/ProgramEnd.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

class TestProcess : public QProcess {
public:
    explicit TestProcess(QObject* parent = nullptr);
    // Stops a program still running, then checks its standard error.
    ~TestProcess() override;

    // Everything the program wrote to its standard error so far in its
    // current run (its last MiBs when it wrote more); a start again begins
    // anew. With merged channels it writes none here: its standard error is in
    // its output.
    QByteArray errors();
    // Its standard error goes to the file `fileName` (one a successor it starts
    // can inherit and go on writing to); errors() reads it back from there.
    void setStandardErrorFile(const QString& fileName, OpenMode mode = Truncate);
    // This object reads the standard error as it comes; errors() has it.
    QByteArray readAllStandardError() = delete;

    // How the program ended, or that it has not (yet).
    ProgramEnd end();
    // Waits up to `timeout` for the program to end; how it ended.
    ProgramEnd finish(std::chrono::milliseconds timeout);

private:
    void takeErrors();
    void checkForSanitizerReport();

    QByteArray m_errors;
    QString m_errorFile;
    bool m_reportedSanitizer = false;
};

// A program run to its end.
struct ProgramRun {
    ProgramEnd end;
    QByteArray output; // its standard output
};

// Runs `program` with `arguments` in `environment`, writing `input` to its
// standard input, for at most `timeout`; one still running then is killed and
// reported as running.
ProgramRun runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                    std::chrono::milliseconds timeout = std::chrono::seconds(60), const QByteArray& input = {});

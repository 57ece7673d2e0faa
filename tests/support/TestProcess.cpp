/*
 * Wraps QProcess so a test program's standard error is read as it arrives and scanned for
 * sanitizer reports, which fail the running test through ADD_FAILURE. The readyReadStandardError
 * handler feeds takeErrors, which appends to m_errors, keeps only its last kKeptErrorBytes and
 * calls checkForSanitizerReport. When standard error goes to a file, errors() reads that file's
 * tail instead. end() and finish() turn the process state into a ProgramEnd, and runToEnd drives
 * one whole run from start to kill.
 */
#include "support/TestProcess.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// More than any report or message a test needs to see, little enough for a
// program that logs freely all through a long test.
constexpr qsizetype kKeptErrorBytes = 4 * 1024 * 1024;

bool hasSanitizerReport(const QByteArray& errors)
{
    return errors.contains("runtime error:") || errors.contains("ERROR: AddressSanitizer")
        || errors.contains("ERROR: LeakSanitizer");
}
} // namespace

TestProcess::TestProcess(QObject* parent) : QProcess(parent)
{
    QObject::connect(this, &QProcess::readyReadStandardError, this, [this] { takeErrors(); });
    // Clearing on Starting gives each run an empty buffer and a fresh chance to report, so a
    // restarted program is judged only on its own output.
    QObject::connect(this, &QProcess::stateChanged, this, [this](QProcess::ProcessState state) {
        if (state == QProcess::Starting) {
            m_errors.clear();
            m_reportedSanitizer = false;
        }
    });
}

void TestProcess::setStandardErrorFile(const QString& fileName, OpenMode mode)
{
    m_errorFile = fileName;
    QProcess::setStandardErrorFile(fileName, mode);
}

TestProcess::~TestProcess()
{
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished();
    }
    // Reads what the program wrote last, so a report written just before it ended still fails the
    // test.
    takeErrors();
}

void TestProcess::takeErrors()
{
    m_errors += QProcess::readAllStandardError();
    // Drops the oldest bytes. For example, with 5 MiB gathered and the 4 MiB cap, the first 1 MiB
    // is removed.
    if (m_errors.size() > kKeptErrorBytes)
        m_errors.remove(0, m_errors.size() - kKeptErrorBytes);
    checkForSanitizerReport();
}

void TestProcess::checkForSanitizerReport()
{
    // There is one failure per run; after the first report, later chunks are not scanned again.
    if (m_reportedSanitizer)
        return;
    // With a file set, the pipe carries nothing, so the file's tail is scanned instead.
    const QByteArray said = m_errorFile.isEmpty() ? m_errors : errors();
    if (hasSanitizerReport(said)) {
        m_reportedSanitizer = true;
        ADD_FAILURE() << "a sanitizer reported a fault: " << describe(end());
    }
}

QByteArray TestProcess::errors()
{
    if (!m_errorFile.isEmpty()) {
        QFile file(m_errorFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Only the last kKeptErrorBytes of a larger file are read, matching the in-memory cap.
        if (file.size() > kKeptErrorBytes)
            file.seek(file.size() - kKeptErrorBytes);
        return file.readAll();
    }
    takeErrors();
    return m_errors;
}

ProgramEnd TestProcess::end()
{
    ProgramEnd end;
    end.program = QFileInfo(program()).fileName();
    end.errors = errors();
    if (state() != QProcess::NotRunning) {
        end.way = ProgramEnd::Way::running;
    } else if (error() == QProcess::FailedToStart) {
        end.way = ProgramEnd::Way::notStarted;
        // errorString gives the reason the start failed, and it is kept with the errors.
        end.errors += errorString().toUtf8();
    } else {
        end.way = exitStatus() == QProcess::NormalExit ? ProgramEnd::Way::exited : ProgramEnd::Way::killed;
        // For a crash, QProcess's exit code is the signal.
        end.code = exitCode();
    }
    return end;
}

ProgramEnd TestProcess::finish(std::chrono::milliseconds timeout)
{
    // A timeout leaves the program running, and end() then reports Way::running.
    if (state() != QProcess::NotRunning)
        waitForFinished(int(timeout.count()));
    return end();
}

ProgramRun runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                    std::chrono::milliseconds timeout, const QByteArray& input)
{
    TestProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Closing the write channel gives the program end-of-file, so one that reads its input can
    // finish.
    if (process.waitForStarted()) {
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
    }
    ProgramRun run;
    run.end = process.finish(timeout);
    // run.end keeps the running state taken before this kill.
    if (run.end.way == ProgramEnd::Way::running) {
        process.kill();
        process.waitForFinished();
    }
    run.output = process.readAllStandardOutput();
    return run;
}

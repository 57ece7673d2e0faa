#pragma once
// How a program that a test started ended, with what it wrote to its standard
// error. A test states the end it expects with a matcher:
//
//     EXPECT_THAT(tool.end(), ExitedWith(0));
//
// When the program ended otherwise (another code, a signal, not at all) the
// failure message says how, and quotes the last lines of its standard error:
// a crash's or a sanitizer's report, or the program's own error message.
#include <QByteArray>
#include <QString>
#include <gmock/gmock.h>

#include <ostream>
#include <string>

struct ProgramEnd {
    enum class Way {
        notStarted, // it could not be started (`errors` says why)
        running,    // it had not ended when the test looked
        exited,     // it returned from main or called exit: `code` is its exit code
        killed,     // a signal ended it: `code` is the signal
    };
    QString program; // the name it was started by
    Way way = Way::notStarted;
    int code = -1;
    QByteArray errors; // its standard error (the end of it, when it wrote more than a test keeps)

    bool exitedWith(int expected) const { return way == Way::exited && code == expected; }
};

// "vt-captions exited with code 1", "vantorel was killed by signal 11 (Segmentation
// fault)", followed by the last lines of its standard error.
std::string describe(const ProgramEnd& end);
void PrintTo(const ProgramEnd& end, std::ostream* os);

// The program returned exit code `expected`.
MATCHER_P(ExitedWith, expected, std::string(negation ? "did not exit" : "exited") + " with code " + std::to_string(expected))
{
    return arg.exitedWith(expected);
}

// The program ran to its end and reported a failure: an exit code other than
// 0. A crash is no such failure.
MATCHER(ExitedWithFailure, negation ? "did not exit with a code other than 0" : "exited with a code other than 0")
{
    return arg.way == ProgramEnd::Way::exited && arg.code != 0;
}

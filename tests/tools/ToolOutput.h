#pragma once
// Standard output and error of the command-line test tools as text streams.
#include <QTextStream>
#include <cstdio>

inline QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

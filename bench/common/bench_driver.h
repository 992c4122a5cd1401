#pragma once
// The frame every driver shares (a benchmark's side of ours run as a whole
// process, so that it is timed as its peer is, start-up included): the
// arguments checked against a usage line, and the work's outcome as the
// exit code, an exception from it reported.

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace benchdriver {

// The command line, decoded as file names are, for a driver that makes no
// Qt application (the application's arguments() otherwise).
inline QStringList arguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return args;
}

// Exit code 2 and "usage: <usage>" on standard error unless fits(args);
// else 0 when work(args) holds, 1 when it fails or throws (the exception's
// message on standard error). args begin with the program's name.
template <class Fits, class Work>
int run(const QStringList &args, const char *usage, Fits fits, Work work)
{
    if (!fits(args)) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    try {
        return work(args) ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace benchdriver

#include "controller_startup.h"

#include "ShellMainNewest.h"
#include "qvpaths.h"

#include <algorithm>
#include <vector>

namespace controller_startup {

QStringList CommandLineArguments(int argc, char **argv, QString *unusable)
{
    QStringList args;
    std::vector<bool> named;
    for (int i = 1; i < argc; ++i) {
        QString arg;
        named.push_back(qvplatform::DecodeName(argv[i], arg));
        args << arg;
    }
    // The file name joins the arguments up to an option: one of them that
    // cannot be named spoils it. What follows is not part of it.
    const qsizetype first = args.value(0) == u"/log" ? 1 : 0;
    const QStringList fileArgs = args.mid(first);
    const auto from = named.begin() + first;
    if (std::all_of(from, from + ShellMainNewest::CommandLineFileNameArgs(fileArgs),
                    [](bool b) { return b; }))
        return args;
    if (unusable)
        *unusable = ShellMainNewest::CommandLineFileName(fileArgs);
    return first ? QStringList{args[0]} : QStringList();
}

}  // namespace controller_startup

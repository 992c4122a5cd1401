#include "ShellMainNewest.h"

#include <gtest/gtest.h>

TEST(CommandLine, FileNameFromArguments)
{
    const struct { QStringList args; const char *name; } cases[] = {
        {{}, ""},
        {{QStringLiteral("/data/one.cnc")}, "/data/one.cnc"},
        // An unquoted name with blanks arrives split and is joined again.
        {{QStringLiteral("/data/my"), QStringLiteral("results.cnc")}, "/data/my results.cnc"},
        {{QStringLiteral("/data/a"), QString(), QStringLiteral("b.cnc")}, "/data/a b.cnc"},
        // A switch ends the name; "//" and "\\\\" do not count as switches.
        {{QStringLiteral("/data/a.cnc"), QStringLiteral("-x"), QStringLiteral("c")}, "/data/a.cnc"},
        {{QStringLiteral("/data/a.cnc"), QStringLiteral("/other")}, "/data/a.cnc"},
        {{QStringLiteral("a"), QStringLiteral("//server")}, "a //server"},
        {{QStringLiteral("a"), QStringLiteral("-")}, "a -"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShellMainNewest::CommandLineFileName(c.args), QString::fromLatin1(c.name))
            << c.args.join(u'|').toStdString();
}

/*
 * Locates and runs judge programs. RequireJudge adds a non-fatal test failure naming the package
 * when the program is not on the PATH, and returns the path even when it is empty; Judge forwards
 * to qvtest::runProgram.
 */
#include "helper_judge.h"

#include "qvtest.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

QString RequireJudge(const QString &program, const QString &package)
{
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is missing: apt-get install "
                                 << package.toStdString() << " (or scripts/install-deps.sh)";
    return path;
}

int Judge(const QString &program, const QStringList &args, QString *out)
{
    return qvtest::runProgram(program, args, out, 120000);
}

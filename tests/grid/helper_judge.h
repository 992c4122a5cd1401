#pragma once
// Independent programs that judge what the grid wrote.

#include <QString>
#include <QStringList>

// The judge's full path; the test fails (not skips) with the install
// command when the program is missing.
QString RequireJudge(const QString &program, const QString &package);

// Runs a judge; its exit code, output in *out (stdout and stderr).
int Judge(const QString &program, const QStringList &args, QString *out = nullptr);

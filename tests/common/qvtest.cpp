#include "qvtest.h"

#include <QProcess>

namespace qvtest {

QString dataDir() { return qEnvironmentVariable("QV_TEST_DATA"); }
QString binDir() { return qEnvironmentVariable("QV_BIN_DIR"); }
QString testBinDir() { return qEnvironmentVariable("QV_TEST_BIN_DIR"); }
QString scratchDir() { return qEnvironmentVariable("QV_TEST_SCRATCH"); }
QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

int runProgram(const QString &program, const QStringList &args, QString *out, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray Utf16Bytes(const QString &text, bool bigEndian, bool mark)
{
    QByteArray out = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

}  // namespace qvtest

#include "qvtest.h"

#include <QFile>
#include <QProcess>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const auto &[name, bytes] : members) {
        // libzip frees the copy when the archive is closed.
        void *copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(bytes.size()), 1);
        const bool folder = name.endsWith(u'/');
        const zip_int64_t at = folder ? zip_dir_add(za, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8)
                                      : zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (folder)
            zip_source_free(src);
        if (at < 0) {
            if (!folder)
                zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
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

#include "qvtest_media.h"

#include "qvtest.h"

#include <QFile>

namespace qvtest {

bool NoSoundServer()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/qvtest-no-sound");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return true;
}

QString WriteSilentVideo(const QString &path, int seconds)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("YUV4MPEG2 W16 H16 F25:1 Ip A1:1 C420jpeg\n");
    const QByteArray frame = "FRAME\n" + QByteArray(16 * 16 * 3 / 2, char(128));
    for (int i = 0; i < 25 * seconds; ++i)
        f.write(frame);
    return f.error() == QFile::NoError ? path : QString();
}

QString WriteTone(const QString &path, int seconds)
{
    const int rc = runProgram(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), path,
                               QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                               QStringLiteral("440")});
    return rc == 0 ? path : QString();
}

}  // namespace qvtest

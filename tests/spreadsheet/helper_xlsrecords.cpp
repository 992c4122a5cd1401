#include "helper_xlsrecords.h"

#include "CFileFormat.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace xlstest {

QByteArray WorkbookStream(const QByteArray &file)
{
    const CFileFormat::TCFBEntry root = CFileFormat::ParseCompoundFile(file);
    for (const auto &child : root.Children)
        if (!child.IsStorage && child.Name == QLatin1String("Workbook"))
            return child.Data;
    return {};
}

quint16 Word(const QByteArray &b, qint64 at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

quint32 DWord(const QByteArray &b, qint64 at)
{
    return quint32(Word(b, at)) | (quint32(Word(b, at + 2)) << 16);
}

std::vector<TRecord> Records(const QByteArray &stream)
{
    std::vector<TRecord> out;
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const quint16 num = Word(stream, at);
        const quint16 size = Word(stream, at + 2);
        if (num == 0)
            break;
        out.push_back({num, stream.mid(at + 4, size), at});
        at += 4 + size;
    }
    return out;
}

int RunPython(const QString &script, const QStringList &args, QString *out)
{
    const QString path = QDir(qvtest::scratchDir())
                             .filePath(QUuid::createUuid().toString(QUuid::Id128) + ".py");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(script.toUtf8());
    f.close();
    return qvtest::runProgram(qvtest::systemPython(), QStringList{path} + args, out, 240000);
}

QJsonDocument PythonJson(const QString &script, const QStringList &args, QString *out)
{
    QString text;
    const int rc = RunPython(script, args, &text);
    if (out)
        *out = text;
    if (rc != 0)
        return {};
    // The document is the last line; warnings may come before it.
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    return QJsonDocument::fromJson(lines.last().toUtf8());
}

}  // namespace xlstest

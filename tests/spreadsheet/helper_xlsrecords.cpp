#include "helper_xlsrecords.h"

#include "CFile.h"
#include "CFileFormat.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>

namespace xlstest {

QByteArray WorkbookStream(const QByteArray &file)
{
    const CFileFormat::TCFBEntry root = CFileFormat::ParseCompoundFile(file);
    for (const auto &child : root.Children)
        if (!child.IsStorage && child.Name == QLatin1String("Workbook"))
            return child.Data;
    return {};
}

QByteArray CompoundFile(const QByteArray &stream)
{
    CFile::TCFile file(CFile::cfCreateNewInMemory, QString());
    CFile::TCFileStream *s = file.Root()->AddNewStream("Workbook");
    s->Write(stream.constData(), stream.size());
    file.Root()->Commit();
    return file.LockBytes();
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

int LibreOfficeSaveXls(const QString &source, const QList<XlsCopy> &copies, QString *out)
{
    // LibreOffice saves with a password only through its object interface.
    // The office runs in a session of its own and is ended, with every
    // process it started, whatever happens: also when the script overruns.
    const QString script = QStringLiteral(
        "import sys, os, time, signal, subprocess, uno\n"
        "from com.sun.star.beans import PropertyValue\n"
        "src, prof = sys.argv[1:3]\n"
        "copies = list(zip(sys.argv[3::2], sys.argv[4::2]))\n"
        "def overrun(*_):\n"
        "    raise SystemExit('LibreOffice took too long')\n"
        "signal.signal(signal.SIGALRM, overrun)\n"
        "signal.alarm(150)\n"
        "pipe = 'qvtest%d' % os.getpid()\n"
        "office = subprocess.Popen(['soffice', '-env:UserInstallation=file://' + prof, "
        "'--headless',\n"
        "    '--invisible', '--accept=pipe,name=%s;urp;' % pipe], start_new_session=True)\n"
        "try:\n"
        "    ctx = uno.getComponentContext()\n"
        "    resolver = "
        "ctx.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', ctx)\n"
        "    remote = None\n"
        "    while remote is None:\n"
        "        try:\n"
        "            remote = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % "
        "pipe)\n"
        "        except Exception:\n"
        "            if office.poll() is not None:\n"
        "                sys.exit('LibreOffice ended before it answered')\n"
        "            time.sleep(0.5)\n"
        "    desktop = remote.ServiceManager.createInstanceWithContext("
        "'com.sun.star.frame.Desktop', remote)\n"
        "    def prop(n, v):\n"
        "        p = PropertyValue(); p.Name = n; p.Value = v; return p\n"
        "    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), '_blank', 0, "
        "(prop('Hidden', True),))\n"
        "    for dst, pw in copies:\n"
        "        args = (prop('FilterName', 'MS Excel 97'),) + ((prop('Password', pw),) if pw else ())\n"
        "        doc.storeToURL(uno.systemPathToFileUrl(dst), args)\n"
        "    doc.close(True)\n"
        "    try:\n"
        "        desktop.terminate()\n"
        "    except Exception:\n"
        "        pass\n"
        "    office.wait(timeout=60)\n"
        "finally:\n"
        "    signal.alarm(0)\n"
        "    try:\n"
        "        os.killpg(office.pid, signal.SIGKILL)\n"
        "    except ProcessLookupError:\n"
        "        pass\n"
        "    office.wait()\n");
    QStringList args = {QStringLiteral("-c"), script, source,
                        QDir(qvtest::scratchDir()).filePath(QStringLiteral("lo-profile"))};
    for (const XlsCopy &copy : copies)
        args << copy.target << copy.password;
    return qvtest::runProgram(qvtest::systemPython(), args, out, 180000);
}

}  // namespace xlstest

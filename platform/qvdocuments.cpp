#include "qvdocuments.h"

#include "qvprocess.h"
#include "qvviewcopies.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <memory>

namespace qvplatform {

TOpenUrlProc OpenUrlProc = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

namespace {

bool isRegularFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && info.isFile();
}

// A private copy of the file in the swap folder, named so that every desktop
// takes it for plain text; empty on failure.
QString plainTextCopy(const QString &fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const std::unique_ptr<QTemporaryFile> out =
        NewViewCopy(QStringLiteral("view"), QStringLiteral(".txt"), in.size(), nullptr);
    if (!out)
        return {};
    qint64 written = 0;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        written += block.size();
        if (block.isEmpty() || written > MaxViewCopiesBytes || out->write(block) != block.size())
            return {};
    }
    if (!out->flush())
        return {};
    out->setAutoRemove(false);
    return out->fileName();
}

bool openAsPlainText(const QString &fileName)
{
    const QString copy = plainTextCopy(fileName);
    return !copy.isEmpty() && OpenUrlProc(QUrl::fromLocalFile(copy));
}

}  // namespace

bool CouldBeRun(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.isExecutable())
        return true;
    static const char *const runnable[] = {
        "application/x-desktop", "application/x-executable", "application/x-sharedlib",
        "application/x-shellscript", "application/x-ms-dos-executable", "application/x-msi",
        "application/x-java-archive", "application/vnd.appimage", "application/x-perl",
        "text/x-python", "text/x-python3", "application/x-ruby",
    };
    const QMimeDatabase db;
    for (const QMimeType &type : {db.mimeTypeForFile(info, QMimeDatabase::MatchExtension),
                                  db.mimeTypeForFile(info, QMimeDatabase::MatchContent)}) {
        for (const char *name : runnable) {
            if (type.inherits(QString::fromLatin1(name)))
                return true;
        }
    }
    return false;
}

bool OpenDocument(const QString &fileName)
{
    if (!isRegularFile(fileName))
        return false;
    if (CouldBeRun(fileName))
        return openAsPlainText(fileName);
    return OpenUrlProc(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

bool OpenTextInEditor(const QString &fileName)
{
    if (!isRegularFile(fileName))
        return false;
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        QStringList command = SplitParameters(qEnvironmentVariable(variable));
        if (command.isEmpty())
            continue;
        const QString program = QStandardPaths::findExecutable(command.takeFirst());
        if (program.isEmpty())
            continue;
        return StartProgram(program, command << QFileInfo(fileName).absoluteFilePath());
    }
    const QMimeDatabase db;
    if (!CouldBeRun(fileName) &&
        db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name() == u"text/plain")
        return OpenUrlProc(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    return openAsPlainText(fileName);
}

}  // namespace qvplatform

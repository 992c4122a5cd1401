#include "qvdocuments.h"

#include "qvdesktopapps.h"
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

// The terminal emulator a terminal program is run in: $TERMINAL, else
// x-terminal-emulator, else xterm; empty when none is installed. Each takes
// "-e program arguments...".
QString terminalEmulator()
{
    QStringList candidates = SplitParameters(qEnvironmentVariable("TERMINAL")).mid(0, 1);
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("xterm");
    for (const QString &name : candidates) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return program;
    }
    return {};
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
    const QString file = QFileInfo(fileName).absoluteFilePath();
    // The desktop's application for plain text, whatever type the file
    // itself has: a tag file typed as HTML is edited, not shown in a
    // browser, and a script is edited, not run. The file itself is handed
    // over, so that what the user saves is what the suite reads.
    const TDesktopCommand handler = DefaultApplicationFor(QStringLiteral("text/plain"), file);
    const QString terminal = terminalEmulator();
    if (!handler.IsEmpty()) {
        if (!handler.terminal && StartProgram(handler.program, handler.arguments))
            return true;
        if (handler.terminal && !terminal.isEmpty() &&
            StartProgram(terminal,
                         QStringList{QStringLiteral("-e"), handler.program} + handler.arguments))
            return true;
    }
    // No desktop handler: the user's editor, a terminal program as often as
    // not, inside a terminal emulator. Never without one: it would write its
    // screen into our output and outlive us unseen.
    if (terminal.isEmpty())
        return false;
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        QStringList command = SplitParameters(qEnvironmentVariable(variable));
        if (command.isEmpty())
            continue;
        const QString program = QStandardPaths::findExecutable(command.takeFirst());
        if (program.isEmpty())
            continue;
        return StartProgram(terminal, QStringList{QStringLiteral("-e"), program} + command << file);
    }
    return false;
}

}  // namespace qvplatform

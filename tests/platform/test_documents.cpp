// Opening documents and texts: the user's editor, the desktop's handler, and
// never running what a corpus holds.

#include "qvdocuments.h"
#include "qvruntimedir.h"
#include "qvtest.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QString &name, const QByteArray &bytes, bool executable = false)
{
    const QString path = qvtest::scratchDir() + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

struct OpenedUrls {
    QList<QUrl> urls;
    OpenedUrls()
    {
        qvplatform::OpenUrlProc = [this](const QUrl &url) {
            urls << url;
            return true;
        };
    }
};

}  // namespace

// The desktop's handler for plain text comes first; the user's editor runs
// only when the desktop has none, and then only inside a terminal emulator.
TEST(Documents, TextsOpenOnTheDesktopElseTheEditorInATerminal)
{
    const QString log = qvtest::scratchDir() + QStringLiteral("/terminal.log");
    const QString terminal = writeFile(QStringLiteral("fake terminal.sh"),
                                       QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.part'\n"
                                                      "mv '%1.part' '%1'\n").arg(log).toUtf8(), true);
    const QString editor = writeFile(QStringLiteral("fake editor.sh"), "#!/bin/sh\n", true);
    const QString text = writeFile(QStringLiteral("a text.txt"), "words");
    qputenv("VISUAL", "");
    qputenv("EDITOR", ('"' + editor + "\" --readonly").toUtf8());
    qputenv("TERMINAL", (u'"' + terminal + u'"').toUtf8());

    OpenedUrls opened;
    ASSERT_TRUE(qvplatform::OpenTextInEditor(text));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(text)});
    EXPECT_FALSE(QFileInfo::exists(log)) << "the editor ran although the desktop opened the text";

    qvplatform::OpenUrlProc = [](const QUrl &) { return false; };  // no handler on this desktop
    ASSERT_TRUE(qvplatform::OpenTextInEditor(text));
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(log) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("-e|") + editor + QStringLiteral("|--readonly|") + text + u'|');

    // No terminal emulator anywhere: nothing is started, and the caller says so.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", qvtest::scratchDir().toUtf8());
    qunsetenv("TERMINAL");
    EXPECT_FALSE(qvplatform::OpenTextInEditor(text));
    qputenv("PATH", path);
    qunsetenv("EDITOR");
    qunsetenv("VISUAL");
    qvplatform::OpenUrlProc = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

TEST(Documents, RunnableFilesOpenOnlyAsPrivateTextCopies)
{
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
    OpenedUrls opened;
    const QString plain = writeFile(QStringLiteral("plain.txt"), "just text");
    const QString script = writeFile(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n", true);
    const QString entry = writeFile(QStringLiteral("launch.desktop"), "[Desktop Entry]\nExec=xterm\n");
    const QString pdf = writeFile(QStringLiteral("doc.pdf"), "%PDF-1.4\n");

    ASSERT_TRUE(qvplatform::OpenTextInEditor(plain));
    ASSERT_TRUE(qvplatform::OpenDocument(pdf));
    ASSERT_TRUE(qvplatform::OpenDocument(script));
    ASSERT_TRUE(qvplatform::OpenTextInEditor(entry));
    ASSERT_EQ(opened.urls.size(), 4);
    EXPECT_EQ(opened.urls[0].toLocalFile(), plain);
    EXPECT_EQ(opened.urls[1].toLocalFile(), pdf);
    for (int i : {2, 3}) {
        const QFileInfo copy(opened.urls[i].toLocalFile());
        EXPECT_EQ(copy.absolutePath(), QFileInfo(qvplatform::SwapDir()).absoluteFilePath());
        EXPECT_EQ(copy.suffix(), QStringLiteral("txt"));
        EXPECT_FALSE(copy.isExecutable());
    }
    EXPECT_FALSE(qvplatform::OpenDocument(plain + u'x'));
    EXPECT_FALSE(qvplatform::OpenTextInEditor(qvtest::scratchDir()));
    EXPECT_EQ(opened.urls.size(), 4);
}

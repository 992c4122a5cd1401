// Opening documents and texts: the user's editor, the desktop's handler, and
// never running what a corpus holds.

#include "qvdocuments.h"
#include "qvruntimedir.h"
#include "qvtest.h"

#include <QDeadlineTimer>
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

TEST(Documents, EditorFromEnvironmentGetsTheFileAsLastArgument)
{
    const QString log = qvtest::scratchDir() + QStringLiteral("/editor.log");
    const QString editor = writeFile(QStringLiteral("fake editor.sh"),
                                     QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(log).toUtf8(), true);
    const QString text = writeFile(QStringLiteral("a text.txt"), "words");
    qputenv("VISUAL", "");
    qputenv("EDITOR", ('"' + editor + "\" --readonly").toUtf8());
    ASSERT_TRUE(qvplatform::OpenTextInEditor(text));
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(log) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("--readonly|") + text + u'|');
    qunsetenv("EDITOR");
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

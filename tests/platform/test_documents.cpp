// Opening documents and texts: the user's editor, the desktop's handler, and
// never running what a corpus holds.

#include "qvdesktopapps.h"
#include "qvdocuments.h"
#include "qvruntimedir.h"
#include "qvtest.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <gtest/gtest.h>

namespace {

// A name is taken in the scratch folder, a full path as it is.
QString writeFile(const QString &name, const QByteArray &bytes, bool executable = false)
{
    const QString path = QFileInfo(name).isAbsolute() ? name : qvtest::scratchDir() + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    // The owner's execute bit is added to the existing permissions, so later checks can show that
    // opening keeps it on the original file and that private copies lack it.
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

// Replaces qvplatform::OpenUrlProc with a recorder that always reports success, so URLs are
// collected instead of reaching the desktop. It has no destructor, so the hook stays in place
// until a test sets it back itself, and the captured this must outlive every call made through it.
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

// Edit hands the file itself to the desktop's application for plain text,
// whatever the file's own type: a tag file the desktop types as HTML, a
// script that could run, a text.
TEST(Documents, TextsOpenThemselvesInTheDesktopsPlainTextApplication)
{
    // The installed handler writes the arguments it was given into this record; the record is
    // removed before each open, so waitForFileText sees only that run's output.
    const QString record = qvtest::scratchDir() + QStringLiteral("/editor-args.txt");
    const QString handler = qvtest::InstallPlainTextHandler(record);
    const QString tag = writeFile(QStringLiteral("HTML.tag"), "<html>\n<head><title>t</title></head>\n<body>\n");
    // This guards the premise: unless the desktop types the .tag file as HTML, the loop would not
    // show that the file's own type is ignored.
    ASSERT_EQ(QMimeDatabase().mimeTypeForFile(tag).name(), QStringLiteral("text/html"));
    const QString script = writeFile(QStringLiteral("run me.sh"), "#!/bin/sh\necho hi\n", true);
    const QString text = writeFile(QStringLiteral("a text.txt"), "words");
    for (const QString &file : {tag, script, text}) {
        QFile::remove(record);
        ASSERT_TRUE(qvplatform::OpenTextInEditor(file)) << file.toStdString();
        // One line holding the whole path, so a path with a space must reach the handler as a
        // single argument.
        EXPECT_EQ(qvtest::waitForFileText(record), file + u'\n');
    }
    EXPECT_TRUE(QFileInfo(script).isExecutable());

    // The desktop's own tool agrees on the application.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::XdgMime));
    QString out;
    EXPECT_EQ(qvtest::runProgram(QStringLiteral("xdg-mime"),
                                 {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")},
                                 &out),
              0);
    // xdg-mime ends its answer with a newline; trimmed, it must equal the desktop id returned by
    // InstallPlainTextHandler.
    EXPECT_EQ(out.trimmed(), handler);
    qvtest::RemovePlainTextHandler();
}

// The associations are read as the desktop reads them: the first installed
// default, else an added association that is not removed, else the
// installed entries' cache.
TEST(Documents, PlainTextApplicationFollowsTheAssociations)
{
    const QString record = qvtest::scratchDir() + QStringLiteral("/unused.txt");
    const QString id = qvtest::InstallPlainTextHandler(record);
    const QString mimeapps = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
    const QString cache = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/mimeinfo.cache");
    const QString file = writeFile(QStringLiteral("t.txt"), "t");
    struct Case {
        QByteArray mimeapps, cache;
        bool found;
    };
    // The cases in order: a default list whose first entry, gone.desktop, is not installed, so the
    // next one is taken; an added association alone; the same association also removed, giving
    // nothing; only the cache, where a text/html line comes before text/plain; and a default given
    // only for text/html, giving nothing for text/plain.
    const Case cases[] = {
        {"[Default Applications]\ntext/plain=gone.desktop;" + id.toUtf8() + ";\n", "", true},
        {"[Added Associations]\ntext/plain=" + id.toUtf8() + ";\n", "", true},
        {"[Added Associations]\ntext/plain=" + id.toUtf8() + ";\n[Removed Associations]\ntext/plain=" +
             id.toUtf8() + "\n",
         "", false},
        {"", "[MIME Cache]\ntext/html=" + id.toUtf8() + ";\ntext/plain=" + id.toUtf8() + ";\n", true},
        {"[Default Applications]\ntext/html=" + id.toUtf8() + "\n", "", false},
    };
    for (const Case &c : cases) {
        // writeFile takes this absolute path as it is and rewrites the file for each case; an
        // empty case leaves an empty file.
        writeFile(mimeapps, c.mimeapps);
        // The cache from the previous case is deleted and written again only when this case has
        // cache text, so no case sees another's entries.
        QFile::remove(cache);
        if (!c.cache.isEmpty()) {
            QFile f(cache);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.cache);
        }
        const qvplatform::TDesktopCommand command = qvplatform::DefaultApplicationFor(QStringLiteral("text/plain"), file);
        // An empty desktopId means no application was found. Both file texts are streamed so that
        // a failure names its case.
        EXPECT_EQ(command.desktopId, c.found ? id : QString()) << c.mimeapps.constData() << c.cache.constData();
        if (c.found) {
            EXPECT_EQ(command.arguments, QStringList{file});
        }
    }
    QFile::remove(cache);
    QFile::remove(mimeapps);
    qvtest::RemovePlainTextHandler();
}

TEST(Documents, DesktopExecLinesGiveArguments)
{
    const QString file = QStringLiteral("/data/my file.txt");
    const QString url = QStringLiteral("file:///data/my%20file.txt");
    struct Case {
        QString exec;
        QStringList arguments;
    };
    // As expected here: %U becomes the percent-encoded file URL. A quoted program path containing
    // a space stays one word. A line with no field code gets the file appended. %i becomes --icon
    // plus the icon, %c the name, %d is dropped, %% is a literal percent and %F the path. An
    // escaped quote inside quotes survives, while \s splits words. An unclosed quote or an empty
    // line gives no arguments.
    const Case cases[] = {
        {QStringLiteral("gedit %U"), {QStringLiteral("gedit"), url}},
        {QStringLiteral("\"/opt/my editor/ed\" --new-window %f"),
         {QStringLiteral("/opt/my editor/ed"), QStringLiteral("--new-window"), file}},
        {QStringLiteral("ed"), {QStringLiteral("ed"), file}},
        {QStringLiteral("ed %i --name=%c %d %%x %F"),
         {QStringLiteral("ed"), QStringLiteral("--icon"), QStringLiteral("pen"), QStringLiteral("--name=Pen"),
          QStringLiteral("%x"), file}},
        {QStringLiteral("\"ed \\\\\"q\\\\\"\" %f"), {QStringLiteral("ed \"q\""), file}},
        {QStringLiteral("ed\\sx %f"), {QStringLiteral("ed"), QStringLiteral("x"), file}},
        {QStringLiteral("\"ed %f"), {}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvplatform::DesktopExecArguments(c.exec, file, QStringLiteral("pen"), QStringLiteral("Pen")),
                  c.arguments)
            << c.exec.toStdString();
}

// With no application for plain text on the desktop (or one that would only
// hand the file on by its own type), the user's editor runs, and only
// inside a terminal emulator.
TEST(Documents, WithoutADesktopApplicationTheEditorRunsInATerminal)
{
    const QString log = qvtest::scratchDir() + QStringLiteral("/terminal.log");
    // The fake terminal records each argument followed by |, writing a .part file and renaming it
    // so the log never appears half written.
    const QString terminal = writeFile(QStringLiteral("fake terminal.sh"),
                                       QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.part'\n"
                                                      "mv '%1.part' '%1'\n").arg(log).toUtf8(), true);
    const QString editor = writeFile(QStringLiteral("fake editor.sh"), "#!/bin/sh\n", true);
    const QString text = writeFile(QStringLiteral("a text.txt"), "words");
    qputenv("VISUAL", "");
    // EDITOR holds a quoted path containing a space plus an option, and VISUAL is empty. The
    // expected log shows EDITOR split into words after the terminal's -e.
    qputenv("EDITOR", ('"' + editor + "\" --readonly").toUtf8());
    qputenv("TERMINAL", (u'"' + terminal + u'"').toUtf8());

    const QString id = qvtest::InstallPlainTextHandler(qvtest::scratchDir() + QStringLiteral("/unused.txt"));
    // The handler's entry is rewritten with an Exec that only hands the file on by type. The loop
    // expects the terminal both with this entry and after it is removed.
    writeFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + id,
              "[Desktop Entry]\nType=Application\nName=Opener\nExec=xdg-open %u\n");
    for (bool handlerInstalled : {true, false}) {
        if (!handlerInstalled)
            qvtest::RemovePlainTextHandler();
        QFile::remove(log);
        ASSERT_TRUE(qvplatform::OpenTextInEditor(text));
        EXPECT_EQ(qvtest::waitForFileText(log),
                  QStringLiteral("-e|") + editor + QStringLiteral("|--readonly|") + text + u'|');
    }

    // No terminal emulator anywhere: nothing is started, and the caller says so.
    const QByteArray path = qgetenv("PATH");
    // With PATH narrowed to the scratch folder and TERMINAL unset, no terminal emulator can be
    // found. PATH is restored right after.
    qputenv("PATH", qvtest::scratchDir().toUtf8());
    qunsetenv("TERMINAL");
    EXPECT_FALSE(qvplatform::OpenTextInEditor(text));
    qputenv("PATH", path);
    qunsetenv("EDITOR");
    qunsetenv("VISUAL");
}

TEST(Documents, RunnableFilesOpenOnlyAsPrivateTextCopies)
{
    OpenedUrls opened;
    const QString script = writeFile(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n", true);
    const QString entry = writeFile(QStringLiteral("launch.desktop"), "[Desktop Entry]\nExec=xterm\n");
    const QString pdf = writeFile(QStringLiteral("doc.pdf"), "%PDF-1.4\n");

    // The PDF goes out by its own path, while the script and the .desktop entry are expected to go
    // out as .txt copies in SwapDir without the execute bit.
    ASSERT_TRUE(qvplatform::OpenDocument(pdf));
    ASSERT_TRUE(qvplatform::OpenDocument(script));
    ASSERT_TRUE(qvplatform::OpenDocument(entry));
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls[0].toLocalFile(), pdf);
    for (int i : {1, 2}) {
        const QFileInfo copy(opened.urls[i].toLocalFile());
        EXPECT_EQ(copy.absolutePath(), QFileInfo(qvplatform::SwapDir()).absoluteFilePath());
        EXPECT_EQ(copy.suffix(), QStringLiteral("txt"));
        EXPECT_FALSE(copy.isExecutable());
    }
    // A missing file and a folder both fail before the hook is called, so the count stays at
    // three.
    EXPECT_FALSE(qvplatform::OpenDocument(pdf + u'x'));
    EXPECT_FALSE(qvplatform::OpenTextInEditor(qvtest::scratchDir()));
    EXPECT_EQ(opened.urls.size(), 3);
    // The hook is set back by hand, because OpenedUrls never restores it.
    qvplatform::OpenUrlProc = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

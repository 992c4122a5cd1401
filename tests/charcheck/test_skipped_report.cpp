// What the character checker leaves out is reported with the reason, as
// unreadable and empty files are: names that are not valid UTF-8,
// encrypted zip members, damaged or non-zip .zip files, and a pipe or a
// device chosen alone.

#include "GlyphTally.h"

#include "Mykpsmall.h"
#include "My_types.h"
#include "VEDRIX5.h"

#include "helper_boxes.h"
#include "qvtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using GlyphTally::TForm1;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class SkippedReport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
        My_types::SetCurrentTool(13);
        VEDRIX5::SetUserReadWriteDir(qvtest::scratchDir() + QStringLiteral("/user"));
    }
    void analyse(TForm1 &form, const QString &name)
    {
        messages.clear();
        form.ElFolderNameEdit1->setText(name);
        form.ButtonAnalyse->click();
    }

    TBoxes boxes{Mykpsmall::mrOK};
    QStringList &messages = boxes.texts;
};

}  // namespace

TEST_F(SkippedReport, LeftOutFilesAndMembersAreNamedWithTheReason)
{
    const QString zipTool = QStandardPaths::findExecutable(QStringLiteral("zip"));
    ASSERT_FALSE(zipTool.isEmpty()) << "zip is missing: apt-get install zip";
    const QString dir = qvtest::scratchDir() + QStringLiteral("/left out");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    write(dir + QStringLiteral("/good.txt"), "counted");
    // A name no file dialog could give back: an invalid UTF-8 byte.
    const QByteArray invalid = QFile::encodeName(dir) + "/bad\xFF.txt";
    const int fd = ::open(invalid.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    // Two members under a password beside one without.
    write(dir + QStringLiteral("/s1.txt"), "secret one");
    write(dir + QStringLiteral("/s2.txt"), "secret two");
    ASSERT_EQ(QProcess::execute(zipTool, {QStringLiteral("-qj"), QStringLiteral("-P"), QStringLiteral("pw"),
                                          dir + QStringLiteral("/locked.zip"), dir + QStringLiteral("/s1.txt"),
                                          dir + QStringLiteral("/s2.txt")}),
              0);
    QFile::remove(dir + QStringLiteral("/s1.txt"));
    QFile::remove(dir + QStringLiteral("/s2.txt"));
    ASSERT_TRUE(qvtest::writeZip(dir + QStringLiteral("/open.zip"), {{QStringLiteral("o.txt"), "open"}}));
    write(dir + QStringLiteral("/broken.zip"), "PK\x03\x04 this is no archive");
    write(dir + QStringLiteral("/plain.zip"), "just text with a zip name");
    // A pipe and a link to a device never end: the walk leaves them out and
    // says so, as it does for each chosen alone.
    const QString fifo = dir + QStringLiteral("/pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.txt")));

    TForm1 form;
    form.ElComboBoxFileSpecs->setCurrentText(QStringLiteral("*.*"));
    form.CheckBoxZips->setChecked(true);
    analyse(form, dir);
    EXPECT_EQ(form.files_processed, 2u);  // good.txt and o.txt
    ASSERT_EQ(messages.size(), 1);
    const QString &said = messages[0];
    EXPECT_TRUE(said.contains(QStringLiteral("not valid UTF-8"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("bad\uFFFD.txt"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("2 zip member(s) skipped, encrypted"))) << said.toStdString();
    EXPECT_TRUE(said.contains(dir + QStringLiteral("/locked.zip/s1.txt"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("2 .zip file(s) not read"))) << said.toStdString();
    EXPECT_TRUE(said.contains(dir + QStringLiteral("/broken.zip ("))) << said.toStdString();
    EXPECT_TRUE(said.contains(dir + QStringLiteral("/plain.zip ("))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("2 name(s) not read, neither a plain file nor a folder")))
        << said.toStdString();
    for (const char *name : {"/pipe.txt", "/zero.txt"})
        EXPECT_TRUE(said.contains(dir + QLatin1String(name))) << said.toStdString();

    // A pipe or a device chosen alone is named, never read.
    for (const QString &alone : {fifo, QStringLiteral("/dev/zero")}) {
        analyse(form, alone);
        EXPECT_EQ(form.files_processed, 0u);
        ASSERT_EQ(messages.size(), 1) << alone.toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("neither a plain file nor a folder")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(alone)) << messages[0].toStdString();
    }
}

// A folder that cannot be read and a link leading out of the chosen folder
// are named with the reason, as the file beside them that cannot be read is.
TEST_F(SkippedReport, FoldersLeftOutAreNamedWithTheReason)
{
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/qvtest-closed-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString dir = tmp.path() + QStringLiteral("/chosen");
    for (const char *f : {"/chosen/good.txt", "/chosen/closed.txt", "/chosen/closed/inner.txt",
                          "/outside/far.txt"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tmp.path() + QLatin1String(f)).path()));
        write(tmp.path() + QLatin1String(f), "text");
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside"), dir + QStringLiteral("/linkout")));
    for (const char *closed : {"/closed.txt", "/closed"})
        ASSERT_EQ(::chmod(QFile::encodeName(dir + QLatin1String(closed)).constData(), 0), 0);

    TForm1 form;
    form.ElComboBoxFileSpecs->setCurrentText(QStringLiteral("*.*"));
    form.CheckBoxFolders->setChecked(true);
    {
        qvtest::NobodysRights nobody;
        analyse(form, dir);
    }
    ::chmod(QFile::encodeName(dir + QStringLiteral("/closed")).constData(), 0755);
    EXPECT_EQ(form.files_processed, 1u);  // good.txt
    ASSERT_EQ(messages.size(), 1);
    const std::string said = messages[0].toStdString();
    const QStringList parts{
         QStringLiteral("1 file(s) could not be read:\r") + dir + QStringLiteral("/closed.txt"),
          QStringLiteral("1 folder(s) could not be read:\r") + dir + QStringLiteral("/closed/ (") +
              QString::fromLocal8Bit(std::strerror(EACCES)) + u')',
          QStringLiteral("1 folder link(s) not followed, leading out of the chosen folder:\r") + dir +
              QStringLiteral("/linkout")};
    for (const QString &part : parts)
        EXPECT_NE(said.find(part.toStdString()), std::string::npos) << part.toStdString() << "\nin:\n" << said;
}

// The character checker's form-state file (glyphtally.ini): where it lives
// when no user folder is known, and what the checker says and does when the
// file cannot be read or saved.

#include "GlyphTally.h"

#include "Inifileu2.h"
#include "Mykpsmall.h"
#include "ReadAndSaveIni.h"
#include "My_types.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvpaths.h"

#include "helper_boxes.h"
#include "qvtest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using GlyphTally::TForm1;

namespace {

// Gives each form-state test its own scratch user folder, named after the test, and a TBoxes built
// with mrOK whose collected texts are read as messages. The suite sets up sharing and the current
// tool once. Each test then points the user read-write folder at its own folder. A TForm1 reads
// its state when it is built and saves it when it is destroyed, so tests build forms in inner
// blocks and check the files after those blocks end. The bytes helper lets a test compare a file's
// content before and after, even when its permissions forbid reading.
class FormState : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
        My_types::SetCurrentTool(13);
    }
    void SetUp() override
    {
        // Naming the folder after the current test keeps each test's files apart; mkpath also
        // succeeds when the folder is left from an earlier run.
        folder = qvtest::scratchDir() + QStringLiteral("/state-") +
                 QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(QDir().mkpath(folder));
        VEDRIX5::SetUserReadWriteDir(folder);
    }

    // The bytes of a plain file, whatever its permissions (which stay).
    static QByteArray bytes(const QString &path)
    {
        // Anything but a regular file (missing path, folder, fifo) gives empty bytes, and stat
        // runs first so open is never tried on a fifo, where a read open would block. The mode is
        // widened to 0600 only for the read, then set back to the original permission bits, so a
        // read-only or unreadable case stays as it was planted.
        const QByteArray name = QFile::encodeName(path);
        struct stat st{};
        if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return {};
        ::chmod(name.constData(), 0600);
        QFile f(path);
        const QByteArray content = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        ::chmod(name.constData(), st.st_mode & 07777);
        return content;
    }

    TBoxes boxes{Mykpsmall::mrOK};
    // Bound into boxes, which is declared and built first; clearing messages clears what boxes
    // collected.
    QStringList &messages = boxes.texts;
    QString folder;
};

}  // namespace

TEST_F(FormState, WithoutAUserFolderTheDefaultOneIsUsedNeverTheRoot)
{
    const QString fallback = qvplatform::DefaultUserFolder();
    ASSERT_FALSE(fallback.isEmpty());
    // Removing the default folder first means any folder found later was made by the code under
    // test, so the 0700 check below is about that code.
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    // The root may hold such a file already (from older runs): it must stay
    // as it is.
    const QFileInfo root(QStringLiteral("/glyphtally.ini"));
    const QDateTime rootChanged = root.exists() ? root.lastModified() : QDateTime();
    // With umask 022, a 0700 folder can only come from the code's own choice of mode; the old mask
    // is restored after the form is gone.
    const mode_t umask = ::umask(022);
    VEDRIX5::SetUserReadWriteDir(QString());
    {
        // The form is destroyed at the block's end, which saves <kept>; the form built below must
        // read it back.
        TForm1 form;
        form.ElEditHeaderToCut->setText(QStringLiteral("<kept>"));
    }
    ::umask(umask);
    EXPECT_EQ(qvane_minimal::ToolIniFileName(), fallback + QStringLiteral("/glyphtally.ini"));
    const QFileInfo rootAfter(QStringLiteral("/glyphtally.ini"));
    EXPECT_EQ(rootAfter.exists() ? rootAfter.lastModified() : QDateTime(), rootChanged);
    EXPECT_TRUE(QFileInfo::exists(fallback + QStringLiteral("/glyphtally.ini")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    TForm1 again;
    EXPECT_EQ(again.ElEditHeaderToCut->text(), QStringLiteral("<kept>"));
    // The user folder it made holds the user's settings: its owner's alone.
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A default folder the controller refuses serves no tool either: in a
    // documents folder every user may write to, another user put a link
    // to a folder of theirs in its place. Nothing is read or saved there.
    const QString documents = QFileInfo(fallback).absolutePath();
    const QString theirs = qvtest::scratchDir() + QStringLiteral("/their folder");
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(theirs));
    // The default path becomes a link to another folder, and the parent is opened to every user
    // with 0777; the test then expects an empty ini name and nothing written into theirs.
    ASSERT_TRUE(QFile::link(theirs, fallback));
    ASSERT_EQ(::chmod(QFile::encodeName(documents).constData(), 0777), 0);
    {
        TForm1 form;
        form.ElEditHeaderToCut->setText(QStringLiteral("<kept>"));
    }
    EXPECT_TRUE(qvane_minimal::ToolIniFileName().isEmpty());
    EXPECT_TRUE(QDir(theirs).isEmpty()) << "nothing is saved through the link";
    EXPECT_TRUE(messages.isEmpty()) << "the start says why: " << messages.join(u'|').toStdString();
    // The parent goes back to 0755 and the link is removed, so later tests start from a usual
    // default folder.
    ASSERT_EQ(::chmod(QFile::encodeName(documents).constData(), 0755), 0);
    QFile::remove(fallback);
}

TEST_F(FormState, AFileThatCannotBeReadOrSavedIsReportedAndLeftAsItIs)
{
    const QString ini = folder + QStringLiteral("/glyphtally.ini");
    // Within the limit a form-state file holds the form's sections and many
    // other keys; past it, the same file is neither read nor replaced.
    const auto manyKeys = [](qint64 atLeast) {
        QString text = QStringLiteral("[ElEditHeaderToCut]\r\ntext=<from file>\r\n[Other]\r\n");
        // Stops once the UTF-16 size (two bytes per QChar) reaches atLeast: for atLeast 100 the
        // loop ends when the text has 50 characters.
        for (int i = 0; text.size() * 2 < atLeast; ++i)
            text += QStringLiteral("key%1=value\r\n").arg(i);
        return qvtest::Utf16Bytes(text, false);
    };
    const QByteArray within = manyKeys(ReadAndSaveIni::MaxFormStateBytes - 64);
    ASSERT_LE(within.size(), ReadAndSaveIni::MaxFormStateBytes);
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(within);
    }
    {
        TForm1 form;
        EXPECT_EQ(form.ElEditHeaderToCut->text(), QStringLiteral("<from file>"));
        form.ElEditHeaderToCut->setText(QStringLiteral("<saved>"));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    {
        const Inifileu2::TMyMemIniFile saved(ini);
        EXPECT_EQ(saved.ReadString(QStringLiteral("ElEditHeaderToCut"), QStringLiteral("text"), {}),
                  QStringLiteral("<saved>"));
        // A key outside the form's own section that is still present shows the save kept the
        // file's other sections.
        EXPECT_TRUE(saved.ValueExists(QStringLiteral("Other"), QStringLiteral("key1000")));
    }

    struct Case {
        const char *what;
        std::function<void()> plant;
        const char *why;
    };
    // Each case plants one kind of unusable entry at ini; why is the phrase the single box must
    // contain.
    std::vector<Case> cases = {
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(ini + QStringLiteral("/inside"))); }, "not a file"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0); }, "not a file"},
        {"too large",
         [&] {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(manyKeys(ReadAndSaveIni::MaxFormStateBytes + 1));
         },
         "larger than 4 MB"},
        {"random bytes",
         [&] {
             QRandomGenerator random(36);
             QByteArray noise(65536, Qt::Uninitialized);
             random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(noise);
         },
         "not text"},
        {"empty", [&] { ASSERT_TRUE(QFile(ini).open(QIODevice::WriteOnly)); }, "it is empty"},
        {"link to nothing", [&] { ASSERT_TRUE(QFile::link(ini + QStringLiteral(".gone"), ini)); },
         "link to nothing"},
    };
    // Permissions stop every user but root.
    const auto withMode = [&](mode_t mode) {
        // mode is captured by value because withMode's parameter is gone when the case runs; the
        // file holds within, so only its permission makes it unusable.
        return [&, mode] {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(within);
            f.close();
            ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), mode), 0);
        };
    };
    // Root is not stopped by these modes, so the two permission cases are added only for other
    // users.
    if (::geteuid() != 0) {
        cases.push_back({"read-only", withMode(0444), "read-only"});
        cases.push_back({"unreadable", withMode(0200), "cannot be read"});
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ini);
        // Both removals are needed because the previous case may have left a file, fifo, link or
        // folder at ini.
        QDir(ini).removeRecursively();
        messages.clear();
        c.plant();
        const QByteArray before = bytes(ini);
        const bool wasFolder = QFileInfo(ini).isDir();
        const bool wasLink = QFileInfo(ini).isSymLink();
        // Only the read-only file can still be read, so only there does the box start with the
        // file's text; in every other case it starts empty.
        const bool readable = QLatin1String(c.why) == QLatin1String("read-only");
        {
            TForm1 form;
            EXPECT_EQ(form.ElEditHeaderToCut->text().isEmpty(), !readable);
            form.ElEditHeaderToCut->setText(QStringLiteral("<not saved>"));
            // Exactly one box must come while the form is built, naming the path, saying it cannot
            // be saved and giving the case's reason.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(ini)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QStringLiteral("cannot be saved"))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.why))) << messages[0].toStdString();
        }
        // Destroying the form must neither add a second box nor change the planted entry's kind,
        // link status or bytes.
        EXPECT_EQ(messages.size(), 1) << "no second box at the close";
        EXPECT_EQ(QFileInfo(ini).isDir(), wasFolder);
        EXPECT_EQ(QFileInfo(ini).isSymLink(), wasLink);
        EXPECT_EQ(bytes(ini), before) << "left as it was";
        if (QFileInfo(ini).isFile())
            ::chmod(QFile::encodeName(ini).constData(), 0600);
    }
    QFile::remove(ini);
}

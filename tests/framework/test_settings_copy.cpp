// Filling and refreshing the user folder from the installed settings files.

#include "Mykpsmall.h"
#include "myVersionInfo.h"
#include "qvane_minimal.h"
#include "qvtest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvane_minimal;
using namespace Mykpsmall;

namespace {

void writeFile(const QString &path, const QByteArray &bytes, int ageSeconds = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                  QFileDevice::FileModificationTime);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Scripted answers to the replace questions; records the files asked about.
struct Answers {
    QList<int> script;
    QStringList asked;
    QStringList errors;
    Answers()
    {
        MsgDlgHook = [this](const QString &text, const QString &, unsigned flags) {
            if ((flags & 0x0F) == MB_YESNOALL) {
                asked << text;
                return script.isEmpty() ? int(mrYes) : script.takeFirst();
            }
            errors << text;
            return int(mrOK);
        };
    }
    ~Answers() { MsgDlgHook = nullptr; }
};

// Installed files in the order the table lists them.
const QStringList installed = {"quorvane.ini", "language_choices.ini", "select_within.ini",
                               "sgmltrns.tag"};

}  // namespace

TEST(SettingsFiles, ListHoldsTheSettingsKindsThenTheLanguageFiles)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/interfaces/de.lng", "x");
    writeFile(dir.path() + "/interfaces/readme.txt", "x");
    const QStringList list = myVersionInfo::ListSettingsFiles(dir.path());
    EXPECT_TRUE(list.contains("quorvane.ini"));
    EXPECT_TRUE(list.contains("BNC World.tag"));
    EXPECT_FALSE(list.contains("quorvane.exe")) << "programs are never copied";
    for (const QString &name : list)
        EXPECT_FALSE(name.endsWith(".exe") || name.endsWith(".dll")) << qPrintable(name);
    EXPECT_EQ(list.last(), "interfaces/de.lng");
    for (int i = 1; i < installed.size(); ++i)
        EXPECT_LT(list.indexOf(installed[i - 1]), list.indexOf(installed[i]));
}

TEST(SettingsFiles, EveryListedSettingsFileIsInstalled)
{
    const QString program = ProgramSettingsFolder();
    for (const QString &name : myVersionInfo::ListSettingsFiles(program))
        EXPECT_TRUE(QFileInfo(program + '/' + name).isFile()) << qPrintable(program + '/' + name);
}

TEST(SettingsFiles, CopyAsksBeforeReplacingAndKeepsBackups)
{
    struct Case {
        const char *what;
        QStringList existing;    // in the target before the copy
        QList<int> answers;
        int questions;
        QStringList replaced;    // now hold the new contents
        QStringList backedUp;
        QStringList untouched;   // keep the old contents
    };
    const Case cases[] = {
        {"empty target", {}, {}, 0, installed, {}, {}},
        {"yes then no", {"quorvane.ini", "select_within.ini"}, {mrYes, mrNo}, 2,
         {"quorvane.ini", "language_choices.ini", "sgmltrns.tag"}, {"quorvane.bak"},
         {"select_within.ini"}},
        {"yes to all", {"quorvane.ini", "select_within.ini", "sgmltrns.tag"}, {mrYesToAll}, 1,
         installed, {"quorvane.bak", "select_within.bak", "sgmltrns.bak"}, {}},
        {"no to all stops", {"language_choices.ini", "sgmltrns.tag"}, {mrNoToAll}, 1,
         {"quorvane.ini"}, {}, {"language_choices.ini", "sgmltrns.tag"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir from, to;
        for (const QString &name : installed)
            writeFile(from.path() + '/' + name, "new " + name.toUtf8());
        writeFile(from.path() + "/quorvane.exe", "program");
        for (const QString &name : c.existing)
            writeFile(to.path() + '/' + name, "old");
        Answers answers;
        answers.script = c.answers;
        EXPECT_TRUE(CopySettingsFiles(from.path(), to.path()));
        EXPECT_EQ(answers.asked.size(), c.questions);
        EXPECT_TRUE(answers.errors.isEmpty());
        for (const QString &name : c.replaced)
            EXPECT_EQ(readFile(to.path() + '/' + name), "new " + name.toUtf8()) << qPrintable(name);
        for (const QString &name : c.backedUp)
            EXPECT_EQ(readFile(to.path() + '/' + name), "old") << qPrintable(name);
        for (const QString &name : c.untouched)
            EXPECT_EQ(readFile(to.path() + '/' + name), "old") << qPrintable(name);
        EXPECT_FALSE(QFile::exists(to.path() + "/quorvane.exe"));
        if (QString(c.what) == "no to all stops") {
            EXPECT_FALSE(QFile::exists(to.path() + "/select_within.ini"));
        }
    }
}

TEST(SettingsFiles, CopyOntoItselfOrFailingIsNotSuccess)
{
    QTemporaryDir from, to;
    for (const QString &name : installed)
        writeFile(from.path() + '/' + name, "new");
    Answers answers;
    EXPECT_FALSE(CopySettingsFiles(from.path(), from.path() + "/"));
    EXPECT_FALSE(CopySettingsFiles(from.path(), from.path() + "/./"));
    EXPECT_TRUE(answers.errors.isEmpty());

    // A target that cannot be written: the failure is reported, the other
    // files are still copied, and the copy is not reported as done.
    QDir().mkpath(to.path() + "/language_choices.ini");
    EXPECT_FALSE(CopySettingsFiles(from.path(), to.path()));
    ASSERT_EQ(answers.errors.size(), 1);
    EXPECT_TRUE(answers.errors[0].contains("language_choices.ini"));
    EXPECT_EQ(readFile(to.path() + "/sgmltrns.tag"), "new");

    // Nothing can be written: one message, not one for each file.
    for (const QString &name : installed) {
        QFile::remove(to.path() + '/' + name);
        QDir().mkpath(to.path() + '/' + name);
    }
    writeFile(to.path() + "/blocker", "a file where a folder should be");
    for (const QString &target : QStringList{to.path(), to.path() + "/blocker/sub"}) {
        answers.errors.clear();
        EXPECT_FALSE(CopySettingsFiles(from.path(), target));
        ASSERT_EQ(answers.errors.size(), 1) << answers.errors.join(u'|').toStdString();
        EXPECT_TRUE(answers.errors[0].contains(target)) << answers.errors[0].toStdString();
    }

    bool ask = true;
    EXPECT_EQ(CopyOneSettingsFile(from.path() + "/missing.ini", to.path() + "/missing.ini", false,
                                  1, ask),
              CopyFailed);
    EXPECT_FALSE(QFile::exists(to.path() + "/missing.ini"));
}

TEST(SettingsFiles, RefreshReplacesOnlyOlderOrMissingFiles)
{
    QTemporaryDir program, user;
    struct Case {
        const char *name;
        int programAge;   // seconds; -1: not in the program folder
        int userAge;      // seconds; -1: not in the user folder
        bool replaced;
    };
    const Case cases[] = {
        {"quorvane.ini", 10, 1000, true},         // user copy older
        {"language_choices.ini", 1000, 10, false},  // user copy newer
        {"select_within.ini", 500, 500, false},     // same age
        {"select_between.ini", 10, -1, true},       // missing in the user folder
        {"sgmltrns.tag", -1, 10, false},            // not installed
        {"interfaces/de.lng", 10, 1000, true},      // language file, older at the user's
        {"interfaces/fr.lng", 10, -1, false},       // only in the program folder
    };
    for (const Case &c : cases) {
        if (c.programAge >= 0)
            writeFile(program.path() + '/' + c.name, "new", c.programAge);
        if (c.userAge >= 0)
            writeFile(user.path() + '/' + c.name, "old", c.userAge);
    }
    Answers answers;
    RefreshSettingsFiles(user.path(), program.path());
    EXPECT_TRUE(answers.errors.isEmpty());
    for (const Case &c : cases) {
        const QString path = user.path() + '/' + c.name;
        if (c.replaced)
            EXPECT_EQ(readFile(path), "new") << c.name;
        else
            EXPECT_NE(readFile(path), "new") << c.name;
    }
    EXPECT_FALSE(QFile::exists(user.path() + "/quorvane.bak")) << "no backups when refreshing";

    // Nothing happens for a missing user folder or the program folder itself.
    RefreshSettingsFiles(user.path() + "/nowhere", program.path());
    EXPECT_FALSE(QFile::exists(user.path() + "/nowhere"));
    RefreshSettingsFiles(program.path(), program.path());
    EXPECT_EQ(readFile(program.path() + "/quorvane.ini"), "new");
}

// A file that already holds what the copy would put there (copied at an
// earlier start) is no new version: nothing is asked about it, copied over
// it or kept as its backup; a file that differs is still asked about.
TEST(SettingsFiles, AFileThatHoldsTheNewContentAlreadyIsNotAskedAbout)
{
    QTemporaryDir from, to;
    for (const QString &name : installed)
        writeFile(from.path() + '/' + name, "new " + name.toUtf8());
    for (const QString &name : installed)
        writeFile(to.path() + '/' + name, "new " + name.toUtf8(), 3600);
    writeFile(to.path() + "/quorvane.ini", "the user's own");
    Answers answers;
    answers.script = {mrNo};
    EXPECT_TRUE(CopySettingsFiles(from.path(), to.path()));
    ASSERT_EQ(answers.asked.size(), 1) << answers.asked.join(u'|').toStdString();
    EXPECT_TRUE(answers.asked[0].contains("quorvane.ini")) << answers.asked[0].toStdString();
    EXPECT_TRUE(answers.errors.isEmpty());
    EXPECT_EQ(readFile(to.path() + "/quorvane.ini"), "the user's own");
    for (const QString &name : installed)
        EXPECT_FALSE(QFile::exists(to.path() + '/' + QFileInfo(name).completeBaseName() + ".bak")) << qPrintable(name);

    // Nor does the refresh ask about one that is only older.
    answers.asked.clear();
    RefreshSettingsFiles(to.path(), from.path());
    EXPECT_TRUE(answers.asked.isEmpty()) << answers.asked.join(u'|').toStdString();
    EXPECT_EQ(readFile(to.path() + "/quorvane.ini"), "the user's own");
}

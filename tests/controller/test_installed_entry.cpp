// An install to a prefix gives the desktop a launcher entry for the
// controller that names the installed program and icon, judged by the
// desktop's own validator; the programs tie their windows to that entry
// and carry the suite's icon. The README's uninstall takes away what the
// install made and nothing else, and the dependency script asks apt for
// nothing when everything is there, and tells a user who is not root how
// what is missing is installed. Every test program is built with the
// run-time data.

#include "qv_application.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(InstalledEntry, LauncherEntryNamesTheInstalledProgramAndIcon)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::DesktopFileValidate));
    const QString build = QDir::cleanPath(qEnvironmentVariable("QV_BIN_DIR") + QStringLiteral("/.."));
    // A prefix with a blank, which the entry's Exec line must quote.
    const QString prefix = qvtest::scratchDir() + QStringLiteral("/installed suite");
    QDir(prefix).removeRecursively();
    QString out;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("cmake"),
                                 {QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix}, &out),
              0)
        << out.toStdString();
    const QString entry = prefix + QStringLiteral("/share/applications/quorvane.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    EXPECT_EQ(qvtest::runProgram(QStringLiteral("desktop-file-validate"), {entry}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString();

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QMap<QString, QString> keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), u'"' + prefix + QStringLiteral("/bin/quorvane\""));
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/quorvane")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(keys.value(QStringLiteral("Icon"))));
    EXPECT_EQ(keys.value(QStringLiteral("StartupWMClass")), QStringLiteral("quorvane"));
    // The prefix's uninstall list names the entry, as every installed file.
    QFile manifest(prefix + QStringLiteral("/share/quorvane/install_manifest.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(manifest.readAll().contains(entry.toUtf8()));
    QDir(prefix).removeRecursively();
}

TEST(InstalledEntry, WindowsCarryTheIconAndTheEntry)
{
    qv_application::TieToLauncherEntry();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("quorvane"));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(48, 48)) && sizes.contains(QSize(256, 256)));
}

namespace {

QString sourceDir() { return QDir::cleanPath(qEnvironmentVariable("QV_TEST_DATA") + QStringLiteral("/../..")); }
QString buildDir() { return QDir::cleanPath(qEnvironmentVariable("QV_BIN_DIR") + QStringLiteral("/..")); }

void writeScript(const QString &name, const QByteArray &text)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

void install(const QString &prefix)
{
    QString out;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("cmake"),
                                 {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), prefix}, &out),
              0)
        << out.toStdString();
}

// The uninstall commands as the README gives them, with the prefix put for
// DIR as the README asks.
void uninstall(const QString &prefix)
{
    QFile readme(sourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("To\\s+uninstall")));
    ASSERT_GE(at, 0) << "the README no longer says how to uninstall";
    QStringList commands;
    for (const QString &line : text.mid(at).split(u'\n').mid(1)) {
        if (line.startsWith(QStringLiteral("    ")))
            commands << line;
        else if (!commands.isEmpty())
            break;
    }
    ASSERT_FALSE(commands.isEmpty());
    const QString script = commands.join(u'\n').replace(QStringLiteral("DIR/share/quorvane/install_manifest.txt"),
                                                         prefix + QStringLiteral("/share/quorvane/install_manifest.txt"));
    ASSERT_TRUE(script.contains(prefix)) << "the README's uninstall no longer reads DIR's list";
    QString out;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("bash"), {QStringLiteral("-euo"), QStringLiteral("pipefail"),
                                                          QStringLiteral("-c"), script},
                                 &out),
              0)
        << script.toStdString() << "\n" << out.toStdString();
}

}  // namespace

// Folders of the prefix that were there before the install (empty ones
// too, as a fresh ~/.local has) stay; those the install made go. The
// prefixes hold a blank.
TEST(InstalledEntry, UninstallRemovesOnlyTheFoldersTheInstallMade)
{
    const QString prefix = qvtest::scratchDir() + QStringLiteral("/prefix with folders");
    QDir(prefix).removeRecursively();
    const QStringList before = {QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share/applications")};
    for (const QString &folder : before)
        ASSERT_TRUE(QDir().mkpath(prefix + u'/' + folder));
    // Installed twice, as an update installs over the last install: the
    // second finds the folders there and must still list them as made.
    for (int round = 0; round < 2; ++round)
        ASSERT_NO_FATAL_FAILURE(install(prefix));
    ASSERT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/quorvane")));
    ASSERT_NO_FATAL_FAILURE(uninstall(prefix));
    for (const QString &folder : before)
        EXPECT_TRUE(QFileInfo(prefix + u'/' + folder).isDir()) << folder.toStdString();
    for (const char *made : {"share/quorvane", "share/icons"})
        EXPECT_FALSE(QFileInfo::exists(prefix + u'/' + QLatin1String(made))) << made;
    EXPECT_TRUE(QDir(prefix + QStringLiteral("/share/applications")).isEmpty());
    QDir(prefix).removeRecursively();

    // Staged under DESTDIR, the folders are named as the installed system
    // sees them, as the files are; as the staging folder cannot tell which
    // of them that system has, only the suite's own data folders are
    // claimed: never /usr/, /usr/local/ or /usr/local/bin/.
    const QString stage = qvtest::scratchDir() + QStringLiteral("/stage");
    QDir(stage).removeRecursively();
    QString out;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("env"),
                                 {QStringLiteral("DESTDIR=") + stage, QStringLiteral("cmake"), QStringLiteral("--install"),
                                  buildDir(), QStringLiteral("--prefix"), QStringLiteral("/usr/local")},
                                 &out),
              0)
        << out.toStdString();
    QFile manifest(stage + QStringLiteral("/usr/local/share/quorvane/install_manifest.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QStringList folders;
    for (const QByteArray &line : manifest.readAll().split('\n'))
        if (line.endsWith('/'))
            folders << QString::fromUtf8(line);
    EXPECT_TRUE(folders.contains(QStringLiteral("/usr/local/share/quorvane/"))) << folders.join(u' ').toStdString();
    for (const QString &folder : folders)
        EXPECT_TRUE(folder.startsWith(QStringLiteral("/usr/local/share/quorvane/"))) << folder.toStdString();
    QDir(stage).removeRecursively();
}

// What an uninstall took away is forgotten: a folder of the user's made
// afterwards where the suite's was stays through the next install and
// uninstall. Two prefixes each keep their own list.
TEST(InstalledEntry, EachPrefixKeepsItsOwnListAndAFolderMadeAfterAnUninstallStays)
{
    const QString first = qvtest::scratchDir() + QStringLiteral("/first prefix");
    const QString second = qvtest::scratchDir() + QStringLiteral("/second prefix");
    QDir(first).removeRecursively();
    QDir(second).removeRecursively();
    ASSERT_NO_FATAL_FAILURE(install(first));
    ASSERT_NO_FATAL_FAILURE(uninstall(first));
    ASSERT_FALSE(QFileInfo::exists(first));
    const QString mine = first + QStringLiteral("/share/icons");
    ASSERT_TRUE(QDir().mkpath(mine));
    ASSERT_NO_FATAL_FAILURE(install(first));
    ASSERT_NO_FATAL_FAILURE(install(second));
    ASSERT_NO_FATAL_FAILURE(uninstall(first));
    EXPECT_TRUE(QFileInfo(mine).isDir());
    EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("/share/quorvane")));
    EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("/bin/quorvane")));
    EXPECT_TRUE(QFileInfo(second + QStringLiteral("/bin/quorvane")).isExecutable());
    ASSERT_NO_FATAL_FAILURE(uninstall(second));
    EXPECT_FALSE(QFileInfo::exists(second));
    QDir(first).removeRecursively();
}

// A prefix given as a relative path is taken from the folder the install
// runs in: the entry and the list name the installed files by full paths,
// so the README's uninstall run from another folder removes them all.
TEST(InstalledEntry, ARelativePrefixIsMadeFull)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/install from here");
    const QString prefix = folder + QStringLiteral("/relative prefix");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NE(QDir::currentPath(), folder);
    QString out;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("bash"),
                                 {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && cmake --install \"$2\" --prefix 'relative prefix'"),
                                  QStringLiteral("bash"), folder, buildDir()},
                                 &out),
              0)
        << out.toStdString();
    QFile entry(prefix + QStringLiteral("/share/applications/quorvane.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains(QByteArray("\nExec=\"" + prefix.toUtf8() + "/bin/quorvane\"\n")));
    ASSERT_NO_FATAL_FAILURE(uninstall(prefix));
    EXPECT_FALSE(QFileInfo::exists(prefix));
    QDir(folder).removeRecursively();
}

// A package installed for two architectures (Multi-Arch) has two status
// lines; it is there, and apt is not asked for it.
TEST(InstallScripts, DependencyScriptIsQuietWhenPackagesOfTwoArchitecturesAreThere)
{
    const QString fake = qvtest::scratchDir() + QStringLiteral("/fake package tools");
    QDir().mkpath(fake);
    const QString asked = fake + QStringLiteral("/apt was asked");
    // dpkg-query answers the status format once for each of two architectures.
    writeScript(fake + QStringLiteral("/dpkg-query"),
                "#!/bin/bash\nfor a; do case $a in -f=*) f=${a#-f=} ;; esac; done\n"
                "line=${f//'${db:Status-Status}'/installed}\nprintf \"$line$line\"\n");
    for (const char *tool : {"apt-get", "sudo"})
        writeScript(fake + u'/' + QLatin1String(tool), "#!/bin/sh\necho \"$0 $*\" >> '" + asked.toUtf8() + "'\n");
    QString out;
    EXPECT_EQ(qvtest::runProgram(QStringLiteral("env"),
                                 {QStringLiteral("PATH=") + fake + u':' + qEnvironmentVariable("PATH"),
                                  QStringLiteral("bash"), sourceDir() + QStringLiteral("/scripts/install-deps.sh"),
                                  QStringLiteral("test")},
                                 &out),
              0);
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(asked));
}

// A user who is not root installs what is missing through sudo and is shown
// the command; without sudo, or when sudo refuses, the commands root runs
// are named, and apt is not asked.
TEST(InstallScripts, AUserWhoIsNotRootIsToldHowWhatIsMissingIsInstalled)
{
    const QString fake = qvtest::scratchDir() + QStringLiteral("/not root");
    QDir(fake).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(fake));
    const QString asked = fake + QStringLiteral("/apt was asked");
    // Every package but unzip is there; the user is not root.
    writeScript(fake + QStringLiteral("/dpkg-query"),
                "#!/bin/bash\n[ \"${!#}\" = unzip ] && exit 1\necho installed\n");
    writeScript(fake + QStringLiteral("/id"), "#!/bin/sh\necho 1000\n");
    writeScript(fake + QStringLiteral("/apt-get"), "#!/bin/sh\necho \"apt-get $*\" >> '" + asked.toUtf8() + "'\n");
    // Only these tools besides: no sudo of the machine's.
    for (const char *tool : {"bash", "grep", "seq", "sleep"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(tool));
        ASSERT_FALSE(found.isEmpty()) << tool;
        ASSERT_TRUE(QFile::link(found, fake + u'/' + QLatin1String(tool))) << tool;
    }
    const QString asRoot = QStringLiteral("apt-get update && apt-get install --no-install-recommends unzip");
    const struct {
        const char *what;
        const char *sudo;  // the sudo script, or none
        bool installed;
        QString said;
    } cases[] = {
        {"sudo installs it", "#!/bin/sh\nexec \"$@\"\n", true,
         QStringLiteral("sudo apt-get install --no-install-recommends unzip")},
        {"no sudo", nullptr, false, asRoot},
        {"sudo refuses", "#!/bin/sh\necho 'qvci is not in the sudoers file.' >&2\nexit 1\n", false, asRoot},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(asked);
        QFile::remove(fake + QStringLiteral("/sudo"));
        if (c.sudo)
            writeScript(fake + QStringLiteral("/sudo"), c.sudo);
        QString out;
        const int rc = qvtest::runProgram(QStringLiteral("env"),
                                          {QStringLiteral("PATH=") + fake, fake + QStringLiteral("/bash"),
                                           sourceDir() + QStringLiteral("/scripts/install-deps.sh"),
                                           QStringLiteral("test")},
                                          &out);
        EXPECT_EQ(rc, c.installed ? 0 : 1) << out.toStdString();
        EXPECT_TRUE(out.contains(c.said)) << out.toStdString();
        QFile record(asked);
        const QByteArray apt = record.open(QIODevice::ReadOnly) ? record.readAll() : QByteArray();
        EXPECT_EQ(apt.contains("install -y -qq --no-install-recommends unzip"), c.installed) << apt.toStdString();
    }
    QDir(fake).removeRecursively();
}

// Every test program is built with the run-time data the units under test
// read (build/share/quorvane), so that one built alone
// (`cmake --build build --target <test>`) runs as in the whole build.
TEST(BuildGraph, EveryTestProgramIsBuiltWithTheRunTimeData)
{
    if (!QFileInfo::exists(buildDir() + QStringLiteral("/build.ninja")))
        GTEST_SKIP() << "the build folder is not made with Ninja (make test makes it so)";
    QString out;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("ctest"), {QStringLiteral("--test-dir"), buildDir(),
                                                           QStringLiteral("--show-only=json-v1")},
                                 &out),
              0)
        << out.toStdString();
    const QJsonArray tests = QJsonDocument::fromJson(out.toUtf8()).object().value(QStringLiteral("tests")).toArray();
    ASSERT_FALSE(tests.isEmpty()) << out.toStdString();
    const QString data = QStringLiteral("label=\"share/quorvane/quorvane.ini\"");
    for (const QJsonValue &test : tests) {
        // Each test program is build/tests/<its test's name>.
        const QString target = QStringLiteral("tests/") + test[QStringLiteral("name")].toString();
        QString graph;
        ASSERT_EQ(qvtest::runProgram(QStringLiteral("ninja"),
                                     {QStringLiteral("-C"), buildDir(), QStringLiteral("-t"), QStringLiteral("graph"),
                                      target},
                                     &graph),
                  0)
            << target.toStdString() << ": " << graph.toStdString();
        EXPECT_TRUE(graph.contains(data)) << target.toStdString() << " is built without the run-time data";
    }
}

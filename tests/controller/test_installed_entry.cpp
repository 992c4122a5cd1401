// An install to a prefix gives the desktop a launcher entry for the
// controller that names the installed program and icon, judged by the
// desktop's own validator; the programs tie their windows to that entry
// and carry the suite's icon.

#include "qv_application.h"
#include "qvtest.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMap>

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
    // The uninstall list names the entry, as every installed file.
    QFile manifest(build + QStringLiteral("/install_manifest.txt"));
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

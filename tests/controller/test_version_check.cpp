#include "AboutU.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "inifileU.h"
#include "qvtest.h"
#include "qvtest_http_server.h"
#include "version_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

using namespace version_check;

TEST(VersionCheck, ProxyEntries)
{
    const struct { const char *entry, *server, *port; } cases[] = {
        {"proxy.example.org:8080", "proxy.example.org", "8080"},
        {" http=cache.local:3128 ", "cache.local", "3128"},
        {"ftp=f:21;http=web:80;https=s:443", "web", "80"},
        {"proxy.example.org", "", ""},
        {":8080", "", ""},
        {"host:", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        QString server = QStringLiteral("x"), port = QStringLiteral("y");
        ParseProxyEntry(QString::fromLatin1(c.entry), server, port);
        EXPECT_EQ(server, QString::fromLatin1(c.server)) << c.entry;
        EXPECT_EQ(port, QString::fromLatin1(c.port)) << c.entry;
    }
}

TEST(VersionCheck, AutomaticCheckDay)
{
    // 2026-12-01 and 2026-12-15 are Tuesdays.
    const struct { int frequency; const char *user; QDate today; bool due; } cases[] = {
        {1, "", QDate(2026, 12, 1), true},    // no name: key 1, Tuesdays
        {1, "", QDate(2026, 12, 2), false},
        {1, "", QDate(2026, 12, 15), true},
        {1, "", QDate(2026, 12, 16), false},
        {1, "a", QDate(2026, 12, 13), true},  // 'a' = 97: 97 mod 7 + 1 = 7, Sundays
        {2, "a", QDate(2026, 12, 14), true},  // 97 mod 28 + 1 = 14th of the month
        {2, "a", QDate(2026, 12, 15), false},
        {1, "A", QDate(2026, 12, 2), true},   // 65 mod 7 + 1 = 3: Wednesdays
        {1, "A", QDate(2026, 12, 1), false},
        {2, "A", QDate(2026, 12, 10), true},  // 65 mod 28 + 1 = 10th of the month
        {2, "A", QDate(2026, 12, 11), false},
        {0, "", QDate(2026, 12, 1), false},   // never
        {0, "", QDate(2026, 12, 15), false},
        {3, "A", QDate(2026, 12, 10), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AutomaticCheckDue(c.frequency, QString::fromLatin1(c.user), c.today), c.due)
            << c.frequency << " '" << c.user << "' " << c.today.toString(Qt::ISODate).toStdString();
}

TEST(VersionCheck, VersionMarks)
{
    EXPECT_EQ(VersionFromPage(QStringLiteral("<p>x</p><H2>Version 5.1.2</H2><H2>Version 4</H2>")),
              QStringLiteral("5.1.2"));
    EXPECT_EQ(VersionFromPage(QStringLiteral("<H2>Version 5.1.2")), QString());
    EXPECT_EQ(VersionFromPage(QStringLiteral("<h2>Version 5</h2>")), QString());
}

class VersionFromServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &, unsigned) {
            asked << text;
            return int(answer);
        };
        ResetVersionCheckDone();
    }
    void TearDown() override
    {
        Mykpsmall::MsgDlgHook = nullptr;
        SetVersionsPageAddress(QString());
    }
    TestHttpServer server;
    QStringList asked;
    Mykpsmall::MsgResult answer = Mykpsmall::mrYes;
};

TEST_F(VersionFromServer, OffersAnyOtherVersionOnly)
{
    const QString running = AboutU::RunningVersion();
    const struct { QByteArray page; bool offered; } cases[] = {
        {"<H2>Version " + running.toLatin1() + "</H2>", false},
        {"<H2>Version 4.0.0</H2>", true},  // older counts too: only equality matters
        {"<H2>Version 9.9.9</H2>", true},
        {"no version here", false},
    };
    for (const auto &c : cases) {
        server.Route(QStringLiteral("/v.htm"), 200, c.page);
        SetVersionsPageAddress(server.Url(QStringLiteral("/v.htm")));
        asked.clear();
        int acted = 0;
        QString version;
        CheckForNewerVersion(version, [&] { ++acted; });
        EXPECT_EQ(acted, c.offered ? 1 : 0) << c.page.constData();
        EXPECT_EQ(asked.size(), c.offered ? 1 : 0);
        EXPECT_TRUE(VersionCheckDone());
    }
    answer = Mykpsmall::mrNo;
    int acted = 0;
    QString version;
    server.Route(QStringLiteral("/v.htm"), 200, "<H2>Version 9.9.9</H2>");
    CheckForNewerVersion(version, [&] { ++acted; });
    EXPECT_EQ(version, QStringLiteral("9.9.9"));
    EXPECT_EQ(acted, 0);
}

TEST_F(VersionFromServer, NoPageNoVersion)
{
    QString version = QStringLiteral("old");
    FetchVersionFromWeb(QString(), QString(), version);  // no address set
    EXPECT_TRUE(version.isEmpty());

    server.Hang(QStringLiteral("/slow.htm"));
    // A redirect away from the web is not followed.
    server.Route(QStringLiteral("/tofile.htm"), 302, {}, "Location: file:///etc/hostname\r\n");
    const char *paths[] = {"/missing.htm", "/slow.htm", "/tofile.htm"};
    for (const char *p : paths) {
        SetVersionsPageAddress(server.Url(QString::fromLatin1(p)));
        version = QStringLiteral("old");
        FetchVersionFromWeb(QString(), QString(), version, 1500);
        EXPECT_TRUE(version.isEmpty()) << p;
    }
    // A proxy without a port is refused before anything is fetched.
    const int before = server.Requests();
    EXPECT_FALSE(GetVersionPage(QStringLiteral("proxy"), QString(), 1500));
    EXPECT_EQ(asked.value(0), QStringLiteral("Both proxy server and port are needed"));
    EXPECT_EQ(server.Requests(), before);
}

// A check asked for while the page is being fetched (the fetch yields) is
// refused; the running one reads its own page.
TEST_F(VersionFromServer, CheckDuringAFetchIsRefused)
{
    server.Route(QStringLiteral("/v.htm"), 200, "<H2>Version 9.9.9</H2>");
    SetVersionsPageAddress(server.Url(QStringLiteral("/v.htm")));
    const auto yield = Mykpsmall::AYieldProcessProc;
    int inner = -1;
    bool asked = false;  // once: without the guard the call would recurse
    Mykpsmall::AYieldProcessProc = [&] {
        if (!std::exchange(asked, true))
            inner = GetVersionPage(QString(), QString(), 1500) ? 1 : 0;
        yield();
    };
    QString version;
    FetchVersionFromWeb(QString(), QString(), version, 10000);
    Mykpsmall::AYieldProcessProc = yield;
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(version, QStringLiteral("9.9.9"));
    EXPECT_EQ(server.Requests(), 1);
}

// The Help menu, the General page and the timed checks all read the address
// from the settings file; an empty one says which key to set.
TEST_F(VersionFromServer, TheAddressComesFromTheSettingsFile)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
    VEDRIX5::SetAllDefaults();
    const QString folder = qvtest::scratchDir() + QStringLiteral("/versions");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString name = folder + QStringLiteral("/quorvane.ini");
    const auto writeSettings = [&](const QString &address) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qvtest::Utf16Bytes(QStringLiteral("[ADVANCED]\r\nversions page=%1\r\n").arg(address), false));
    };
    server.Route(QStringLiteral("/v.htm"), 200, "<H2>Version 9.9.9</H2>");
    const QString url = server.Url(QStringLiteral("/v.htm"));
    writeSettings(url);
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, inifileU::ModeRead));
    EXPECT_EQ(VersionsPageAddress(), url);
    QString version;
    int acted = 0;
    CheckForNewerVersion(version, [&] { ++acted; });
    EXPECT_EQ(version, QStringLiteral("9.9.9"));
    EXPECT_EQ(acted, 1);

    // Saving the settings keeps the address.
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, inifileU::ModeWrite));
    SetVersionsPageAddress(QString());
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, inifileU::ModeRead));
    EXPECT_EQ(VersionsPageAddress(), url);

    writeSettings(QString());
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, inifileU::ModeRead));
    EXPECT_TRUE(VersionsPageAddress().isEmpty());
    const QString said = NoVersionsPageMessage(name);
    for (const QString &part : {QStringLiteral("\"versions page\""), QStringLiteral("[ADVANCED]"), name})
        EXPECT_TRUE(said.contains(part)) << said.toStdString();
}

// Without a version the label says why: the page did not arrive, or it names
// none; a proxy named without a port asks for both server and port.
TEST_F(VersionFromServer, SaysWhyNoVersionIsKnown)
{
    server.Route(QStringLiteral("/plain.htm"), 200, "a page without a version");
    server.Route(QStringLiteral("/v.htm"), 200, "<H2>Version 9.9.9</H2>");
    const struct { const char *path, *proxy, *says; } cases[] = {
        {"/missing.htm", "", "the versions page did not arrive (The server answered 404"},
        {"/plain.htm", "", "the versions page names no version"},
        {"/v.htm", "", "Latest available: 9.9.9"},
        {"/v.htm", "cache.invalid", "Both proxy server and port are needed"},
    };
    for (const auto &c : cases) {
        if (*c.proxy)
            qputenv("http_proxy", c.proxy);
        SetVersionsPageAddress(server.Url(QString::fromLatin1(c.path)));
        QString version;
        CheckForNewerVersion(version, {});
        qunsetenv("http_proxy");
        const QString label = LatestVersionText(version);
        EXPECT_TRUE(label.startsWith(QStringLiteral("Latest available: ")) && label.contains(QLatin1String(c.says)))
            << c.path << " " << c.proxy << ": " << label.toStdString();
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("Both proxy server and port are needed")});
}

class VersionChecker : public VersionFromServer {
protected:
    void SetUp() override
    {
        VersionFromServer::SetUp();
        folder = qvtest::scratchDir() + QStringLiteral("/checker-") +
                 QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/temp")));
        // Whatever the umask: only a folder others cannot write to is trusted.
        QFile::setPermissions(folder + QStringLiteral("/temp"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        mark = folder + QStringLiteral("/started.txt");
        answer = Mykpsmall::mrOK;
        Wdef::Network_Copy = false;
    }
    void TearDown() override
    {
        Wdef::Network_Copy = false;
        VersionFromServer::TearDown();
    }
    // A stand-in checker that writes who it is into the mark file.
    void writeChecker(const QString &path, const char *who, const QDateTime &modified)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho " + QByteArray(who) + " > '" + mark.toLocal8Bit() + "'\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(f.flush());  // a later write would date the file now
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QString started()
    {
        if (!qvtest::waitFor([&] { return QFileInfo(mark).size() > 0; }, 10000))
            return {};
        QFile f(mark);
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll()).trimmed();
    }
    QString folder, mark;
};

// The newer checker of "temp" replaces the installed one, which is started;
// an older one is left where it is.
TEST_F(VersionChecker, StartsTheNewestChecker)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString installed = folder + u'/' + VersionCheckerName();
    const QString fresh = folder + QStringLiteral("/temp/") + VersionCheckerName();
    writeChecker(installed, "installed", now.addDays(-2));
    writeChecker(fresh, "older", now.addDays(-3));
    EXPECT_TRUE(RunVersionChecker(folder));
    EXPECT_EQ(started(), QStringLiteral("installed"));
    // A newer copy that others could have written is not run.
    QFile::remove(mark);
    writeChecker(fresh, "planted", now.addDays(-1));
    QFile::setPermissions(fresh, QFile::permissions(fresh) | QFileDevice::WriteOther);
    EXPECT_TRUE(RunVersionChecker(folder));
    EXPECT_EQ(started(), QStringLiteral("installed"));
    QFile::remove(mark);
    writeChecker(fresh, "newer", now.addDays(-1));
    EXPECT_TRUE(RunVersionChecker(folder));
    EXPECT_EQ(started(), QStringLiteral("newer"));
    // Asked each time whether the controller may close; nothing else said.
    EXPECT_EQ(asked.size(), 3);
}

// Declining either question starts nothing; a missing checker is named as
// not found.
TEST_F(VersionChecker, DeclinedOrMissing)
{
    const QString installed = folder + u'/' + VersionCheckerName();
    writeChecker(installed, "installed", QDateTime::currentDateTime());
    answer = Mykpsmall::mrCancel;
    EXPECT_FALSE(RunVersionChecker(folder));
    // On a network installation: yes to closing, no to checking there.
    Wdef::Network_Copy = true;
    const auto base = Mykpsmall::MsgDlgHook;
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &caption, unsigned flags) {
        answer = asked.isEmpty() ? Mykpsmall::mrOK : Mykpsmall::mrNo;
        return base(text, caption, flags);
    };
    asked.clear();
    EXPECT_FALSE(RunVersionChecker(folder));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains(QStringLiteral("check for updates"))) << asked[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(mark));

    Mykpsmall::MsgDlgHook = base;
    Wdef::Network_Copy = false;
    answer = Mykpsmall::mrOK;
    QFile::remove(installed);
    asked.clear();
    EXPECT_FALSE(RunVersionChecker(folder));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Failed to find")) && asked[1].contains(installed))
        << asked[1].toStdString();
}

// Help > Web version check asks whether the controller may close, then says
// that the checker was not found: both boxes stand over the controller's
// window, whichever window is active as each opens (as the first closes, a
// desktop has none active yet).
TEST_F(VersionChecker, EveryBoxStandsOverTheControllersWindow)
{
    Mykpsmall::MsgDlgHook = nullptr;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget controller, other;
    controller.setGeometry(area.right() - 560, area.bottom() - 460, 500, 400);
    other.setGeometry(area.left() + 10, area.top() + 10, 100, 100);
    controller.show();
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QList<QPoint> centres;
    QStringList texts;
    // Each box is answered with its first button (OK to closing) as it shows.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        centres << box->frameGeometry().center();
        texts << box->text();
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        (ok ? ok : box->buttons().first())->click();
    });
    answering.start(10);
    EXPECT_FALSE(RunVersionChecker(folder, &controller));
    ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Failed to find"))) << texts[1].toStdString();
    for (const QPoint &centre : std::as_const(centres))
        EXPECT_LE((centre - controller.frameGeometry().center()).manhattanLength(), 2)
            << centre.x() << "," << centre.y();
}

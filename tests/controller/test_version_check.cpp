#include "AboutU.h"
#include "Mykpsmall.h"
#include "helper_http_server.h"
#include "version_check.h"

#include <gtest/gtest.h>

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

TEST(VersionCheck, ProxyFromEnvironmentDropsCredentials)
{
    qputenv("http_proxy", "http://user:secret@cache.local:3128/");
    QString server, port;
    GetBrowserProxy(server, port);
    qunsetenv("http_proxy");
    EXPECT_EQ(server, QStringLiteral("cache.local"));
    EXPECT_EQ(port, QStringLiteral("3128"));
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
    const char *paths[] = {"/missing.htm", "/slow.htm"};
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

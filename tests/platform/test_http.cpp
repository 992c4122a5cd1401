// The HTTP client: what it refuses, its size cap, stopping and progress.

#include "qvhooks.h"
#include "qvhttp.h"
#include "qvtest_http_server.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qvhttp;

TEST(Http, BodyProgressAndRefusals)
{
    TestHttpServer server;
    server.Route(QStringLiteral("/page"), 200, QByteArray(3000, 'p'));
    server.Route(QStringLiteral("/big"), 200, QByteArray(5000, 'b'));
    server.Route(QStringLiteral("/tofile"), 302, {}, "Location: file:///etc/passwd\r\n");

    THttpOptions options;
    options.timeoutMs = 10000;
    qint64 lastReceived = 0, lastTotal = 0;
    options.onProgress = [&](qint64 received, qint64 total) {
        lastReceived = received;
        lastTotal = total;
    };
    QByteArray body;
    THttpResult r = GetText(QUrl(server.Url(QStringLiteral("/page"))), body, options);
    EXPECT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(body, QByteArray(3000, 'p'));
    EXPECT_EQ(lastReceived, 3000);
    EXPECT_EQ(lastTotal, 3000);

    options.onProgress = nullptr;
    options.maxBytes = 4000;
    const struct { QString url; const char *error; } refused[] = {
        {server.Url(QStringLiteral("/big")), "larger than 4000 bytes"},
        {server.Url(QStringLiteral("/tofile")), "Redirected to an address that is not http or https: file:///etc/passwd"},
        {QStringLiteral("file:///etc/passwd"), "Only http and https"},
        {QStringLiteral("ftp://example.org/x"), "Only http and https"},
    };
    for (const auto &c : refused) {
        r = GetText(QUrl(c.url), body, options);
        EXPECT_FALSE(r.ok) << qPrintable(c.url);
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.error))) << qPrintable(r.error);
    }
}

// A server that never answers: the wait ends on a stop request, or at the
// time-out, never by itself.
TEST(Http, StopRequestAndTimeOutEndTheWait)
{
    TestHttpServer server;
    server.Hang(QStringLiteral("/slow"));
    THttpOptions options;
    options.timeoutMs = 60000;
    int steps = 0;
    const auto stop = qvhooks::StopRequested;
    qvhooks::StopRequested = [&] { return ++steps > 5; };
    QByteArray body;
    THttpResult r = GetText(QUrl(server.Url(QStringLiteral("/slow"))), body, options);
    qvhooks::StopRequested = stop;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Stopped"));

    options.timeoutMs = 300;
    r = GetText(QUrl(server.Url(QStringLiteral("/slow"))), body, options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("No answer within 0.3 seconds"));

    // The time-out as it reads: one second, more, tenths. A clock that
    // moves 5 s at every look ends each wait at once.
    qint64 ms = 0;
    options.clock = [&ms] { return ms += 5000; };
    const struct {
        int timeoutMs;
        const char *error;
    } timeOuts[] = {
        {1000, "No answer within 1 second"},
        {2500, "No answer within 2.5 seconds"},
        {120000, "No answer within 120 seconds"},
    };
    for (const auto &t : timeOuts) {
        options.timeoutMs = t.timeoutMs;
        r = GetText(QUrl(server.Url(QStringLiteral("/slow"))), body, options);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QString::fromLatin1(t.error));
    }
}

#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests, served from the test's own
// event loop: each path has a canned answer, sent at once or slowly, or no
// answer at all. Extra headers may carry their own Content-Length.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

struct TestHttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray extraHeaders;  // "Name: value\r\n" lines
    bool silent = false;      // never answer (a server that hangs)
    // Above 0: the body goes out in pieces of this many bytes, one every
    // pieceMs, and stops (the connection left open) after stopAfter bytes
    // when that is not negative.
    int pieceBytes = 0;
    int pieceMs = 0;
    qsizetype stopAfter = -1;
};

class TestHttpServer : public QObject {
public:
    TestHttpServer();
    void Route(const QString &path, int status, const QByteArray &body = {},
               const QByteArray &extraHeaders = {})
    {
        routes[path] = TestHttpAnswer{status, body, extraHeaders, false};
    }
    // The answer's body for path arrives slowly (see TestHttpAnswer).
    void Trickle(const QString &path, const QByteArray &body, int pieceBytes, int pieceMs,
                 qsizetype stopAfter = -1)
    {
        routes[path] = TestHttpAnswer{200, body, {}, false, pieceBytes, pieceMs, stopAfter};
    }
    // Requests for path get no answer at all.
    void Hang(const QString &path) { routes[path] = TestHttpAnswer{200, {}, {}, true}; }
    QString Url(const QString &path) const;
    int Requests() const { return requests; }

private:
    QTcpServer server;
    QHash<QString, TestHttpAnswer> routes;
    int requests = 0;
};

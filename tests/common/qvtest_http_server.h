#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests, served from the test's own
// event loop: each path has a canned answer, or no answer at all.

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
};

class TestHttpServer : public QObject {
public:
    TestHttpServer();
    void Route(const QString &path, int status, const QByteArray &body = {},
               const QByteArray &extraHeaders = {})
    {
        routes[path] = TestHttpAnswer{status, body, extraHeaders, false};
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

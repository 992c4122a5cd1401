#include "qvtest_http_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

TestHttpServer::TestHttpServer()
{
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray request = s->peek(8192);
                if (!request.contains("\r\n\r\n"))
                    return;
                s->readAll();
                ++requests;
                const QString path = QString::fromLatin1(request.split(' ').value(1));
                const TestHttpAnswer a = routes.value(path, TestHttpAnswer{404, "missing", {}, false});
                if (a.silent)
                    return;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
                if (!a.extraHeaders.toLower().contains("content-length:"))
                    head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
                head += "Connection: close\r\n" + a.extraHeaders + "\r\n";
                if (a.pieceBytes <= 0) {
                    s->write(head + a.body);
                    s->disconnectFromHost();
                    return;
                }
                s->write(head);
                auto *timer = new QTimer(s);
                auto sent = std::make_shared<qsizetype>(0);
                connect(timer, &QTimer::timeout, s, [s, timer, sent, a] {
                    const qsizetype end = a.stopAfter >= 0 ? std::min(a.stopAfter, a.body.size()) : a.body.size();
                    s->write(a.body.mid(*sent, std::min<qsizetype>(a.pieceBytes, end - *sent)));
                    *sent = std::min<qsizetype>(*sent + a.pieceBytes, end);
                    if (*sent < end)
                        return;
                    timer->stop();
                    if (end == a.body.size())
                        s->disconnectFromHost();
                });
                timer->start(a.pieceMs);
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString TestHttpServer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(QString::number(server.serverPort()), path);
}

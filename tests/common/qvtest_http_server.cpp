#include "qvtest_http_server.h"

#include <QTcpSocket>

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
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n" +
                                   "Content-Length: " + QByteArray::number(a.body.size()) +
                                   "\r\nConnection: close\r\n" + a.extraHeaders + "\r\n" + a.body;
                s->write(reply);
                s->disconnectFromHost();
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString TestHttpServer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
}

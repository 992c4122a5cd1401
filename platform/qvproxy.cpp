#include "qvproxy.h"

#include <QNetworkProxyFactory>
#include <QUrl>

namespace qvproxy {

void BrowserProxy(QString &server, QString &port)
{
    server.clear();
    port.clear();
    for (const char *var : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) {
        const QString value = qEnvironmentVariable(var).trimmed();
        if (value.isEmpty())
            continue;
        const QUrl url = QUrl::fromUserInput(value);
        if (url.host().isEmpty())
            continue;
        // A proxy without a port keeps an empty port: programs guess
        // different ones (80, 1080, 8080), so the user is asked for it.
        server = url.host();
        if (url.port() > 0)
            port = QString::number(url.port());
        return;
    }
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(QStringLiteral("http://www.example.com/"))));
    for (const QNetworkProxy &p : proxies) {
        if (p.type() == QNetworkProxy::HttpProxy && !p.hostName().isEmpty()) {
            server = p.hostName();
            port = QString::number(p.port());
            return;
        }
    }
}

}  // namespace qvproxy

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
        server = url.host();
        port = url.port() > 0 ? QString::number(url.port())
                              : (url.scheme() == u"https" ? QStringLiteral("443")
                                                          : QStringLiteral("80"));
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

#pragma once
// The browser's proxy: the http_proxy/https_proxy environment, else Qt's
// system proxy configuration.

#include <QString>

namespace qvproxy {

// Host and port of the proxy for web addresses; both empty when there is
// none, the port alone empty when the setting names none. Credentials in the environment are never taken: they would travel
// and be shown in the settings in the clear.
void BrowserProxy(QString &server, QString &port);

}  // namespace qvproxy

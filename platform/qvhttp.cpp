#include "qvhttp.h"

#include "qvhooks.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qvhttp {

bool IsWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

namespace {

bool isLoopback(const QUrl &url)
{
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(url.host());
    return !a.isNull() && a.isLoopback();
}

}  // namespace

THttpResult Get(const QUrl &url, QIODevice &sink, const THttpOptions &options)
{
    THttpResult result;
    if (!IsWebUrl(url)) {
        result.error = QStringLiteral("Only http and https addresses can be fetched: ") +
                       url.toDisplayString();
        return result;
    }
    QNetworkAccessManager manager;
    if (!options.proxyServer.isEmpty() && !isLoopback(url)) {
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options.proxyServer,
                                       quint16(options.proxyPort.toUInt())));
    } else {
        manager.setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = manager.get(request);

    bool refused = false;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &to) {
        if (IsWebUrl(to)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            refused = true;
            result.error = QStringLiteral("Redirected to an address that is not http or https: ") +
                           to.toDisplayString();
            reply->abort();
        }
    });
    bool tooBig = false;
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || tooBig)
            return;
        result.bytes += chunk.size();
        if (result.bytes > options.maxBytes) {
            tooBig = true;
            reply->abort();
            return;
        }
        sink.write(chunk);
        if (options.onProgress) {
            const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            options.onProgress(result.bytes, total > 0 ? total : -1);
        }
    };
    QObject::connect(reply, &QIODevice::readyRead, reply, drain);

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    bool stopped = false;
    while (!reply->isFinished()) {
        qvhooks::WaitStep();
        if (reply->isFinished())
            break;
        if (clock.elapsed() > options.timeoutMs) {
            timedOut = true;
            reply->abort();
            break;
        }
        if (qvhooks::StopRequested() || (options.stopRequested && options.stopRequested())) {
            stopped = true;
            reply->abort();
            break;
        }
    }
    if (!timedOut && !stopped && !tooBig && !refused)
        drain();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (timedOut)
        result.error = QStringLiteral("No complete answer within %1 seconds").arg(options.timeoutMs / 1000);
    else if (stopped)
        result.error = QStringLiteral("Stopped");
    else if (tooBig)
        result.error = QStringLiteral("The answer is larger than %1 bytes").arg(options.maxBytes);
    else if (refused)
        ;  // already said
    else if (result.status >= 400)
        // An answer came: its status says more than the transfer error.
        result.error = QStringLiteral("The server answered %1 %2")
                           .arg(result.status)
                           .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                           .trimmed();
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (result.status < 200 || result.status > 299)
        result.error = QStringLiteral("The server answered %1").arg(result.status);
    else if (announced > 0 && announced != result.bytes)
        result.error = QStringLiteral("The answer was cut short");
    else
        result.ok = true;
    delete reply;
    return result;
}

THttpResult GetText(const QUrl &url, QByteArray &body, const THttpOptions &options)
{
    body.clear();
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    return Get(url, buffer, options);
}

}  // namespace qvhttp

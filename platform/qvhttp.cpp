/*
 * Performs a bounded HTTP GET by pumping the event loop rather than blocking. Get builds its own
 * network manager and connects the reply's redirect, header and data signals to local lambdas that
 * track the idle clock, the size cap and writes to the sink. It then loops on the suite's wait
 * step until the reply finishes, goes idle past the time-out or a stop is asked. Each ending of
 * our own aborts the reply, and one ordered chain of checks turns the flags into either ok or a
 * single error. GetText is Get into a memory buffer.
 */
#include "qvhttp.h"

#include "qvhooks.h"
#include "qvresourcestrings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qvhttp {

using qvlocalizer::Text;
namespace RS = qvresourcestrings;

bool IsWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Both the scheme test and a non-empty host are required, so a file or ftp URL, or an http URL
    // without a host, is refused.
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

// A time in milliseconds as whole seconds ("120 seconds", "1 second"), or
// tenths below ten seconds ("0.3 seconds").
QString secondsText(int ms)
{
    if (ms == 1000)
        return Text(RS::_QV1Second);
    // Examples: 1000 gives the one-second text, 120000 gives 120, 12500 gives 12 (whole seconds
    // from ten up), 300 gives 0.3.
    if (ms >= 10000 || ms % 1000 == 0)
        return Text(RS::_QVNSeconds).arg(ms / 1000);
    return Text(RS::_QVNSeconds).arg(ms / 1000.0, 0, 'f', 1);
}

}  // namespace

THttpResult Get(const QUrl &url, QIODevice &sink, const THttpOptions &options)
{
    THttpResult result;
    if (!IsWebUrl(url)) {
        result.error = Text(RS::_QVOnlyWebAddressesFetched).arg(url.toDisplayString());
        return result;
    }
    QNetworkAccessManager manager;
    // Loopback targets always bypass the proxy; a port string that does not parse becomes port 0.
    if (!options.proxyServer.isEmpty() && !isLoopback(url)) {
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options.proxyServer,
                                       quint16(options.proxyPort.toUInt())));
    } else {
        manager.setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(url);
    // With the user-verified policy Qt follows a redirect only after redirectAllowed is emitted,
    // which lets each target be checked first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = manager.get(request);

    // Anything from the server (an answer's head, a redirect, body bytes)
    // restarts the idle time.
    QElapsedTimer steady;
    steady.start();
    // An injected clock replaces the steady timer, so the idle test can be driven without real
    // waiting.
    const auto now = [&] { return options.clock ? options.clock() : steady.elapsed(); };
    qint64 lastArrival = now();
    bool answered = false;
    auto arrived = [&] {
        answered = true;
        lastArrival = now();
    };
    bool refused = false;
    auto refuseRedirect = [&](const QUrl &to) {
        refused = true;
        result.error = Text(RS::_QVRedirectedNotWeb).arg(to.toDisplayString());
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &to) {
        arrived();
        if (IsWebUrl(to)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            refuseRedirect(to);
            // Aborting finishes the reply, so the wait loop below ends at its next check.
            reply->abort();
        }
    });
    bool failedWrite = false;
    auto refuseSize = [&] {
        result.tooBig = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        arrived();
        // A length announced beyond the cap is refused before any of it comes.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > options.maxBytes)
            refuseSize();
    });
    auto drain = [&] {
        // Once refused or failed, later calls read nothing more, so no further bytes reach the
        // sink.
        if (result.tooBig || failedWrite)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        arrived();
        result.bytes += chunk.size();
        // The count is raised before writing, so a chunk that would pass maxBytes is never
        // written: with a cap of 100 and 90 bytes in, a 20-byte chunk makes 110 and aborts.
        if (result.bytes > options.maxBytes) {
            refuseSize();
            return;
        }
        if (sink.write(chunk) != chunk.size()) {
            failedWrite = true;
            reply->abort();
            return;
        }
        if (options.onProgress) {
            const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // A missing or zero Content-Length is reported to the callback as -1.
            options.onProgress(result.bytes, total > 0 ? total : -1);
        }
    };
    QObject::connect(reply, &QIODevice::readyRead, reply, drain);

    bool timedOut = false;
    bool stopped = false;
    while (!reply->isFinished()) {
        qvhooks::WaitStep();
        if (reply->isFinished())
            break;
        // Idle, not total, time: with timeoutMs 40000 and the last arrival at 5000 ms, the
        // transfer aborts once the clock passes 45000, however long it has run.
        if (now() - lastArrival > options.timeoutMs) {
            timedOut = true;
            reply->abort();
            break;
        }
        // The caller's question is asked only when the suite's says no; either one ends the
        // transfer as stopped.
        if (qvhooks::StopRequested() || (options.stopRequested && options.stopRequested())) {
            stopped = true;
            reply->abort();
            break;
        }
    }
    // Bytes still buffered when the reply finished are read here, unless a time-out, stop, size
    // refusal or redirect refusal ended it.
    if (!timedOut && !stopped && !result.tooBig && !refused)
        drain();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Qt refuses a redirect to another scheme itself, before our check sees
    // it, with words of its own.
    if (!refused && reply->error() == QNetworkReply::ProtocolUnknownError && result.status >= 300 &&
        result.status <= 399)
        refuseRedirect(url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location")))));
    // Only the first matching case sets the error, so a time-out outranks a stop, size, write or
    // status failure; a time-out with no sign at all from the server gets the no-answer text.
    if (timedOut && !answered)
        result.error = Text(RS::_QVNoAnswerWithin).arg(secondsText(options.timeoutMs));
    else if (timedOut)
        result.error = Text(RS::_QVDownloadStalled)
                           .arg(secondsText(options.timeoutMs), QString::number(result.bytes),
                                announced > 0 ? QString::number(announced) : QStringLiteral("?"));
    else if (stopped)
        result.error = Text(RS::_QVStopped);
    else if (result.tooBig)
        result.error = Text(RS::_QVAnswerLargerThan).arg(options.maxBytes);
    else if (failedWrite)
        result.error = Text(RS::_QVAnswerNotWritten).arg(sink.errorString());
    else if (refused)
        ;  // already said
    else if (result.status >= 400)
        // An answer came: its status says more than the transfer error.
        result.error = Text(RS::_QVServerAnswered)
                           .arg(QString::number(result.status) + u' ' +
                                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                    .toString())
                           .trimmed();
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (result.status < 200 || result.status > 299)
        result.error = Text(RS::_QVServerAnswered).arg(result.status);
    else if (announced > 0 && announced != result.bytes)
        result.error = Text(RS::_QVAnswerCutShort);
    else
        result.ok = true;
    // The reply is deleted while the manager and the locals captured by its connected lambdas are
    // still alive.
    delete reply;
    return result;
}

THttpResult GetText(const QUrl &url, QByteArray &body, const THttpOptions &options)
{
    // Clearing first leaves body holding only this answer's bytes, which may be partial when the
    // result is not ok.
    body.clear();
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    return Get(url, buffer, options);
}

}  // namespace qvhttp

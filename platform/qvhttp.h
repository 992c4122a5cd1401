#pragma once
// One HTTP GET on the GUI thread: http and https only (redirects too, at most
// five, never to another scheme), an idle time-out and a size cap. The wait
// runs the event loop through the suite's wait step and ends early on a stop
// request (qvhooks, or the caller's own).

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;

namespace qvhttp {

struct THttpOptions {
    QString proxyServer;  // empty: no proxy
    QString proxyPort;
    // The transfer ends when nothing arrives for this long: no answer yet, or
    // a body that stalled. A slow body that keeps arriving is waited for.
    int timeoutMs = 40000;
    // A larger answer (announced or received) is refused.
    qint64 maxBytes = 256LL * 1024 * 1024;
    // Bytes received so far and the announced length (-1 when unknown).
    std::function<void(qint64 received, qint64 total)> onProgress;
    // Asked at every wait step besides the suite's stop question: true ends
    // the transfer as stopped.
    std::function<bool()> stopRequested;
    // The clock the idle time is measured with, in ms (by default a steady
    // clock of the transfer's own).
    std::function<qint64()> clock;
};

struct THttpResult {
    bool ok = false;       // a 2xx answer whose whole body arrived
    int status = 0;        // HTTP status, 0 when none came
    QString error;         // why it failed, for messages and logs
    qint64 bytes = 0;      // body bytes received
    bool tooBig = false;   // refused for passing maxBytes
};

// True for http and https URLs with a host.
bool IsWebUrl(const QUrl &url);

// GETs url and writes the body into sink (opened for writing).
THttpResult Get(const QUrl &url, QIODevice &sink, const THttpOptions &options);

// GETs url into memory (bounded by maxBytes).
THttpResult GetText(const QUrl &url, QByteArray &body, const THttpOptions &options);

}  // namespace qvhttp

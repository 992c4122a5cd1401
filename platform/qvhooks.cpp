/*
 * Default hooks until runtime units install theirs: a wait step that pumps events for at most
 * about 20 ms (or just sleeps without an application), never a stop, no log and no user folder.
 */
#include "qvhooks.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace qvhooks {

std::function<void()> WaitStep = [] {
    if (!QCoreApplication::instance()) {
        QThread::msleep(20);
        return;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(20);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
};

std::function<bool()> StopRequested = [] { return false; };

std::function<void(const QString &)> Log = [](const QString &) {};

std::function<QString()> UserFolder = [] { return QString(); };

}  // namespace qvhooks

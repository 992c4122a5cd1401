#include "Int64Memory.h"

#include <QFile>

#include <algorithm>

namespace Int64Memory {

namespace {

// The value of a "<name>:  <n> kB" line of the system's memory figures, in
// bytes; false when the text has no such line.
bool figure(const QByteArray &meminfo, const QByteArray &name, quint64 &bytes)
{
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith(QByteArray(name + ':')))
            continue;
        QByteArray value = line.mid(name.size() + 1).trimmed();
        const bool inKB = value.endsWith(" kB");
        if (inKB)
            value.chop(3);
        bool ok = false;
        bytes = value.trimmed().toULongLong(&ok) * (inKB ? 1024 : 1);
        return ok;
    }
    return false;
}

}  // namespace

bool GetMemoryStatus64(TMemoryStatusEx &status, const QString &meminfoFile)
{
    if (status.dwLength < 56)
        return false;
    QFile file(meminfoFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray meminfo = file.read(64 * 1024);
    quint64 total = 0, available = 0, swapTotal = 0, swapFree = 0;
    // What the system says a program can have without swapping: free memory
    // and the caches it can drop at once, not free memory and buffers.
    if (!figure(meminfo, "MemTotal", total) || !figure(meminfo, "MemAvailable", available))
        return false;
    figure(meminfo, "SwapTotal", swapTotal);
    figure(meminfo, "SwapFree", swapFree);
    const quint32 length = status.dwLength;
    status = TMemoryStatusEx{};
    status.dwLength = length;
    status.ullTotalPhys = total;
    status.ullAvailPhys = std::min(available, total);
    status.ullTotalPageFile = status.ullTotalPhys + swapTotal;
    status.ullAvailPageFile = status.ullAvailPhys + swapFree;
    status.ullTotalVirtual = status.ullTotalPageFile;
    status.ullAvailVirtual = status.ullAvailPageFile;
    if (status.ullTotalPhys > 0)
        status.dwMemoryLoad = quint32(100 - status.ullAvailPhys * 100 / status.ullTotalPhys);
    return true;
}

}  // namespace Int64Memory

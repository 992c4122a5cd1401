#pragma once
// Memory status of the machine with 64-bit sizes.

#include <QString>

namespace Int64Memory {

struct TMemoryStatusEx {
    quint32 dwLength = 64;
    quint32 dwMemoryLoad = 0;  // percent of physical memory in use
    quint64 ullTotalPhys = 0;
    quint64 ullAvailPhys = 0;
    quint64 ullTotalPageFile = 0;
    quint64 ullAvailPageFile = 0;
    quint64 ullTotalVirtual = 0;
    quint64 ullAvailVirtual = 0;
    quint64 ullAvailExtendedVirtual = 0;
};

// Fills the record from the system's memory figures (meminfoFile, in the
// form of /proc/meminfo): the available memory is what the system says a
// program can have without swapping (MemAvailable). False when the length
// field is below 56 or the figures cannot be read.
bool GetMemoryStatus64(TMemoryStatusEx &status,
                       const QString &meminfoFile = QStringLiteral("/proc/meminfo"));

}  // namespace Int64Memory

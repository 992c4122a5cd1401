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

// Fills the record from the system; false when its length field is below 56
// or the system cannot tell.
bool GetMemoryStatus64(TMemoryStatusEx &status);

}  // namespace Int64Memory

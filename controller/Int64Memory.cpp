#include "Int64Memory.h"

#include <sys/sysinfo.h>

namespace Int64Memory {

bool GetMemoryStatus64(TMemoryStatusEx &status)
{
    if (status.dwLength < 56)
        return false;
    struct sysinfo si {};
    if (sysinfo(&si) != 0)
        return false;
    const quint64 unit = si.mem_unit ? si.mem_unit : 1;
    const quint32 length = status.dwLength;
    status = TMemoryStatusEx{};
    status.dwLength = length;
    status.ullTotalPhys = quint64(si.totalram) * unit;
    // Free memory plus buffers is what a program can have without swapping.
    status.ullAvailPhys = (quint64(si.freeram) + quint64(si.bufferram)) * unit;
    if (status.ullAvailPhys > status.ullTotalPhys)
        status.ullAvailPhys = status.ullTotalPhys;
    status.ullTotalPageFile = status.ullTotalPhys + quint64(si.totalswap) * unit;
    status.ullAvailPageFile = status.ullAvailPhys + quint64(si.freeswap) * unit;
    status.ullTotalVirtual = status.ullTotalPageFile;
    status.ullAvailVirtual = status.ullAvailPageFile;
    if (status.ullTotalPhys > 0)
        status.dwMemoryLoad = quint32(100 - status.ullAvailPhys * 100 / status.ullTotalPhys);
    return true;
}

}  // namespace Int64Memory

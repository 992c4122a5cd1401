#include "XLSLargeMemory.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace XLSLargeMemory {

namespace {
constexpr size_t HugePage = size_t(2) << 20;
}

void *AllocateLargeTable(size_t bytes)
{
    if (bytes < HugePage)
        return ::operator new(bytes);
    const size_t rounded = (bytes + HugePage - 1) & ~(HugePage - 1);
    void *table = std::aligned_alloc(HugePage, rounded);
    if (!table)
        throw std::bad_alloc();
    // Only a hint: without huge pages the table works the same.
    madvise(table, rounded, MADV_HUGEPAGE);
    return table;
}

void FreeLargeTable(void *table, size_t bytes) noexcept
{
    if (bytes < HugePage)
        ::operator delete(table);
    else
        std::free(table);
}

}  // namespace XLSLargeMemory

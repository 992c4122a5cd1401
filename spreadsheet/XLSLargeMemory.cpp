#include "XLSLargeMemory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace XLSLargeMemory {

namespace {

constexpr size_t HugePage = size_t(2) << 20;

size_t RoundedToHugePages(size_t bytes) { return (bytes + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void *AllocateLargeTable(size_t bytes)
{
    if (bytes < HugePage)
        return ::operator new(bytes);
    // Mapped apart from the heap on a huge-page boundary, so that it can
    // lie on huge pages and goes back to the system whole when freed.
    const size_t rounded = RoundedToHugePages(bytes);
    void *mapped = mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t table = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (table > start)
        munmap(mapped, table - start);
    if (const size_t after = start + HugePage - table)
        munmap(reinterpret_cast<void *>(table + rounded), after);
    // Only a hint: without huge pages the table works the same.
    madvise(reinterpret_cast<void *>(table), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(table);
}

void FreeLargeTable(void *table, size_t bytes) noexcept
{
    if (bytes < HugePage)
        ::operator delete(table);
    else
        munmap(table, RoundedToHugePages(bytes));
}

}  // namespace XLSLargeMemory

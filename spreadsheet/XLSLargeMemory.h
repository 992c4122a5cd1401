#pragma once
// Memory for the large tables of a workbook: a sheet of a million rows or a
// table of a million texts.
//
// A table read at random places goes on huge pages where the system grants
// them, so that a lookup costs one access to memory and not a walk of the
// page tables as well. Small runs of items (the cells of one row) come from
// a few large blocks instead of one allocation each.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace XLSLargeMemory {

// Freed with the size it was asked with. Tables under one huge page are
// ordinary allocations.
void *AllocateLargeTable(size_t bytes);
void FreeLargeTable(void *table, size_t bytes) noexcept;

template <typename T>
struct TLargeTableAllocator {
    using value_type = T;
    TLargeTableAllocator() = default;
    template <typename U>
    TLargeTableAllocator(const TLargeTableAllocator<U> &) noexcept {}
    T *allocate(size_t n) { return static_cast<T *>(AllocateLargeTable(n * sizeof(T))); }
    void deallocate(T *p, size_t n) noexcept { FreeLargeTable(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const TLargeTableAllocator<U> &) const noexcept { return true; }
};

// Runs of at most MaxRun items, cut from blocks that double in size from a
// few pages up to a huge page. A run given back goes to the next ask of its
// size; the blocks are freed with the pool.
template <typename T, size_t MaxRun>
class TRunPool {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) >= sizeof(void *));

public:
    TRunPool() = default;
    TRunPool(const TRunPool &) = delete;
    TRunPool &operator=(const TRunPool &) = delete;

    // A run of n items (1..MaxRun), their contents unset.
    T *Take(size_t n)
    {
        if (FReturned)
            if (T *run = FReturned[n]) {
                FReturned[n] = NextOf(run);
                return run;
            }
        if (FLeft < n) {
            const size_t items = std::max(n, std::min(LargestBlock, FirstBlock << FBlocks.size()));
            FBlocks.emplace_back(static_cast<T *>(AllocateLargeTable(items * sizeof(T))), TFree{items});
            FNext = FBlocks.back().get();
            FLeft = items;
        }
        T *run = FNext;
        FNext += n;
        FLeft -= n;
        return run;
    }
    void GiveBack(T *run, size_t n)
    {
        // The lists of runs given back are made with the first run given
        // back: a pool that only takes costs its blocks alone.
        if (!FReturned)
            FReturned = std::make_unique<T *[]>(MaxRun + 1);
        SetNext(run, FReturned[n]);
        FReturned[n] = run;
    }

private:
    // A run given back holds the next one of its size in its first bytes.
    static T *NextOf(const T *run)
    {
        T *next = nullptr;
        std::memcpy(static_cast<void *>(&next), static_cast<const void *>(run), sizeof next);
        return next;
    }
    static void SetNext(T *run, T *next)
    {
        std::memcpy(static_cast<void *>(run), static_cast<const void *>(&next), sizeof next);
    }

    // The first block is small (a sheet with a few cells), the later ones
    // double.
    static constexpr size_t FirstBlock = 1024 / sizeof(T);
    static constexpr size_t LargestBlock = (size_t(2) << 20) / sizeof(T);
    struct TFree {
        size_t Items = 0;
        void operator()(T *block) const noexcept { FreeLargeTable(block, Items * sizeof(T)); }
    };
    std::vector<std::unique_ptr<T, TFree>> FBlocks;
    T *FNext = nullptr;
    size_t FLeft = 0;  // items left in the last block
    std::unique_ptr<T *[]> FReturned;  // the runs given back, a list per size
};

}  // namespace XLSLargeMemory

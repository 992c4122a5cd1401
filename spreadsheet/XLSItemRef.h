#pragma once
// The counted handle of the workbook's items (cells, rows, columns,
// comments): an item lives while a handle or its list holds it, so no
// order of calls leaves a handle to freed memory.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace XLSItemRef {

// The base of a counted item: handles count it and free it with the last.
class TCounted {
public:
    TCounted(const TCounted &) = delete;
    TCounted &operator=(const TCounted &) = delete;

protected:
    TCounted() = default;
    virtual ~TCounted() = default;

private:
    int FRefCount = 0;
    template <typename>
    friend class TItemRef;
};

template <typename T>
class TItemRef {
public:
    TItemRef() = default;
    TItemRef(std::nullptr_t) {}
    explicit TItemRef(T *item) : P(item) { Retain(); }
    TItemRef(const TItemRef &other) : P(other.P) { Retain(); }
    TItemRef(TItemRef &&other) noexcept : P(std::exchange(other.P, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    TItemRef(const TItemRef<U> &other) : P(other.get())
    {
        Retain();
    }
    ~TItemRef() { Release(); }
    TItemRef &operator=(TItemRef other) noexcept
    {
        std::swap(P, other.P);
        return *this;
    }

    T *get() const { return P; }
    T *operator->() const { return P; }
    T &operator*() const { return *P; }
    explicit operator bool() const { return P != nullptr; }
    bool operator==(const TItemRef &other) const { return P == other.P; }
    bool operator==(const T *other) const { return P == other; }

private:
    void Retain()
    {
        if (P)
            ++static_cast<TCounted *>(P)->FRefCount;
    }
    void Release()
    {
        if (P && --static_cast<TCounted *>(P)->FRefCount == 0)
            delete static_cast<TCounted *>(P);
    }
    T *P = nullptr;
};

// The handle of an item known to be of type T.
template <typename T, typename U>
TItemRef<T> ItemCast(const TItemRef<U> &item)
{
    return TItemRef<T>(static_cast<T *>(item.get()));
}

}  // namespace XLSItemRef

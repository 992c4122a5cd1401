#pragma once
// Small lists of the workbook library: a list of byte strings, a stack of
// pointers and a stack of byte strings.

#include <QByteArray>
#include <QList>

namespace XLSLists {

struct TAnsiStringListItem {
    QByteArray S;
};

// A list of byte strings.
class TAnsiStringList {
public:
    virtual ~TAnsiStringList() = default;

    qint64 Count() const { return FItems.size(); }
    // Item i; an empty string when i is out of range.
    QByteArray Item(qint64 index) const;
    QByteArray operator[](qint64 index) const { return Item(index); }
    // Appends s and returns the new count (not the index).
    qint64 Add(const QByteArray &s);
    // Removes item i; ignored when out of range.
    void Delete(qint64 index);
    // The first item equal to s byte for byte, or -1.
    qint64 IndexOf(const QByteArray &s) const;
    void Clear() { FItems.clear(); }
    // Ascending by a locale-aware, case-sensitive comparison of the texts
    // (bytes read in the workbook code page).
    void Sort();

protected:
    QList<TAnsiStringListItem> FItems;
};

// A list of pointers taken from one end; what "one end" is belongs to the
// subclass.
class TOrderedList {
public:
    virtual ~TOrderedList() = default;

    qint64 Count() const { return FList.size(); }
    bool AtLeast(qint64 count) const { return FList.size() >= count; }
    void *Push(void *item);
    // The last item, removed; nullptr on an empty list.
    void *Pop() { return PopItem(); }
    // The last item; nullptr on an empty list.
    void *Peek() { return PeekItem(); }

protected:
    virtual void PushItem(void *item) = 0;
    virtual void *PopItem();
    virtual void *PeekItem();

    QList<void *> FList;
};

class TStack : public TOrderedList {
protected:
    void PushItem(void *item) override;
};

// A stack of byte strings.
class TStringStack : public TAnsiStringList {
public:
    void Push(const QByteArray &s) { Add(s); }
    // The last item, removed; empty on an empty stack.
    QByteArray Pop();
    // The last item; empty on an empty stack.
    QByteArray Peek() const;
    bool AtLeast(qint64 count) const { return Count() >= count; }
};

}  // namespace XLSLists

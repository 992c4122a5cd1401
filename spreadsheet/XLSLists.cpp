/*
 * Keeps byte strings and pointers in QList storage and offers them as lists and stacks.
 * TStringStack pushes through Add, so Pop and Peek work on the end of the same FItems that the
 * list methods index. TOrderedList::Push goes through the virtual PushItem; TStack appends there,
 * and PopItem and PeekItem take the last element, so a TStack returns items last in, first out.
 */
#include "XLSLists.h"

#include "XLSBase.h"

#include <QString>

#include <algorithm>

namespace XLSLists {

QByteArray TAnsiStringList::Item(qint64 index) const
{
    if (index < 0 || index >= FItems.size())
        return {};
    return FItems.at(index).S;
}

qint64 TAnsiStringList::Add(const QByteArray &s)
{
    FItems.append(TAnsiStringListItem{s});
    // The count after appending is the new item's index plus one, so the first Add returns 1.
    return FItems.size();
}

void TAnsiStringList::Delete(qint64 index)
{
    if (index >= 0 && index < FItems.size())
        FItems.removeAt(index);
}

qint64 TAnsiStringList::IndexOf(const QByteArray &s) const
{
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (FItems.at(i).S == s)
            return i;
    }
    return -1;
}

void TAnsiStringList::Sort()
{
    // A stable sort keeps texts that compare equal in their insertion order; both texts are
    // converted from the code page on every comparison.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TAnsiStringListItem &a, const TAnsiStringListItem &b) {
                         return QString::localeAwareCompare(XLSBase::CodePageToWide(a.S),
                                                            XLSBase::CodePageToWide(b.S)) < 0;
                     });
}

void *TOrderedList::Push(void *item)
{
    PushItem(item);
    return item;
}

void *TOrderedList::PopItem()
{
    if (FList.isEmpty())
        return nullptr;
    return FList.takeLast();
}

void *TOrderedList::PeekItem()
{
    if (FList.isEmpty())
        return nullptr;
    return FList.last();
}

void TStack::PushItem(void *item)
{
    FList.append(item);
}

QByteArray TStringStack::Pop()
{
    if (FItems.isEmpty())
        return {};
    return FItems.takeLast().S;
}

QByteArray TStringStack::Peek() const
{
    if (FItems.isEmpty())
        return {};
    return FItems.last().S;
}

}  // namespace XLSLists

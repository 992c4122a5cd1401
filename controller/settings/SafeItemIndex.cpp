/*
 * Both overloads share one range check, and neither calls the box at all when it has no items.
 */
#include "SafeItemIndex.h"

#include <QComboBox>
#include <QListWidget>

namespace SafeItemIndex {

namespace {

int safeIndex(int index, int count)
{
    // With 3 items, index 3 or -1 gives 0, and index 2 stays 2.
    return index >= 0 && index < count ? index : 0;
}

}  // namespace

void SetItemIndexSafely(QListWidget *box, int index)
{
    if (box->count() > 0)
        box->setCurrentRow(safeIndex(index, box->count()));
}

void SetItemIndexSafely(QComboBox *box, int index)
{
    if (box->count() > 0)
        box->setCurrentIndex(safeIndex(index, box->count()));
}

}  // namespace SafeItemIndex

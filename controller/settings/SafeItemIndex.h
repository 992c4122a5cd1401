#pragma once
// Selecting an item of a list or combo box by an index that may be out of
// range: an index inside the items is selected; one outside selects the
// first item when there are items and changes nothing when there are none.

class QComboBox;
class QListWidget;

namespace SafeItemIndex {

void SetItemIndexSafely(QListWidget *box, int index);
void SetItemIndexSafely(QComboBox *box, int index);

}  // namespace SafeItemIndex

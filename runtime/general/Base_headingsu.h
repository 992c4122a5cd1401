#pragma once
// The standard column headings of every list type: how many each type has,
// their rows, the texts they are captioned with and the list types' names.

#include "Wdef_grid.h"

#include <QList>
#include <QString>

namespace Base_headingsu {

constexpr int ListTypeCount = 35;

// The standard heading count of a list type 0 to 34 (0 outside).
int StandardHeadingCount(Wdef::list_type listType);

// The standard heading rows of a list type: types 6, 7, 8, 9 and 23 share
// those of type 0; types without a table of their own get none. Each row's
// hint and caption are the text of its text_number.
QList<Wdef::grid_head_type32> StandardHeadings(Wdef::list_type listType);

// The name of a list type, as the customised headings file is named.
QString list_type_as_string(Wdef::list_type listType);

}  // namespace Base_headingsu

namespace Base_heading_consts {

// The standard heading text number n (from 1); empty outside.
QString WideHStringFromN(int n);

}  // namespace Base_heading_consts

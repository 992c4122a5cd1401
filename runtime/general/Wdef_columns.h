#pragma once
// What the grid's column dialog and its spreadsheet export share about the
// column headings: the labels of the column statistics, the calculator's
// function names, moving headings about and comparing them. (List-type
// names and the customised headings file: Base_headingsu, headingsU.)

#include "Wdef_grid.h"

#include <QString>
#include <QStringList>

namespace Wdef {

// Labels of the column statistics rows: entries 0..4 the basic measures,
// every later entry one plot division. %1 is the division (entry - 4), %2
// the number of divisions.
QString TBaseDescriptivesStrings(int entry, int divisions);

// The calculator's words: 0..7 the standard functions (pi, cumulative,
// square root, exponential, sine, cosine, log, squared), 8 a column
// reference, 9 a reference to one row of a column.
extern const QStringList maths_functions;

// Set when a computed column was deleted: the owner's formula parser must
// forget it.
extern bool UpdateParser;

// Swaps headings i and j (display places); nothing when either is out of
// range.
void ExchangeTwoHeadings(TGrid_header_array &headings, int i, int j);
// Moves heading i into place j by swapping the two.
void ReorderTwoHeadings(TGrid_header_array &headings, int i, int j);

// True when the two heading sets hold the same headings, field by field.
bool SameHeadings(const TGrid_header_array &a, const TGrid_header_array &b);

}  // namespace Wdef

#pragma once
// A synthetic owner for the grid: deterministic rows, some Arabic and
// Hebrew lines, some plots, and a log of what the grid asked.

#include "MultiPurposeDrawgridU.h"

#include <QList>
#include <QPair>

// Owner columns: 0 row number, 1 word, 2 frequency, 3 key-word-in-context
// line, 4 plot.
class TSyntheticOwner {
public:
    explicit TSyntheticOwner(MultiPurposeDrawgridU::TMultiOutputGrid &grid, int rows);

    // The heading of each display column (display order); owner_column of
    // each says which owner column it shows.
    Wdef::TGrid_header_array headers;
    int rows;
    QList<QPair<int, int>> asked;  // (ACol, ARow) of every OnData call
    QList<int> sorted;             // owner columns OnSort was given
    int askedWhileBusy = 0;
    QString (*lineOf)(int row) = &DefaultLine;

    static QString DefaultLine(int row);

private:
    MultiPurposeDrawgridU::TMultiOutputGrid &grid;
};

// Shows the grid offscreen with a size and lays it out; Pronto set.
void ShowGrid(MultiPurposeDrawgridU::TMultiOutputGrid &grid, int width = 600, int height = 300);

#pragma once
// The synthetic owner the grid benchmarks hang a grid on: headings
// "Column 0", "Column 1", ... that the benchmark shapes, and cells it makes.
// The heading row (row 0) shows the captions when asked to.

#include "MultiPurposeDrawgridU.h"

#include <QString>

// Headings of columns columns; shape(c, h) sets what differs per column.
template <typename Shape>
Wdef::TGrid_header_array BenchHeadings(int columns, Shape shape)
{
    Wdef::TGrid_header_array headers;
    for (int c = 0; c < columns; ++c) {
        Wdef::grid_head_type32 h;
        h.owner_column = qint16(c);
        h.caption = QStringLiteral("Column %1").arg(c);
        shape(c, h);
        headers.append(h);
    }
    return headers;
}

// Hooks grid to headers (which must outlive it): every cell gets its
// column's heading, the heading row its caption (with captions) or nothing,
// and a data row's cell(col, row, d) fills the rest.
template <typename Cell>
void AttachBenchOwner(MultiPurposeDrawgridU::TMultiOutputGrid &grid,
                      const Wdef::TGrid_header_array &headers, bool captions, Cell cell)
{
    using MultiPurposeDrawgridU::TMultiOutputGrid;
    grid.OnGridHeaders = [&headers](TMultiOutputGrid *) { return headers; };
    grid.OnData = [&headers, captions, cell](TMultiOutputGrid *, int col, int row,
                                             Wdef::drawgrid_data_rec &d) {
        if (col < 0 || col >= headers.size())
            return;
        d.head = headers[col];
        if (row <= 0) {
            if (captions)
                d.text = headers[col].caption;
            return;
        }
        cell(col, row, d);
    };
}

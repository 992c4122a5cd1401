/*
 * Builds five headings in a fixed display order (row number, word, frequency, key-word-in-context
 * line, plot), each showing the owner column of its own index, and wires the grid's callbacks to
 * them. OnGridHeaders hands back headers. OnData logs each request in asked, counts those made
 * while the grid is Busy, copies the column's heading, and fills row 0 with captions and later
 * rows with made-up content. OnSort logs the owner column and repaints. SetRowCount comes last,
 * once the callbacks are in place.
 */
#include "helper_owner.h"

#include <QApplication>

using namespace Wdef;

TSyntheticOwner::TSyntheticOwner(MultiPurposeDrawgridU::TMultiOutputGrid &g, int n)
    : rows(n), grid(g)
{
    const struct {
        alignment_type alignment;
        const char *caption;
        int width;
    } columns[] = {{al_right, "N", 40}, {al_left, "Word", 80}, {al_right, "Freq.", 70},
                   {al_concordance, "Concordance", 300}, {al_plot, "Plot", 100}};
    for (int i = 0; i < 5; ++i) {
        grid_head_type32 h;
        h.alignment = columns[i].alignment;
        h.caption = QString::fromLatin1(columns[i].caption);
        h.width_px = qint16(columns[i].width);
        h.owner_column = qint16(i);
        h.decimals = i == 2 ? 0 : 0;
        headers.append(h);
    }
    grid.OnGridHeaders = [this](MultiPurposeDrawgridU::TMultiOutputGrid *) { return headers; };
    grid.OnData = [this](MultiPurposeDrawgridU::TMultiOutputGrid *gr, int col, int row,
                         drawgrid_data_rec &d) {
        asked.append({col, row});
        if (gr->Busy())
            ++askedWhileBusy;
        if (col >= 0 && col < headers.size())
            d.head = headers[col];
        // Row 0 and anything above it get only the caption; a column outside headers gets an empty
        // string.
        if (row <= 0) {
            d.text = col >= 0 && col < headers.size() ? headers[col].caption : QString();
            return;
        }
        switch (col) {
        case 0: d.text = QString::number(row); break;
        case 1: d.text = QStringLiteral("word%1").arg(row); break;
        case 2:
            d.cell_kind = ck_number;
            // Row 3 gives 3000.5.
            d.value = 1000.0 * row + 0.5;
            break;
        case 3: {
            d.text = lineOf(row);
            // This is the 0-based index of KEY in the line, or -1 when lineOf returns a line
            // without it.
            d.hit_position = int(d.text.indexOf(QStringLiteral("KEY")));
            d.hit_length = 3;
            break;
        }
        case 4:
            d.cell_kind = ck_plot;
            d.plot.length = 100;
            d.plot.positions = {10, 50, 90};
            break;
        default: break;
        }
    };
    grid.OnSort = [this](MultiPurposeDrawgridU::TMultiOutputGrid *gr, int ownerColumn) {
        sorted.append(ownerColumn);
        gr->RenderToImage();  // a paint during the sort must not ask for cells
    };
    // The count is one row more than rows, to hold the heading row 0.
    grid.SetRowCount(rows + 1);
}

QString TSyntheticOwner::DefaultLine(int row)
{
    return QStringLiteral("left context number %1 then the KEY word and some right context").arg(row);
}

void ShowGrid(MultiPurposeDrawgridU::TMultiOutputGrid &grid, int width, int height)
{
    // The steps run in this order: resize, show, let pending events run, then set Pronto and
    // recompute widths and heights.
    grid.resize(width, height);
    grid.show();
    QApplication::processEvents();
    grid.SetPronto(true);
    grid.ReComputeWidthsAndHeights();
}

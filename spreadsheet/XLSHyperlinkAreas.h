#pragma once
// The links of a sheet that lie over areas: each kept once, however many
// cells it covers, and found for a cell through an index of the areas.

#include "XLSHyperlink.h"
#include "XLSRects.h"

#include <QString>

#include <vector>

namespace XLSHyperlink {

// A link over a rectangle of cells.
struct THyperlinkArea {
    XLSRects::TRangeRect Rect;
    QString Text;
    TCellHyperlinkType Type = hltAuto;
    QString Description;
};

// The areas in the order they were added: where two cover a cell, the one
// added later holds, as a later link record of a file does. A cell's own
// link (the cell's extra data) goes before every area.
class THyperlinkAreas {
public:
    qint64 Count() const { return qint64(FAreas.size()); }
    // Area i, 0 <= i < Count().
    const THyperlinkArea &Item(qint64 index) const { return FAreas[size_t(index)]; }

    // Adds a link over the area; an empty text adds nothing. A rectangle
    // whose first row or column lies past its last raises EXLSError
    // EXLS_BADROWCOL, a text and description that do not fit one record
    // EXLS_VALUETOOLONG naming the text; nothing is added then.
    void Add(const THyperlinkArea &area);
    // The area whose link the cell has, or nullptr.
    const THyperlinkArea *At(int row, int col) const;
    // Its index, or -1.
    qint64 IndexAt(int row, int col) const;

    // Takes the rectangle out of every area: an area around it is left as
    // up to four areas with its link.
    void Cut(const XLSRects::TRangeRect &rect);
    // What the areas cover of the block top..bottom, left..right goes (a
    // copy: goes too) to destTop, destLeft, as the block's cells do: parts
    // carried past the sheet are dropped, and a move replaces what lay
    // under its destination.
    void Shift(int top, int bottom, int left, int right, int destTop, int destLeft, bool move);
    void Clear();

private:
    // Replaces the areas (the index is made again on the next lookup).
    void Changed();
    void BuildIndex() const;

    std::vector<THyperlinkArea> FAreas;

    // A segment tree over the rows holds each area in the few nodes that
    // together span its rows; per node, the columns its areas cover, cut
    // into runs of the latest area covering them. A lookup visits the 17
    // nodes above a row, in each one run by binary search.
    struct TRun {
        quint32 Node;
        quint8 ColumnFrom;
        quint8 ColumnTo;
        qint32 Area;
    };
    mutable std::vector<TRun> FIndex;
    mutable bool FIndexValid = true;
    // The rectangle around all areas, so that most cells cost a compare.
    XLSRects::TRangeRect FBounds;
};

}  // namespace XLSHyperlink

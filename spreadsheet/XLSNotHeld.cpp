/*
 * Counts, per sheet, what a read of a workbook drops and turns those counts into one summary line
 * per sheet. Sheet entries grow on demand through At, so any Add call with a new index also
 * creates default worksheet entries for every lower index. Conditional format areas are kept as
 * they are read and only reduced to a cell count when Lines is built. That count comes from
 * CellsCovered, which sweeps the columns from left to right while a tree over row edges tracks the
 * covered rows, so overlapping areas count each cell once.
 */
#include "XLSNotHeld.h"

#include "LeBytes.h"
#include "XLSBase.h"

#include <algorithm>
#include <utility>

namespace XLSNotHeld {

namespace {

// "1 chart", "2 charts".
QString counted(int n, const char *one, const char *many)
{
    // Only exactly 1 takes the singular; every other number, 0 included, takes the plural.
    return QStringLiteral("%1 %2").arg(QString::number(n), QLatin1String(n == 1 ? one : many));
}

}  // namespace

namespace {

// The rows covered at one column while the areas over it come and go: a
// tree over the row edges of all areas, each node holding how many areas
// cover its whole span and how many of its rows are covered.
class TRowCover {
public:
    explicit TRowCover(std::vector<int> edges) : FEdges(std::move(edges))
    {
        // With under two edges there is no span, and one span still sizes the vectors so that
        // Covered can read FCovered[1].
        const size_t spans = FEdges.size() > 1 ? FEdges.size() - 1 : 1;
        // A tree rooted at node 1, with children 2n and 2n+1, needs at most 4 nodes per span.
        FCount.assign(4 * spans, 0);
        FCovered.assign(4 * spans, 0);
    }
    // An area over rows from..to (to + 1 as an edge) comes (+1) or goes (-1).
    void Change(int from, int toEdge, int by)
    {
        // Every from and toEdge passed in is itself an edge, so lower_bound finds its exact index;
        // with edges {1,4,6}, rows 4..5 give l = 1 and r = 2, the one span covering rows 4 and 5.
        const int l = int(std::lower_bound(FEdges.begin(), FEdges.end(), from) - FEdges.begin());
        const int r = int(std::lower_bound(FEdges.begin(), FEdges.end(), toEdge) - FEdges.begin());
        if (l < r)
            change(1, 0, int(FEdges.size()) - 1, l, r, by);
    }
    // Node 1 spans all edges, so its value is the number of rows covered at the current column.
    qint64 Covered() const { return FCovered[1]; }

private:
    // Node over the spans lo..hi-1 (edges lo..hi).
    void change(size_t node, int lo, int hi, int l, int r, int by)
    {
        if (r <= lo || hi <= l)
            return;
        // A fully covered node only counts the area and does not descend; a later -1 for the same
        // rows reaches the same nodes, so the counts cancel exactly.
        if (l <= lo && hi <= r) {
            FCount[node] += by;
        } else {
            const int mid = (lo + hi) / 2;
            change(2 * node, lo, mid, l, r, by);
            change(2 * node + 1, mid, hi, l, r, by);
        }
        // A node covered by an area counts all its rows (edges 1 and 4 give 3); otherwise it sums
        // its children, and a leaf with no area covers nothing.
        FCovered[node] = FCount[node] > 0 ? FEdges[size_t(hi)] - FEdges[size_t(lo)]
                         : hi - lo > 1    ? FCovered[2 * node] + FCovered[2 * node + 1]
                                          : 0;
    }

    std::vector<int> FEdges;
    std::vector<int> FCount;
    std::vector<qint64> FCovered;
};

}  // namespace

// Taken by value, so swapping reversed corners leaves the caller's areas unchanged.
qint64 CellsCovered(std::vector<XLSRects::TRangeRect> areas)
{
    std::vector<int> rowEdges;
    for (XLSRects::TRangeRect &a : areas) {
        if (a.RowFrom > a.RowTo)
            std::swap(a.RowFrom, a.RowTo);
        if (a.ColumnFrom > a.ColumnTo)
            std::swap(a.ColumnFrom, a.ColumnTo);
        rowEdges.push_back(a.RowFrom);
        // Edges are half-open: an area over rows 1..2 ends at edge 3.
        rowEdges.push_back(a.RowTo + 1);
    }
    // Without areas no tree is built.
    if (areas.empty())
        return 0;
    std::sort(rowEdges.begin(), rowEdges.end());
    // Removing duplicates gives every span a positive width.
    rowEdges.erase(std::unique(rowEdges.begin(), rowEdges.end()), rowEdges.end());
    // Column by column from left to right, each area comes at its first
    // column and goes after its last: every area is met twice.
    struct TEvent {
        int Column;
        int By;
        // Points into areas, which is not resized after this, so the pointers stay valid.
        const XLSRects::TRangeRect *Area;
    };
    std::vector<TEvent> events;
    events.reserve(2 * areas.size());
    for (const XLSRects::TRangeRect &a : areas) {
        events.push_back({a.ColumnFrom, 1, &a});
        events.push_back({a.ColumnTo + 1, -1, &a});
    }
    // Order within one column does not matter, since all its events are applied before coverage is
    // measured.
    std::sort(events.begin(), events.end(), [](const TEvent &x, const TEvent &y) { return x.Column < y.Column; });
    TRowCover rows(std::move(rowEdges));
    qint64 cells = 0;
    for (size_t i = 0; i < events.size();) {
        const int column = events[i].Column;
        for (; i < events.size() && events[i].Column == column; ++i)
            rows.Change(events[i].Area->RowFrom, events[i].Area->RowTo + 1, events[i].By);
        // Coverage holds until the next event column. Rows 1..2 over columns 1..3 and rows 2..3
        // over column 2 give 2 + 3 + 2 = 7, which is 6 + 2 cells minus the one shared cell.
        if (i < events.size())
            cells += rows.Covered() * (events[i].Column - column);
    }
    return cells;
}

TNotHeld::TSheet &TNotHeld::At(int sheet)
{
    // Creates default entries, with Kind skWorksheet, up to the index asked for.
    if (size_t(sheet) >= FSheets.size())
        FSheets.resize(size_t(sheet) + 1);
    return FSheets[size_t(sheet)];
}

void TNotHeld::SetSheetKind(int sheet, quint8 kind)
{
    At(sheet).Kind = kind;
}

bool TNotHeld::LeftOut(int sheet) const
{
    // A sheet never given a kind is not left out.
    if (sheet < 0 || size_t(sheet) >= FSheets.size())
        return false;
    const quint8 kind = FSheets[size_t(sheet)].Kind;
    return kind == skChartSheet || kind == skModuleSheet;
}

bool TNotHeld::Empty() const
{
    return std::all_of(FSheets.cbegin(), FSheets.cend(), [](const TSheet &s) {
        // A sheet counts as empty only when it is a plain worksheet and every picture it met was
        // kept.
        return s.Kind == skWorksheet && s.Charts == 0 && s.Shapes == 0 && s.PicturesSeen <= s.PicturesKept &&
               s.Formatted.empty() && s.LinksWithoutTarget == 0;
    });
}

void TNotHeld::AddChart(int sheet)
{
    ++At(sheet).Charts;
}

void TNotHeld::AddShape(int sheet)
{
    ++At(sheet).Shapes;
}

void TNotHeld::AddLinkWithoutTarget(int sheet)
{
    ++At(sheet).LinksWithoutTarget;
}

void TNotHeld::AddPictureSeen(int sheet)
{
    ++At(sheet).PicturesSeen;
}

void TNotHeld::AddPictureKept(int sheet)
{
    ++At(sheet).PicturesKept;
}

void TNotHeld::AddConditionalFormat(int sheet, const QByteArray &body)
{
    // Rules count, flags, the bounding area, then the areas: a count and
    // per area its first and last row and first and last column.
    LeBytes::TLeReader d(body);
    // A body too short to hold the area count records nothing.
    if (body.size() < 14)
        return;
    const int count = d.U16At(12);
    std::vector<XLSRects::TRangeRect> &formatted = At(sheet).Formatted;
    // Stops at the given count or when the next 8 bytes would pass the end, so a cut body keeps
    // only whole areas.
    for (qint64 i = 0, at = 14; i < count && at + 8 <= body.size(); ++i, at += 8) {
        XLSRects::TRangeRect area;
        area.RowFrom = d.U16At(at);
        area.RowTo = d.U16At(at + 2);
        // Columns are limited to XLSBase::MaxColumn before they are stored as 8 bits.
        area.ColumnFrom = quint8(std::min<int>(d.U16At(at + 4), XLSBase::MaxColumn));
        area.ColumnTo = quint8(std::min<int>(d.U16At(at + 6), XLSBase::MaxColumn));
        formatted.push_back(area);
    }
}

QStringList TNotHeld::Lines(const std::function<QString(int)> &sheetName) const
{
    QStringList lines;
    for (size_t i = 0; i < FSheets.size(); ++i) {
        const TSheet &s = FSheets[i];
        QStringList what;
        // A plain worksheet adds no phrase of its own.
        if (s.Kind == skChartSheet)
            what << QStringLiteral("a chart sheet, left out");
        else if (s.Kind == skModuleSheet)
            what << QStringLiteral("a module sheet, left out");
        else if (s.Kind == skMacroSheet)
            what << QStringLiteral("a macro sheet, kept as a worksheet");
        if (s.Charts > 0)
            what << counted(s.Charts, "chart", "charts");
        if (s.Shapes > 0)
            what << counted(s.Shapes, "shape", "shapes");
        // Only pictures met but not placed are reported.
        if (s.PicturesSeen > s.PicturesKept)
            what << counted(s.PicturesSeen - s.PicturesKept, "picture", "pictures");
        if (!s.Formatted.empty())
            what << QStringLiteral("conditional formats on %1").arg(
                counted(int(std::min<qint64>(CellsCovered(s.Formatted), 0x7FFFFFFF)), "cell", "cells"));
        if (s.LinksWithoutTarget > 0)
            what << counted(s.LinksWithoutTarget, "link without a target (its shown text alone)",
                            "links without a target (their shown texts alone)");
        // Sheets with nothing to report give no line, and sheetName is called only for the sheets
        // that do.
        if (!what.isEmpty())
            lines << QStringLiteral("sheet \"%1\": %2").arg(sheetName(int(i)), what.join(QStringLiteral(", ")));
    }
    return lines;
}

}  // namespace XLSNotHeld

#include "XLSHyperlinkAreas.h"

#include <algorithm>
#include <array>

namespace XLSHyperlink {

using XLSRects::TRangeRect;

namespace {

constexpr quint32 Rows = XLSBase::MaxRow + 1;  // the leaves of the segment tree

bool Intersects(const TRangeRect &a, const TRangeRect &b)
{
    return a.RowFrom <= b.RowTo && b.RowFrom <= a.RowTo && a.ColumnFrom <= b.ColumnTo &&
           b.ColumnFrom <= a.ColumnTo;
}

// The rectangle of rows and columns clipped to the sheet, or false when
// nothing of it lies on the sheet.
bool OnSheet(int rowFrom, int rowTo, int colFrom, int colTo, TRangeRect &rect)
{
    rowFrom = std::max(rowFrom, 0);
    colFrom = std::max(colFrom, 0);
    rowTo = std::min(rowTo, XLSBase::MaxRow);
    colTo = std::min(colTo, XLSBase::MaxColumn);
    if (rowFrom > rowTo || colFrom > colTo)
        return false;
    rect = TRangeRect{quint16(rowFrom), quint16(rowTo), quint8(colFrom), quint8(colTo), 0};
    return true;
}

}  // namespace

void THyperlinkAreas::Add(const THyperlinkArea &area)
{
    const TRangeRect &r = area.Rect;
    if (r.RowFrom > r.RowTo || r.ColumnFrom > r.ColumnTo)
        throw XLSBase::EXLSError::CreateWithText(
            XLSBase::EXLS_BADROWCOL, QStringLiteral("hyperlink area rows %1..%2, columns %3..%4")
                                         .arg(QString::number(r.RowFrom), QString::number(r.RowTo),
                                              QString::number(int(r.ColumnFrom)), QString::number(int(r.ColumnTo))));
    XLSBase::RequireLength(area.Text, MaxLinkBeside(area.Description.size()), "hyperlink");
    XLSBase::RequireWellFormed(area.Description, "hyperlink description");
    if (area.Text.isEmpty())
        return;
    FAreas.push_back(area);
    Changed();
}

qint64 THyperlinkAreas::IndexAt(int row, int col) const
{
    if (FAreas.empty() || row < FBounds.RowFrom || row > FBounds.RowTo ||
        col < FBounds.ColumnFrom || col > FBounds.ColumnTo)
        return -1;
    if (!FIndexValid)
        BuildIndex();
    qint64 found = -1;
    for (quint32 node = Rows + quint32(row); node != 0; node >>= 1) {
        // The last run of the node that starts at or before the column.
        auto it = std::upper_bound(FIndex.begin(), FIndex.end(), std::pair(node, col),
                                   [](const std::pair<quint32, int> &at, const TRun &run) {
                                       return at.first != run.Node ? at.first < run.Node
                                                                   : at.second < run.ColumnFrom;
                                   });
        if (it == FIndex.begin())
            continue;
        --it;
        if (it->Node == node && it->ColumnTo >= col)
            found = std::max<qint64>(found, it->Area);
    }
    return found;
}

const THyperlinkArea *THyperlinkAreas::At(int row, int col) const
{
    const qint64 i = IndexAt(row, col);
    return i < 0 ? nullptr : &FAreas[size_t(i)];
}

void THyperlinkAreas::Cut(const TRangeRect &rect)
{
    if (std::none_of(FAreas.begin(), FAreas.end(),
                     [&](const THyperlinkArea &area) { return Intersects(area.Rect, rect); }))
        return;
    std::vector<THyperlinkArea> kept;
    for (THyperlinkArea &area : FAreas) {
        if (!Intersects(area.Rect, rect)) {
            kept.push_back(std::move(area));
            continue;
        }
        const TRangeRect r = area.Rect;
        const auto piece = [&](int rowFrom, int rowTo, int colFrom, int colTo) {
            THyperlinkArea p = area;
            p.Rect =
                TRangeRect{quint16(rowFrom), quint16(rowTo), quint8(colFrom), quint8(colTo), 0};
            kept.push_back(std::move(p));
        };
        // Above and below over the area's width, beside over the rows the
        // two share.
        const int top = std::max(r.RowFrom, rect.RowFrom), bottom = std::min(r.RowTo, rect.RowTo);
        if (r.RowFrom < rect.RowFrom)
            piece(r.RowFrom, rect.RowFrom - 1, r.ColumnFrom, r.ColumnTo);
        if (r.ColumnFrom < rect.ColumnFrom)
            piece(top, bottom, r.ColumnFrom, rect.ColumnFrom - 1);
        if (r.ColumnTo > rect.ColumnTo)
            piece(top, bottom, rect.ColumnTo + 1, r.ColumnTo);
        if (r.RowTo > rect.RowTo)
            piece(rect.RowTo + 1, r.RowTo, r.ColumnFrom, r.ColumnTo);
    }
    FAreas = std::move(kept);
    Changed();
}

void THyperlinkAreas::Shift(int top, int bottom, int left, int right, int destTop, int destLeft,
                            bool move)
{
    TRangeRect block;
    if (!OnSheet(top, bottom, left, right, block) || (destTop == top && destLeft == left))
        return;
    const int dr = destTop - top, dc = destLeft - left;
    std::vector<THyperlinkArea> brought;
    for (const THyperlinkArea &area : FAreas) {
        if (!Intersects(area.Rect, block))
            continue;
        THyperlinkArea p = area;
        if (OnSheet(std::max(area.Rect.RowFrom, block.RowFrom) + dr,
                    std::min(area.Rect.RowTo, block.RowTo) + dr,
                    std::max(area.Rect.ColumnFrom, block.ColumnFrom) + dc,
                    std::min(area.Rect.ColumnTo, block.ColumnTo) + dc, p.Rect))
            brought.push_back(std::move(p));
    }
    TRangeRect dest;
    if (move) {
        Cut(block);
        if (OnSheet(block.RowFrom + dr, block.RowTo + dr, block.ColumnFrom + dc,
                    block.ColumnTo + dc, dest))
            Cut(dest);
    }
    if (brought.empty())
        return;
    FAreas.insert(FAreas.end(), std::make_move_iterator(brought.begin()),
                  std::make_move_iterator(brought.end()));
    Changed();
}

void THyperlinkAreas::Clear()
{
    FAreas.clear();
    Changed();
}

void THyperlinkAreas::Changed()
{
    FIndexValid = false;
    FIndex.clear();
    if (FAreas.empty())
        return;
    FBounds = FAreas.front().Rect;
    for (const THyperlinkArea &area : FAreas) {
        FBounds.RowFrom = std::min(FBounds.RowFrom, area.Rect.RowFrom);
        FBounds.RowTo = std::max(FBounds.RowTo, area.Rect.RowTo);
        FBounds.ColumnFrom = std::min(FBounds.ColumnFrom, area.Rect.ColumnFrom);
        FBounds.ColumnTo = std::max(FBounds.ColumnTo, area.Rect.ColumnTo);
    }
}

void THyperlinkAreas::BuildIndex() const
{
    // Each area in the nodes that span its rows, latest area first per node.
    std::vector<TRun> spans;
    for (size_t i = 0; i < FAreas.size(); ++i) {
        const TRangeRect &r = FAreas[i].Rect;
        const auto put = [&](quint32 node) {
            spans.push_back({node, r.ColumnFrom, r.ColumnTo, qint32(i)});
        };
        for (quint32 lo = Rows + r.RowFrom, hi = Rows + r.RowTo + 1; lo < hi; lo >>= 1, hi >>= 1) {
            if (lo & 1)
                put(lo++);
            if (hi & 1)
                put(--hi);
        }
    }
    std::sort(spans.begin(), spans.end(), [](const TRun &a, const TRun &b) {
        return a.Node != b.Node ? a.Node < b.Node : a.Area > b.Area;
    });
    // Per node, each column goes to the latest area covering it.
    FIndex.clear();
    for (size_t at = 0; at < spans.size();) {
        const quint32 node = spans[at].Node;
        std::array<bool, XLSBase::MaxColumn + 1> taken{};
        for (; at < spans.size() && spans[at].Node == node; ++at) {
            const TRun &s = spans[at];
            for (int c = s.ColumnFrom; c <= s.ColumnTo;) {
                if (taken[size_t(c)]) {
                    ++c;
                    continue;
                }
                const int from = c;
                for (; c <= s.ColumnTo && !taken[size_t(c)]; ++c)
                    taken[size_t(c)] = true;
                FIndex.push_back({node, quint8(from), quint8(c - 1), s.Area});
            }
        }
    }
    std::sort(FIndex.begin(), FIndex.end(), [](const TRun &a, const TRun &b) {
        return a.Node != b.Node ? a.Node < b.Node : a.ColumnFrom < b.ColumnFrom;
    });
    FIndexValid = true;
}

}  // namespace XLSHyperlink

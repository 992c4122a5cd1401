/*
 * Implements the scrolling grid's layout, painting and input. Setters clamp the fixed counts, top
 * row, left column and current cell into range, then refresh the scroll bars, call a virtual hook
 * and schedule a repaint. Painting, hit testing and cell rectangles all walk the same layout: the
 * fixed rows or columns from zero, then a jump to the top row or left column. Keys, clicks and
 * drags move the current cell through FocusCell, which asks SelectCell and keeps the selection
 * anchor only while extending. Sizing by mouse spans press, move and release, and the hooks fire
 * only on release.
 */
#include "TCustomGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace TCustomGridU {

namespace {
// Example: with a column border at x = 65, presses from x = 62 to 68 start sizing that column.
constexpr int SizingZone = 3;  // pixels either side of a border that start sizing
}

TCustomGrid::TCustomGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The column count is the length of FColWidths; five columns match the default FRowCount of 5.
    FColWidths = QList<int>(5, FDefaultColWidth);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateScrollBars();
}

void TCustomGrid::SetColCount(int n)
{
    n = std::max(1, n);
    if (n == ColCount())
        return;
    const int oldCols = ColCount();
    // Existing widths are kept; added columns get the default width.
    FColWidths.resize(n, FDefaultColWidth);
    // The fixed count is lowered first so that the clamp ranges below satisfy low <= high, which
    // std::clamp needs.
    FFixedCols = std::min(FFixedCols, n - 1);
    FLeftCol = std::clamp(FLeftCol, FFixedCols, n - 1);
    FCol = std::clamp(FCol, FFixedCols, n - 1);
    UpdateScrollBars();
    // The hook gets the old counts; the new ones are read from the grid itself.
    SizeChanged(oldCols, FRowCount);
    Invalidate();
}

void TCustomGrid::SetRowCount(int n)
{
    n = std::max(1, n);
    if (n == FRowCount)
        return;
    const int oldRows = FRowCount;
    FRowCount = n;
    // Heights stored for rows that no longer exist are dropped, so rows added later start at the
    // default height.
    FRowHeights.erase(FRowHeights.lowerBound(n), FRowHeights.end());
    FFixedRows = std::min(FFixedRows, n - 1);
    FTopRow = std::clamp(FTopRow, FFixedRows, n - 1);
    FRow = std::clamp(FRow, FFixedRows, n - 1);
    UpdateScrollBars();
    SizeChanged(ColCount(), oldRows);
    Invalidate();
}

void TCustomGrid::SetFixedCols(int n)
{
    // At least one column always stays outside the fixed area; the left and current columns are
    // pushed past it.
    FFixedCols = std::clamp(n, 0, ColCount() - 1);
    FLeftCol = std::max(FLeftCol, FFixedCols);
    FCol = std::max(FCol, FFixedCols);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int n)
{
    FFixedRows = std::clamp(n, 0, FRowCount - 1);
    FTopRow = std::max(FTopRow, FFixedRows);
    FRow = std::max(FRow, FFixedRows);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int w)
{
    FDefaultColWidth = w;
    // Every column's width is replaced, including columns sized one by one.
    std::fill(FColWidths.begin(), FColWidths.end(), w);
    UpdateScrollBars();
    ColWidthsChanged();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int h)
{
    FDefaultRowHeight = std::max(0, h);
    // Clearing the map makes every row take the new default height.
    FRowHeights.clear();
    UpdateScrollBars();
    RowHeightsChanged();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int w)
{
    FGridLineWidth = std::max(0, w);
    Invalidate();
}

int TCustomGrid::ColWidths(int col) const
{
    // An out-of-range column reports the default width instead of failing.
    return col >= 0 && col < ColCount() ? FColWidths[col] : FDefaultColWidth;
}

void TCustomGrid::SetColWidths(int col, int w)
{
    if (col < 0 || col >= ColCount() || FColWidths[col] == w)
        return;
    FColWidths[col] = w;
    UpdateScrollBars();
    ColWidthsChanged();
    Invalidate();
}

int TCustomGrid::RowHeights(int row) const { return FRowHeights.value(row, FDefaultRowHeight); }

void TCustomGrid::SetRowHeights(int row, int h)
{
    if (row < 0 || row >= FRowCount || RowHeights(row) == h)
        return;
    // The map holds only rows that differ from the default, so setting a row back to the default
    // removes its entry.
    if (h == FDefaultRowHeight)
        FRowHeights.remove(row);
    else
        FRowHeights.insert(row, h);
    UpdateScrollBars();
    RowHeightsChanged();
    Invalidate();
}

qint64 TCustomGrid::RowsExtent(int from, int to) const
{
    if (to <= from)
        return 0;
    qint64 sum = qint64(to - from) * (FDefaultRowHeight + FGridLineWidth);
    for (auto it = FRowHeights.lowerBound(from); it != FRowHeights.end() && it.key() < to; ++it)
        sum += it.value() - FDefaultRowHeight;
    return sum;
}

void TCustomGrid::SetTopRow(int row)
{
    // The upper bound is raised to FFixedRows so the range stays valid when there are no
    // scrollable rows.
    row = std::clamp(row, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    if (row == FTopRow)
        return;
    FTopRow = row;
    UpdateScrollBars();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int col)
{
    col = std::clamp(col, FFixedCols, std::max(FFixedCols, ColCount() - 1));
    if (col == FLeftCol)
        return;
    FLeftCol = col;
    UpdateScrollBars();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::FocusCell(int col, int row)
{
    col = std::clamp(col, FFixedCols, ColCount() - 1);
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    // A refusal from SelectCell leaves the current cell, anchor and scroll position unchanged.
    if (!SelectCell(col, row))
        return;
    FCol = col;
    FRow = row;
    // A plain move takes the anchor along, which shrinks the selection back to the current cell.
    if (!FExtending || !(FOptions & goRangeSelect)) {
        FAnchorCol = col;
        FAnchorRow = row;
    }
    // Example: top row 1, ten rows fit, row 12 becomes current: the top row becomes 12 - 10 + 1 =
    // 3, so rows 3 to 12 show. The max(1, …) keeps a row on top when none fits wholly.
    if (FRow < FTopRow)
        SetTopRow(FRow);
    else if (FRow >= FTopRow + VisibleRowCount())
        SetTopRow(FRow - std::max(1, VisibleRowCount()) + 1);
    if (FCol < FLeftCol)
        SetLeftCol(FCol);
    else if (FCol >= FLeftCol + VisibleColCount())
        SetLeftCol(FCol - std::max(1, VisibleColCount()) + 1);
    Invalidate();
}

TGridRect TCustomGrid::Selection() const
{
    // The anchor is clamped here because changing the counts does not move it; the result is
    // ordered so Left <= Right and Top <= Bottom.
    const int ac = std::clamp(FAnchorCol, FFixedCols, ColCount() - 1);
    const int ar = std::clamp(FAnchorRow, FFixedRows, FRowCount - 1);
    return {std::min(ac, FCol), std::min(ar, FRow), std::max(ac, FCol), std::max(ar, FRow)};
}

void TCustomGrid::SetSelection(const TGridRect &r)
{
    FAnchorCol = r.Left;
    FAnchorRow = r.Top;
    // With FExtending set, FocusCell keeps the anchor just stored and moves the current cell to
    // the bottom-right corner.
    FExtending = true;
    FocusCell(r.Right, r.Bottom);
    FExtending = false;
    FAnchorCol = std::clamp(r.Left, FFixedCols, ColCount() - 1);
    FAnchorRow = std::clamp(r.Top, FFixedRows, FRowCount - 1);
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions o)
{
    FOptions = o;
    Invalidate();
}

int TCustomGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FFixedCols; ++c)
        w += ColWidths(c) + FGridLineWidth;
    return w;
}

int TCustomGrid::FixedHeight() const { return int(RowsExtent(0, FFixedRows)); }

int TCustomGrid::VisibleRowCount() const
{
    // Only rows that fit wholly below the fixed rows count. Example: 100 pixels of room and rows
    // 25 high with lines give 4.
    const int room = viewport()->height() - FixedHeight();
    int n = 0, y = 0;
    for (int r = FTopRow; r < FRowCount; ++r) {
        y += RowHeights(r) + FGridLineWidth;
        if (y > room)
            break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleColCount() const
{
    const int room = viewport()->width() - FixedWidth();
    int n = 0, x = 0;
    for (int c = FLeftCol; c < ColCount(); ++c) {
        x += ColWidths(c) + FGridLineWidth;
        if (x > room)
            break;
        ++n;
    }
    return n;
}

QRect TCustomGrid::CellRect(int col, int row) const
{
    int x = 0;
    // Fixed columns are measured from zero; scrolled columns start after the fixed area at the
    // left column.
    if (col < FFixedCols) {
        for (int c = 0; c < col; ++c)
            x += ColWidths(c) + FGridLineWidth;
    } else {
        if (col < FLeftCol)
            return {};
        x = FixedWidth();
        for (int c = FLeftCol; c < col; ++c)
            x += ColWidths(c) + FGridLineWidth;
    }
    qint64 y;
    if (row < FFixedRows)
        y = RowsExtent(0, row);
    else if (row < FTopRow)
        return {};
    else
        y = FixedHeight() + RowsExtent(FTopRow, row);
    // A cell scrolled off above or left of the view, or starting past its bottom or right edge,
    // gives an empty rectangle, which callers read as "not in view".
    if (y > viewport()->height() || x > viewport()->width())
        return {};
    return QRect(x, int(y), ColWidths(col), RowHeights(row));
}

bool TCustomGrid::MouseToCell(const QPoint &p, int &col, int &row) const
{
    col = row = -1;
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        // The jump from the fixed columns to the left column skips columns scrolled out of view. A
        // grid line counts as part of the cell left of or above it.
        if (c == FFixedCols)
            c = std::max(c, FLeftCol);
        if (c >= ColCount())
            break;
        const int w = ColWidths(c) + FGridLineWidth;
        if (p.x() >= x && p.x() < x + w) {
            col = c;
            break;
        }
        x += w;
    }
    int y = 0;
    for (int r = 0; r < FRowCount && y <= p.y(); ++r) {
        if (r == FFixedRows)
            r = std::max(r, FTopRow);
        if (r >= FRowCount)
            break;
        const int h = RowHeights(r) + FGridLineWidth;
        if (p.y() >= y && p.y() < y + h) {
            row = r;
            break;
        }
        y += h;
    }
    return col >= 0 && row >= 0;
}

void TCustomGrid::DrawCell(int, int, const QRect &, TGridDrawState) {}

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::PaintCells(QPainter *painter, const QRect &area)
{
    // The outer painter is restored at the end, so painting to an image during a paint leaves
    // Canvas() on the outer painter.
    QPainter *outer = FCanvas;
    FCanvas = painter;
    const QColor lineColour = palette().color(QPalette::Mid);
    const TGridRect sel = Selection();
    // Rows: the fixed ones, then from the top row down to the bottom edge.
    auto forEachRow = [&](auto &&f) {
        int y = 0;
        for (int r = 0; r < FRowCount && y < area.bottom() + 1; ++r) {
            if (r == FFixedRows)
                r = std::max(r, FTopRow);
            if (r >= FRowCount)
                break;
            f(r, y);
            y += RowHeights(r) + FGridLineWidth;
        }
    };
    forEachRow([&](int r, int y) {
        int x = 0;
        for (int c = 0; c < ColCount() && x < area.right() + 1; ++c) {
            if (c == FFixedCols)
                c = std::max(c, FLeftCol);
            if (c >= ColCount())
                break;
            const QRect cell(x, y, ColWidths(c), RowHeights(r));
            // Fixed cells never get the selected or focused state.
            const bool fixed = c < FFixedCols || r < FFixedRows;
            TGridDrawState state = fixed ? gdFixed : 0;
            // The cells of the selected block, the current cell among them.
            if (!fixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
                state |= gdSelected;
            if (!fixed && r == FRow && c == FCol)
                state |= gdSelected | (hasFocus() ? gdFocused : 0);
            // Cells of zero size skip DrawCell but still get their lines and advance x.
            if (cell.width() > 0 && cell.height() > 0) {
                painter->save();
                // The clip keeps DrawCell inside its cell; save and restore also undo any pen or
                // font changes it makes.
                painter->setClipRect(cell);
                DrawCell(c, r, cell, state);
                painter->restore();
            }
            if (FGridLineWidth > 0) {
                const bool vert = fixed ? FOptions & goFixedVertLine : FOptions & goVertLine;
                const bool horz = fixed ? FOptions & goFixedHorzLine : FOptions & goHorzLine;
                // Each vertical line runs one line width further down, to fill the crossing with
                // the horizontal line.
                if (vert)
                    painter->fillRect(QRect(x + cell.width(), y, FGridLineWidth,
                                            cell.height() + FGridLineWidth), lineColour);
                if (horz)
                    painter->fillRect(QRect(x, y + cell.height(), cell.width() + FGridLineWidth,
                                            FGridLineWidth), lineColour);
            }
            x += cell.width() + FGridLineWidth;
        }
    });
    // The selected block, when it is more than one cell, gets an outline.
    if (sel.Left != sel.Right || sel.Top != sel.Bottom) {
        // The outline spans from the first visible corner of the block to the last block cell that
        // still has a rectangle, found by stepping back left, then up. The rectangle is inset by
        // one pixel so the 2-pixel pen stays inside it.
        const QRect a = CellRect(std::max(sel.Left, FLeftCol), std::max(sel.Top, FTopRow));
        int right = sel.Right, bottom = sel.Bottom;
        QRect b = CellRect(right, bottom);
        while (b.isEmpty() && right > sel.Left && right > FLeftCol)
            b = CellRect(--right, bottom);
        while (b.isEmpty() && bottom > sel.Top && bottom > FTopRow)
            b = CellRect(right, --bottom);
        if (!a.isEmpty() && !b.isEmpty()) {
            painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(a.united(b).adjusted(1, 1, -1, -1));
        }
    }
    FCanvas = outer;
}

void TCustomGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // The viewport is marked opaque, so the background is filled here before the cells are
    // painted.
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    PaintCells(&painter, viewport()->rect());
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r);
}

void TCustomGrid::Invalidate() { viewport()->update(); }

void TCustomGrid::UpdateScrollBars()
{
    // Setting the range and value can call scrollContentsBy; the flag stops it from moving the top
    // row back while the bars are rebuilt.
    FUpdatingScrollBars = true;
    // The last top row that still fills the window.
    int lastTop = FRowCount - 1, room = viewport()->height() - FixedHeight();
    for (int r = FRowCount - 1; r >= FFixedRows; --r) {
        room -= RowHeights(r) + FGridLineWidth;
        if (room < 0)
            break;
        lastTop = r;
    }
    verticalScrollBar()->setRange(0, std::max(0, lastTop - FFixedRows));
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    // A bar value counts scrollable rows, so 0 puts the first row after the fixed rows at the top.
    verticalScrollBar()->setValue(FTopRow - FFixedRows);
    int lastLeft = ColCount() - 1, wroom = viewport()->width() - FixedWidth();
    for (int c = ColCount() - 1; c >= FFixedCols; --c) {
        wroom -= ColWidths(c) + FGridLineWidth;
        if (wroom < 0)
            break;
        lastLeft = c;
    }
    horizontalScrollBar()->setRange(0, std::max(0, lastLeft - FFixedCols));
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setValue(FLeftCol - FFixedCols);
    FUpdatingScrollBars = false;
}

void TCustomGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TCustomGrid::scrollContentsBy(int, int)
{
    if (FUpdatingScrollBars)
        return;
    // Both axes are set each time; the unchanged one returns early in its setter.
    SetTopRow(FFixedRows + verticalScrollBar()->value());
    SetLeftCol(FFixedCols + horizontalScrollBar()->value());
}

void TCustomGrid::keyPressEvent(QKeyEvent *event)
{
    const int page = std::max(1, VisibleRowCount());
    FExtending = event->modifiers() & Qt::ShiftModifier;
    // The guard clears FExtending on every exit, including the ignored keys.
    struct TEndExtending { bool &b; ~TEndExtending() { b = false; } } endExtending{FExtending};
    switch (event->key()) {
    case Qt::Key_Up: FocusCell(FCol, FRow - 1); break;
    case Qt::Key_Down: FocusCell(FCol, FRow + 1); break;
    case Qt::Key_Left: FocusCell(FCol - 1, FRow); break;
    case Qt::Key_Right: FocusCell(FCol + 1, FRow); break;
    case Qt::Key_PageUp: FocusCell(FCol, FRow - page); break;
    case Qt::Key_PageDown: FocusCell(FCol, FRow + page); break;
    case Qt::Key_Home:
        // Home without Ctrl goes to the first scrollable column and with Ctrl to the first
        // scrollable row; End works the same way toward the last. FocusCell clamps, so Page Up
        // near the top stops at the first row.
        FocusCell(event->modifiers() & Qt::ControlModifier ? FCol : FFixedCols,
                  event->modifiers() & Qt::ControlModifier ? FFixedRows : FRow);
        break;
    case Qt::Key_End:
        FocusCell(event->modifiers() & Qt::ControlModifier ? FCol : ColCount() - 1,
                  event->modifiers() & Qt::ControlModifier ? FRowCount - 1 : FRow);
        break;
    // Unhandled keys are ignored so they pass on to the parent widget.
    default: event->ignore(); return;
    }
    event->accept();
}

int TCustomGrid::SizingBorderAt(const QPoint &p, bool rows) const
{
    int col, row;
    if (!MouseToCell(p, col, row))
        return -1;
    if (rows) {
        // Rows can be sized only from the fixed columns and columns only from the fixed rows. The
        // cell before is tested too, because a point within the zone may lie in the next cell.
        if (!(FOptions & goRowSizing) || col >= FFixedCols)
            return -1;
        for (int r : {row - 1, row}) {
            const QRect c = CellRect(col, r);
            if (r >= 0 && !c.isEmpty() && std::abs(p.y() - (c.bottom() + 1)) <= SizingZone)
                return r;
        }
    } else {
        if (!(FOptions & goColSizing) || row >= FFixedRows)
            return -1;
        for (int c : {col - 1, col}) {
            const QRect cell = CellRect(c, row);
            if (c >= 0 && !cell.isEmpty() && std::abs(p.x() - (cell.right() + 1)) <= SizingZone)
                return c;
        }
    }
    return -1;
}

void TCustomGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Column borders are tested first, so where both are in reach, the column wins.
        if (int c = SizingBorderAt(p, false); c >= 0) {
            FGridState = TGridState::gsColSizing;
            FSizingIndex = c;
            FSizingOrigin = p.x();
            FSizingStartSize = ColWidths(c);
        } else if (int r = SizingBorderAt(p, true); r >= 0) {
            FGridState = TGridState::gsRowSizing;
            FSizingIndex = r;
            FSizingOrigin = p.y();
            FSizingStartSize = RowHeights(r);
        }
        if (FGridState != TGridState::gsNormal) {
            // A press that starts sizing never moves the current cell.
            CalcSizingState(FGridState, FSizingIndex);
            return;
        }
        int col, row;
        // Clicks on fixed cells leave the current cell where it is.
        if (MouseToCell(p, col, row) && col >= FFixedCols && row >= FFixedRows) {
            FExtending = event->modifiers() & Qt::ShiftModifier;
            FocusCell(col, row);
            FExtending = false;
        }
    }
}

void TCustomGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (FGridState == TGridState::gsColSizing) {
        // The width is written directly, without the scroll bar update or the hook, which wait for
        // the release. Example: start 64, press at x = 100, mouse at 130 gives 94; it never goes
        // below 0.
        FColWidths[FSizingIndex] = std::max(0, FSizingStartSize + p.x() - FSizingOrigin);
        Invalidate();
    } else if (FGridState == TGridState::gsRowSizing) {
        const int h = std::max(0, FSizingStartSize + p.y() - FSizingOrigin);
        if (h == FDefaultRowHeight)
            FRowHeights.remove(FSizingIndex);
        else
            FRowHeights.insert(FSizingIndex, h);
        Invalidate();
    } else if (event->buttons() & Qt::LeftButton) {
        // Dragging over cells extends the selected block.
        int col, row;
        // FocusCell runs only when the mouse enters another cell, with the anchor held.
        if (MouseToCell(p, col, row) && col >= FFixedCols && row >= FFixedRows &&
            (col != FCol || row != FRow)) {
            FExtending = true;
            FocusCell(col, row);
            FExtending = false;
        }
    } else if (SizingBorderAt(p, false) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else if (SizingBorderAt(p, true) >= 0) {
        viewport()->setCursor(Qt::SplitVCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent *)
{
    const TGridState was = FGridState;
    FGridState = TGridState::gsNormal;
    // The hooks fire only if the size changed from its start, so a press and release without a
    // drag reports nothing.
    if (was == TGridState::gsColSizing && ColWidths(FSizingIndex) != FSizingStartSize) {
        UpdateScrollBars();
        ColWidthsChanged();
    } else if (was == TGridState::gsRowSizing && RowHeights(FSizingIndex) != FSizingStartSize) {
        UpdateScrollBars();
        RowHeightsChanged();
    }
}

}  // namespace TCustomGridU

#pragma once
// The scrolling grid under the data grid: fixed rows and columns, column
// widths and row heights, top row and left column, the current cell,
// options, sizing by mouse and keyboard navigation. It paints only the
// cells in view and scrolls by whole rows; it holds no cell data: every
// cell is drawn by DrawCell. Row heights are a default plus the rows that
// differ, so a list of any length costs the same.

#include <QAbstractScrollArea>
#include <QList>
#include <QMap>
#include <QRect>

class QPainter;

namespace TCustomGridU {

enum TGridOption : quint32 {
    goFixedVertLine = 0x1, goFixedHorzLine = 0x2, goVertLine = 0x4, goHorzLine = 0x8,
    goRangeSelect = 0x10, goRowSizing = 0x20, goColSizing = 0x40,
};
using TGridOptions = quint32;

enum TGridDrawStateBit : quint8 { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
using TGridDrawState = quint8;

// A block of cells, inclusive on every side.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect &) const = default;
};

enum class TGridState { gsNormal, gsRowSizing, gsColSizing };

class TCustomGrid : public QAbstractScrollArea {
public:
    explicit TCustomGrid(QWidget *parent = nullptr);

    int ColCount() const { return int(FColWidths.size()); }
    void SetColCount(int n);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int n);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int n);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int n);

    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int h);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int w);

    int ColWidths(int col) const;
    void SetColWidths(int col, int w);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int h);
    // The rows whose height is not the default (row -> height).
    const QMap<int, int> &DifferentRowHeights() const { return FRowHeights; }
    // Sum of the heights of rows from .. to - 1 (plus grid lines).
    qint64 RowsExtent(int from, int to) const;

    int TopRow() const { return FTopRow; }
    void SetTopRow(int row);
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int col);
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Moves the current cell (asking SelectCell) and scrolls it into view.
    void FocusCell(int col, int row);
    void SetRow(int row) { FocusCell(FCol, row); }
    void SetCol(int col) { FocusCell(col, FRow); }

    // The selected block: the current cell, or with range selection the
    // block from the anchor (where selecting started) to the current cell.
    TGridRect Selection() const;
    void SetSelection(const TGridRect &r);

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions o);

    int VisibleRowCount() const;
    int VisibleColCount() const;
    // Grid cell under a point of the viewport; false outside the cells.
    bool MouseToCell(const QPoint &p, int &col, int &row) const;
    QRect CellRect(int col, int row) const;
    TGridState GridState() const { return FGridState; }

    // The painter of the paint in progress (null outside a paint).
    QPainter *Canvas() const { return FCanvas; }
    // Paints the cells in view onto painter (the viewport, or an image).
    void PaintCells(QPainter *painter, const QRect &area);
    void InvalidateCell(int col, int row);
    void Invalidate();

protected:
    // Draw one cell; the painter is Canvas().
    virtual void DrawCell(int col, int row, const QRect &rect, TGridDrawState state);
    // May the cell become current?
    virtual bool SelectCell(int col, int row);
    virtual void TopLeftChanged() {}
    virtual void ColWidthsChanged() {}
    virtual void RowHeightsChanged() {}
    virtual void SizeChanged(int oldColCount, int oldRowCount) { Q_UNUSED(oldColCount); Q_UNUSED(oldRowCount); }
    // Called when a mouse press starts sizing a row or column.
    virtual void CalcSizingState(TGridState state, int index) { Q_UNUSED(state); Q_UNUSED(index); }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void UpdateScrollBars();
    int FixedWidth() const;
    int FixedHeight() const;
    // The row or column border under p for sizing, or -1.
    int SizingBorderAt(const QPoint &p, bool rows) const;

    QList<int> FColWidths;
    QMap<int, int> FRowHeights;
    int FRowCount = 5;
    int FFixedCols = 1, FFixedRows = 1;
    int FDefaultColWidth = 64, FDefaultRowHeight = 24, FGridLineWidth = 1;
    int FTopRow = 1, FLeftCol = 1, FCol = 1, FRow = 1;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                            goRangeSelect;
    QPainter *FCanvas = nullptr;
    TGridState FGridState = TGridState::gsNormal;
    int FSizingIndex = -1, FSizingOrigin = 0, FSizingStartSize = 0;
    bool FUpdatingScrollBars = false;
    // Selecting: the anchor of the block and whether a move extends it.
    int FAnchorCol = 1, FAnchorRow = 1;
    bool FExtending = false;
};

}  // namespace TCustomGridU

// The virtual grid driven by a synthetic owner offscreen: which cells it
// asks for, sorting through the owner, marking, deleting, typing, column
// totals, widths and heights.

#include "helper_owner.h"

#include "Mykpsmall.h"
#include "qvane_messages.h"
#include "qvmessages.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QMimeData>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

// Most tests build a TMultiOutputGrid, attach a TSyntheticOwner with a given number of data rows,
// show the grid with ShowGrid, then drive it with synthetic mouse, key and drag events or direct
// calls. They then check what the owner recorded (cells asked for, columns sorted) and what the
// grid's callbacks received. RenderToImage snapshots are sampled pixel by pixel to check
// highlights and colours. Asked and CentreOf let each test name a cell by column and row, for the
// owner's record of requests and for where to press or drop. Tests that set process-wide state
// (panic_mode, MsgDlgHook, ApplicationMainWindow) put it back to zero or null before they end.
bool Asked(const TSyntheticOwner &o, int col, int row) { return o.asked.contains({col, row}); }

// The cell's rectangle centre, used as the point every click, press and drop in these tests is
// sent to on the viewport.
QPoint CentreOf(TMultiOutputGrid &g, int col, int row) { return g.CellRect(col, row).center(); }

}  // namespace

TEST(Grid, OnDataRowFollowsTheFixedRows)
{
    // Each pass builds a fresh grid and owner, so the two fixed-row counts cannot affect each
    // other.
    for (int fixed : {1, 2}) {
        TMultiOutputGrid grid;
        TSyntheticOwner owner(grid, 50);
        ShowGrid(grid);
        // Fixed rows are changed after showing, and the asked list is cleared next, so only the
        // render that follows is counted.
        grid.TCustomGrid::SetFixedRows(fixed);
        owner.asked.clear();
        grid.RenderToImage();
        // Grid row 5 is asked as row 5 with one fixed row, as row 4 with two.
        EXPECT_TRUE(Asked(owner, 1, 5 - fixed + 1)) << fixed;
        // The owner has 50 rows, but row 45 lies beyond the window that is drawn, so it must never
        // be asked for.
        EXPECT_FALSE(Asked(owner, 1, 45)) << "nothing below the window";
        if (fixed == 1) {
            // Only with one fixed row does grid row 0 map to owner row 0, the heading row.
            EXPECT_TRUE(Asked(owner, 1, 0)) << "the heading row is row 0";
        }
        // Only cells in view are asked for, once each.
        EXPECT_LT(owner.asked.size(), 5 * 20);
    }
}

TEST(Grid, ColumnsAreTranslatedThroughOwnerColumn)
{
    TMultiOutputGrid grid;
    // Headers index display columns; each heading's owner_column says which owner column that
    // display column shows.
    TSyntheticOwner owner(grid, 20);
    // Display columns 1 and 2 swapped: display 1 shows the owner's column 2.
    owner.headers[1].owner_column = 2;
    owner.headers[2].owner_column = 1;
    // Heading 3 is hidden so its width can be checked as 0 below.
    owner.headers[3].visible = false;
    ShowGrid(grid);
    // The mapping reads owner_column of the display column's heading; a column with no heading
    // maps to itself.
    EXPECT_EQ(grid.ColumnFromOriginalColumns(1), 2);
    EXPECT_EQ(grid.ColumnFromOriginalColumns(2), 1);
    EXPECT_EQ(grid.ColumnFromOriginalColumns(9), 9) << "outside the headings: unchanged";
    // Display column 1 takes its width from headers[2], which holds width_px for owner column 2.
    EXPECT_EQ(grid.ColWidths(1), owner.headers[2].width_px);
    EXPECT_EQ(grid.ColWidths(3), 0) << "an invisible heading gives width 0";

    owner.asked.clear();
    // Rendering must ask the owner for the translated column, so display column 1, row 1 is asked
    // as owner column 2.
    grid.RenderToImage();
    EXPECT_TRUE(Asked(owner, 2, 1));
    EXPECT_EQ(grid.data().cell_kind, ck_plot) << "the last cell drawn was the plot column";

    // A heading whose owner column lies outside the array keeps its width.
    owner.headers[2].owner_column = 40;
    // The width is set by hand just before the reset, so any width coming from the heading would
    // overwrite the 55.
    grid.SetColWidths(2, 55);
    grid.ReSetTheColumnWidths();
    EXPECT_EQ(grid.ColWidths(2), 55);
}

TEST(Grid, HeadingClickSortsThroughTheOwnerWithoutAskingForCells)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 30);
    // Display column 2 shows owner column 1, so a click on heading 2 must reach the owner as a
    // sort on column 1.
    owner.headers[2].owner_column = 1;
    owner.headers[1].owner_column = 2;
    ShowGrid(grid);

    // Row 0 is the heading row, so this click sorts rather than selects.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CentreOf(grid, 2, 0));
    ASSERT_EQ(owner.sorted, QList<int>{1});
    // askedWhileBusy counts cells the owner is asked for while the grid reports Busy; a sort must
    // ask for none.
    EXPECT_EQ(owner.askedWhileBusy, 0);
    EXPECT_FALSE(grid.Busy());
    // SortColumn keeps the display column, 2, not the owner column handed to the owner.
    EXPECT_EQ(grid.SortColumn(), 2);
    EXPECT_TRUE(grid.SortColumnOn());

    // A second click on the same heading clears SortColumnOn, yet the owner is still asked to
    // sort, giving two entries.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CentreOf(grid, 2, 0));
    EXPECT_FALSE(grid.SortColumnOn()) << "the same heading twice turns the sort off";
    EXPECT_EQ(owner.sorted.size(), 2) << "and sorts again";
    // Display column 1 shows owner column 2, so the third sort records 2 and turns the sort back
    // on.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CentreOf(grid, 1, 0));
    EXPECT_TRUE(grid.SortColumnOn());
    EXPECT_EQ(owner.sorted.last(), 2);

    // Column 17 has no heading, so DoOnSort returns without a fourth sort.
    grid.DoOnSort(17);
    EXPECT_EQ(owner.sorted.size(), 3) << "a column outside the headings is ignored";
}

TEST(Grid, CtrlClickMarksRowsAndReleasingCtrlClearsThem)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 30);
    QList<QPair<int, bool>> markEvents;
    // OnMarkRow receives each row whose mark changes and whether it is now on or off.
    grid.OnMarkRow = [&](TMultiOutputGrid *, int row, bool on) { markEvents.append({row, on}); };
    ShowGrid(grid);

    // Control-clicks on column 0, the row numbers, add rows 2, 4 and 6 to the marks one by one.
    for (int row : {2, 4, 6})
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, CentreOf(grid, 0, row));
    EXPECT_EQ(grid.SelectedRows.Values(), (QList<qint32>{2, 4, 6}));
    EXPECT_EQ(grid.TopSelectedRow(), 2);
    EXPECT_EQ(grid.BottomSelectedRow(), 6);

    const QImage shot = grid.RenderToImage();
    // Samples 2 pixels in from the left and 1 above the bottom, inside the cell and clear of its
    // grid lines.
    auto pixel = [&](int col, int row) {
        const QRect r = grid.CellRect(col, row);
        return shot.pixelColor(r.left() + 2, r.bottom() - 1);
    };
    const QColor highlight = grid.palette().color(QPalette::Highlight);
    EXPECT_EQ(pixel(1, 4), highlight) << "a marked row's data cell is drawn selected";
    EXPECT_NE(pixel(1, 3), highlight);
    // Only the first marked row's number is drawn in that green; row 4, also marked, keeps the
    // palette's base colour.
    EXPECT_EQ(pixel(0, 2), QColor(0, 128, 0)) << "the first marked row's number: standard colour 9";
    EXPECT_EQ(pixel(0, 4), grid.palette().color(QPalette::Base));

    // MArkARow toggles: row 4 was marked, so it is unmarked and OnMarkRow is told false.
    grid.MArkARow(4);
    EXPECT_EQ(grid.SelectedRows.Values(), (QList<qint32>{2, 6})) << "only that row is unmarked";
    EXPECT_FALSE(markEvents.last().second);

    // Releasing Control clears every mark, not just the last one.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(&grid, &release);
    EXPECT_EQ(grid.SelectedRowCount(), 0);
    // With no marks the top and bottom fall back to RowCount - 1 and 0, so the top lies below the
    // bottom.
    EXPECT_EQ(grid.TopSelectedRow(), grid.RowCount() - 1);
    EXPECT_EQ(grid.BottomSelectedRow(), 0);
}

TEST(Grid, TwoRowGridNeverShowsItsDataCellSelected)
{
    TMultiOutputGrid grid;
    // One data row gives two grid rows, the heading row and row 1.
    TSyntheticOwner owner(grid, 1);
    ShowGrid(grid);
    grid.AddToSelectedRows(1);
    const QImage shot = grid.RenderToImage();
    const QRect r = grid.CellRect(1, 1);
    EXPECT_NE(shot.pixelColor(r.left() + 2, r.bottom() - 1), grid.palette().color(QPalette::Highlight));
}

// The current cell and the cells of a selected block are filled with the
// highlight colour; the cells around them keep their own background.
TEST(Grid, CurrentCellAndSelectedBlockAreFilledWithTheHighlight)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 6);
    ShowGrid(grid);
    const QColor highlight = grid.palette().color(QPalette::Highlight);
    auto filled = [&](const QImage &shot, int col, int row) {
        const QRect r = grid.CellRect(col, row);
        // One pixel in from the left and one above the bottom, to miss the grid lines.
        return shot.pixelColor(r.left() + 1, r.bottom() - 1) == highlight;
    };
    // A one-cell block, column 2, row 3: only the current cell is filled.
    grid.SetSelection({2, 3, 2, 3});
    QImage shot = grid.RenderToImage();
    EXPECT_TRUE(filled(shot, 2, 3)) << "the current cell";
    EXPECT_FALSE(filled(shot, 1, 3));
    EXPECT_FALSE(filled(shot, 2, 4));

    // Columns 1 to 2 and rows 2 to 4, as the loops below check.
    grid.SetSelection({1, 2, 2, 4});
    shot = grid.RenderToImage();
    for (int row = 2; row <= 4; ++row)
        for (int col = 1; col <= 2; ++col)
            EXPECT_TRUE(filled(shot, col, row)) << col << "," << row;
    EXPECT_FALSE(filled(shot, 3, 3)) << "beside the block";
    EXPECT_FALSE(filled(shot, 1, 5)) << "below the block";
    EXPECT_FALSE(filled(shot, 0, 3)) << "the row number is no data cell";
}

// In a dark palette the heading row and the row numbers are written in the
// palette's button text on its button colour, and a right-aligned row
// number keeps a gap from the column's right line.
TEST(Grid, FixedCellsTakeTheButtonTextAndTextKeepsOffTheLines)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 12);
    // A dark button colour under light button text, so ink in either colour can be told from the
    // background.
    QPalette dark = grid.palette();
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
    grid.setPalette(dark);
    ShowGrid(grid);
    const QImage shot = grid.RenderToImage();
    // The columns of a cell holding ink close to a colour.
    auto inked = [&](int col, int row, const QColor &colour) {
        const QRect r = grid.CellRect(col, row);
        int lo = -1, hi = -1;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                // Colour distance is the sum of absolute channel differences; under 60 counts as
                // ink. The dark button background is 3 × 192 = 576 away from the light text, so it
                // never matches.
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) < 60) {
                    if (lo < 0)
                        lo = x;
                    hi = x;
                    // The first inked pixel is enough for a column; the scan moves to the next
                    // column, so lo ends as the leftmost inked column and hi the rightmost, both
                    // -1 when there is none.
                    break;
                }
            }
        return std::pair{lo, hi};
    };
    const QColor light = dark.color(QPalette::ButtonText);
    EXPECT_GE(inked(1, 0, light).first, 0) << "heading text in the button text";
    EXPECT_GE(inked(0, 5, light).first, 0) << "row number in the button text";
    // A near-black pixel in the row number cell would mean the number was written in default text
    // colour, not button text.
    EXPECT_LT(inked(0, 5, Qt::black).first, 0) << "no black text on the dark button";
    const QRect numberCell = grid.CellRect(0, 11);
    const int right = inked(0, 11, light).second;
    ASSERT_GE(right, 0);
    // Row 11 has a two-digit number, so its right edge is the widest case; it must end at least 2
    // pixels short of the cell's right edge.
    EXPECT_LE(right, numberCell.right() - 2) << "the number touches the line";
}

TEST(Grid, DeleteAndInsertGoThroughTheOwner)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 10);
    QList<bool> calls;
    // OnDeleteRow is told true for Delete and false for Insert.
    grid.OnDeleteRow = [&](TMultiOutputGrid *, bool deleting) { calls.append(deleting); };
    ShowGrid(grid);
    grid.SetRow(3);
    // With the current row 3, Delete hands the row to the owner and moves the current row down to
    // 4.
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(calls, QList<bool>{true});
    EXPECT_EQ(grid.Row(), 4) << "the row below becomes current";
    // Insert moves the current row down too, from 4 to 5.
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(calls, (QList<bool>{true, false}));
    EXPECT_EQ(grid.Row(), 5);

    // Row 10 is the last of 11 grid rows, so there is no row below to move to.
    grid.SetRow(10);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(calls.size(), 3);
    EXPECT_EQ(grid.Row(), 10) << "on the last row the current row stays";
    EXPECT_EQ(grid.RowCount(), 11) << "the grid never removes rows itself";

    // A block selected upwards (current row 3, the block down to 6): the
    // row below the block becomes current, not the one below row 3.
    grid.SetSelection(TGridRect{1, 6, 1, 3});
    // Selecting the block leaves the current row at 3, the block's upper end.
    ASSERT_EQ(grid.Row(), 3);
    QTest::keyClick(&grid, Qt::Key_Delete);
    // Row 7 is the first row below the block's lower end, 6.
    EXPECT_EQ(grid.Row(), 7);
}

namespace {
void SendMove(QWidget *to, const QPoint &p, Qt::MouseButtons buttons)
{
    // The move changes no button but reports the given buttons as held, so the grid sees a drag in
    // progress.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), to->mapToGlobal(QPointF(p)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &move);
}

// Offers a drag's data to the grid at p as a move, then (when asked) drops
// it there; whether the grid took each.
std::pair<bool, bool> Offer(TMultiOutputGrid &grid, const QMimeData *data, const QPoint &p, bool drop)
{
    // Drag events go to the viewport, where the grid handles mouse and drop input.
    QWidget *vp = grid.viewport();
    QDragEnterEvent enter(p, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(p, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // When not dropping, only the move's answer is returned and the drop result is false.
    if (!drop)
        return {move.isAccepted(), false};
    // The drop follows the enter and move on the same point, as a real drag would.
    QDropEvent dropped(QPointF(p), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &dropped);
    return {move.isAccepted(), dropped.isAccepted()};
}
}  // namespace

// A press on a data cell and a move of 10 pixels drag the row; dropped on
// another row of the same grid it is joined to it through the owner, which
// reads where the drag began from drag_row and drag_col.
TEST(Grid, DraggingARowOntoAnotherJoinsThem)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 20);
    QList<QList<int>> joined;  // target row, drag_row, drag_col, join
    // The drag origin is read from the grid when the handler runs, so it shows what drag_row and
    // drag_col hold at the drop.
    grid.OnJoinRow = [&](TMultiOutputGrid *g, int row, bool join) {
        joined.append({row, g->drag_row, g->drag_col, int(join)});
    };
    ShowGrid(grid);
    QWidget *vp = grid.viewport();
    const QPoint from = CentreOf(grid, 2, 3);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // Six pixels is under the 10-pixel threshold: no drag yet, and the selection stays on row 3.
    SendMove(vp, from + QPoint(0, 6), Qt::LeftButton);
    EXPECT_EQ(grid.findChild<QDrag *>(), nullptr) << "no drag before 10 pixels";
    EXPECT_EQ(grid.Selection().Bottom, 3) << "the selection does not follow a row being dragged";
    SendMove(vp, from + QPoint(0, 10), Qt::LeftButton);
    QDrag *drag = grid.findChild<QDrag *>();
    ASSERT_NE(drag, nullptr) << "the drag starts at 10 pixels";
    // The finished drag goes away with the next events: a copy of its data.
    QMimeData dragged;
    // Every format is copied so the offers below still have the data after the QDrag is deleted.
    for (const QString &format : drag->mimeData()->formats())
        dragged.setData(format, drag->mimeData()->data(format));
    const QMimeData *data = &dragged;

    // Row 3 is where the drag began, and row 0 is the heading row; neither accepts it.
    EXPECT_EQ(Offer(grid, data, CentreOf(grid, 2, 3), false).first, false) << "not onto its own row";
    EXPECT_EQ(Offer(grid, data, CentreOf(grid, 2, 0), false).first, false) << "not onto the headings";
    EXPECT_TRUE(joined.isEmpty());
    // Dropped on row 8, the handler gets target 8, origin row 3 and column 2, and join true.
    EXPECT_EQ(Offer(grid, data, CentreOf(grid, 1, 8), true), std::make_pair(true, true));
    EXPECT_EQ(joined, (QList<QList<int>>{{8, 3, 2, 1}}));
    EXPECT_EQ(grid.Row(), 8) << "the row joined to becomes current";
    // After the drop the grid clears drag_row to -1.
    EXPECT_EQ(grid.drag_row, -1);

    // Another grid's row is not taken.
    TMultiOutputGrid other;
    // A second grid with the same handler must refuse the first grid's row, so joined keeps one
    // entry.
    TSyntheticOwner otherOwner(other, 20);
    other.OnJoinRow = grid.OnJoinRow;
    ShowGrid(other);
    EXPECT_EQ(Offer(other, data, CentreOf(other, 1, 8), true), std::make_pair(false, false));
    EXPECT_EQ(joined.size(), 1);

    // Without an owner to join rows, a move extends the selection as usual.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no OnJoinRow the grid has nobody to join rows, so a move extends the selection as
    // usual.
    grid.OnJoinRow = nullptr;
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    SendMove(vp, CentreOf(grid, 2, 6), Qt::LeftButton);
    EXPECT_EQ(grid.findChild<QDrag *>(), nullptr);
    EXPECT_EQ(grid.Selection().Bottom, 6);
}

TEST(Grid, EscapeRaisesTheStopFlagUpToThree)
{
    TMultiOutputGrid grid;
    int escapes = 0;
    grid.OnEscapePressed = [&](TMultiOutputGrid *) { ++escapes; };
    // panic_mode is process-wide, so it is zeroed before and after to keep other tests unaffected.
    Mykpsmall::panic_mode = 0;
    // Four presses: the flag stops rising at 3, while OnEscapePressed still runs on each.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(Mykpsmall::panic_mode, 3);
    EXPECT_EQ(escapes, 4);
    Mykpsmall::panic_mode = 0;
}

TEST(Grid, TypingTakesTheTextOfTheKey)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 10);
    // The toolbar and editable combo box act as the type-in bar that typed keys fill.
    QToolBar toolbar;
    QComboBox box;
    box.setEditable(true);
    grid.Toolbar = &toolbar;
    grid.UnicodeTypeInEdit = &box;
    QStringList typed;
    grid.OnTypedInKey = [&](TMultiOutputGrid *, int, int, const QString &k) { typed.append(k); };
    ShowGrid(grid);
    // Hidden first, so the test can see that typing shows the bar again.
    toolbar.hide();

    QTest::keyClick(&grid, Qt::Key_A, Qt::NoModifier);
    // Key code 0 with text only: the grid must take the event's text, not a key code.
    QKeyEvent arabic(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ب"));
    QApplication::sendEvent(&grid, &arabic);
    // Each key's text is appended to the box, giving "a" then the Arabic letter.
    EXPECT_EQ(box.currentText(), QString::fromUtf8("aب"));
    EXPECT_FALSE(toolbar.isHidden());
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_TRUE(toolbar.isHidden()) << "Enter hides the type-in bar";
    // Return is passed on to OnTypedInKey as a carriage return as well.
    EXPECT_EQ(typed, (QStringList{QStringLiteral("a"), QString::fromUtf8("ب"), QStringLiteral("\r")}));

    // Setting categories hands the key to the owner.
    QString category;
    grid.OnCategoryChanged = [&](TMultiOutputGrid *, int, const QString &k) { category = k; };
    // In category mode the key goes to OnCategoryChanged instead of the type-in bar.
    grid.Set_TypeMode(tm_set_categories);
    QTest::keyClick(&grid, Qt::Key_7);
    EXPECT_EQ(category, QStringLiteral("7"));
}

TEST(Grid, EditingRefusedColumnListsTheEditableOnes)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 10);
    owner.headers[2].editable = true;
    owner.headers[4].editable = true;
    owner.headers[1].case_kind = 0;  // upper case in the box
    QToolBar toolbar;
    QComboBox box;
    box.setEditable(true);
    grid.Toolbar = &toolbar;
    grid.UnicodeTypeInEdit = &box;
    // Only column 1 may start an edit, so the attempt at column 2 is refused.
    grid.OnTryStartingNewEdit = [](TMultiOutputGrid *, int, int col) { return col == 1; };
    QString message;
    // The hook takes the message text in place of a dialog and answers OK.
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned) {
        message = text;
        return int(Mykpsmall::mrOK);
    };
    ShowGrid(grid);
    grid.Set_TypeMode(tm_editing_data);
    grid.FocusCell(2, 3);
    EXPECT_FALSE(grid.StartANewEditSequence(QStringLiteral("x")));
    // Headings 2 and 4 are editable, and the refusal lists them as 3 and 5.
    EXPECT_TRUE(message.contains(QStringLiteral("3,5"))) << message.toStdString();
    grid.FocusCell(1, 3);
    EXPECT_TRUE(grid.StartANewEditSequence(QStringLiteral("x")));
    // An accepted edit starts from the cell's current text, upper-cased because case_kind is 0,
    // and also puts it as the box's first item.
    EXPECT_EQ(box.currentText(), QStringLiteral("WORD3")) << "the cell's text, in the column's case";
    EXPECT_EQ(box.itemText(0), QStringLiteral("WORD3"));
    // The typed "x" is appended and follows the column's case, becoming "X".
    QTest::keyClicks(box.lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(box.currentText(), QStringLiteral("WORD3X"));
    // The hook is global, so it is cleared for later tests.
    Mykpsmall::MsgDlgHook = nullptr;
}

TEST(Grid, ColumnTotalsAddAndRemoveDivisionsPlusFiveRows)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 10);
    QList<int> shown;
    // OnShowGridColumnData is told a code each time the totals rows are shown or hidden.
    grid.OnShowGridColumnData = [&](TMultiOutputGrid *, int code) { shown.append(code); };
    grid.SetColumnTotalsShowing(true);
    // Ten data rows plus the heading row give 11; showing totals adds ColumnTotalRows, 13, for 24.
    EXPECT_EQ(grid.RowCount(), 11 + 13);
    EXPECT_EQ(grid.ColumnTotalRows, 13);
    grid.SetColumnTotalsShowing(true);
    EXPECT_EQ(grid.RowCount(), 24) << "showing twice adds nothing";
    grid.SetColumnTotalsShowing(false);
    EXPECT_EQ(grid.RowCount(), 11);
    // Three calls give only two notifications, both with code 114.
    EXPECT_EQ(shown, (QList<int>{114, 114}));
    // Display kind 8 has no totals, so computing them adds no rows.
    grid._KindOfDisplay = 8;
    grid.SetColumnTotalsComputed(true);
    EXPECT_EQ(grid.RowCount(), 11) << "displays 8 and 9 have no totals";
}

TEST(Grid, NumberAndTextFormatting)
{
    TMultiOutputGrid grid;
    grid.GridFormatSettings.ThousandSeparator = u',';
    grid.GridFormatSettings.DecimalSeparator = u'.';
    struct Case {
        const char *what;
        quint8 kind;
        double value;
        quint8 decimals;
        double threshold;
        bool thousands;
        bool percent;
        QString text;
        QString expected;
    };
    // Each case sets a cell kind, value, decimals, threshold and separators, and gives the
    // expected text. 16,777,217 is 2^24 + 1, the first integer a float cannot hold, so only double
    // precision keeps it exact. A threshold of -1e9 keeps the negative value from being blanked,
    // and its one decimal rounds -1234.25 to -1,234.3.
    const Case cases[] = {
        {"two decimals, separators", ck_number, 1234.5, 2, 0, true, false, {}, QStringLiteral("1,234.50")},
        {"two decimals, no separators", ck_number, 1234.5, 2, 0, false, false, {}, QStringLiteral("1234.50")},
        {"no decimals rounds", ck_number, 1234567.6, 0, 0, true, false, {}, QStringLiteral("1,234,568")},
        {"beyond 2^24 stays exact", ck_number, 16777217, 0, 0, true, false, {}, QStringLiteral("16,777,217")},
        {"negative", ck_number, -1234.25, 1, -1e9, true, false, {}, QStringLiteral("-1,234.3")},
        {"below the threshold is blank", ck_number, 2, 0, 3, true, false, {}, QString()},
        {"percent uses the text", ck_number, 5, 0, 0, true, true, QStringLiteral("12.5"), QStringLiteral("12.5%")},
        {"plot without a handler", ck_plot, 0, 0, 0, true, false, {}, QStringLiteral("(plot data)")},
        {"unknown kind", 7, 0, 0, 0, true, false, QStringLiteral("x"), QString()},
    };
    for (const Case &c : cases) {
        drawgrid_data_rec d;
        d.cell_kind = c.kind;
        d.value = c.value;
        d.percent = c.percent;
        d.text = c.text;
        d.head.decimals = c.decimals;
        d.head.threshold = c.threshold;
        // Separating thousands is a grid-wide setting, so each case sets it before formatting.
        grid.SetSeparateThousands(c.thousands);
        EXPECT_EQ(grid.DecimalFormatIt(d, d.head, 1, 1), c.expected) << c.what;
    }
    // Swapped separators give the continental form: 1.234,50.
    grid.GridFormatSettings.ThousandSeparator = u'.';
    grid.GridFormatSettings.DecimalSeparator = u',';
    grid.SetSeparateThousands(true);
    drawgrid_data_rec d;
    d.cell_kind = ck_number;
    d.value = 1234.5;
    d.head.decimals = 2;
    EXPECT_EQ(grid.DecimalFormatIt(d, d.head, 1, 1), QStringLiteral("1.234,50"));

    drawgrid_data_rec t;
    t.text = QStringLiteral("the OLD man");
    t.head.change_case = true;
    // case_kind 0 upper-cases, 1 capitalises each word, 2 lower-cases and 3 leaves the text as it
    // is.
    for (auto [kind, expected] : {std::pair{0, "THE OLD MAN"}, {1, "The Old Man"}, {2, "the old man"},
                                  {3, "the OLD man"}}) {
        t.head.case_kind = quint8(kind);
        EXPECT_EQ(grid.DecimalFormatIt(t, t.head, 1, 1), QString::fromLatin1(expected)) << kind;
        // With 0 as the first position argument the heading text comes back unchanged, whatever
        // case_kind is.
        EXPECT_EQ(grid.DecimalFormatIt(t, t.head, 0, 1), t.text) << "headings keep their case";
    }

    // Letter case follows the grid's language, not the system's: Turkish
    // has a dotted capital I and a dotless small one.
    fixed_lang_details_rec32 turkish{};
    turkish.sort_as_in = 0x041F;
    // The grid's language, not the system's, decides how letters change case.
    grid.SetLanguage(turkish);
    t.text = QStringLiteral("istanbul IRMAK");
    t.head.case_kind = 0;
    EXPECT_EQ(grid.DecimalFormatIt(t, t.head, 1, 1), QString::fromUtf8("İSTANBUL IRMAK"));
    t.head.case_kind = 2;
    EXPECT_EQ(grid.DecimalFormatIt(t, t.head, 1, 1), QString::fromUtf8("istanbul ırmak"));
}

TEST(Grid, HasDataTellsTheMainForm)
{
    QList<qvplatform::TMessage> got;
    QObject mainForm;
    // The callback gets every message sent to the registered handle; a zero handle means
    // registration failed.
    const qvplatform::HWND main = qvplatform::RegisterWindow(
        &mainForm, [&](qvplatform::TMessage &m) { got.append(m); });
    ASSERT_NE(main, 0u);
    // The grid sends its has-data changes to ApplicationMainWindow.
    ApplicationMainWindow = main;
    TMultiOutputGrid grid;
    grid.SetHasData(true);
    grid.SetHasData(false);
    // The messages come through the event loop, so events are processed up to 50 times until both
    // arrive.
    for (int i = 0; i < 50 && got.size() < 2; ++i)
        QApplication::processEvents();
    // Reset before the asserts, so a failure cannot leave the main window set for later tests.
    ApplicationMainWindow = 0;
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].Msg, 1977u);
    // WParam carries the has-data flag, 1 then 0, and LParam the grid's handle.
    EXPECT_EQ(got[0].WParam, 1);
    EXPECT_EQ(got[1].WParam, 0);
    EXPECT_EQ(got[0].LParam, qint64(grid.Handle()));
}

TEST(Grid, DraggingAColumnWiderStoresItOnce)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 10);
    QList<QPair<int, int>> sized;
    grid.OnColumnSized = [&](TMultiOutputGrid *, int col, int w) { sized.append({col, w}); };
    ShowGrid(grid);
    const QRect heading = grid.CellRect(1, 0);
    // One pixel right of the heading's right edge is the border between columns 1 and 2, where a
    // press starts resizing.
    const QPoint border(heading.right() + 1, heading.center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, border);
    // A move with the left button held, 30 pixels right of the border.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(30, 0)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
    // Press, move and release together give only one OnColumnSized call.
    ASSERT_EQ(sized.size(), 1);
    EXPECT_EQ(sized[0].first, 1);
    // The column starts 80 wide, so a 30-pixel drag makes it 110.
    EXPECT_EQ(sized[0].second, 80 + 30);
}

TEST(Grid, HeightsAreComputedOnlyAroundTheTopRow)
{
    TMultiOutputGrid grid;
    // A million rows, far too many to measure them all.
    TSyntheticOwner owner(grid, 1000000);
    // Every third row's line is too long for one line of the cell, so those rows need more height.
    owner.lineOf = [](int row) {
        return row % 3 == 0 ? QStringLiteral("a very long left context that will not fit on one "
                                             "line of the cell at all, no, not at all, KEY and "
                                             "then a right context that goes on and on and on too")
                            : QStringLiteral("short KEY line");
    };
    owner.headers[1].owner_column = 3;  // the concordance in column 1, measured for heights
    // AutoHeight, row sizing and the concordance list type together make row heights follow the
    // text.
    grid.AutoHeight = true;
    grid.SetOptions(grid.Options() | TCustomGridU::goRowSizing);
    grid.Set_ListType(lt_concordance);
    ShowGrid(grid);
    // Row 3 holds a long line and grows; row 2's short line keeps the default height.
    EXPECT_GT(grid.RowHeights(3), grid.DefaultRowHeight());
    EXPECT_EQ(grid.RowHeights(2), grid.DefaultRowHeight());
    // At most 1 + 201 / 3 + 1 = 69 different heights, so only about 201 rows around the top row
    // are measured.
    EXPECT_LE(grid.DifferentRowHeights().size(), 1 + 201 / 3 + 1);

    owner.asked.clear();
    // Jumping to the last row must measure only rows near the new top.
    grid.SetTopRow(grid.RowCount() - 1);
    int highest = 0;
    for (const auto &a : owner.asked)
        highest = std::max(highest, a.second);
    // RowCount is 1,000,001, so row 1,000,000 is the last data row and the owner is never asked
    // past it.
    EXPECT_EQ(highest, 1000000) << "never a row past the last one";
    // The top row's pixel position is the total height of rows 1 up to the top row.
    EXPECT_EQ(grid.TopVisibleRowPos(), grid.RowsExtent(1, grid.TopRow()));
    EXPECT_LE(owner.asked.size(), 300);
}

TEST(Grid, StatusBarAndHints)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 1234567);
    QStatusBar bar;
    QList<QLabel *> panels;
    // Three label panels; the grid writes the row count to the first and the selected cell's text
    // to the third.
    for (int i = 0; i < 3; ++i) {
        panels.append(new QLabel(&bar));
        bar.addWidget(panels.last());
    }
    grid.Statusbar = &bar;
    grid.GridFormatSettings.ThousandSeparator = u',';
    owner.headers[2].hint = QStringLiteral("how often");
    owner.headers[2].help_context = 77;
    owner.headers[1].owner_column = 2;  // display column 1 shows the frequency
    owner.headers[2].owner_column = 1;
    ShowGrid(grid);
    grid.SetHasData(true);
    // The data row count, 1,234,567, shown with the grid's thousand separator.
    EXPECT_EQ(panels[0]->text(), QStringLiteral("1,234,567")) << "data rows with separators";

    grid.FocusCell(1, 4);
    // Focusing the cell updates panel 2 with that cell's formatted text.
    EXPECT_EQ(panels[2]->text(), QStringLiteral("4,001")) << "the selected cell's text";

    int help = 0;
    // The heading of display column 1 shows the hint of heading owner_column.
    EXPECT_EQ(grid.HintString(CentreOf(grid, 1, 0), &help), owner.headers[2].hint);
    // The help context comes back through the pointer, 77 from the same heading as the hint.
    EXPECT_EQ(help, 77);
    // Without row sizing the row number column gives no hint.
    EXPECT_EQ(grid.HintString(CentreOf(grid, 0, 3)), QString()) << "rows cannot be sized";
    grid.SetOptions(grid.Options() | TCustomGridU::goRowSizing);
    EXPECT_FALSE(grid.HintString(CentreOf(grid, 0, 3), &help).isEmpty());
    // Once rows can be sized, the row number column gives a hint with help context 2040.
    EXPECT_EQ(help, 2040);
}

// TMultiOutputGrid: sorting, deleting and restoring, marking, typing, column
// totals, the keyboard and mouse that start them, and the text of a cell.

#include "MultiPurposeDrawgridU.h"

#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "grid_hourglass.h"
#include "qvresourcestrings.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QValidator>

#include <cmath>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace MultiPurposeDrawgridU {

using namespace TCustomGridU;

namespace {
// Manhattan distance in pixels that the mouse must travel, with the left button held on a
// draggable cell, before StartRowDrag runs.
constexpr int DragThreshold = 10;
// A dragged row: "<process id> <grid> <row> <column>", so that a drop
// knows the row came from this very grid.
const QString JoinRowMimeType = QStringLiteral("application/x-quorvane-grid-row");
// Passed to OnShowGridColumnData each time the totals rows are shown or hidden.
constexpr int ColumnTotalsCommand = 114;
// Kinds of display for which SetColumnTotalsShowing and SetColumnTotalsComputed do nothing at all.
constexpr int KindsWithoutTotals[] = {8, 9};

// True when kind is one of KindsWithoutTotals, found by a linear search of that array.
bool HasNoTotals(grid_alternatives kind)
{
    return std::find(std::begin(KindsWithoutTotals), std::end(KindsWithoutTotals), kind) !=
           std::end(KindsWithoutTotals);
}

// The character case of the type-in box: what is typed becomes upper or
// lower case, by the rules of the grid's language.
class TCaseValidator : public QValidator {
public:
    // Upper selects upper case, otherwise lower case; lcid is handed on unchanged to the Wingenok
    // case functions.
    TCaseValidator(bool upper, quint32 lcid, QObject *parent)
        : QValidator(parent), upper(upper), lcid(lcid)
    {
    }
    // Rewrites the input in place and always answers Acceptable, so no keystroke is refused; only
    // its case changes.
    State validate(QString &input, int &) const override
    {
        input = upper ? Wingenok::Uppercase(input, lcid) : Wingenok::Lowercase(input, lcid);
        return Acceptable;
    }

private:
    bool upper;
    quint32 lcid;
};

using grid_hourglass::THourglass;
}  // namespace

// ---------------------------------------------------------------- sorting

void TMultiOutputGrid::DoOnSort(int index)
{
    // The handler gets the entry of original_columns for the clicked display column, not the
    // display index itself; with no handler or an index outside original_columns nothing happens.
    if (!OnSort || index < 0 || index >= original_columns.size())
        return;
    Mykpsmall::panic_mode = Mykpsmall::pmRun;  // new work: an earlier Esc does not stop it
    {
        // The hourglass and fBusy last only for the handler; TClear's destructor puts fBusy back
        // to false even when OnSort leaves by an exception.
        THourglass hourglass;
        fBusy = true;
        struct TClear { bool &b; ~TClear() { b = false; } } clearBusy{fBusy};
        OnSort(this, original_columns[index]);
    }
    // Emptied after the rows are reordered, so the repaint asked for by Invalidate starts without
    // anything kept in it from before the sort.
    fReread.clear();
    Invalidate();
}

// ---------------------------------------------------------------- delete, restore

void TMultiOutputGrid::DeleteOrRestoreOne(bool deleting)
{
    // The handler does the deleting or restoring; the grid itself only moves the current row.
    if (OnDeleteRow)
        OnDeleteRow(this, deleting);
    // Past the whole selection: a block of rows is left behind at once.
    const int bottom = Selection().Bottom;
    // For a selection of rows 4 to 6 in a grid of 10 rows, the current row becomes 7; on the last
    // row it stays where it is.
    if (bottom < RowCount() - 1)
        SetRow(bottom + 1);
    Invalidate();
}

// The handler gets the data row behind the current grid row, not the grid row; unlike the one-row
// form, the current row does not move.
void TMultiOutputGrid::DeleteOrRestoreDown(bool deleting)
{
    if (OnDeleteOrRestoreToEnd) {
        THourglass hourglass;
        OnDeleteOrRestoreToEnd(this, DataRowOf(Row()), deleting);
    }
    Invalidate();
}

// Delete calls DeleteOne and plain Insert calls RestoreOne in keyPressEvent.
void TMultiOutputGrid::DeleteOne() { DeleteOrRestoreOne(true); }
void TMultiOutputGrid::RestoreOne() { DeleteOrRestoreOne(false); }
void TMultiOutputGrid::DeleteDown() { DeleteOrRestoreDown(true); }
void TMultiOutputGrid::RestoreDown() { DeleteOrRestoreDown(false); }

// ---------------------------------------------------------------- marking

void TMultiOutputGrid::AddToSelectedRows(int row)
{
    // fMarked holds the same rows as SelectedRows and answers contains(); a row already marked is
    // not added twice.
    if (fMarked.contains(row))
        return;
    SelectedRows.Add(row);
    fMarked.insert(row);
}

// Toggles the mark of row, keeping SelectedRows and fMarked in step; OnMarkRow is told true on
// marking and false on unmarking.
void TMultiOutputGrid::MArkARow(int row)
{
    if (!fMarked.contains(row)) {
        AddToSelectedRows(row);
        if (OnMarkRow)
            OnMarkRow(this, Row(), true);
    } else {
        // Values() is taken by reference, so removeAll edits SelectedRows itself.
        QList<qint32> &rows = SelectedRows.Values();
        rows.removeAll(row);
        fMarked.remove(row);
        if (OnMarkRow)
            OnMarkRow(this, Row(), false);
    }
    Invalidate();
}

// Both lists are emptied together, then the owner is told.
void TMultiOutputGrid::UnMarkAllRows()
{
    SelectedRows.Clear();
    fMarked.clear();
    if (OnUnMarkAll)
        OnUnMarkAll(this);
    Invalidate();
}

// ---------------------------------------------------------------- typing

void TMultiOutputGrid::SetTypeMode(type_mode_type v)
{
    // No check against the old mode: the handler and the status bar are updated on every call.
    fTypeMode = v;
    if (OnTypeModeChanged)
        OnTypeModeChanged(this, v);
    UpdateStatusbar();
}

// Returns false, leaving the type-in box alone, when there is no box or toolbar, when the current
// column is 0 or past the headers, or when OnTryStartingNewEdit refuses.
bool TMultiOutputGrid::StartANewEditSequence(const QString &key)
{
    if (!UnicodeTypeInEdit || !Toolbar)
        return false;
    const TGrid_header_array h = Headers();
    const int c = Col();
    if (c <= 0 || c >= h.size())
        return false;
    if (OnTryStartingNewEdit && !OnTryStartingNewEdit(this, Row(), c)) {
        // The dialog names columns from 1: with headers 1 and 3 editable and the cursor in column
        // 2, it shows column 3 and the list "2,4".
        QStringList editable;
        for (int i = 0; i < h.size(); ++i)
            if (h[i].editable)
                editable.append(QString::number(i + 1));
        Qvane_error_dlgs::CantEditThisColumnOfData(c + 1, editable.join(u','));
        return false;
    }
    FocusCell(c, Row());
    // The case comes from the header named by owner_column, not from the current column; an owner
    // out of range gives 3, which matches neither 0 nor 2, so the text keeps its case and no
    // validator is set.
    const int k = h[c].owner_column;
    const quint8 caseKind = k >= 0 && k < h.size() ? h[k].case_kind : 3;
    if (QLineEdit *edit = UnicodeTypeInEdit->lineEdit()) {
        // The old validator is deleted before a new one is set; the new one has the line edit as
        // parent.
        delete edit->validator();
        edit->setValidator(caseKind == 0 || caseKind == 2
                               ? new TCaseValidator(caseKind == 0, quint32(fLanguage.sort_as_in), edit)
                               : nullptr);
    }
    // FetchCell fills fData with the cell's content, and the box starts from that text.
    FetchCell(c, Row());
    QString text = fData.text;
    if (caseKind == 0)
        text = Wingenok::Uppercase(text, quint32(fLanguage.sort_as_in));
    else if (caseKind == 2)
        text = Wingenok::Lowercase(text, quint32(fLanguage.sort_as_in));
    // The text joins the top of the drop-down list only when the list does not hold it yet, so the
    // list keeps no duplicates.
    if (UnicodeTypeInEdit->findText(text, Qt::MatchExactly) < 0)
        UnicodeTypeInEdit->insertItem(0, text);
    UnicodeTypeInEdit->setEditText(text);
    // Enter fills the box without showing the toolbar or moving the focus; any other key shows it
    // and gives it the focus.
    if (key != QStringLiteral("\r")) {
        Toolbar->show();
        UnicodeTypeInEdit->setFocus();
    }
    return true;
}

void TMultiOutputGrid::Teclated(const QString &key)
{
    switch (fTypeMode) {
    case tm_type_in:
        if (UnicodeTypeInEdit && Toolbar) {
            QLineEdit *edit = UnicodeTypeInEdit->lineEdit();
            // A hidden toolbar means a finished entry, so the first key after it starts from an
            // empty box.
            if (Toolbar->isHidden())
                UnicodeTypeInEdit->setEditText(QString());
            if (key == QStringLiteral("\r")) {
                Toolbar->hide();
            } else {
                Toolbar->show();
                if (edit && edit->hasSelectedText())
                    edit->insert(key);  // replaces the selection
                else
                    UnicodeTypeInEdit->setEditText(UnicodeTypeInEdit->currentText() + key);
            }
        }
        break;
    case tm_set_categories:
        if (OnCategoryChanged)
            OnCategoryChanged(this, DataRowOf(Row()), key);
        break;
    case tm_editing_data:
        // A refused edit returns here, so neither OnTypedInKey nor the repaint follows.
        if (!StartANewEditSequence(key))
            return;
        break;
    default: break;
    }
    // Told for every mode except a refused edit: the data row, the grid column and the key, where
    // "\r" stands for Enter.
    if (OnTypedInKey)
        OnTypedInKey(this, DataRowOf(Row()), Col(), key);
    Invalidate();
}

// ---------------------------------------------------------------- column totals

void TMultiOutputGrid::SetColumnTotalsShowing(bool v)
{
    if (HasNoTotals(_KindOfDisplay) || v == fColumnTotalsShowing)
        return;
    // Showing adds rows only when there are none yet, and hiding removes rows only when there are
    // some, so ColumnTotalRows and the row count stay in step.
    if ((ColumnTotalRows == 0 && !v) || (ColumnTotalRows > 0 && v))
        return;
    fColumnTotalsShowing = v;
    // With 3 divisions, 8 rows are added at the bottom; JoinTargetRow treats these last
    // ColumnTotalRows rows as totals.
    const int n = RulerAndPlotFeatures.divisions + 5;
    if (v) {
        ColumnTotalRows = n;
        SetRowCount(RowCount() + n);
    } else {
        SetRowCount(RowCount() - n);
        ColumnTotalRows = 0;
    }
    if (OnShowGridColumnData)
        OnShowGridColumnData(this, ColumnTotalsCommand);
    UpdateStatusbar();
    Invalidate();
}

void TMultiOutputGrid::SetColumnTotalsComputed(bool v)
{
    if (HasNoTotals(_KindOfDisplay))
        return;
    // The computed flag is stored, and the showing of the totals follows it.
    fColumnTotalsComputed = v;
    SetColumnTotalsShowing(v);
}

// ---------------------------------------------------------------- text of a cell

QString TMultiOutputGrid::DecimalFormatIt(const drawgrid_data_rec &aData,
                                          const grid_head_type32 &grid_head, int row,
                                          int col) const
{
    Q_UNUSED(col);
    switch (aData.cell_kind) {
    case ck_text: {
        // Fixed rows and columns without change_case show the text as stored; otherwise case_kind
        // 0 gives upper, 1 title, 2 lower case, and any other value leaves the text as it is.
        if (row < FixedRows() || !grid_head.change_case)
            return aData.text;
        const quint32 lcid = quint32(fLanguage.sort_as_in);
        switch (grid_head.case_kind) {
        case 0: return Wingenok::Uppercase(aData.text, lcid);
        case 1: return TitleCasedString(aData.text);
        case 2: return Wingenok::Lowercase(aData.text, lcid);
        default: return aData.text;
        }
    }
    case ck_number: {
        // Numbers below the column's threshold show as an empty cell; percentages show their
        // stored text and a '%' sign, with no decimals or separators applied.
        if (aData.value < grid_head.threshold)
            return QString();
        if (aData.percent)
            return aData.text + u'%';
        const int decimals = grid_head.decimals;
        // In Excel mode thousands are never separated.
        const bool thousands = fSeparateThousands && !fExcel;
        // Fixed-point text first, then the separators of the grid's format.
        // A whole number without decimals (the usual frequency) is written
        // as an integer: the same digits without the double's formatting.
        const double v = aData.value;
        QString whole, fraction;
        // The integer path takes whole values below 1e15 when no decimals are asked, so 1234.0
        // gives "1234"; negative zero goes the fixed way, where it keeps its "-0".
        if (decimals == 0 && std::abs(v) < 1e15 && v == std::trunc(v) && !(v == 0 && std::signbit(v))) {
            whole = QString::number(qint64(v));
        } else {
            // With v = -1234.567 and 2 decimals, fixed is "-1234.57", whole "-1234" and fraction
            // "57".
            const QString fixed = QString::number(v, 'f', decimals);
            const qsizetype dot = fixed.indexOf(u'.');
            whole = dot < 0 ? fixed : fixed.left(dot);
            fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
        }
        QString out;
        bool ok = false;
        // Only when thousands are separated and whole parses as a qint64 is it regrouped by
        // GridFormatSettings; otherwise whole is used as it stands.
        const qint64 integral = thousands ? whole.toLongLong(&ok) : 0;
        if (ok) {
            out = Wingenok::IntToDecStr(integral, GridFormatSettings);
            // The integer 0 has no sign, so the minus of "-0", as from -0.4 with no decimals, is
            // put back by hand.
            if (integral == 0 && whole.startsWith(u'-'))
                out.prepend(u'-');
        } else {
            out = whole;
        }
        // The separator comes from GridFormatSettings, not the '.' of QString::number; with no
        // decimals no separator is written.
        if (decimals > 0)
            out += GridFormatSettings.DecimalSeparator + fraction;
        return out;
    }
    case ck_plot:
        // Without a handler, a plot cell shows the resource text in parentheses.
        return OnGetPlotDataAsString ? OnGetPlotDataAsString(aData.plot)
                                     : u'(' + Text(RS::_QVPLotData) + u')';
    default: return QString();
    }
}

// ---------------------------------------------------------------- keyboard and mouse

void TMultiOutputGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool ctrl = m & Qt::ControlModifier, shift = m & Qt::ShiftModifier;
    const bool keypad = m & Qt::KeypadModifier;
    const QString text = event->text();
    switch (event->key()) {
    // Remembered until keyReleaseEvent, where letting go of Ctrl drops every mark.
    case Qt::Key_Control: fcontrol_pressed = true; return;
    case Qt::Key_Insert:
        if (shift) {
            if (OnCopyDataLine)
                OnCopyDataLine(this, DataRowOf(Row()));
            // Ignoring the event sends it on to the parent widget.
            event->ignore();  // Shift+Insert goes on
            return;
        }
        if (!ctrl)
            RestoreOne();
        else
            CopyToClipboardReporting();
        return;
    case VK_NEXT_PAGE: GoToPage(1); return;
    case VK_PREVIOUS_PAGE: GoToPage(-1); return;
    case Qt::Key_Delete: DeleteOne(); return;
    case Qt::Key_Escape:
        // Each Esc raises panic_mode one level, up to pmPanicStop; DoOnSort sets it back to pmRun.
        if (Mykpsmall::panic_mode < Mykpsmall::pmPanicStop)
            ++Mykpsmall::panic_mode;
        if (OnEscapePressed)
            OnEscapePressed(this);
        return;
    default: break;
    }
    if (keypad) {
        switch (event->key()) {
        case Qt::Key_8:
            // Keypad 8 doubles the current row's height, except on row 0.
            if (Row() > 0)
                SetRowHeights(Row(), RowHeights(Row()) * 2);
            Invalidate();
            return;
        case Qt::Key_2:
            // Keypad 2 halves the height, but not below row 0's height plus a grid line: at 40
            // with row 0 at 20 and a line of 1, it becomes 21.
            SetRowHeights(Row(), std::max(RowHeights(0) + GridLineWidth(), RowHeights(Row()) / 2));
            Invalidate();
            return;
        case Qt::Key_6:
        case Qt::Key_4:
            // Keypad 6 and 4 move the horizontal displacement by one step right or left; other
            // keypad digits go on to typing.
            DrawTextForGrid->SetHorizontalConcDisplacement(
                DrawTextForGrid->HorizontalConcDisplacement() + (event->key() == Qt::Key_6 ? 1 : -1));
            Invalidate();
            return;
        default: break;
        }
    }
    // Typing: Enter, blank, digits and letters of any script, without Ctrl.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl keeps shortcuts away from typing, so they reach the base grid.
    if (!ctrl && (enter || (text.size() >= 1 && (text[0].isLetterOrNumber() || text[0] == u' ')))) {
        Teclated(enter ? QStringLiteral("\r") : text);
        return;
    }
    TCustomGrid::keyPressEvent(event);
}

void TMultiOutputGrid::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control) {
        fcontrol_pressed = false;
        // The marks are emptied directly; OnUnMarkAll is not called here, unlike in UnMarkAllRows.
        if (SelectedRows.Count() > 0) {
            SelectedRows.Clear();
            fMarked.clear();
            Invalidate();
        }
        return;
    }
    TCustomGrid::keyReleaseEvent(event);
}

void TMultiOutputGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    int col = -1, row = -1;
    const bool onCell = MouseToCell(p, col, row);
    // Only a left click on a cell, while fPronto is set, gets the grid's own handling.
    if (!fPronto || event->button() != Qt::LeftButton || !onCell) {
        TCustomGrid::mousePressEvent(event);
        return;
    }
    TCustomGrid::mousePressEvent(event);  // sizing starts here
    // While a column or row is being sized or moved, the click does nothing more.
    if (GridState() != TGridState::gsNormal)
        return;
    if (row < FixedRows()) {
        // Clicking the same header again flips fSortColumnOn; a new column always starts with it
        // on.
        fSortColumnOn = col == fSortColumn ? !fSortColumnOn : true;
        fSortColumn = col;
        DoOnSort(col);
        Invalidate();
    } else if (col == 0) {
        // The row becomes current without the Ctrl marking of SelectCell:
        // the mark is toggled below.
        fcontrol_pressed = false;
        FocusCell(Col(), row);
        if (event->modifiers() & Qt::ControlModifier) {
            fcontrol_pressed = true;
            MArkARow(row);
        }
        Invalidate();
    } else if (OnJoinRow) {
        drag_row = row;
        drag_col = col;
        // Only records where a drag may start; mouseMoveEvent starts it once DragThreshold is
        // passed.
        fDragStart = p;
    }
}

void TMultiOutputGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (drag_row >= 0 && (event->buttons() & Qt::LeftButton)) {
        // A row that may be dragged: the selection does not follow the
        // mouse, and a move of DragThreshold pixels starts the drag.
        if ((event->position().toPoint() - fDragStart).manhattanLength() >= DragThreshold)
            StartRowDrag();
        // Returning here keeps the base grid from dragging the selection along.
        return;
    }
    TCustomGrid::mouseMoveEvent(event);
}

void TMultiOutputGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends a pending drag, so a later move with the button down does not start one.
    drag_row = drag_col = -1;
    TCustomGrid::mouseReleaseEvent(event);
}

void TMultiOutputGrid::StartRowDrag()
{
    Mykpsmall::TReentryGuard guard(fRowDragging);
    // When the guard is not entered, no second drag is started.
    if (!guard.entered())
        return;
    auto *data = new QMimeData;
    // Pid and this address let JoinTargetRow accept only drops from this grid in this process; all
    // fields are digits, so Latin-1 is enough.
    data->setData(JoinRowMimeType, QStringLiteral("%1 %2 %3 %4")
                                       .arg(QString::number(QApplication::applicationPid()),
                                            QString::number(quintptr(this)), QString::number(drag_row),
                                            QString::number(drag_col))
                                       .toLatin1());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag_row = drag_col = -1;  // the drop reads the row from the drag's data
    // exec blocks until the drop or the cancel.
    drag->exec(Qt::MoveAction);
}

// Returns the target grid row or -1; source gets the dragged cell as x = column, y = row.
int TMultiOutputGrid::JoinTargetRow(const QMimeData *data, const QPoint &p, QPoint &source) const
{
    if (!OnJoinRow || !data || !data->hasFormat(JoinRowMimeType))
        return -1;
    const QList<QByteArray> f = data->data(JoinRowMimeType).split(' ');
    if (f.size() != 4 || f[0].toLongLong() != QApplication::applicationPid() ||
        f[1].toULongLong() != quintptr(this))
        return -1;
    // Source is filled before the target checks, so it may be set even when -1 is returned.
    source = QPoint(f[3].toInt(), f[2].toInt());
    int col = -1, row = -1;
    // Header rows, totals rows and the dragged row itself are refused: with 20 rows, 8 totals rows
    // and 1 fixed row, targets run from 1 to 11.
    if (!MouseToCell(p, col, row) || row < FixedRows() ||
        row >= RowCount() - ColumnTotalRows || row == source.y())
        return -1;
    return row;
}

void TMultiOutputGrid::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken in so that moves over the rows follow; each move says where a
    // drop is possible.
    if (OnJoinRow && event->mimeData()->hasFormat(JoinRowMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMultiOutputGrid::dragMoveEvent(QDragMoveEvent *event)
{
    QPoint source;
    // Accepted only over a valid target, so the cursor shows where a drop would join.
    if (JoinTargetRow(event->mimeData(), event->position().toPoint(), source) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMultiOutputGrid::dropEvent(QDropEvent *event)
{
    QPoint source;
    const int row = JoinTargetRow(event->mimeData(), event->position().toPoint(), source);
    if (row < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The target row becomes current; drag_row and drag_col tell the owner
    // which row is joined to it while it joins them.
    SetRow(row);
    drag_row = source.y();
    drag_col = source.x();
    // TForget puts drag_row and drag_col back to -1 once OnJoinRow returns, even when it leaves by
    // an exception.
    struct TForget {
        int &r, &c;
        ~TForget() { r = c = -1; }
    } forget{drag_row, drag_col};
    OnJoinRow(this, row, true);
    Invalidate();
}

}  // namespace MultiPurposeDrawgridU

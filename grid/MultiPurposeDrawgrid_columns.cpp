// TMultiOutputGrid: opening the column layout dialog and its calculator,
// and adding the calculator's column through the owner.

#include "MultiPurposeDrawgridU.h"

#include "Columns.h"
#include "Mykpsmall.h"
#include "Printutilities.h"

#include <QTabWidget>

namespace MultiPurposeDrawgridU {

namespace {

// The calculator waits for its dialog: one at a time.
Mykpsmall::TReentryFlag computing;

Columns::TFormColumns *NewLayoutDialog(TMultiOutputGrid *grid, const TGrid_header_array &headings)
{
    // Any earlier dialog is deleted first, so at most one layout dialog exists and FormLayout
    // points to the newest; the units argument is 1 only when the printer settings' units are 1.
    delete Columns::FormLayout;
    Columns::FormLayout = new Columns::TFormColumns(
        grid, grid->OnSaveCustomisedHeadings, grid->OnGridHeadersChanged, headings,
        Printutilities::GlobalPrinterSettings.units == 1 ? 1 : 0, grid->_ListType());
    // The dialog outlives its closing and is deleted only by the next call here.
    Columns::FormLayout->setAttribute(Qt::WA_DeleteOnClose, false);
    return Columns::FormLayout;
}

}  // namespace

void TMultiOutputGrid::Layout()
{
    Columns::TFormColumns *form = NewLayoutDialog(this, Headers());
    // Modeless: OnLayout is raised as soon as the dialog shows.
    form->show();
    if (OnLayout)
        OnLayout(this);
}

void TMultiOutputGrid::NewColumnToCompute()
{
    if (!OnNewColumnWanted || !OnNewColumnToTry)
        return;
    // A second request while the calculator dialog is open returns at once.
    Mykpsmall::TReentryGuard guard(computing);
    if (!guard.entered())
        return;
    Columns::TFormColumns *form = NewLayoutDialog(this, Headers());
    form->PageControl1->setCurrentWidget(form->TabSheetCompute);
    form->TabSheetLayout->setEnabled(false);
    form->exec();
    if (OnLayout)
        OnLayout(this);
    // A dialog made during exec would have deleted form and replaced FormLayout, so the page is
    // re-enabled only if form is still current.
    if (Columns::FormLayout == form)
        form->TabSheetLayout->setEnabled(true);
}

void TMultiOutputGrid::ComputeNewColumn()
{
    Columns::TFormColumns *form = Columns::FormLayout;
    // Works on whatever dialog FormLayout holds; a blank formula does nothing, and the column is
    // only added when OnNewColumnToTry accepts the formula.
    if (!form || !OnNewColumnWanted || !OnNewColumnToTry)
        return;
    const QString formula = form->Formula();
    if (formula.trimmed().isEmpty())
        return;
    if (OnNewColumnToTry(this, formula))
        OnNewColumnWanted(this);
}

}  // namespace MultiPurposeDrawgridU

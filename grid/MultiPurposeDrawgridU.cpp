#include "MultiPurposeDrawgridU.h"

#include "Logging_utilities.h"
#include "NewPrintPreview.h"
#include "Wdef_mini.h"
#include "fixed_text.h"
#include "qvane_messages.h"
#include "qvresourcestrings.h"

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolTip>

namespace MultiPurposeDrawgridU {

using namespace TCustomGridU;
using namespace qvresourcestrings;
using qvlocalizer::Text;

HWND ApplicationMainWindow = 0;

namespace {
constexpr int DefaultHeadingWidth = 96;
constexpr int ExpandThisLineHelp = 2040;

QList<QLabel *> Panels(QStatusBar *bar)
{
    return bar ? bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly) : QList<QLabel *>();
}

struct TQuitLog {
    ~TQuitLog() { Logging_utilities::LogIfKeeping(QStringLiteral("quit MultiPurposeDrawgridU, ")); }
} quitLog;
}  // namespace

TMultiOutputGrid::TMultiOutputGrid(QWidget *parent) : TCustomGrid(parent)
{
    OnCutToSizeAndPadded = [this](const QString &w, int col) { return CutToSizeAndPadded(w, col); };
    DrawTextForGrid = std::make_unique<unicode_conc_display::TDrawTextForGrid>(
        GetBaseandHighlightColours(), unicode_conc_display::bdLeftToRight,
        [this](const TExtraFontRec &rec) { TheFontHasChanged(rec); });
    OnComputeColumnTotals = [](TMultiOutputGrid *) { return false; };
    OnGridHeaders = [](TMultiOutputGrid *) {
        grid_head_type32 h;
        h.visible = true;
        h.width_px = DefaultHeadingWidth;
        return TGrid_header_array{h};
    };
    OnGridHeadersChanged = [](TMultiOutputGrid *, const TGrid_header_array &) {};
    OnSourceFileReread = [this](TMultiOutputGrid *, int, int, drawgrid_data_rec &d) {
        if (&d != &fData)
            d = fData;
    };
    OnSourceFileNeeded = [](TMultiOutputGrid *, int, int) { return false; };
    fPopupMenu = new QMenu(this);
    setAutoFillBackground(false);
    SetOptions((Options() | goColSizing) & ~(goVertLine | goHorzLine));
    setMouseTracking(true);
    viewport()->setAcceptDrops(true);  // rows dragged onto rows are joined
}

TMultiOutputGrid::~TMultiOutputGrid() = default;

HWND TMultiOutputGrid::Handle()
{
    if (!fHandle)
        fHandle = qvplatform::RegisterWindow(this, [this](qvplatform::TMessage &m) { HandleMessage(m); });
    return fHandle;
}

void TMultiOutputGrid::Set_InterlinearSpacing(int v)
{
    f_InterlinearSpacing = v;
    Yikes();
}

void TMultiOutputGrid::Set_ListType(list_type v)
{
    f_ListType = v;
    if (fPronto)
        ReComputeWidthsAndHeights();
}

void TMultiOutputGrid::Set_PreferredLinesPerRow(int v)
{
    f_PreferredLinesPerRow = v;
    ReComputeWidthsAndHeights();
    Invalidate();
}

void TMultiOutputGrid::SetHasData(bool v)
{
    fHasData = v;
    if (ApplicationMainWindow)
        qvplatform::PostMessage(ApplicationMainWindow, qvane_messages::WM_GRID_HAS_DATA, v ? 1 : 0,
                                Handle());
    UpdateStatusbar();
}

void TMultiOutputGrid::SetPronto(bool v)
{
    fPronto = v;
    if (v)
        Invalidate();
}

void TMultiOutputGrid::SetLanguage(const fixed_lang_details_rec32 &lang)
{
    fLanguage = lang;
    ChangeToSuitableFont();
}

void TMultiOutputGrid::ChangeToSuitableFont()
{
    const TExtraFontRec base = GetBaseandHighlightColours();
    DrawTextForGrid->SetBaseColour(base.text_colour);
    DrawTextForGrid->SetBaseBackground(base.background_colour);
    DrawTextForGrid->SetHighLightBackground(base.highlighted_background_colour);
    DrawTextForGrid->SetBaseTypeface(base.typeface);
    Codepage = fLanguage.windows_codepage;
    QFont f = font();
    const QString name = fixed_text::Read(fLanguage.font.name, int(std::size(fLanguage.font.name)));
    if (!name.isEmpty())
        f.setFamily(name);
    f.setPointSize(std::max<int>(8, fLanguage.font.size));
    setFont(f);
    DrawTextForGrid->SetBidi(BiDiModeFromCharset(fLanguage.font.charset));
}

void TMultiOutputGrid::TheFontHasChanged(const TExtraFontRec &rec)
{
    if (fCurrentCanvas) {
        QFont f = fCurrentCanvas->font();
        f.setBold(rec.typeface & tf_bold);
        f.setItalic(rec.typeface & tf_italic);
        f.setUnderline(rec.typeface & tf_underline);
        f.setStrikeOut(rec.typeface & tf_strikeout);
        fCurrentCanvas->setFont(f);
    }
    if (OnColourOrFontChanged)
        OnColourOrFontChanged(rec);
}

int TMultiOutputGrid::ColumnFromOriginalColumns(int ACol) const
{
    return ACol >= 0 && ACol < original_columns.size() ? original_columns[ACol] : ACol;
}

void TMultiOutputGrid::SetupHeaderOriginalColumns()
{
    const TGrid_header_array h = Headers();
    original_columns.clear();
    for (const grid_head_type32 &g : h)
        original_columns.append(g.owner_column);
    const int bound = std::min(ColCount(), int(h.size()));
    fRedoingAllWidths = true;
    for (int c = 1; c < bound; ++c) {
        const int k = h[c].owner_column;
        if (k >= 1 && k < bound)
            SetColWidths(c, h[k].visible ? h[k].width_px : 0);
    }
    fRedoingAllWidths = false;
}

void TMultiOutputGrid::FetchCell(int ACol, int ARow)
{
    fData.Clear();
    if (OnData)
        OnData(this, ColumnFromOriginalColumns(ACol), DataRowOf(ARow), fData);
}

bool TMultiOutputGrid::SelectCell(int ACol, int ARow)
{
    if (fcontrol_pressed)
        AddToSelectedRows(ARow);
    if (OnSelectCell && !OnSelectCell(this, ACol, ARow))
        return false;
    const QList<QLabel *> panels = Panels(Statusbar);
    if (ACol > 0 && ARow > 0 && panels.size() > 2 && OnData) {
        fDataIsForStatusbar = true;
        FetchCell(ACol, ARow);
        fDataIsForStatusbar = false;
        QString text;
        if (fData.head.alignment == al_plot) {
            const int length = Uniform_plot ? fData.plot.uniform_length : fData.plot.length;
            if ((Options() & goVertLine) && RulerAndPlotFeatures.divisions > 0)
                text = Text(_QVEachRulerDivisionIsNmanyWords)
                           .arg(double(length) / RulerAndPlotFeatures.divisions);
            else
                text = Text(_QVWholePlotHighlightedIsNmanyWords).arg(length);
        } else {
            fData.text = DecimalFormatIt(fData, fData.head, ARow, ACol);
            text = fData.prefix_text + fData.text + fData.suffix_text;
        }
        panels[2]->setText(text);
        panels[2]->setAlignment(DrawTextForGrid->Bidi() == unicode_conc_display::bdRightToLeft
                                    ? Qt::AlignRight | Qt::AlignVCenter
                                    : Qt::AlignLeft | Qt::AlignVCenter);
    }
    return true;
}

QLabel *TMultiOutputGrid::StatusPanel(int i) const
{
    const QList<QLabel *> panels = Panels(Statusbar);
    return i >= 0 && i < panels.size() ? panels[i] : nullptr;
}

void TMultiOutputGrid::UpdateStatusbar()
{
    const QList<QLabel *> panels = Panels(Statusbar);
    if (!fHasData || !fPronto || panels.size() <= 1)
        return;
    panels[0]->setText(Wingenok::IntToDecStr(RowCount() - FixedRows(), GridFormatSettings));
    if (UnicodeTypeInEdit)
        panels[1]->setText(Type_Mode_Str(fTypeMode));
}

QString TMultiOutputGrid::HintString(const QPoint &p, int *helpContext)
{
    int col, row;
    if (!MouseToCell(p, col, row))
        return {};
    if (col == 0 && row >= FixedRows() && (Options() & goRowSizing)) {
        if (helpContext)
            *helpContext = ExpandThisLineHelp;
        return Text(_QVExpandThisLine);
    }
    if (row < FixedRows()) {
        const TGrid_header_array h = Headers();
        if (col < 0 || col >= h.size())
            return {};
        const int k = h[col].owner_column;
        if (k >= 0 && k < h.size()) {
            if (helpContext)
                *helpContext = h[k].help_context;
            return h[k].hint;
        }
    }
    return {};
}

bool TMultiOutputGrid::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString hint = HintString(viewport()->mapFrom(this, help->pos()));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return TCustomGrid::event(e);
}

void TMultiOutputGrid::ResetAllDefaults()
{
    SelectedRows.Clear();
    fMarked.clear();
}

void TMultiOutputGrid::SetFixedRows()
{
    if (RowCount() > 1)
        TCustomGrid::SetFixedRows(1);
}

void TMultiOutputGrid::SaveCurrentPositions()
{
    fSaved.valid = true;
    fSaved.col = Col();
    fSaved.row = Row();
    fSaved.top = TopRow();
    fSaved.left = LeftCol();
    fSaved.widths.clear();
    for (int c = 0; c < ColCount(); ++c)
        fSaved.widths.append(ColWidths(c));
}

void TMultiOutputGrid::RestoreCurrentPositions()
{
    if (!fSaved.valid || fSaved.col >= ColCount() || fSaved.left >= ColCount() ||
        fSaved.row >= RowCount() || fSaved.top >= RowCount() || fSaved.widths.size() > ColCount())
        return;
    for (int c = 0; c < fSaved.widths.size(); ++c)
        SetColWidths(c, fSaved.widths[c]);
    SetTopRow(fSaved.top);
    SetLeftCol(fSaved.left);
    FocusCell(fSaved.col, fSaved.row);
}

int TMultiOutputGrid::TopSelectedRow() const
{
    if (SelectedRows.Count() == 0)
        return RowCount() - 1;
    const QList<qint32> &v = SelectedRows.Values();
    return *std::min_element(v.begin(), v.end());
}

int TMultiOutputGrid::BottomSelectedRow() const
{
    if (SelectedRows.Count() == 0)
        return 0;
    const QList<qint32> &v = SelectedRows.Values();
    return *std::max_element(v.begin(), v.end());
}

QImage TMultiOutputGrid::RenderToImage()
{
    QImage image(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    painter.setFont(font());
    data_didnt_fit = false;
    QPainter *outer = std::exchange(fCurrentCanvas, &painter);
    PaintCells(&painter, image.rect());
    fCurrentCanvas = outer;
    return image;
}

void TMultiOutputGrid::paintEvent(QPaintEvent *event)
{
    data_didnt_fit = false;
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    // A paint may come while heights are measured or a list is output (the
    // loop yields): it draws for the screen, and the measuring or output
    // canvas, target and text are put back afterwards.
    QPainter *outer = std::exchange(fCurrentCanvas, &painter);
    const output_type target = std::exchange(foutputting, ot_screen);
    const QString text = std::exchange(buffer, QString());
    PaintCells(&painter, viewport()->rect());
    fCurrentCanvas = outer;
    foutputting = target;
    buffer = text;
    Q_UNUSED(event);
}

void TMultiOutputGrid::changeEvent(QEvent *event)
{
    TCustomGrid::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        CMFontChanged();
}

void TMultiOutputGrid::CMFontChanged() { ReComputeWidthsAndHeights(); }

}  // namespace MultiPurposeDrawgridU

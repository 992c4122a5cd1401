// Ranges, page setup and pictures of a sheet.

#include "XLSWorkbook.h"

#include "XLSLinkTable.h"
#include "XLSMsoDraw.h"

#include <QFile>

namespace XLSWorkbook {

using XLSBase::EXLSError;

// ------------------------------------------------------------------- TRange

TRange::TRange(TSheet *ASheet) : FSheet(ASheet) {}

// The text is parsed into this range with the sheet's workbook list separator, or with the library
// default when no sheet is given, so a text of several areas joined by that separator becomes one
// range with several areas.
TRange::TRange(TSheet *ASheet, const QString &ARangeA1Ref) : FSheet(ASheet)
{
    XLSRects::RangeListFromText(ARangeA1Ref, *this,
                                FSheet ? FSheet->Workbook()->Settings().ListSeparator
                                       : XLSBase::DefaultListSeparator());
}

// The checks run in a fixed order (space, length, truth words, the defined-name rule, then a clash
// in the current scope), and the first failure throws before FName changes. An empty value gets
// past the last two checks, because both return early on an empty name.
void TRange::SetName(const QString &value)
{
    if (value.contains(QLatin1Char(' ')))
        throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDNAME, value);
    // The name record counts the characters in one byte.
    XLSBase::RequireLength(value, XLSBase::MaxDefinedName, "defined name");
    // Formulas read TRUE and FALSE as truth values, and a name stands for
    // one thing in the workbook.
    if (value.compare(u"TRUE", Qt::CaseInsensitive) == 0 || value.compare(u"FALSE", Qt::CaseInsensitive) == 0)
        throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDNAME,
                                   value + QStringLiteral(" (a truth value in formulas)"));
    // The rule the save and the formulas apply: a cell (A1, R1C1) or a text
    // a name cannot hold is refused here, not at every later save.
    if (const QString why = XLSLinkTable::WhyNotDefinedName(value); !value.isEmpty() && !why.isEmpty())
        throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDNAME, value + QStringLiteral(" (%1)").arg(why));
    // The clash is tested against the scope the range has now (FLocal). To move a name into
    // another scope as well, SetLocal has to be called after this.
    RequireFree(value, FLocal);
    FName = value;
    // Only a range bound to a sheet reports its name to the workbook; a range without a sheet
    // keeps the name to itself.
    if (FSheet)
        FSheet->Workbook()->NoteDefinedName(value);
}

// The current name must be free in the new scope before the flag flips. For example, making a
// workbook-wide name local throws if the sheet already has that name, and FLocal stays as it was.
void TRange::SetLocal(bool value)
{
    RequireFree(FName, value);
    FLocal = value;
}

// A local name is looked up in the scope of the sheet's index, and a workbook-wide name in scope
// -1. This range is passed along with the name, and a clash throws EXLS_INVALIDNAME with a message
// naming the scope.
void TRange::RequireFree(const QString &name, bool local) const
{
    // Without a name or a sheet there is nothing to clash with, so no lookup is made.
    if (name.isEmpty() || !FSheet)
        return;
    const int scope = local ? FSheet->Index() : -1;
    if (FSheet->Workbook()->HasDefinedName(name, scope, this))
        throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDNAME,
                                   name + (local ? QStringLiteral(" (the sheet %1 has this name already)")
                                                       .arg(XLSBase::TextInMessage(FSheet->Name()))
                                                 : QStringLiteral(" (the workbook has this name already)")));
}

// Every cell of every area is visited row by row, left to right within a row, in the order of
// FRects. A cell shared by two overlapping areas is visited twice. An area covering rows 3..4 and
// columns 0..2 gives six calls.
void TRange::ForEachCell(const std::function<void(TCell &)> &fn) const
{
    if (!FSheet)
        return;
    TCells *cells = FSheet->Cells();
    for (const TRangeRect &r : FRects) {
        for (int row = r.RowFrom; row <= r.RowTo; ++row)
            for (int col = r.ColumnFrom; col <= r.ColumnTo; ++col)
                fn(*cells->GetCell(quint16(row), quint16(col)));
    }
}

// A merged range hands fn only the top-left cell of its first area. A merged range with no areas
// gives no call, and an unmerged range visits every cell.
void TRange::FirstCell(const std::function<void(TCell &)> &fn) const
{
    if (FMerged) {
        if (FSheet && !FRects.isEmpty())
            fn(*FSheet->Cells()->GetCell(FRects.first().RowFrom, FRects.first().ColumnFrom));
        return;
    }
    ForEachCell(fn);
}

// Each setter made here reaches every cell through ForEachCell, merged or not. Formatting
// therefore also lands on the hidden cells of a merged area.
#define XLS_RANGE_SETTER(Method, Type)                                                           \
    void TRange::Method(Type v)                                                                  \
    {                                                                                            \
        ForEachCell([&](TCell &c) { c.Method(v); });                                             \
    }

XLS_RANGE_SETTER(SetFillPatternBGColorIndex, TXLColorIndex)
XLS_RANGE_SETTER(SetFillPatternFGColorIndex, TXLColorIndex)
XLS_RANGE_SETTER(SetFillPatternBGColorRGB, qint32)
XLS_RANGE_SETTER(SetFillPatternFGColorRGB, qint32)
XLS_RANGE_SETTER(SetFillPattern, TXLPattern)
XLS_RANGE_SETTER(SetFontBold, bool)
XLS_RANGE_SETTER(SetFontItalic, bool)
XLS_RANGE_SETTER(SetFontUnderline, bool)
XLS_RANGE_SETTER(SetFontStrikeOut, bool)
XLS_RANGE_SETTER(SetFontUnderlineStyle, TXLFontUnderlineStyle)
XLS_RANGE_SETTER(SetFontSSStyle, TXLFontSSStyle)
XLS_RANGE_SETTER(SetFontName, const QString &)
XLS_RANGE_SETTER(SetFontColorIndex, TXLColorIndex)
XLS_RANGE_SETTER(SetFontColorRGB, qint32)
XLS_RANGE_SETTER(SetFontHeight, quint16)
XLS_RANGE_SETTER(SetFormatStringIndex, int)
XLS_RANGE_SETTER(SetHAlign, TCellHAlignment)
XLS_RANGE_SETTER(SetVAlign, TCellVAlignment)
XLS_RANGE_SETTER(SetWrap, bool)
XLS_RANGE_SETTER(SetRotation, quint8)
XLS_RANGE_SETTER(SetIndent, quint8)
XLS_RANGE_SETTER(SetLocked, bool)
#undef XLS_RANGE_SETTER

void TRange::SetValue(const QVariant &v)
{
    // Through FirstCell, a merged range writes the value only to its top-left cell, while an
    // unmerged range writes the same value into each of its cells.
    FirstCell([&](TCell &c) { c.SetValue(v); });
}

void TRange::SetFormula(const QString &v)
{
    // The formula is placed like SetValue: one cell when merged, else the same formula in every
    // cell.
    FirstCell([&](TCell &c) { c.SetFormula(v); });
}

void TRange::SetHyperlink(const QString &v)
{
    // The hyperlink follows the same rule as SetValue.
    FirstCell([&](TCell &c) { c.SetHyperlink(v); });
}

void TRange::SetHyperlinkType(TCellHyperlinkType v)
{
    // The link type goes to the same cells that SetHyperlink reaches, so the two stay on the same
    // cells.
    FirstCell([&](TCell &c) { c.SetHyperlinkType(v); });
}

// Each area is cleared with one ClearCellsRange call. The range's name, areas and merged flag stay
// as they are.
void TRange::Clear()
{
    if (!FSheet)
        return;
    for (const TRangeRect &r : FRects)
        FSheet->Cells()->ClearCellsRange(r.RowFrom, r.RowTo, r.ColumnFrom, r.ColumnTo);
}

// The flag is set on the range and on each of its cells without any overlap check. MergeCells does
// the checking, and TRanges uses this to lift and restore flags around a shift.
void TRange::SetMergedFlags(bool value)
{
    FMerged = value;
    ForEachCell([value](TCell &c) { c.SetMerged(value); });
}

// All overlap checks run before any flag is set, so a refused merge leaves the range and its cells
// unchanged.
void TRange::MergeCells()
{
    // Two areas overlap when their closed row spans meet and their closed column spans meet. Rows
    // 1..3 and 3..5 share row 3, so with touching columns they overlap; rows 1..3 and 4..5 never
    // do.
    auto overlap = [](const TRangeRect &a, const TRangeRect &b) {
        return a.RowFrom <= b.RowTo && b.RowFrom <= a.RowTo && a.ColumnFrom <= b.ColumnTo &&
               b.ColumnFrom <= a.ColumnTo;
    };
    const auto refuse = [] {
        throw EXLSError(XLSBase::EXLS_BADROWCOL,
                        QStringLiteral("Merged cell areas must not overlap."));
    };
    // Starting j at i + 1 tests each pair of this range's own areas once.
    for (qsizetype i = 0; i < FRects.size(); ++i) {
        for (qsizetype j = i + 1; j < FRects.size(); ++j)
            if (overlap(FRects[i], FRects[j]))
                refuse();
        // A range without a sheet can only be checked against itself.
        if (!FSheet)
            continue;
        TRanges *ranges = FSheet->Ranges();
        for (int k = 0; k < ranges->RangesCount(); ++k) {
            const TRange *other = ranges->GetItem(k);
            // Unmerged ranges may overlap freely. Only other merged ranges block a merge, and this
            // range is skipped so it does not clash with itself.
            if (other == this || !other->Merged())
                continue;
            for (qint64 m = 0; m < other->RectsCount(); ++m)
                if (overlap(FRects[i], other->GetRect(m)))
                    refuse();
        }
    }
    SetMergedFlags(true);
}

void TRange::UnMergeCells()
{
    SetMergedFlags(false);
}

// Each area gets its own outline: cells on its first or last row or column receive the matching
// edge. A corner cell gets two edges, and a one-cell area gets all four. Inner cells are not
// touched.
void TRange::BordersOutline(TXLColorIndex AColorIndex, TXLBorderStyle AStyle)
{
    if (!FSheet)
        return;
    TCells *cells = FSheet->Cells();
    for (const TRangeRect &r : FRects) {
        for (int row = r.RowFrom; row <= r.RowTo; ++row) {
            for (int col = r.ColumnFrom; col <= r.ColumnTo; ++col) {
                TCellRef c = cells->GetCell(quint16(row), quint16(col));
                auto edge = [&](TCellBorderIndex e) {
                    c->SetBorderStyle(e, AStyle);
                    c->SetBorderColorIndex(e, AColorIndex);
                };
                // The tests are independent ifs, so a one-row area gives every one of its cells
                // both a top and a bottom edge.
                if (row == r.RowFrom)
                    edge(XLSFormat::xlBorderTop);
                if (row == r.RowTo)
                    edge(XLSFormat::xlBorderBottom);
                if (col == r.ColumnFrom)
                    edge(XLSFormat::xlBorderLeft);
                if (col == r.ColumnTo)
                    edge(XLSFormat::xlBorderRight);
            }
        }
    }
}

// The RGB variants match colours against this palette: the workbook's when the range has a sheet,
// otherwise the default one.
const XLSFormat::TPalette &TRange::Palette() const
{
    return FSheet ? FSheet->Workbook()->Settings().Palette : XLSFormat::DefaultPalette();
}

// The RGB value is turned into a colour index against Palette() first, then drawn exactly as
// BordersOutline draws it.
void TRange::BordersOutlineRGB(qint32 AColorRGB, TXLBorderStyle AStyle)
{
    BordersOutline(XLSFormat::RGBToXLColorIndex(XLSFormat::TRGBValue(AColorRGB), Palette()), AStyle);
}

// xlBorderAll draws the outline instead. Any other edge narrows each area to a single row or
// column and sets that edge on every cell of it.
void TRange::BordersEdge(TXLColorIndex AColorIndex, TXLBorderStyle AStyle, TCellBorderIndex Edge)
{
    if (Edge == XLSFormat::xlBorderAll) {
        BordersOutline(AColorIndex, AStyle);
        return;
    }
    if (!FSheet)
        return;
    TCells *cells = FSheet->Cells();
    for (const TRangeRect &r : FRects) {
        int rowFrom = r.RowFrom, rowTo = r.RowTo, colFrom = r.ColumnFrom, colTo = r.ColumnTo;
        switch (Edge) {
        case XLSFormat::xlBorderLeft: colTo = colFrom; break;
        case XLSFormat::xlBorderRight: colFrom = colTo; break;
        case XLSFormat::xlBorderTop: rowTo = rowFrom; break;
        // Any edge other than left, right or top takes the last row. For example, rows 2..6 become
        // 6..6.
        default: rowFrom = rowTo; break;
        }
        for (int row = rowFrom; row <= rowTo; ++row) {
            for (int col = colFrom; col <= colTo; ++col) {
                TCellRef c = cells->GetCell(quint16(row), quint16(col));
                c->SetBorderStyle(Edge, AStyle);
                c->SetBorderColorIndex(Edge, AColorIndex);
            }
        }
    }
}

// The colour is mapped through Palette() as in BordersOutlineRGB.
void TRange::BordersEdgeRGB(qint32 AColorRGB, TXLBorderStyle AStyle, TCellBorderIndex Edge)
{
    BordersEdge(XLSFormat::RGBToXLColorIndex(XLSFormat::TRGBValue(AColorRGB), Palette()), AStyle, Edge);
}

// The copied name is reported to the workbook but goes through none of SetName's checks. The range
// keeps its own sheet, and the source's areas replace this range's areas.
void TRange::Assign(const TRange &source)
{
    FName = source.FName;
    if (FSheet)
        FSheet->Workbook()->NoteDefinedName(FName);
    FLocal = source.FLocal;
    FMerged = source.FMerged;
    FRects = source.FRects;
}

// ------------------------------------------------------------------ TRanges

TRange *TRanges::Add()
{
    // The new range is empty, bound to the collection's sheet and owned by the collection. The
    // returned pointer stays usable while the collection holds it.
    FItems.push_back(std::make_unique<TRange>(FSheet));
    return FItems.back().get();
}

// Every merged range is unmerged (range and cells) before shift runs, so the shift sees plain
// cells. Afterwards the same ranges are merged again wherever their areas then lie, without
// overlap checks.
void TRanges::ShiftWithMergedFlagsLifted(
    const std::function<void(const std::vector<TRange *> &)> &shift)
{
    std::vector<TRange *> merged;
    for (const auto &range : FItems)
        if (range->Merged()) {
            merged.push_back(range.get());
            range->SetMergedFlags(false);
        }
    shift(merged);
    for (TRange *range : merged)
        range->SetMergedFlags(true);
}

// The range is built and parsed before it is stored, so a text that fails to parse adds nothing to
// the collection.
TRange *TRanges::AddFromA1Ref(const QString &ARangeA1Ref)
{
    auto range = std::make_unique<TRange>(FSheet, ARangeA1Ref);
    FItems.push_back(std::move(range));
    return FItems.back().get();
}

// --------------------------------------------------------------- TPageSetup

THeaderFooterPart &THeaderFooterPart::operator=(const QString &text)
{
    // The whole text as it would be, this part in its place among the others.
    const auto textOf = [&](const THeaderFooterPart *part) -> const QString & {
        return part == this ? text : part->FText;
    };
    // The length is checked on the whole composed text with the new value in place. For example,
    // "Page" on the left, an empty centre and "X" on the right compose to "&LPage&RX".
    XLSBase::RequireLength(Compose(textOf(FParts[0]), textOf(FParts[1]), textOf(FParts[2])),
                           MaxHeaderFooter, "header or footer");
    FText = text;
    return *this;
}

// An empty part is left out together with its &L, &C or &R code, so three empty parts give an
// empty text.
QString THeaderFooterPart::Compose(const QString &left, const QString &centre,
                                   const QString &right)
{
    QString text;
    if (!left.isEmpty())
        text += QStringLiteral("&L") + left;
    if (!centre.isEmpty())
        text += QStringLiteral("&C") + centre;
    if (!right.isEmpty())
        text += QStringLiteral("&R") + right;
    return text;
}

// The print area is an ordinary range on the same sheet.
TPageSetup::TPageSetup(TSheet *ASheet) : FSheet(ASheet), FPrintArea(ASheet) {}

// Both rows are checked before either is stored, so a bad row leaves the old title rows in place.
void TPageSetup::PrintTitleRows(int RowFrom, int RowTo)
{
    XLSBase::RequireRow(RowFrom, "print title row");
    XLSBase::RequireRow(RowTo, "print title row");
    FPrintRowsOnEachPageFrom = RowFrom;
    FPrintRowsOnEachPageTo = RowTo;
}

// Both columns are checked before either is stored, as with the title rows.
void TPageSetup::PrintTitleColumns(int ColumnFrom, int ColumnTo)
{
    XLSBase::RequireColumn(ColumnFrom, "print title column");
    XLSBase::RequireColumn(ColumnTo, "print title column");
    FPrintColumnsOnEachPageFrom = ColumnFrom;
    FPrintColumnsOnEachPageTo = ColumnTo;
}

void TPageSetup::SetScale(int value)
{
    if (value < MinScale || value > MaxScale)
        throw EXLSError::CreateFmt(XLSBase::EXLS_BADARGUMENT,
                                   QStringLiteral("print scale %1 (%2..%3)")
                                       .arg(QString::number(value), QString::number(MinScale),
                                            QString::number(MaxScale)));
    // The narrowing to quint16 only happens after the bounds check has passed.
    FScale = quint16(value);
}

void TPageSetup::Assign(const TPageSetup &source)
{
    // The print area takes the source's areas through AddRangeRects, and it stays bound to this
    // page setup's own sheet.
    FPrintArea.AddRangeRects(source.FPrintArea);
    FPrintRowsOnEachPageFrom = source.FPrintRowsOnEachPageFrom;
    FPrintRowsOnEachPageTo = source.FPrintRowsOnEachPageTo;
    FPrintColumnsOnEachPageFrom = source.FPrintColumnsOnEachPageFrom;
    FPrintColumnsOnEachPageTo = source.FPrintColumnsOnEachPageTo;
    PaperSize = source.PaperSize;
    Zoom = source.Zoom;
    FScale = source.FScale;
    StartPageNum = source.StartPageNum;
    FitPagesWidth = source.FitPagesWidth;
    FitPagesHeight = source.FitPagesHeight;
    PrintPagesOrder = source.PrintPagesOrder;
    Orientation = source.Orientation;
    HeaderMargin = source.HeaderMargin;
    FooterMargin = source.FooterMargin;
    TopMargin = source.TopMargin;
    BottomMargin = source.BottomMargin;
    LeftMargin = source.LeftMargin;
    RightMargin = source.RightMargin;
    BlackAndWhite = source.BlackAndWhite;
    Draft = source.Draft;
    PrintGrid = source.PrintGrid;
    PrintRowColLabels = source.PrintRowColLabels;
    CenterHorizontally = source.CenterHorizontally;
    CenterVertically = source.CenterVertically;
    // Taken whole: the source's parts fit together.
    for (auto part : {&TPageSetup::HeaderText, &TPageSetup::HeaderTextRight,
                      &TPageSetup::HeaderTextLeft, &TPageSetup::FooterText,
                      &TPageSetup::FooterTextRight, &TPageSetup::FooterTextLeft})
        (this->*part).FText = (source.*part).FText;
    RowGroupAtTop = source.RowGroupAtTop;
    ColumnGroupAtLeft = source.ColumnGroupAtLeft;
}

// ---------------------------------------------------------------- TXLSImage

TXLSImage::TXLSImage(const QString &AFileName, int ALeftColumn, int ATopRow, int ARightColumn,
                     int ABottomRow)
    : FFileName(AFileName), FLeftColumn(ALeftColumn), FTopRow(ATopRow),
      FRightColumn(ARightColumn), FBottomRow(ABottomRow)
{
}

// The image owns the stream and has no file name; Bytes and ImageType read the stream instead of a
// file.
TXLSImage::TXLSImage(std::unique_ptr<TEasyStream> Stream, int ALeftColumn, int ATopRow,
                     int ARightColumn, int ABottomRow)
    : FLeftColumn(ALeftColumn), FTopRow(ATopRow), FRightColumn(ARightColumn),
      FBottomRow(ABottomRow), FImageData(std::move(Stream))
{
}

// The right column and bottom row are -1, meaning no stretch corner. The position and size come
// instead from the pixel offsets inside the anchor cell and the stretch sizes.
std::unique_ptr<TXLSImage> TXLSImage::CreatePx(const QString &AFileName, int ALeftColumn,
                                               int ATopRow, int ALeftColumnOffsetPx,
                                               int ATopRowOffsetPx, int AStretchToWidthPx,
                                               int AStretchToHeightPx)
{
    auto image = std::make_unique<TXLSImage>(AFileName, ALeftColumn, ATopRow, -1, -1);
    image->FLeftColumnOffsetPx = ALeftColumnOffsetPx;
    image->FTopRowOffsetPx = ATopRowOffsetPx;
    image->FStretchToWidthPx = AStretchToWidthPx;
    image->FStretchToHeightPx = AStretchToHeightPx;
    return image;
}

std::unique_ptr<TXLSImage> TXLSImage::CreateFromStreamPx(std::unique_ptr<TEasyStream> Stream,
                                                         int ALeftColumn, int ATopRow,
                                                         int ALeftColumnOffsetPx,
                                                         int ATopRowOffsetPx, int AStretchToWidthPx,
                                                         int AStretchToHeightPx)
{
    // Same as CreatePx, but the picture data comes from the owned stream instead of a file.
    auto image = std::make_unique<TXLSImage>(std::move(Stream), ALeftColumn, ATopRow, -1, -1);
    image->FLeftColumnOffsetPx = ALeftColumnOffsetPx;
    image->FTopRowOffsetPx = ATopRowOffsetPx;
    image->FStretchToWidthPx = AStretchToWidthPx;
    image->FStretchToHeightPx = AStretchToHeightPx;
    return image;
}

// Stream data wins over the file. Without a stream the file is read again on every call, and a
// file that cannot be opened throws EXLS_FILEIO.
QByteArray TXLSImage::Bytes() const
{
    if (FImageData)
        return FImageData->Data();
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_FILEIO,
                                            QStringLiteral("Can not open the picture file %1: %2")
                                                .arg(FFileName, f.errorString()));
    return f.readAll();
}

// Only a detected type is cached. A file that cannot be opened gives an empty head and xlimgNone,
// which is not cached, so the next call tries again.
TXLSImageType TXLSImage::ImageType()
{
    if (FImageType != xlimgNone)
        return FImageType;
    QByteArray head;
    if (FImageData) {
        head = FImageData->Data().left(10);
    } else {
        QFile f(FFileName);
        if (f.open(QIODevice::ReadOnly))
            head = f.read(10);
    }
    // Ten leading bytes are enough for DetectBLIPType. FBLIPType is kept as well, because SaveAs
    // passes it on.
    FBLIPType = XLSMsoDraw::DetectBLIPType(head);
    switch (FBLIPType) {
    case XLSMsoDraw::msoblipEMF: FImageType = xlimgEMF; break;
    case XLSMsoDraw::msoblipWMF: FImageType = xlimgWMF; break;
    case XLSMsoDraw::msoblipJPEG: FImageType = xlimgJPG; break;
    case XLSMsoDraw::msoblipPNG: FImageType = xlimgPNG; break;
    case XLSMsoDraw::msoblipDIB: FImageType = xlimgBMP; break;
    default: FImageType = xlimgNone; break;
    }
    return FImageType;
}

void TXLSImage::SaveAs(const QString &AFileName, bool AutoExtension)
{
    // ImageType runs first so FBLIPType is set before SaveBLIPDataToFile gets it.
    const TXLSImageType type = ImageType();
    QString name = AFileName;
    if (AutoExtension) {
        static const char *const extensions[] = {"", ".bmp", ".jpg", ".png", ".wmz", ".emz"};
        // The extension is taken from the table by the type's enum value.
        name += QLatin1String(extensions[type]);
    }
    // Bytes may throw EXLS_FILEIO here when the picture's file cannot be read.
    XLSMsoDraw::SaveBLIPDataToFile(Bytes(), name, quint8(FBLIPType));
}

// --------------------------------------------------------------- TXLSImages

TXLSImage *TXLSImages::AddItem(std::unique_ptr<TXLSImage> AImage)
{
    // A picture's anchor lies on the sheet; a stretch corner of -1 is none.
    XLSBase::RequireColumn(AImage->LeftColumn(), "picture column");
    XLSBase::RequireRow(AImage->TopRow(), "picture row");
    if (AImage->RightColumn() != -1)
        XLSBase::RequireColumn(AImage->RightColumn(), "picture column");
    if (AImage->BottomRow() != -1)
        XLSBase::RequireRow(AImage->BottomRow(), "picture row");
    // Validation comes before storing, so a refused picture is destroyed with its unique_ptr and
    // never enters the list.
    FItems.push_back(std::move(AImage));
    return FItems.back().get();
}

// An index outside 0..Count()-1 is ignored. A valid one destroys the picture and shifts later ones
// down by one.
void TXLSImages::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        FItems.erase(FItems.begin() + Index);
}

TXLSImage *TXLSImages::Add(const QString &AFileName, int ALeftColumn, int ATopRow)
{
    // Passing -1 for both corners means the picture is placed without a stretch corner.
    return AddStretch(AFileName, ALeftColumn, ATopRow, -1, -1);
}

TXLSImage *TXLSImages::AddStretch(const QString &AFileName, int ALeftColumn, int ATopRow,
                                  int ARightColumn, int ABottomRow)
{
    return AddItem(
        std::make_unique<TXLSImage>(AFileName, ALeftColumn, ATopRow, ARightColumn, ABottomRow));
}

namespace {

// AStreamBytesToRead bytes of AStream from AStreamPositionFrom; 0 bytes
// means the whole source from its start.
std::unique_ptr<TEasyStream> copyPart(const TEasyStream &AStream, qint64 from, qint64 count)
{
    // QByteArray::mid clips to the data. For example, from 4 with count 10 on 8 bytes gives 4
    // bytes, and a start past the end gives none.
    const QByteArray &all = AStream.Data();
    // The new stream holds its own QByteArray, so the picture does not depend on the caller's
    // stream afterwards.
    return std::make_unique<TEasyStream>(count == 0 ? all : all.mid(from, count));
}

}  // namespace

TXLSImage *TXLSImages::AddFromStream(const TEasyStream &AStream, qint64 AStreamPositionFrom,
                                     qint64 AStreamBytesToRead, int ALeftColumn, int ATopRow)
{
    // Same as AddStretchFromStream with -1 corners, so no stretch corner is set.
    return AddStretchFromStream(AStream, AStreamPositionFrom, AStreamBytesToRead, ALeftColumn,
                                ATopRow, -1, -1);
}

TXLSImage *TXLSImages::AddStretchFromStream(const TEasyStream &AStream, qint64 AStreamPositionFrom,
                                            qint64 AStreamBytesToRead, int ALeftColumn,
                                            int ATopRow, int ARightColumn, int ABottomRow)
{
    // The bytes are cut from the caller's stream before the picture is checked, and the picture
    // takes the copy.
    return AddItem(std::make_unique<TXLSImage>(copyPart(AStream, AStreamPositionFrom,
                                                        AStreamBytesToRead),
                                               ALeftColumn, ATopRow, ARightColumn, ABottomRow));
}

TXLSImage *TXLSImages::AddPx(const QString &AFileName, int ALeftColumn, int ATopRow,
                             int ALeftColumnOffsetPx, int ATopRowOffsetPx)
{
    // Both stretch sizes are passed as 0.
    return AddStretchPx(AFileName, ALeftColumn, ATopRow, ALeftColumnOffsetPx, ATopRowOffsetPx, 0,
                        0);
}

TXLSImage *TXLSImages::AddStretchPx(const QString &AFileName, int ALeftColumn, int ATopRow,
                                    int ALeftColumnOffsetPx, int ATopRowOffsetPx,
                                    int AStretchToWidthPx, int AStretchToHeightPx)
{
    // CreatePx sets the -1 corners, so AddItem checks only the anchor column and row.
    return AddItem(TXLSImage::CreatePx(AFileName, ALeftColumn, ATopRow, ALeftColumnOffsetPx,
                                       ATopRowOffsetPx, AStretchToWidthPx, AStretchToHeightPx));
}

TXLSImage *TXLSImages::AddFromStreamPx(const TEasyStream &AStream, qint64 AStreamPositionFrom,
                                       qint64 AStreamBytesToRead, int ALeftColumn, int ATopRow,
                                       int ALeftColumnOffsetPx, int ATopRowOffsetPx)
{
    // As AddPx, but the bytes are copied from the stream part first.
    return AddStretchFromStreamPx(AStream, AStreamPositionFrom, AStreamBytesToRead, ALeftColumn,
                                  ATopRow, ALeftColumnOffsetPx, ATopRowOffsetPx, 0, 0);
}

TXLSImage *TXLSImages::AddStretchFromStreamPx(const TEasyStream &AStream,
                                              qint64 AStreamPositionFrom,
                                              qint64 AStreamBytesToRead, int ALeftColumn,
                                              int ATopRow, int ALeftColumnOffsetPx,
                                              int ATopRowOffsetPx, int AStretchToWidthPx,
                                              int AStretchToHeightPx)
{
    // The copied part becomes the image's own stream, and the anchor is checked in AddItem like
    // any other picture.
    return AddItem(TXLSImage::CreateFromStreamPx(
        copyPart(AStream, AStreamPositionFrom, AStreamBytesToRead), ALeftColumn, ATopRow,
        ALeftColumnOffsetPx, ATopRowOffsetPx, AStretchToWidthPx, AStretchToHeightPx));
}

}  // namespace XLSWorkbook

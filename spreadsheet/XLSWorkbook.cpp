// Sheets, the sheet list and the workbook.

#include "XLSWorkbook.h"

#include "XLSFormula.h"
#include "XLSLinkTable.h"
#include "XLSProtect.h"

#include <stdexcept>

namespace XLSWorkbook {

using XLSBase::EXLSError;

// ------------------------------------------------------------------- TSheet

TSheet::TSheet(TWorkbook *AWbk) : FWbk(AWbk)
{
    // The cell, column and row lists share the workbook's common data, which CreateTables fills
    // with the text, font, XF and format-string tables and the settings.
    PCommonWorkbookCellData common = AWbk->CommonCellData();
    FCells = std::make_unique<TCells>(this, common);
    FColumns = std::make_unique<TColumns>(this, common);
    FRows = std::make_unique<TRows>(this, common);
    FRanges = std::make_unique<TRanges>(this);
    FPageSetup = std::make_unique<TPageSetup>(this);
    FImages = std::make_unique<TXLSImages>();
    FCellValidations = std::make_unique<XLSCellValidation::TCellValidations>();
    FCellComments = std::make_unique<XLSCellComment::TCellComments>();
    FHyperlinkAreas = std::make_unique<XLSHyperlink::THyperlinkAreas>();
}

TSheet::~TSheet() = default;

void TSheet::SetName(const QString &value)
{
    // The name is checked before anything changes, so a refused name throws and leaves the sheet
    // as it was. Because the folded-name set holds every sheet's name, this one's included, a name
    // equal to any of them but for case is refused.
    FWbk->Sheets()->RequireSheetName(value);
    const QString old = FName;
    FName = value;
    // The cached folded-name set is rebuilt on next use, which drops the old name and takes in the
    // new one.
    FWbk->Sheets()->FFoldedNamesValid = false;
    // The formulas that name the sheet follow it to its new name.
    if (!old.isEmpty() && old != value)
        FWbk->RenameSheetInFormulas(old, value);
}

void TSheet::SetVisibility(TSheetVisibility value)
{
    // Only the three known values pass; any other integer cast to the type raises EXLS_BADARGUMENT
    // with its number.
    if (value != svVisible && value != svHidden && value != svVeryHidden)
        throw EXLSError::CreateFmt(XLSBase::EXLS_BADARGUMENT,
                                   QStringLiteral("sheet visibility %1").arg(int(value)));
    FVisibility = value;
}

void TSheet::RenumberIndex()
{
    // Scans the whole list and takes the position where this sheet is found; if the sheet is
    // absent, FIndex stays unchanged.
    TSheets *sheets = FWbk->Sheets();
    for (int i = 0; i < sheets->Count(); ++i)
        if (sheets->GetSheet(i) == this)
            FIndex = i;
}

void TSheet::GroupRows(int ARowFrom, int ARowTo)
{
    // Both ends are checked before any row changes, and the range is inclusive; ARowFrom above
    // ARowTo changes nothing.
    XLSBase::RequireRow(ARowFrom);
    XLSBase::RequireRow(ARowTo);
    for (int r = ARowFrom; r <= ARowTo; ++r)
        FRows->GetRow(quint16(r))->IncOutlineLevel();
}

void TSheet::UnGroupRows(int ARowFrom, int ARowTo)
{
    // Mirror of GroupRows: each row in the inclusive range gets one outline level less.
    XLSBase::RequireRow(ARowFrom);
    XLSBase::RequireRow(ARowTo);
    for (int r = ARowFrom; r <= ARowTo; ++r)
        FRows->GetRow(quint16(r))->DecOutlineLevel();
}

void TSheet::GroupColumns(int AColumnFrom, int AColumnTo)
{
    // Same as GroupRows, but for columns, over an inclusive range.
    XLSBase::RequireColumn(AColumnFrom);
    XLSBase::RequireColumn(AColumnTo);
    for (int c = AColumnFrom; c <= AColumnTo; ++c)
        FColumns->GetColumn(quint16(c))->IncOutlineLevel();
}

void TSheet::UnGroupColumns(int AColumnFrom, int AColumnTo)
{
    XLSBase::RequireColumn(AColumnFrom);
    XLSBase::RequireColumn(AColumnTo);
    for (int c = AColumnFrom; c <= AColumnTo; ++c)
        FColumns->GetColumn(quint16(c))->DecOutlineLevel();
}

bool TSheet::FindMergedRectContainingCellCoord(int ARow, int AColumn, TRangeRect &ARect) const
{
    // Walks merged ranges in list order and returns the first rectangle that holds the cell.
    // Bounds are inclusive, so a rectangle over rows 2-4 and columns 1-3 holds row 3, column 1.
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(AColumn);
    for (int i = 0; i < FRanges->RangesCount(); ++i) {
        const TRange *range = FRanges->GetItem(i);
        if (!range->Merged())
            continue;
        for (qint64 k = 0; k < range->RectsCount(); ++k) {
            const TRangeRect r = range->GetRect(k);
            if (ARow >= r.RowFrom && ARow <= r.RowTo && AColumn >= r.ColumnFrom &&
                AColumn <= r.ColumnTo) {
                ARect = r;
                return true;
            }
        }
    }
    return false;
}

bool TSheet::FindMergedRectContainingCell(const TCell &ACell, TRangeRect &ARect) const
{
    return FindMergedRectContainingCellCoord(ACell.Row(), ACell.Col(), ARect);
}

bool TSheet::GetUsedRect(TRangeRect &ARect) const
{
    // With no stored cells the result is false and ARect is untouched, so the Save*AsHTML and
    // Save*AsTXT calls then write nothing.
    if (FCells->Count() == 0)
        return false;
    // The bounds start at opposite extremes so the first stored value sets all four; columns start
    // at 0xFF because they fit a byte. Cells at (5,2) and (1,7) give rows 1-5 and columns 2-7.
    quint16 rowFrom = 0xFFFF, rowTo = 0, colFrom = 0xFF, colTo = 0;
    FCells->ForEachStoredValue([&](const TCells::TStoredValue &c) {
        rowFrom = std::min(rowFrom, c.Row);
        rowTo = std::max(rowTo, c.Row);
        colFrom = std::min<quint16>(colFrom, c.Col);
        colTo = std::max<quint16>(colTo, c.Col);
    });
    ARect = TRangeRect{rowFrom, rowTo, quint8(colFrom), quint8(colTo), 0};
    return true;
}

void TSheet::Freeze(int ARow, int AColumn)
{
    // Both coordinates are checked before either is stored, so one bad coordinate leaves the
    // freeze point as it was.
    XLSBase::RequireRow(ARow);
    XLSBase::RequireColumn(AColumn);
    WindowOptions.FreezePoint.Row = ARow;
    WindowOptions.FreezePoint.Column = AColumn;
}

void TProtection::Protect(const QByteArray &APassword)
{
    // Only the verifier computed from the password is kept, never the password itself.
    FPasswordHash = XLSProtect::LegacyPasswordVerifier(APassword);
    FProtected = true;
}

bool TProtection::UnProtect(const QByteArray &APassword)
{
    // A protected state whose verifier is 0 is lifted whatever password is given. In every other
    // case the given password must produce the stored verifier; otherwise nothing changes and the
    // result is false.
    const bool withoutPassword = FProtected && FPasswordHash == 0;
    if (!withoutPassword && XLSProtect::LegacyPasswordVerifier(APassword) != FPasswordHash)
        return false;
    Clear();
    return true;
}

void TSheet::ProtectWithMode(const QByteArray &APassword, quint16 AProtectMode)
{
    FProtection.Protect(APassword);
    FProtectMode = AProtectMode;
}

bool TSheet::UnProtect(const QByteArray &APassword)
{
    // A wrong password returns false and leaves both the protection and the mode untouched.
    if (!FProtection.UnProtect(APassword))
        return false;
    UnProtectWithoutPassword();
    return true;
}

void TSheet::UnProtectWithoutPassword()
{
    FProtection.Clear();
    // The mode always goes back to 0x4400, whatever ProtectWithMode set.
    FProtectMode = 0x4400;
}

void TSheet::Assign(const TSheet &source)
{
    // Copies onto what this sheet already holds rather than clearing it first. Cells, rows and
    // columns are fetched at the source's coordinates and assigned; ranges, page breaks and images
    // are appended.
    source.FCells->ForEachStoredCell(
        [this](const TCell &c) { FCells->GetCell(c.Row(), c.Col())->Assign(c); });
    *FHyperlinkAreas = *source.FHyperlinkAreas;
    // Copies each stored row or column at its own index; get returns this sheet's item for that
    // index.
    auto copyItems = [](const TCustomRowCols &from, auto get) {
        for (qint64 i = 0; i < from.Count(); ++i)
            get(from.Item(i)->Index())->Assign(*from.Item(i));
    };
    copyItems(*source.FRows, [this](quint16 i) { return FRows->GetRow(i); });
    copyItems(*source.FColumns, [this](quint16 i) { return FColumns->GetColumn(i); });
    // A name of the workbook belongs to one range: those copies go unnamed.
    // The source sheet's own names become this sheet's own.
    for (int i = 0; i < source.FRanges->RangesCount(); ++i) {
        TRange *range = FRanges->Add();
        range->Assign(*source.FRanges->GetItem(i));
        if (!range->Local())
            range->SetName(QString());
    }
    FPageSetup->Assign(*source.FPageSetup);
    // The source's page breaks are added to the ones this sheet already has.
    FPageBreaks.AddCellCoords(source.FPageBreaks);
    // Images are added again by file name, stretched over the same corner cells.
    for (int i = 0; i < source.FImages->Count(); ++i) {
        const TXLSImage *img = source.FImages->GetItem(i);
        FImages->AddStretch(img->FileName(), img->LeftColumn(), img->TopRow(), img->RightColumn(),
                            img->BottomRow());
    }
    WindowOptions = source.WindowOptions;
    AutoFilter = source.AutoFilter;
}

// ------------------------------------------------------------------ TSheets

int TSheets::CheckSheetName(const QString &AName) const
{
    // A file read may hold longer names than programs accept; they are kept.
    const bool reading = FWbk->CommonCellData()->ProcessingState == XLSBase::psReading;
    // Empty names fail with EXLS_BADSHEETNAMELENGTH, as do names longer than 255 characters while
    // a file is read or longer than MaxSheetName otherwise.
    if (AName.isEmpty() || AName.size() > (reading ? 255 : MaxSheetName))
        return XLSBase::EXLS_BADSHEETNAMELENGTH;
    // Readers rename a sheet whose name holds one of these characters,
    // starts or ends with an apostrophe, or equals another but for case.
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    // A name made only of whitespace is refused as well.
    if (AName.trimmed().isEmpty() || AName.startsWith(u'\'') || AName.endsWith(u'\''))
        return XLSBase::EXLS_BADSHEETNAME;
    for (QChar c : AName)
        if (forbidden.contains(c))
            return XLSBase::EXLS_BADSHEETNAME;
    // The comparison is case-folded, so "Data" is refused when "DATA" exists.
    if (FoldedNames().contains(AName.toCaseFolded()))
        return XLSBase::EXLS_BADSHEETNAME;
    return 0;
}

const QSet<QString> &TSheets::FoldedNames() const
{
    // Rebuilt lazily: SetName, Delete and Clear only mark the set invalid, while Add and Insert
    // keep a valid set up to date directly.
    if (!FFoldedNamesValid) {
        FFoldedNames.clear();
        for (const auto &s : FSheets)
            FFoldedNames.insert(s->Name().toCaseFolded());
        FFoldedNamesValid = true;
    }
    return FFoldedNames;
}

void TSheets::RequireRoom() const
{
    if (Count() >= XLSBase::MaxSheets)
        throw EXLSError(XLSBase::EXLS_VALUETOOLONG,
                        QStringLiteral("A workbook holds at most %1 sheets.").arg(XLSBase::MaxSheets));
}

void TSheets::Insert(size_t at, std::unique_ptr<TSheet> sheet)
{
    // Only a valid cache is extended; an invalid one is rebuilt from FSheets on its next use
    // anyway.
    if (FFoldedNamesValid)
        FFoldedNames.insert(sheet->Name().toCaseFolded());
    // Formula names with a SheetIndex at or past at move up one; inserting at 1 turns a name of
    // sheet 1 into one of sheet 2, the sheet now behind. Workbook names (-1) stay.
    FSheets.insert(FSheets.begin() + qptrdiff(at), std::move(sheet));
    // The formula names of the sheets behind it stay with their sheets.
    for (TFormulaName &n : FWbk->FormulaNames())
        if (n.SheetIndex >= int(at))
            ++n.SheetIndex;
    // Sets every FIndex from the new order.
    Renumber();
}

void TSheets::RequireSheetName(const QString &AName) const
{
    // A nonzero code from CheckSheetName becomes the exception's error code, with the name quoted
    // in the message.
    if (const int code = CheckSheetName(AName))
        throw EXLSError::CreateWithText(XLSBase::TXLSErrorCode(code),
                                        QStringLiteral("\"%1\"").arg(XLSBase::TextInMessage(AName)));
}

TSheet *TSheets::FindByName(const QString &AName) const
{
    // An exact, case-sensitive match, unlike the case-folded name check; the first match wins.
    for (const auto &s : FSheets)
        if (s->Name() == AName)
            return s.get();
    return nullptr;
}

TSheet *TSheets::Add(const QString &ASheetName)
{
    // Room and name are checked before anything is built, so a refusal adds nothing.
    RequireRoom();
    RequireSheetName(ASheetName);
    auto sheet = std::make_unique<TSheet>(FWbk);
    sheet->FName = ASheetName;
    // Appended at the end, so its index is the old count.
    sheet->FIndex = int(FSheets.size());
    if (FFoldedNamesValid)
        FFoldedNames.insert(ASheetName.toCaseFolded());
    FSheets.push_back(std::move(sheet));
    return FSheets.back().get();
}

TSheet *TSheets::GetSheet(int index) const
{
    // Throws EXLS_INDEXOUTOFRANGE for any index outside 0..Count()-1, stating both the index and
    // the count.
    if (index < 0 || index >= Count())
        throw EXLSError::CreateFmt(XLSBase::EXLS_INDEXOUTOFRANGE,
                                   QStringLiteral("sheet %1 of %2")
                                       .arg(QString::number(index), QString::number(Count())));
    return FSheets[size_t(index)].get();
}

TSheet *TSheets::Copy(int ASourceInd, int ADestInd, const QString &ANewSheetName)
{
    // The source is fetched and checked first, then the room and the new name, so nothing is
    // inserted on a failure.
    const TSheet *source = GetSheet(ASourceInd);
    RequireRoom();
    RequireSheetName(ANewSheetName);
    auto sheet = std::make_unique<TSheet>(FWbk);
    sheet->FName = ANewSheetName;
    sheet->Assign(*source);
    // A destination outside 0..Count() is clamped: -3 goes to the front and 99 to the end.
    ADestInd = std::clamp(ADestInd, 0, Count());
    TSheet *result = sheet.get();
    // Insert shifts formula names and renumbers sheets, so source->Index() below is the source's
    // index after the insert, which matches the shifted names.
    Insert(size_t(ADestInd), std::move(sheet));
    // The source sheet's own formula names, as the copy's own.
    QStringList order;
    for (const auto &s : FSheets)
        order << s->Name();
    std::vector<TFormulaName> &names = FWbk->FormulaNames();
    // Only the names present before the loop are read, so the copies appended by it are not copied
    // again. Each copy keeps the name, has the source sheet renamed in its formula and is scoped
    // to the new sheet.
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i)
        if (names[i].SheetIndex == source->Index())
            names.push_back(
                {names[i].Name,
                 XLSFormula::RenameSheetInFormula(names[i].Formula, source->Name(), ANewSheetName, order),
                 result->Index()});
    return result;
}

void TSheets::Delete(int Ind)
{
    // An index out of range does nothing here, unlike in GetSheet.
    if (Ind < 0 || Ind >= Count())
        return;
    // References to the sheet become #REF!, and its own formula names go.
    FWbk->RenameSheetInFormulas(FSheets[size_t(Ind)]->Name(), QString());
    std::vector<TFormulaName> &names = FWbk->FormulaNames();
    // The sheet's own names are dropped and those of later sheets move down one; deleting sheet 1
    // turns SheetIndex 2 into 1.
    std::erase_if(names, [Ind](const TFormulaName &n) { return n.SheetIndex == Ind; });
    for (TFormulaName &n : names)
        if (n.SheetIndex > Ind)
            --n.SheetIndex;
    // The workbook's names over the sheet's cells stay, as references to a
    // deleted sheet (#REF!$A$1:$A$5); the sheet's own names go with it.
    const TRanges *ranges = FSheets[size_t(Ind)]->Ranges();
    for (int r = 0; r < ranges->RangesCount(); ++r) {
        const TRange *range = ranges->GetItem(r);
        // Only named workbook-level ranges that hold rectangles are turned into formula names.
        if (range->Name().isEmpty() || range->Local() || range->Empty())
            continue;
        QStringList parts;
        for (qint64 k = 0; k < range->RectsCount(); ++k) {
            const XLSRects::TRangeRect rect = range->GetRect(k);
            // Absolute cell text from 0-based coordinates, with the row shown one higher.
            const auto cell = [](int row, int col) {
                return QStringLiteral("$%1$%2").arg(XLSRects::ColumnToLetters(col), QString::number(row + 1));
            };
            // A single-cell rectangle yields one cell reference, and larger ones a span of the
            // form #REF!$A$1:$A$5.
            parts << QStringLiteral("#REF!") + cell(rect.RowFrom, rect.ColumnFrom) +
                         (rect.RowFrom == rect.RowTo && rect.ColumnFrom == rect.ColumnTo
                              ? QString()
                              : u':' + cell(rect.RowTo, rect.ColumnTo));
        }
        const QString formula = parts.join(FWbk->Settings().ListSeparator);
        // Several rectangles are joined with the workbook's list separator and bracketed. The new
        // name gets scope -1, the workbook.
        names.push_back({range->Name(), parts.size() > 1 ? u'(' + formula + u')' : formula, -1});
    }
    // The sheet is removed only after its ranges have been read above.
    FSheets.erase(FSheets.begin() + Ind);
    FFoldedNamesValid = false;
    Renumber();
}

void TSheets::DeleteByName(const QString &ASheetName)
{
    // An exact-case match: the first sheet with that name is deleted, and nothing happens if none
    // matches.
    for (int i = 0; i < Count(); ++i)
        if (FSheets[size_t(i)]->Name() == ASheetName) {
            Delete(i);
            return;
        }
}

void TSheets::Clear()
{
    // Formula names are left as they are.
    FSheets.clear();
    FFoldedNamesValid = false;
}

void TSheets::Renumber()
{
    for (size_t i = 0; i < FSheets.size(); ++i)
        FSheets[i]->FIndex = int(i);
}

// ---------------------------------------------------------------- TWorkbook

TWorkbook::TWorkbook(int ASheetCount)
{
    // Tables come before sheets, because each sheet takes its shared data from them.
    CreateTables();
    FLinkTable = std::make_unique<XLSLinkTable::TXLSLinkTable>();
    // Creates sheets named Sheet1 to SheetN; a count of 0 or less leaves the workbook without
    // sheets.
    for (int i = 1; i <= ASheetCount; ++i)
        FSheets->Add(QStringLiteral("Sheet%1").arg(i));
}

TWorkbook::~TWorkbook()
{
    // Sheets first: their item lists detach from the tables.
    FSheets.reset();
}

void TWorkbook::CreateTables()
{
    // Sheets are dropped first, while the tables they use still exist.
    FSheets.reset();
    FCellTexts = std::make_unique<TCellTexts>();
    // The common data keeps plain pointers into tables owned here, so it stays valid only while
    // these objects live.
    FCommonWorkbookCellData.CellTexts = FCellTexts.get();
    FFormatStrings = std::make_unique<TFormatStrings>();
    FFontTable = std::make_unique<TVirtualFontTable>();
    FXFTable = std::make_unique<TVirtualXFTable>();
    FCommonWorkbookCellData.FontTable = FFontTable.get();
    FCommonWorkbookCellData.XFTable = FXFTable.get();
    FCommonWorkbookCellData.FormatStringsTable = FFormatStrings.get();
    FCommonWorkbookCellData.Settings = &FSettings;
    FSheets = std::make_unique<TSheets>(this);
}

void TWorkbook::Clear()
{
    CreateTables();
    // Of the settings, only the 1904 date flag resets; code page, separator, palette and the rest
    // are kept.
    FSettings.Date1904 = false;
    FFormulaNames.clear();
    FAddinFunctions.clear();
    FLinkTable->Clear();
    FProtection.Clear();
    // The name cache is rebuilt on the next HasDefinedName call.
    FNamesSeenValid = false;
}

void TWorkbook::NoteDefinedName(const QString &name)
{
    // Only a valid cache is extended; an invalid one is rebuilt in full later.
    if (FNamesSeenValid && !name.isEmpty())
        FNamesSeen.insert(name.toCaseFolded());
}

bool TWorkbook::HasDefinedName(const QString &name, int scope, const TRange *except) const
{
    // The rebuild collects the range names of all sheets and empties FFormulaNamesTaken, so every
    // formula name counts as changed below and is added.
    if (!FNamesSeenValid) {
        FNamesSeen.clear();
        for (int i = 0; i < FSheets->Count(); ++i) {
            const TRanges *ranges = FSheets->GetSheet(i)->Ranges();
            for (int k = 0; k < ranges->RangesCount(); ++k)
                if (const QString &text = ranges->GetItem(k)->Name(); !text.isEmpty())
                    FNamesSeen.insert(text.toCaseFolded());
        }
        FFormulaNamesTaken.clear();
        FNamesSeenValid = true;
    }
    // A name's text changed, in place or by another text, no longer shares
    // the characters of the copy taken in: so a walk comparing where each
    // text's characters lie finds every change (the texts the names held
    // before stay in the set, which only rules texts out).
    FFormulaNamesTaken.resize(FFormulaNames.size());
    for (size_t i = 0; i < FFormulaNames.size(); ++i) {
        const QString &text = FFormulaNames[i].Name;
        QString &taken = FFormulaNamesTaken[i];
        // A name not taken in before, or one given another text since, fails this test, and its
        // folded text joins the set.
        if (text.constData() != taken.constData() || text.size() != taken.size()) {
            taken = text;
            FNamesSeen.insert(text.toCaseFolded());
        }
    }
    // A name never seen in any text cannot exist, so the scans are skipped; a hit may be stale, so
    // it is confirmed below.
    if (!FNamesSeen.contains(name.toCaseFolded()))
        return false;
    // Scope -1 means the workbook and any other value a sheet index; formula names match by
    // SheetIndex, ignoring case.
    for (const TFormulaName &n : FFormulaNames)
        if (n.SheetIndex == scope && n.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    for (int i = 0; i < FSheets->Count(); ++i) {
        const TRanges *ranges = FSheets->GetSheet(i)->Ranges();
        for (int k = 0; k < ranges->RangesCount(); ++k) {
            const TRange *range = ranges->GetItem(k);
            // A range's scope is its sheet's index when Local and -1 otherwise; except lets a
            // range leave itself out, as when it is renamed.
            if (range != except && (range->Local() ? i : -1) == scope &&
                range->Name().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

void TWorkbook::RenameSheetInFormulas(const QString &oldName, const QString &newName)
{
    // The sheet names in list order, passed to the formula renamer.
    QStringList order;
    for (int i = 0; i < FSheets->Count(); ++i)
        order << FSheets->GetSheet(i)->Name();
    auto renamed = [&](const QString &formula) {
        return XLSFormula::RenameSheetInFormula(formula, oldName, newName, order);
    };
    for (int i = 0; i < FSheets->Count(); ++i) {
        TCells *cells = FSheets->GetSheet(i)->Cells();
        // Gathered first: the walk reads the cells in place.
        std::vector<std::tuple<quint16, quint16, QString>> changed;
        cells->ForEachStoredCell([&](const TCell &cell) {
            const QString formula = cell.Formula();
            if (formula.isEmpty())
                return;
            const QString text = renamed(formula);
            // Only formulas that the rename actually changes are rewritten.
            if (text != formula)
                changed.emplace_back(cell.Row(), cell.Col(), text);
        });
        for (const auto &[row, col, text] : changed)
            cells->GetCell(row, col)->SetFormulaText(text);
    }
    // Every formula name is passed through the renamer as well.
    for (TFormulaName &n : FFormulaNames)
        n.Formula = renamed(n.Formula);
}

void TWorkbook::RequireFormula(const QString &formula, const TSheet &sheet, int row, int col) const
{
    // A link table of the workbook's sheets and names, as a save makes it:
    // the sheet names, then the defined names with the sheet each belongs
    // to (-1: the workbook), which formulas look up by their text and
    // sheet alone (checked where they were set, or refused by the save).
    const auto forEachName = [this](const auto &visit) {
        // Sheets come first, so the first Count() entries of FCheckNames are the sheet names used
        // below.
        for (int i = 0; i < FSheets->Count(); ++i)
            visit(FSheets->GetSheet(i)->Name(), -1);
        for (int i = 0; i < FSheets->Count(); ++i) {
            const TRanges *ranges = FSheets->GetSheet(i)->Ranges();
            for (int r = 0; r < ranges->RangesCount(); ++r)
                if (const TRange *range = ranges->GetItem(r); !range->Name().isEmpty())
                    visit(range->Name(), range->Local() ? i : -1);
        }
        for (const TFormulaName &n : FFormulaNames)
            visit(n.Name, n.SheetIndex);
    };
    // Compares the current names and scopes, in order, with the list the cached link table was
    // built from.
    qsizetype seen = 0;
    bool sameNames = true;
    forEachName([&](const QString &name, int scope) {
        sameNames = sameNames && seen < FCheckNames.size() && FCheckNames[seen] == std::pair(name, scope);
        ++seen;
    });
    if (!FCheckLinks)
        FCheckLinks = std::make_unique<XLSLinkTable::TXLSLinkTable>();
    XLSLinkTable::TXLSLinkTable &links = *FCheckLinks;
    // Counts items, documents and the names in all documents; a different count shows that the
    // cached table has been altered since it was built.
    const auto shape = [&links](qint64 (&counts)[3]) {
        counts[0] = links.ItemsCount();
        counts[1] = links.DocumentsCount();
        counts[2] = 0;
        for (qint64 d = 0; d < links.DocumentsCount(); ++d)
            counts[2] += links.GetDocument(d)->NamesCount();
    };
    qint64 now[3];
    shape(now);
    // The table is rebuilt when a name, a scope, the count or the shape differs; otherwise the
    // cached one serves every check.
    if (!sameNames || seen != FCheckNames.size() || !std::equal(now, now + 3, FCheckShape)) {
        FCheckNames.clear();
        forEachName([this](const QString &name, int scope) { FCheckNames.append({name, scope}); });
        links.Clear();
        XLSLinkTable::TXLSLinkDocument *local = links.LocalDocument();
        for (int i = 0; i < FSheets->Count(); ++i)
            local->AddSheetName(FCheckNames[i].first);
        links.AddLocalSheetIndexes();
        for (qsizetype i = FSheets->Count(); i < FCheckNames.size(); ++i) {
            auto n = std::make_unique<XLSLinkTable::TXLSLinkName>();
            n->SetName(FCheckNames[i].first);
            // A scope of -1 sets no scope, which makes a workbook name.
            if (FCheckNames[i].second >= 0)
                n->SetScope(quint16(FCheckNames[i].second));
            local->AddNameObject(std::move(n));
        }
        // Recorded after building, so the next call compares against this state.
        shape(FCheckShape);
    }
    // The parser is bound to a list separator, so it is rebuilt when missing or when the separator
    // has changed.
    if (!FCheckParser || FCheckSeparator != FSettings.ListSeparator) {
        FCheckParser = std::make_unique<XLSFormula::TXLSFormulaParser>(&links, FSettings.ListSeparator);
        FCheckParser->SetAddinFunctions(&FAddinFunctions);
        FCheckSeparator = FSettings.ListSeparator;
    }
    XLSFormula::TXLSFormulaParser &parser = *FCheckParser;
    // Sheet-relative lookups use this sheet's index.
    parser.SetSheet(sheet.Index());
    // For an array formula its body is parsed; when the body is null, the formula itself is
    // parsed.
    const QString body = XLSFormula::ArrayFormulaBody(formula);
    const QByteArray tokens = parser.Parse(body.isNull() ? formula : body);
    // The FORMULA record: cell, format, result, options, 4 bytes and the
    // token count before the tokens, the values of array constants after.
    constexpr qint64 recordHead = 22;
    const qint64 size = recordHead + tokens.size() + parser.ExtraData().size();
    // The size counts the 22-byte head, while the message reports tokens plus extra data against
    // the limit minus that head.
    if (size > XLSBase::MaxRecordBody)
        throw EXLSError::CreateFmt(
            XLSBase::EXLS_VALUETOOLONG,
            QStringLiteral("formula of cell %1, \"%2\": %3 bytes of tokens (a record holds at most %4)")
                .arg(CellInMessage(sheet, row, col), FormulaInMessage(formula),
                     QString::number(tokens.size() + parser.ExtraData().size()),
                     QString::number(XLSBase::MaxRecordBody - recordHead)));
}

QString CellInMessage(const TSheet &sheet, int row, int col)
{
    // The row is shown one higher than given and the column in letters, after the sheet name and
    // an exclamation mark.
    return QStringLiteral("%1!%2%3").arg(XLSBase::TextInMessage(sheet.Name()), XLSRects::ColumnToLetters(col),
                                         QString::number(row + 1));
}

QString FormulaInMessage(const QString &formula)
{
    // Only the first 60 characters are shown; a 75-character formula shows 60 followed by "...".
    constexpr int Shown = 60;
    return u'=' + XLSBase::TextInMessage(formula.left(Shown)) +
           (formula.size() > Shown ? QStringLiteral("...") : QString());
}

}  // namespace XLSWorkbook

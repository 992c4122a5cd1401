#pragma once
// The workbook's link table: the documents that formulas refer to (the
// workbook itself, add-ins, other workbooks) with their sheet names and
// names, the defined names of the workbook with their areas, and the list of
// link-table items (document, first sheet, last sheet) that 3-D references
// and external names point to.
//
// It reads and builds the bodies of the SUPBOOK, EXTERNNAME, EXTERNSHEET and
// NAME records, and turns the reference texts of formulas into link
// parameters and back for the formula compiler and decoder.

#include "XLSRects.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace XLSLinkTable {

using XLSRects::TRangeRects;

// The built-in defined names; the file stores each as a one-character code.
enum TXLSBuiltInName {
    binNoName,
    binConsolidateArea,
    binAutoOpen,
    binAutoClose,
    binExtract,
    binDatabase,
    binCriteria,
    binPrintArea,
    binPrintTitles,
    binRecorder,
    binDataForm,
    binAutoActivate,
    binAutoDeactivate,
    binSheetTitle,
    binFilterDatabase,
};

// The code stored in NAME records (255 for binNoName).
quint8 BuiltInNameCode(TXLSBuiltInName name);
// The text shown for a built-in name (empty for binNoName).
QString BuiltInNameText(TXLSBuiltInName name);

// The encoded form of a document path inside a SUPBOOK record, and back.
// eightBit tells that the name was stored with 8-bit characters.
QString EncodeDocumentName(const QString &path);
QString DecodeDocumentName(const QString &name, bool eightBit = false);

// "Not found" and "no sheet" markers of 16-bit indices.
constexpr quint16 NoIndex = 0xFFFF;
// The sheet numbers of the item through which an external name is reached.
constexpr quint16 NameSheetMarker = 0xFFFE;

// How one reference or name of a formula is linked.
enum TXLSLinkType {
    tlUnknown,
    tlLocalRef,
    tlLocalRect,
    tl3dRef,
    tl3dRefMsheet,
    tl3dRect,
    tlSheet,
    tlName,
    tlExternalName,
    tlExternal3dRef,
    tlExternal3dRect,
    // A cell or area of a sheet that was deleted ("#REF!A1", "#REF!A1:B2"),
    // linked through the item of the local document whose sheets are
    // 0xFFFF, as the format marks a deleted sheet.
    tlDeleted3dRef,
    tlDeleted3dRect,
};

// The sheet part of a reference to a deleted sheet: "#REF!A1".
inline constexpr char16_t DeletedSheetText[] = u"#REF";

// The form of one reference or name inside a formula.
struct TXLSLinkParameters {
    QString LinkText;
    TXLSLinkType LinkType = tlUnknown;
    quint16 ExternSheetIndex = 0;
    quint16 RowFrom = 0;
    quint16 RowTo = 0;
    quint8 ColumnFrom = 0;
    quint8 ColumnTo = 0;
    bool RowFromIsAbsolute = false;
    bool RowToIsAbsolute = false;
    bool ColumnFromIsAbsolute = false;
    bool ColumnToIsAbsolute = false;
    quint16 NameIndex = 0;
};

class TXLSLinkDocument;

// One name of a document: a defined name of the workbook, or a name of an
// external document or add-in.
class TXLSLinkName {
public:
    TXLSLinkName() = default;
    // A copy belongs to no document.
    TXLSLinkName(const TXLSLinkName &other) { *this = other; }
    TXLSLinkName &operator=(const TXLSLinkName &other);

    QString Name() const { return FName; }
    // Renamed, the name is looked up by its new text in its document.
    void SetName(const QString &name);
    // The sheet the name belongs to; 0xFFFF until a reference sets it.
    quint16 SheetIndex() const { return FSheetIndex; }
    void SetSheetIndex(quint16 index) { FSheetIndex = index; }
    // The sheet whose own name it is (a sheet-local name), or NoIndex for
    // a name of the whole workbook. The NAME record holds it one-based at
    // offset 8, 0 for the workbook.
    quint16 Scope() const { return FScope; }
    void SetScope(quint16 sheet) { FScope = sheet; }
    TRangeRects &Area() { return FArea; }
    const TRangeRects &Area() const { return FArea; }
    TXLSBuiltInName BuiltInName() const { return FBuiltInName; }
    void SetBuiltInName(TXLSBuiltInName name) { FBuiltInName = name; }
    // The record body as read; empty for names made in memory.
    QByteArray RawData() const { return FRawData; }
    void SetRawData(const QByteArray &data) { FRawData = data; }

    // The formula tokens of a name that is more than areas (a constant, a
    // calculation), and what follows them; a name with tokens is written
    // with them instead of its area. A name read from a file holds the
    // tokens it was read with.
    QByteArray Formula() const { return FFormula; }
    QByteArray FormulaExtra() const { return FFormulaExtra; }
    void SetFormula(const QByteArray &tokens, const QByteArray &extra = QByteArray())
    {
        FFormula = tokens;
        FFormulaExtra = extra;
    }
    // Whether the formula read is nothing but references to areas of one
    // sheet.
    bool AreaOnly() const { return FAreaOnly; }
    void SetAreaOnly(bool value) { FAreaOnly = value; }
    // A name that stands for a function (_xlfn.IFERROR: a function newer
    // than the format's table, which formulas call through the name).
    bool IsFunction() const { return FIsFunction; }
    void SetIsFunction(bool value) { FIsFunction = value; }
private:
    friend class TXLSLinkDocument;
    QString FName;
    // The document that holds it and its index there, for the document's
    // lookup by text.
    TXLSLinkDocument *FOwner = nullptr;
    qint64 FIndex = -1;
    quint16 FSheetIndex = NoIndex;
    quint16 FScope = NoIndex;
    TRangeRects FArea;
    TXLSBuiltInName FBuiltInName = binNoName;
    QByteArray FRawData;
    QByteArray FFormula;
    QByteArray FFormulaExtra;
    bool FAreaOnly = false;
    bool FIsFunction = false;
};

// One document of the link table with its sheet names and names.
class TXLSLinkDocument {
public:
    QString DocumentName() const { return FDocumentName; }
    void SetDocumentName(const QString &name) { FDocumentName = name; }
    bool IsLocal() const { return FIsLocal; }
    void SetIsLocal(bool local) { FIsLocal = local; }
    bool IsAddin() const { return FIsAddin; }
    void SetIsAddin(bool addin) { FIsAddin = addin; }
    bool IsExternal() const { return !FIsLocal && !FIsAddin; }
    QByteArray RawData() const { return FRawData; }
    void SetRawData(const QByteArray &data) { FRawData = data; }
    // The values of another workbook's cells as last read from it: the
    // XCT and CRN records (number and body) that followed its SUPBOOK and
    // EXTERNNAME records, in file order, written back after them.
    struct TCachedRecord {
        quint16 Number = 0;
        QByteArray Body;
    };
    const QList<TCachedRecord> &CachedRecords() const { return FCachedRecords; }
    void AddCachedRecord(quint16 number, const QByteArray &body) { FCachedRecords.append({number, body}); }

    // Adds a sheet name unless present (exact, case-sensitive); returns its
    // index.
    quint16 AddSheetName(const QString &name);
    // The index of a sheet name, or 0xFFFF.
    quint16 GetSheetIndex(const QString &name) const;
    QString GetSheetName(qint64 index) const;
    qint64 SheetsCount() const { return FSheetNames.size(); }

    // Appends a name over copies of area's rectangles; a built-in name takes
    // the text of its built-in name. Returns the new name's index. A defined
    // name the file format cannot hold raises EXLS_INVALIDNAME naming it.
    qint64 AddName(const QString &name, const TRangeRects &area,
                   TXLSBuiltInName builtInName, quint16 sheetIndex);
    // Appends a name object, taking ownership; returns its index.
    qint64 AddNameObject(std::unique_ptr<TXLSLinkName> name);
    // The index of a name (exact comparison), or 0xFFFF.
    quint16 GetNameIndex(const QString &name) const;
    // The index of the name a formula on sheet means: that sheet's own
    // name first, then the workbook's (exact comparison); 0xFFFF when
    // neither exists. With sheet NoIndex only the workbook's names count.
    quint16 GetNameIndex(const QString &name, quint16 sheet) const;
    // Name i, or nullptr when out of range.
    TXLSLinkName *GetName(qint64 index) const;
    qint64 NamesCount() const { return qint64(FNames.size()); }

    // Drops sheet names and names, empties the name, clears IsLocal.
    void ClearData();

private:
    friend class TXLSLinkName;
    // A name of this document renamed from oldName: its lookup follows.
    void NameRenamed(const TXLSLinkName &name, const QString &oldName);
    // The indexes of the names called name, or nullptr.
    const std::vector<qint64> *NamesCalled(const QString &name) const;

    QString FDocumentName;
    QStringList FSheetNames;
    QHash<QString, quint16> FSheetNameIndex;  // the first index of each name
    std::vector<std::unique_ptr<TXLSLinkName>> FNames;
    // The indexes of the names of each text (exact), ascending: a lookup
    // visits only the names of its text, whatever their scope.
    QHash<QString, std::vector<qint64>> FNameIndex;
    // The last text looked up and its names (nullptr for none), as a
    // formula's compile asks for one name twice in a row; forgotten when
    // the names change.
    mutable QString FLastLookup;
    mutable const std::vector<qint64> *FLastFound = nullptr;
    mutable bool FLastLookupValid = false;
    bool FIsLocal = false;
    bool FIsAddin = false;
    QByteArray FRawData;
    QList<TCachedRecord> FCachedRecords;
};

// Another workbook as its records in a file hold it: its SUPBOOK body, its
// EXTERNNAME bodies with the names kept for them (empty for one left out)
// and their sheets, and its cached cells.
struct TXLSReadDocument {
    struct TName {
        QByteArray Body;
        QString Name;
        quint16 SheetIndex = 0;
    };
    QByteArray Supbook;
    QList<TName> Names;
    QList<TXLSLinkDocument::TCachedRecord> Cached;
};

// One link-table item: the target of a 3-D reference or an external name.
struct TXLSLinkTableItem {
    quint16 DocumentIndex = 0;
    quint16 FirstSheet = 0;
    quint16 LastSheet = 0;
    bool operator==(const TXLSLinkTableItem &) const = default;
};

// Why a text cannot be a defined name of the workbook, or an empty text
// when it can: a name begins with a letter, "_" or "\", holds letters,
// digits, "_", ".", "\" and "?", and does not read as a cell of the sheet
// in either notation (A1, IV65536, R1C1, RC, R, C). Text shaped like a cell
// past the sheet (IW1, XFD1) is a name, as the format and other readers of
// it take it; formulas use it as that name.
QString WhyNotDefinedName(const QString &name);
inline bool IsValidDefinedName(const QString &name) { return WhyNotDefinedName(name).isEmpty(); }

// The prefix of the names through which a workbook calls functions newer
// than the format's function table: _xlfn.IFERROR(A1,0).
inline constexpr char16_t NewerFunctionPrefix[] = u"_xlfn.";
// Whether text names such a function (any case of the prefix).
bool IsNewerFunctionName(const QString &text);

class TXLSLinkTable {
public:
    // A new table holds one document, the local one, at index 0.
    TXLSLinkTable();

    // Frees documents and items and starts again with a fresh local
    // document.
    void Clear();
    // Empties the local document, which stays the local one.
    void ClearLocalDocumentData();
    // For each sheet i of the local document ensures the item (local, i, i).
    void AddLocalSheetIndexes();

    TXLSLinkDocument *LocalDocument() const { return FLocalDocument; }
    // The local document's position, 0xFFFF when missing.
    quint16 LocalDocumentIndex() const;
    qint64 DocumentsCount() const { return qint64(FXLSLinkDocuments.size()); }
    qint64 ItemsCount() const { return FLinkTableItems.size(); }
    // Document i, or nullptr when out of range.
    TXLSLinkDocument *GetDocument(qint64 index) const;
    // Item i; an all-zero item outside the list.
    TXLSLinkTableItem GetItem(qint64 index) const { return FLinkTableItems.value(index); }

    // The index of the equal item; when missing it is appended when add is
    // true, else 0xFFFF is returned.
    quint16 FindOrAddItem(quint16 document, quint16 first, quint16 last, bool add);
    // Items over the local document's sheets, added when missing; 0xFFFF
    // when a name is not among the local sheets.
    quint16 LocalSheetItem(const QString &sheetName);
    quint16 LocalSheetRangeItem(const QString &firstName, const QString &lastName);
    // The first document named exactly name (an empty name matches only an
    // add-in document); appended when none matches.
    quint16 FindOrAddDocument(const QString &name);

    // Record bodies read from a file, one call per record in file order.
    void AddSupbook(const QByteArray &body);
    void AddExternname(const QByteArray &body);
    void AddExternsheet(const QByteArray &body);
    // An XCT or CRN record: kept with the last document read when that is
    // another workbook; false (and nothing kept) otherwise.
    bool AddCachedRecord(quint16 number, const QByteArray &body);
    // A NAME record: the name goes to the local document even when its body
    // cannot be parsed. Returns the new name's index.
    qint64 AddName(const QByteArray &body);
    // Fills a name (its RawData) with name text, sheet and area; true when
    // at least one reference was read.
    bool ParseNameData(TXLSLinkName &name);
    // The index of the local function name text (IsNewerFunctionName,
    // exact comparison), added when missing; NoIndex when the table is full
    // or a defined name that is no function's has that text.
    quint16 FunctionNameIndex(const QString &text);

    // The other workbooks read from a file, in order; a save, which clears
    // the table when it ends, gives them back with TakeBackReadDocuments,
    // so that the next save writes them (and their cached cells) again.
    std::vector<TXLSReadDocument> ReadDocuments() const;
    void TakeBackReadDocuments(const std::vector<TXLSReadDocument> &documents);

    // Record bodies to write.
    QByteArray GetSupbookData(qint64 documentIndex) const;
    QByteArray GetExternalNameData(qint64 documentIndex, qint64 nameIndex) const;
    QByteArray GetExternsheetData() const;
    // The NAME body of a local name; adds the items its area needs.
    QByteArray GetNameData(qint64 nameIndex);

    // Fills link from link.LinkText; false when nothing fits (never raises).
    // sheet is the sheet the formula stands on, whose own names come before
    // the workbook's (NoIndex: the workbook's names alone); another sheet's
    // own name is named with its sheet (Q!Loc).
    bool ParseLinkText(TXLSLinkParameters &link, quint16 sheet = NoIndex);
    // Builds link.LinkText from LinkType, ExternSheetIndex and NameIndex
    // (zero-based here); raises EXLS_INVALIDLINKTABLE on missing items,
    // documents, names or sheets. A name of a sheet other than sheet (the
    // formula's) is named with its sheet: 'Q'!Loc.
    void CompileLinkText(TXLSLinkParameters &link, quint16 sheet = NoIndex) const;
    // Whether text, a defined name as a formula on sheet gives it (Loc, or
    // Q!Loc with Q a sheet of this workbook), names none of this workbook:
    // neither the sheet's own nor the workbook's, or no own name of Q.
    // References, names of other documents and text that cannot be a name
    // give false.
    bool NamesNoDefinedName(const QString &text, quint16 sheet = NoIndex) const;

private:
    // The index of a sheet of the workbook (named in any case), or NoIndex.
    quint16 LocalSheetIndex(const QString &name) const;
    bool ParseExternalReference(const QString &sheetPart, const QString &refPart,
                                TXLSLinkParameters &link);
    bool ParseExternalName(const QString &text, TXLSLinkParameters &link);

    std::vector<std::unique_ptr<TXLSLinkDocument>> FXLSLinkDocuments;
    QList<TXLSLinkTableItem> FLinkTableItems;
    TXLSLinkDocument *FLocalDocument = nullptr;
};

}  // namespace XLSLinkTable

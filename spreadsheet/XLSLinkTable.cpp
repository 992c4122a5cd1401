#include "XLSLinkTable.h"

#include "XLSBase.h"
#include "XLSStream.h"


#include <algorithm>
#include <utility>

using XLSBase::EXLSError;
using XLSStream::TEasyStream;

namespace XLSLinkTable {

namespace {

struct BuiltInEntry {
    quint8 code;
    const char *text;
};

// Indexed by TXLSBuiltInName.
constexpr BuiltInEntry BuiltInNames[] = {
    {255, ""},
    {0, "Consolidate_Area"},
    {1, "Auto_Open"},
    {2, "Auto_Close"},
    {3, "Extract"},
    {4, "Database"},
    {5, "Criteria"},
    {6, "Print_Area"},
    {7, "Print_Titles"},
    {8, "Recorder"},
    {9, "Data_From"},
    {10, "Auto_Activate"},
    {11, "Auto_Deactivate"},
    {12, "Sheet_Title"},
    {13, "_FilterDatabase"},
};

// Option bits of a NAME record.
constexpr quint16 NameHidden = 0x0001;
constexpr quint16 NameFunction = 0x0002;
constexpr quint16 NameVBasic = 0x0004;
constexpr quint16 NameMacro = 0x0008;
constexpr quint16 NameBuiltIn = 0x0020;

// Token bytes of the reference forms a NAME formula holds.
constexpr quint8 ptgMemFunc = 0x29;
constexpr quint8 ptgUnion = 0x10;
constexpr quint8 ptgArea3d = 0x3B;

[[noreturn]] void InvalidLinkTable() { throw EXLSError(XLSBase::EXLS_INVALIDLINKTABLE); }

// The characters of a flagged string whose count was read before: the flag
// byte (bit 0: UTF-16LE, else one byte per character), then the
// characters. eightBit tells which form was stored.
bool ReadFlaggedChars(TEasyStream &s, qint64 count, QString &text, bool *eightBit = nullptr)
{
    quint8 flag = 0;
    if (!s.ReadByte(flag))
        return false;
    const bool wide = flag & 0x01;
    QByteArray bytes;
    if (!s.ReadString(bytes, wide ? count * 2 : count))
        return false;
    text = wide ? XLSBase::BytesToWide(bytes) : QString::fromLatin1(bytes);
    if (eightBit)
        *eightBit = !wide;
    return true;
}

// A 16-bit count, the flag 0x01 and the UTF-16LE characters.
void WriteWideString16(TEasyStream &s, const QString &text)
{
    s.WriteWord(quint16(text.size()));
    s.WriteByte(0x01);
    s.WriteBytes(XLSBase::WideToBytes(text));
}

// Removes one pair of single quotes around text and undoes the doubling of
// quotes inside it.
QString Unquote(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

// The first and last sheet of a sheet part: Sheet1, Sheet1:Sheet3,
// 'My Sheet', 'Sheet 1:Sheet 3' (quoted as one) or 'It''s':'C' (each sheet
// quoted on its own). last is empty for a single sheet; false when the part
// is none of these.
bool SplitSheetPart(const QString &part, QString &first, QString &last)
{
    QStringList names;
    QString current;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c == u'\'') {
            if (quoted && i + 1 < part.size() && part[i + 1] == u'\'') {
                current += c;  // a doubled quote inside the name
                ++i;
            } else if (quoted) {
                quoted = false;
            } else if (current.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else {
                return false;
            }
        } else if (c == u':' && !quoted) {
            names << current;
            current.clear();
            wasQuoted = false;
        } else if (wasQuoted && !quoted) {
            return false;  // text after a closing quote
        } else {
            current += c;
        }
    }
    if (quoted)
        return false;
    names << current;
    // One quoted part may hold the whole range.
    if (names.size() == 1 && names.front().contains(u':'))
        names = names.front().split(u':');
    if (names.size() > 2 || names.contains(QString()))
        return false;
    first = names.front();
    last = names.size() == 2 ? names.back() : QString();
    return true;
}

QString Quote(const QString &text)
{
    QString inner = text;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

// The position of the "!" that ends the sheet or document part of a
// reference text: the first one, or the one after a quoted part (whose name
// may hold a "!" itself); -1 when there is none.
qsizetype SheetSeparator(const QString &text)
{
    if (text.startsWith(u'\'')) {
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] != u'\'')
                continue;
            if (i + 1 < text.size() && text[i + 1] == u'\'') {
                ++i;  // a doubled quote inside the name
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == u'!')
                return i + 1;
            break;
        }
    }
    return text.indexOf(u'!');
}

void SetCell(TXLSLinkParameters &link, int row, int column, quint8 flags)
{
    link.RowFrom = link.RowTo = quint16(row);
    link.ColumnFrom = link.ColumnTo = quint8(column);
    link.ColumnFromIsAbsolute = link.ColumnToIsAbsolute = flags & XLSRects::rfFirstColumnAbsolute;
    link.RowFromIsAbsolute = link.RowToIsAbsolute = flags & XLSRects::rfFirstRowAbsolute;
}

void SetArea(TXLSLinkParameters &link, const XLSRects::TRangeRect &r)
{
    link.RowFrom = r.RowFrom;
    link.RowTo = r.RowTo;
    link.ColumnFrom = r.ColumnFrom;
    link.ColumnTo = r.ColumnTo;
    link.ColumnFromIsAbsolute = r.RelativeFlags & XLSRects::rfFirstColumnAbsolute;
    link.RowFromIsAbsolute = r.RelativeFlags & XLSRects::rfFirstRowAbsolute;
    link.ColumnToIsAbsolute = r.RelativeFlags & XLSRects::rfLastColumnAbsolute;
    link.RowToIsAbsolute = r.RelativeFlags & XLSRects::rfLastRowAbsolute;
}

// A cell or an area after a sheet part: sets the position and tells which.
enum class RefKind { None, Cell, Area };

RefKind ParseReference(const QString &text, TXLSLinkParameters &link)
{
    int row = 0, column = 0;
    quint8 flags = 0;
    if (XLSRects::ParseCellRef(text, row, column, flags)) {
        SetCell(link, row, column, flags);
        return RefKind::Cell;
    }
    // Without ":" an area is one cell, just refused, and no row or column
    // range: every name of a formula is asked.
    if (!text.contains(u':'))
        return RefKind::None;
    XLSRects::TRangeRect r;
    if (XLSRects::ParseAreaRef(text, r) || XLSRects::ParseLineRef(text, r)) {
        SetArea(link, r);
        return RefKind::Area;
    }
    return RefKind::None;
}

}  // namespace

// ------------------------------------------------------------ built-ins

quint8 BuiltInNameCode(TXLSBuiltInName name) { return BuiltInNames[name].code; }

QString BuiltInNameText(TXLSBuiltInName name) { return QString::fromLatin1(BuiltInNames[name].text); }

// ------------------------------------------------------- document names

QString EncodeDocumentName(const QString &path)
{
    const QString text = path.trimmed();
    QString r;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            r += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'\\') {
            r += QChar(0x0001);
            r += u'@';
            ++i;
        } else {
            r += QChar(0x0003);
        }
    }
    if (r.size() >= 2 && r[1] == u':') {
        const QChar drive = r[0];
        qsizetype rest = 2;
        if (rest < r.size() && r[rest] == QChar(0x0003))
            ++rest;
        r = QString(QChar(0x0001)) + drive + r.mid(rest);
    }
    if (text.contains(u'|')) {
        r.replace(u'|', QChar(0x0003));
        return r;
    }
    return QChar(0x0001) + r;
}

QString DecodeDocumentName(const QString &name, bool eightBit)
{
    QString r;
    if (!name.startsWith(QChar(0x0001))) {
        r = name;
        if (eightBit)
            r.replace(QChar(0x0003), u'|');
    } else {
        for (qsizetype i = 1; i < name.size(); ++i) {
            const QChar c = name[i];
            if (c == QChar(0x0002) || c == QChar(0x0003)) {
                r += u'\\';
            } else if (c == QChar(0x0001) && i + 1 < name.size() && name[i + 1] == u'@') {
                r += QStringLiteral("\\\\");
                ++i;
            } else if (c == QChar(0x0001) && i + 1 < name.size() && name[i + 1].isLetter()) {
                r += name[i + 1];
                r += u':';
                ++i;
                if (i + 1 < name.size())
                    r += u'\\';
            } else if (c != QChar(0x0001)) {
                r += c;
            }
        }
        if (r.endsWith(u'\\'))
            r.chop(1);
    }
    if (r.trimmed().isEmpty())
        return QString();
    return r;
}

bool IsNewerFunctionName(const QString &text)
{
    const QStringView prefix(NewerFunctionPrefix);
    return text.size() > prefix.size() && text.startsWith(prefix, Qt::CaseInsensitive) &&
           IsValidDefinedName(text);
}

// ------------------------------------------------------------- document

quint16 TXLSLinkDocument::AddSheetName(const QString &name)
{
    const auto known = FSheetNameIndex.constFind(name);
    if (known != FSheetNameIndex.constEnd())
        return *known;
    FSheetNames.append(name);
    const quint16 index = quint16(FSheetNames.size() - 1);
    FSheetNameIndex.insert(name, index);
    return index;
}

quint16 TXLSLinkDocument::GetSheetIndex(const QString &name) const
{
    return FSheetNameIndex.value(name, NoIndex);
}

QString TXLSLinkDocument::GetSheetName(qint64 index) const { return FSheetNames.value(index); }

namespace {

// Whether a name reads as a cell of the R1C1 notation ("R", "r2c", "C7"):
// R, digits and optionally C and digits, or C and digits. Every defined
// name is asked, on reading and on saving.
bool ReadsAsRowColumnCell(const QString &name)
{
    qsizetype i = 1;
    const auto digits = [&] {
        while (i < name.size() && name[i].unicode() >= u'0' && name[i].unicode() <= u'9')
            ++i;
    };
    const auto is = [](QChar c, char16_t upper) { return c.unicode() == upper || c.unicode() == upper + 32; };
    if (name.isEmpty())
        return false;
    if (is(name[0], u'R')) {
        digits();
        if (i < name.size() && is(name[i], u'C')) {
            ++i;
            digits();
        }
        return i == name.size();
    }
    if (is(name[0], u'C')) {
        digits();
        return i == name.size();
    }
    return false;
}

}  // namespace

QString WhyNotDefinedName(const QString &name)
{
    if (name.isEmpty() || name.size() > XLSBase::MaxDefinedName)
        return QStringLiteral("a name has 1..%1 characters").arg(XLSBase::MaxDefinedName);
    const QChar first = name[0];
    if (!first.isLetter() && first != u'_' && first != u'\\')
        return QStringLiteral("a name begins with a letter, \"_\" or \"\\\"");
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'.' && c != u'\\' && c != u'?')
            return QStringLiteral("a name holds only letters, digits, \"_\", \".\", \"\\\" and \"?\"");
    // Texts that read as a cell in either notation are references, not names.
    int row = 0, column = 0;
    quint8 flags = 0;
    if (XLSRects::ParseCellRef(name, row, column, flags) || ReadsAsRowColumnCell(name))
        return QStringLiteral("it reads as a cell reference");
    return QString();
}

qint64 TXLSLinkDocument::AddName(const QString &name, const TRangeRects &area,
                                 TXLSBuiltInName builtInName, quint16 sheetIndex)
{
    auto n = std::make_unique<TXLSLinkName>();
    if (builtInName != binNoName) {
        n->SetName(BuiltInNameText(builtInName));
    } else {
        if (FIsLocal ? !IsValidDefinedName(name) : (name.isEmpty() || name.size() > XLSBase::MaxDefinedName))
            throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDNAME, name);
        n->SetName(name);
    }
    n->SetBuiltInName(builtInName);
    n->SetSheetIndex(sheetIndex);
    n->Area().AddRangeRects(area);
    return AddNameObject(std::move(n));
}

TXLSLinkName &TXLSLinkName::operator=(const TXLSLinkName &other)
{
    if (this == &other)
        return *this;
    SetName(other.FName);
    FSheetIndex = other.FSheetIndex;
    FScope = other.FScope;
    FArea = other.FArea;
    FBuiltInName = other.FBuiltInName;
    FRawData = other.FRawData;
    FFormula = other.FFormula;
    FFormulaExtra = other.FFormulaExtra;
    FAreaOnly = other.FAreaOnly;
    return *this;
}

void TXLSLinkName::SetName(const QString &name)
{
    if (name == FName)
        return;
    const QString old = std::exchange(FName, name);
    if (FOwner)
        FOwner->NameRenamed(*this, old);
}

qint64 TXLSLinkDocument::AddNameObject(std::unique_ptr<TXLSLinkName> name)
{
    const qint64 index = qint64(FNames.size());
    name->FOwner = this;
    name->FIndex = index;
    FNameIndex[name->Name()].push_back(index);
    FLastLookupValid = false;
    FNames.push_back(std::move(name));
    return index;
}

void TXLSLinkDocument::NameRenamed(const TXLSLinkName &name, const QString &oldName)
{
    const auto was = FNameIndex.find(oldName);
    if (was != FNameIndex.end()) {
        std::erase(*was, name.FIndex);
        if (was->empty())
            FNameIndex.erase(was);
    }
    std::vector<qint64> &now = FNameIndex[name.Name()];
    now.insert(std::lower_bound(now.begin(), now.end(), name.FIndex), name.FIndex);
    FLastLookupValid = false;
}

const std::vector<qint64> *TXLSLinkDocument::NamesCalled(const QString &name) const
{
    if (!FLastLookupValid || FLastLookup != name) {
        const auto it = FNameIndex.constFind(name);
        FLastFound = it == FNameIndex.cend() ? nullptr : &*it;
        FLastLookup = name;
        FLastLookupValid = true;
    }
    return FLastFound;
}

quint16 TXLSLinkDocument::GetNameIndex(const QString &name) const
{
    const std::vector<qint64> *called = NamesCalled(name);
    return called ? quint16(called->front()) : NoIndex;
}

quint16 TXLSLinkDocument::GetNameIndex(const QString &name, quint16 sheet) const
{
    const std::vector<qint64> *called = NamesCalled(name);
    if (!called)
        return NoIndex;
    quint16 workbookName = NoIndex;
    for (const qint64 i : *called) {
        const quint16 scope = FNames[size_t(i)]->Scope();
        if (sheet != NoIndex && scope == sheet)
            return quint16(i);
        if (scope == NoIndex && workbookName == NoIndex)
            workbookName = quint16(i);
    }
    return workbookName;
}

TXLSLinkName *TXLSLinkDocument::GetName(qint64 index) const
{
    return index >= 0 && index < NamesCount() ? FNames[size_t(index)].get() : nullptr;
}

void TXLSLinkDocument::ClearData()
{
    FSheetNames.clear();
    FSheetNameIndex.clear();
    FNames.clear();
    FNameIndex.clear();
    FLastLookupValid = false;
    FDocumentName.clear();
    FIsLocal = false;
}

// ---------------------------------------------------------------- table

TXLSLinkTable::TXLSLinkTable() { Clear(); }

void TXLSLinkTable::Clear()
{
    FXLSLinkDocuments.clear();
    FLinkTableItems.clear();
    auto local = std::make_unique<TXLSLinkDocument>();
    local->SetIsLocal(true);
    FLocalDocument = local.get();
    FXLSLinkDocuments.push_back(std::move(local));
}

void TXLSLinkTable::ClearLocalDocumentData()
{
    FLocalDocument->ClearData();
    FLocalDocument->SetIsLocal(true);
}

void TXLSLinkTable::AddLocalSheetIndexes()
{
    const quint16 local = LocalDocumentIndex();
    for (qint64 i = 0; i < FLocalDocument->SheetsCount(); ++i)
        FindOrAddItem(local, quint16(i), quint16(i), true);
}

quint16 TXLSLinkTable::LocalDocumentIndex() const
{
    for (size_t i = 0; i < FXLSLinkDocuments.size(); ++i)
        if (FXLSLinkDocuments[i].get() == FLocalDocument)
            return quint16(i);
    return NoIndex;
}

TXLSLinkDocument *TXLSLinkTable::GetDocument(qint64 index) const
{
    return index >= 0 && index < DocumentsCount() ? FXLSLinkDocuments[size_t(index)].get() : nullptr;
}

quint16 TXLSLinkTable::FindOrAddItem(quint16 document, quint16 first, quint16 last, bool add)
{
    const TXLSLinkTableItem item{document, first, last};
    const qsizetype i = FLinkTableItems.indexOf(item);
    if (i >= 0)
        return quint16(i);
    if (!add || FLinkTableItems.size() >= NoIndex)
        return NoIndex;
    FLinkTableItems.append(item);
    return quint16(FLinkTableItems.size() - 1);
}

quint16 TXLSLinkTable::LocalSheetItem(const QString &sheetName)
{
    return LocalSheetRangeItem(sheetName, sheetName);
}

quint16 TXLSLinkTable::LocalSheetIndex(const QString &name) const
{
    // The workbook's sheet names differ in more than case, and formulas
    // name them in any case.
    quint16 i = FLocalDocument->GetSheetIndex(name);
    for (qint64 k = 0; i == NoIndex && k < FLocalDocument->SheetsCount(); ++k)
        if (FLocalDocument->GetSheetName(k).compare(name, Qt::CaseInsensitive) == 0)
            i = quint16(k);
    return i;
}

quint16 TXLSLinkTable::LocalSheetRangeItem(const QString &firstName, const QString &lastName)
{
    const quint16 first = LocalSheetIndex(firstName);
    const quint16 last = LocalSheetIndex(lastName);
    const quint16 local = LocalDocumentIndex();
    if (first == NoIndex || last == NoIndex || local == NoIndex)
        return NoIndex;
    return FindOrAddItem(local, first, last, true);
}

quint16 TXLSLinkTable::FindOrAddDocument(const QString &name)
{
    for (size_t i = 0; i < FXLSLinkDocuments.size(); ++i) {
        const TXLSLinkDocument &d = *FXLSLinkDocuments[i];
        if (name.isEmpty() ? d.IsAddin() : (!d.IsAddin() && d.DocumentName() == name))
            return quint16(i);
    }
    auto d = std::make_unique<TXLSLinkDocument>();
    d->SetDocumentName(name);
    d->SetIsAddin(name.isEmpty());
    FXLSLinkDocuments.push_back(std::move(d));
    return quint16(FXLSLinkDocuments.size() - 1);
}

// --------------------------------------------------------- reading records

void TXLSLinkTable::AddSupbook(const QByteArray &body)
{
    const QByteArray tail = body.mid(2);
    if (body.size() >= 2 && tail == QByteArray("\x01\x04", 2)) {
        // The workbook's own SUPBOOK: the local document takes this place
        // in the file's order.
        for (size_t i = 0; i < FXLSLinkDocuments.size(); ++i) {
            if (FXLSLinkDocuments[i].get() == FLocalDocument) {
                auto local = std::move(FXLSLinkDocuments[i]);
                FXLSLinkDocuments.erase(FXLSLinkDocuments.begin() + qsizetype(i));
                FXLSLinkDocuments.push_back(std::move(local));
                break;
            }
        }
        return;
    }
    auto d = std::make_unique<TXLSLinkDocument>();
    d->SetRawData(body);
    if (body.size() >= 2 && tail == QByteArray("\x01\x3A", 2)) {
        d->SetIsAddin(true);
    } else {
        TEasyStream s(body);
        quint16 sheets = 0, count = 0;
        QString name;
        bool eightBit = false;
        if (!s.ReadWord(sheets) || !s.ReadWord(count) || !ReadFlaggedChars(s, count, name, &eightBit))
            InvalidLinkTable();
        d->SetDocumentName(DecodeDocumentName(name, eightBit));
        while (s.ReadableSize() > 0) {
            QString sheet;
            if (!s.ReadWord(count) || !ReadFlaggedChars(s, count, sheet))
                InvalidLinkTable();
            d->AddSheetName(sheet);
        }
    }
    FXLSLinkDocuments.push_back(std::move(d));
}

void TXLSLinkTable::AddExternname(const QByteArray &body)
{
    if (DocumentsCount() < 2)
        InvalidLinkTable();
    TEasyStream s(body);
    quint16 options = 0, sheetIndex = 0;
    quint8 count = 0;
    QString text;
    if (!s.ReadWord(options) || !s.ReadWord(sheetIndex))
        InvalidLinkTable();
    s.SkipBytes(2);
    if (!s.ReadByte(count) || !ReadFlaggedChars(s, count, text))
        InvalidLinkTable();
    auto n = std::make_unique<TXLSLinkName>();
    n->SetRawData(body);
    n->SetSheetIndex(sheetIndex);
    n->SetName(text);
    FXLSLinkDocuments.back()->AddNameObject(std::move(n));
}

bool TXLSLinkTable::AddCachedRecord(quint16 number, const QByteArray &body)
{
    // Kept only where it can be written back as it stands: one record.
    const TXLSLinkDocument *last = FXLSLinkDocuments.back().get();
    if (DocumentsCount() < 2 || !last->IsExternal() || last->RawData().isEmpty() ||
        body.size() > XLSBase::MaxRecordBody)
        return false;
    FXLSLinkDocuments.back()->AddCachedRecord(number, body);
    return true;
}

std::vector<TXLSReadDocument> TXLSLinkTable::ReadDocuments() const
{
    std::vector<TXLSReadDocument> documents;
    for (const auto &d : FXLSLinkDocuments) {
        if (!d->IsExternal() || d->RawData().isEmpty())
            continue;
        TXLSReadDocument read{d->RawData(), {}, d->CachedRecords()};
        // Names a save added (without a body read) are made again when a
        // formula names them.
        for (qint64 n = 0; n < d->NamesCount(); ++n)
            if (const TXLSLinkName *name = d->GetName(n); !name->RawData().isEmpty())
                read.Names.append({name->RawData(), name->Name(), name->SheetIndex()});
        documents.push_back(std::move(read));
    }
    return documents;
}

void TXLSLinkTable::TakeBackReadDocuments(const std::vector<TXLSReadDocument> &documents)
{
    for (const TXLSReadDocument &read : documents) {
        AddSupbook(read.Supbook);
        TXLSLinkDocument &d = *FXLSLinkDocuments.back();
        for (const TXLSReadDocument::TName &kept : read.Names) {
            auto n = std::make_unique<TXLSLinkName>();
            n->SetRawData(kept.Body);
            n->SetName(kept.Name);
            n->SetSheetIndex(kept.SheetIndex);
            d.AddNameObject(std::move(n));
        }
        for (const TXLSLinkDocument::TCachedRecord &cached : read.Cached)
            d.AddCachedRecord(cached.Number, cached.Body);
    }
}

void TXLSLinkTable::AddExternsheet(const QByteArray &body)
{
    if (body.size() <= 1)
        return;
    TEasyStream s(body);
    quint16 count = 0;
    s.ReadWord(count);
    if (body.size() < 2 + 6 * qint64(count))
        InvalidLinkTable();
    for (quint16 i = 0; i < count; ++i) {
        TXLSLinkTableItem item;
        s.ReadWord(item.DocumentIndex);
        s.ReadWord(item.FirstSheet);
        s.ReadWord(item.LastSheet);
        FLinkTableItems.append(item);
    }
}

qint64 TXLSLinkTable::AddName(const QByteArray &body)
{
    auto n = std::make_unique<TXLSLinkName>();
    n->SetRawData(body);
    TXLSLinkName &name = *n;
    const qint64 index = FLocalDocument->AddNameObject(std::move(n));
    ParseNameData(name);
    return index;
}

bool TXLSLinkTable::ParseNameData(TXLSLinkName &name)
{
    TEasyStream s(name.RawData());
    quint16 options = 0, formulaSize = 0;
    quint8 nameLength = 0;
    // A name of the workbook or a built-in one, either perhaps hidden (as
    // _FilterDatabase is), or a function name (checked below); other kinds
    // (macros) stay without text.
    constexpr quint16 functionBits = NameFunction | NameVBasic | NameMacro;
    if (!s.ReadWord(options) || (options & ~(NameHidden | NameBuiltIn | functionBits)) != 0)
        return false;
    const bool function = (options & NameFunction) && !(options & NameBuiltIn);
    if ((options & functionBits) && !function)
        return false;
    s.SetPosition(3);
    if (!s.ReadByte(nameLength) || !s.ReadWord(formulaSize))
        return false;
    // The sheet whose own name it is, one-based; 0 for the workbook's.
    quint16 scope = 0;
    s.SetPosition(8);
    if (!s.ReadWord(scope))
        return false;
    name.SetScope(scope == 0 ? NoIndex : quint16(scope - 1));
    s.SetPosition(14);
    QString text;
    QByteArray formula;
    // A record whose text or formula runs past its end is damaged: the
    // name stays without text.
    if (!ReadFlaggedChars(s, nameLength, text) || !s.ReadString(formula, formulaSize))
        return false;
    if (function) {
        // Only the functions newer than the format's table are kept: they
        // are called by name, which any reader knows; a macro's function is
        // not, and stays without text.
        if (!IsNewerFunctionName(text))
            return false;
        name.SetName(text);
        name.SetIsFunction(true);
        return false;
    }
    if (options & NameBuiltIn) {
        const ushort code = text.isEmpty() ? 255 : text[0].unicode();
        name.SetBuiltInName(code <= 13 ? TXLSBuiltInName(code + 1) : binNoName);
        name.SetName(BuiltInNameText(name.BuiltInName()));
    } else {
        name.SetName(text);
    }

    // The formula: 3-D references joined by unions, perhaps behind a
    // PtgMemFunc header.
    TEasyStream f(formula);
    quint8 token = 0;
    if (formula.startsWith(char(ptgMemFunc)))
        f.SkipBytes(3);
    int refs = 0;
    // Whether every reference lies on the one sheet of the first: a name
    // over several sheets (S1:S3!A1), over cells of different sheets or
    // on a deleted sheet (an item of sheet 0xFFFF) is no area of one sheet.
    bool oneSheet = true;
    while (f.ReadByte(token)) {
        const quint8 base = token & 0x1F;  // the token without its class bits
        const bool cell = base == 0x1A && token >= 0x3A;
        const bool area = base == 0x1B && token >= 0x3B;
        if (!cell && !area)
            break;
        quint16 item = 0, rowFrom = 0, rowTo = 0, colFrom = 0, colTo = 0;
        bool ok = f.ReadWord(item) && f.ReadWord(rowFrom);
        if (area)
            ok = ok && f.ReadWord(rowTo) && f.ReadWord(colFrom) && f.ReadWord(colTo);
        else
            ok = ok && f.ReadWord(colFrom);
        if (!ok)
            break;
        if (cell) {
            rowTo = rowFrom;
            colTo = colFrom;
        }
        if (item >= ItemsCount())
            InvalidLinkTable();
        const TXLSLinkTableItem target = GetItem(item);
        if (refs == 0)
            name.SetSheetIndex(target.FirstSheet);
        oneSheet = oneSheet && target.DocumentIndex == LocalDocumentIndex() && target.FirstSheet != NoIndex &&
                   target.FirstSheet == target.LastSheet && target.FirstSheet == name.SheetIndex();
        name.Area().AddRect(rowFrom, rowTo, quint8(colFrom), quint8(colTo));
        if (++refs >= 2)
            f.SkipBytes(1);
    }
    // The values of array constants follow the tokens.
    name.SetFormula(formula, name.RawData().mid(s.Position()));
    name.SetAreaOnly(refs > 0 && oneSheet && f.Position() >= formula.size());
    return refs > 0;
}

quint16 TXLSLinkTable::FunctionNameIndex(const QString &text)
{
    // A defined name of that text that is no function's cannot be called.
    if (const quint16 known = FLocalDocument->GetNameIndex(text); known != NoIndex)
        return FLocalDocument->GetName(known)->IsFunction() ? known : NoIndex;
    if (FLocalDocument->NamesCount() >= NoIndex)
        return NoIndex;
    auto n = std::make_unique<TXLSLinkName>();
    n->SetName(text);
    n->SetIsFunction(true);
    return quint16(FLocalDocument->AddNameObject(std::move(n)));
}

// -------------------------------------------------------- building records

QByteArray TXLSLinkTable::GetSupbookData(qint64 documentIndex) const
{
    const TXLSLinkDocument *d = GetDocument(documentIndex);
    if (!d)
        InvalidLinkTable();
    TEasyStream s;
    if (d->IsLocal()) {
        s.WriteWord(quint16(d->SheetsCount()));
        s.WriteByte(0x01);
        s.WriteByte(0x04);
    } else if (d->IsAddin()) {
        s.WriteWord(0x0001);
        s.WriteByte(0x01);
        s.WriteByte(0x3A);
    } else if (!d->RawData().isEmpty()) {
        return d->RawData();
    } else {
        s.WriteWord(quint16(d->SheetsCount()));
        WriteWideString16(s, EncodeDocumentName(d->DocumentName()));
        for (qint64 i = 0; i < d->SheetsCount(); ++i)
            WriteWideString16(s, d->GetSheetName(i));
    }
    return s.Data();
}

QByteArray TXLSLinkTable::GetExternalNameData(qint64 documentIndex, qint64 nameIndex) const
{
    const TXLSLinkDocument *d = GetDocument(documentIndex);
    const TXLSLinkName *n = d ? d->GetName(nameIndex) : nullptr;
    if (!n)
        InvalidLinkTable();
    if (!n->RawData().isEmpty())
        return n->RawData();
    QString text = n->Name();
    if (text.startsWith(u'\''))
        text.remove(0, 1);
    if (text.endsWith(u'\''))
        text.chop(1);
    if (text.size() > XLSBase::MaxDefinedName)
        throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDNAME, text);
    TEasyStream s;
    s.WriteWord(0);
    s.WriteWord(0);
    s.WriteWord(0);
    s.WriteByte(quint8(text.size()));
    s.WriteByte(0x01);
    s.WriteBytes(XLSBase::WideToBytes(text));
    static const char tail[] = {0x00, 0x00, 0x00, 0x02, 0x00, 0x1C, 0x17};
    s.WriteBytes(tail, sizeof tail);
    return s.Data();
}

QByteArray TXLSLinkTable::GetExternsheetData() const
{
    TEasyStream s;
    s.WriteWord(quint16(FLinkTableItems.size()));
    for (const TXLSLinkTableItem &item : FLinkTableItems) {
        s.WriteWord(item.DocumentIndex);
        s.WriteWord(item.FirstSheet);
        s.WriteWord(item.LastSheet);
    }
    return s.Data();
}

QByteArray TXLSLinkTable::GetNameData(qint64 nameIndex)
{
    const TXLSLinkName *n = FLocalDocument->GetName(nameIndex);
    if (!n)
        InvalidLinkTable();
    const bool builtIn = n->BuiltInName() != binNoName;
    if (n->IsFunction()) {
        // A function's name: hidden, a function, called as a macro, and
        // standing for #NAME? where it is read as a name.
        XLSBase::RequireLength(n->Name(), XLSBase::MaxDefinedName, "Defined name");
        static const char nameError[] = {0x1C, 0x1D};
        TEasyStream s;
        s.WriteWord(NameHidden | NameFunction | NameMacro);
        s.WriteByte(0);
        s.WriteByte(quint8(n->Name().size()));
        s.WriteWord(sizeof nameError);
        s.WriteWord(0);
        s.WriteWord(0);
        s.WriteDWord(0);
        s.WriteByte(0x01);
        s.WriteBytes(XLSBase::WideToBytes(n->Name()));
        s.WriteBytes(nameError, sizeof nameError);
        return s.Data();
    }
    if (!builtIn && !n->Formula().isEmpty()) {
        // A name that is a formula: its tokens, and the sheet it belongs
        // to (one-based, 0 for the workbook).
        const quint16 sheet = n->Scope() == NoIndex ? 0 : quint16(n->Scope() + 1);
        // The record counts the name's characters in one byte and the
        // tokens' bytes in two: a longer one is refused, never wrapped.
        XLSBase::RequireLength(n->Name(), XLSBase::MaxDefinedName, "Defined name");
        if (n->Formula().size() > 0xFFFF)
            throw XLSBase::EXLSError(XLSBase::EXLS_VALUETOOLONG,
                                     QStringLiteral("The formula of the name %1 is too long.").arg(XLSBase::TextInMessage(n->Name())));
        TEasyStream s;
        s.WriteWord(0);
        s.WriteByte(0);
        s.WriteByte(quint8(n->Name().size()));
        s.WriteWord(quint16(n->Formula().size()));
        s.WriteWord(0);
        s.WriteWord(sheet);
        s.WriteDWord(0);
        s.WriteByte(0x01);
        s.WriteBytes(XLSBase::WideToBytes(n->Name()));
        s.WriteBytes(n->Formula());
        s.WriteBytes(n->FormulaExtra());
        return s.Data();
    }

    TEasyStream refs;
    const TRangeRects &area = n->Area();
    for (qint64 i = 0; i < area.RectsCount(); ++i) {
        const XLSRects::TRangeRect r = area.GetRect(i);
        const quint16 item = FindOrAddItem(LocalDocumentIndex(), n->SheetIndex(), n->SheetIndex(), true);
        refs.WriteByte(ptgArea3d);
        refs.WriteWord(item);
        refs.WriteWord(r.RowFrom);
        refs.WriteWord(r.RowTo);
        refs.WriteWord(r.ColumnFrom);
        refs.WriteWord(r.ColumnTo);
        if (i >= 1)
            refs.WriteByte(ptgUnion);
    }
    QByteArray formula = refs.Data();
    if (area.RectsCount() >= 2) {
        TEasyStream head;
        head.WriteByte(ptgMemFunc);
        head.WriteWord(quint16(formula.size()));
        formula.prepend(head.Data());
    }

    TEasyStream s;
    // _FilterDatabase is hidden, as the programs that make it write it.
    const quint16 hidden = n->BuiltInName() == binFilterDatabase ? NameHidden : 0;
    s.WriteWord(builtIn ? NameBuiltIn | hidden : 0);
    s.WriteByte(0);
    s.WriteByte(builtIn ? 1 : quint8(n->Name().size()));
    s.WriteWord(quint16(formula.size()));
    // A built-in name belongs to the sheet of its area; a user's name to
    // its sheet when it is that sheet's own, else to the workbook (0).
    const quint16 sheet = builtIn ? quint16(n->SheetIndex() + 1) : 0;
    s.WriteWord(sheet);
    s.WriteWord(builtIn || n->Scope() == NoIndex ? sheet : quint16(n->Scope() + 1));
    s.WriteDWord(0);
    if (builtIn) {
        s.WriteByte(0x00);
        s.WriteByte(BuiltInNameCode(n->BuiltInName()));
    } else {
        s.WriteByte(0x01);
        s.WriteBytes(XLSBase::WideToBytes(n->Name()));
    }
    s.WriteBytes(formula);
    return s.Data();
}

// ------------------------------------------------------- reference texts

bool TXLSLinkTable::ParseLinkText(TXLSLinkParameters &link, quint16 sheet)
{
    const QString text = link.LinkText.trimmed();
    if (text.isEmpty())
        return false;

    switch (ParseReference(text, link)) {
    case RefKind::Cell:
        link.LinkType = tlLocalRef;
        return true;
    case RefKind::Area:
        link.LinkType = tlLocalRect;
        return true;
    case RefKind::None:
        break;
    }

    const qsizetype bang = SheetSeparator(text);
    if (bang == 0)
        return false;
    if (bang > 0) {
        const QString sheetPart = Unquote(text.left(bang));
        const QString refPart = text.mid(bang + 1);
        if (sheetPart.isEmpty())
            return false;
        if (text.left(bang).compare(QStringView(DeletedSheetText), Qt::CaseInsensitive) == 0) {
            TXLSLinkParameters probe = link;
            const RefKind kind = ParseReference(refPart, probe);
            const quint16 item = LocalDocumentIndex() == NoIndex
                                     ? NoIndex
                                     : FindOrAddItem(LocalDocumentIndex(), NoIndex, NoIndex, true);
            if (kind == RefKind::None || item == NoIndex)
                return false;
            link = probe;
            link.ExternSheetIndex = item;
            link.LinkType = kind == RefKind::Area ? tlDeleted3dRect : tlDeleted3dRef;
            return true;
        }
        // A cell or area on a sheet, or a range of sheets, of this workbook.
        TXLSLinkParameters probe = link;
        const RefKind kind = ParseReference(refPart, probe);
        QString first, last;
        if (kind != RefKind::None && !sheetPart.contains(u'[') &&
            SplitSheetPart(text.left(bang), first, last)) {
            const quint16 item = last.isEmpty() ? LocalSheetItem(first) : LocalSheetRangeItem(first, last);
            if (item != NoIndex) {
                link = probe;
                link.ExternSheetIndex = item;
                link.LinkType = kind == RefKind::Area ? tl3dRect
                                : !last.isEmpty()      ? tl3dRefMsheet
                                                       : tl3dRef;
                return true;
            }
        }
        // A sheet's own name, named with its sheet: Q!Loc.
        if (kind == RefKind::None && SplitSheetPart(text.left(bang), first, last) && last.isEmpty()) {
            const quint16 owner = LocalSheetIndex(first);
            const quint16 i = owner == NoIndex ? NoIndex : FLocalDocument->GetNameIndex(refPart, owner);
            if (i != NoIndex && FLocalDocument->GetName(i)->Scope() == owner) {
                link.LinkType = tlName;
                link.NameIndex = quint16(i + 1);
                return true;
            }
        }
    } else {
        // A defined name: the sheet's own, else the workbook's.
        const quint16 i = FLocalDocument->GetNameIndex(text, sheet);
        if (i != NoIndex) {
            link.LinkType = tlName;
            link.NameIndex = quint16(i + 1);
            return true;
        }
    }
    if (bang > 0 && ParseExternalReference(Unquote(text.left(bang)), text.mid(bang + 1), link))
        return true;
    return ParseExternalName(text, link);
}

bool TXLSLinkTable::ParseExternalReference(const QString &sheetPart, const QString &refPart,
                                           TXLSLinkParameters &link)
{
    // A cell or area of a sheet of another workbook: [document]sheet!cell.
    const qsizetype open = sheetPart.indexOf(u'[');
    const qsizetype close = sheetPart.indexOf(u']');
    if (open < 0 || close < open)
        return false;
    QString document = sheetPart.left(close);
    document.remove(u'[');
    const QString sheet = sheetPart.mid(close + 1);
    if (document.isEmpty() || sheet.isEmpty())
        return false;
    TXLSLinkParameters probe = link;
    const RefKind kind = ParseReference(refPart, probe);
    if (kind == RefKind::None)
        return false;
    const quint16 d = FindOrAddDocument(document);
    const quint16 s = FXLSLinkDocuments[d]->AddSheetName(sheet);
    const quint16 item = FindOrAddItem(d, s, s, true);
    if (item == NoIndex)
        return false;
    link = probe;
    link.ExternSheetIndex = item;
    link.LinkType = kind == RefKind::Area ? tlExternal3dRect : tlExternal3dRef;
    return true;
}

bool TXLSLinkTable::ParseExternalName(const QString &text, TXLSLinkParameters &link)
{
    // A name of another document (document!name), or a bare name, which
    // belongs to the add-in document. Any other text ends here.
    QString document, name = text;
    const qsizetype bang = SheetSeparator(text);
    if (bang >= 0) {
        document = Unquote(text.left(bang));
        document.remove(u'[');
        document.remove(u']');
        name = text.mid(bang + 1);
        if (document.isEmpty())
            return false;
    }
    // Only a word that can be a name becomes one: any other text (an error
    // constant, a whole column, a reference cut short) is refused.
    if (!IsValidDefinedName(name))
        return false;
    const quint16 d = FindOrAddDocument(document);
    TXLSLinkDocument &doc = *FXLSLinkDocuments[d];
    quint16 n = doc.GetNameIndex(name);
    if (n == NoIndex)
        n = quint16(doc.AddName(name, TRangeRects(), binNoName, NoIndex));
    const quint16 item = FindOrAddItem(d, NameSheetMarker, NameSheetMarker, true);
    if (item == NoIndex)
        return false;
    link.LinkType = tlExternalName;
    link.ExternSheetIndex = item;
    link.NameIndex = quint16(n + 1);
    return true;
}

bool TXLSLinkTable::NamesNoDefinedName(const QString &text, quint16 sheet) const
{
    const QString t = text.trimmed();
    TXLSLinkParameters probe;
    if (t.isEmpty() || ParseReference(t, probe) != RefKind::None)
        return false;
    const qsizetype bang = SheetSeparator(t);
    if (bang < 0)
        return IsValidDefinedName(t) && FLocalDocument->GetNameIndex(t, sheet) == NoIndex;
    // A sheet's own name, named with its sheet.
    const QString name = t.mid(bang + 1);
    QString first, last;
    if (bang == 0 || !IsValidDefinedName(name) || !SplitSheetPart(t.left(bang), first, last) ||
        !last.isEmpty())
        return false;
    const quint16 owner = LocalSheetIndex(first);
    if (owner == NoIndex)
        return false;
    const quint16 i = FLocalDocument->GetNameIndex(name, owner);
    return i == NoIndex || FLocalDocument->GetName(i)->Scope() != owner;
}

void TXLSLinkTable::CompileLinkText(TXLSLinkParameters &link, quint16 sheet) const
{
    const TXLSLinkDocument *document = nullptr;
    TXLSLinkTableItem item;
    if (link.LinkType == tlSheet || link.LinkType == tlExternalName) {
        if (link.ExternSheetIndex >= ItemsCount())
            InvalidLinkTable();
        item = GetItem(link.ExternSheetIndex);
        document = GetDocument(item.DocumentIndex);
        if (!document)
            InvalidLinkTable();
    }

    QString name;
    if (link.LinkType == tlName || link.LinkType == tlExternalName) {
        // A name of this workbook: also through an external-name token
        // whose item is the workbook's own, as other programs reach another
        // sheet's own name.
        const bool own = link.LinkType == tlName || document->IsLocal();
        // A name without text (its record could not be read, or the
        // workbook left it out) is as good as missing.
        const TXLSLinkName *n = (own ? FLocalDocument : document)->GetName(link.NameIndex);
        if (!n || n->Name().isEmpty())
            InvalidLinkTable();
        name = n->Name();
        // Another sheet's own name.
        if (own && n->Scope() != NoIndex && n->Scope() != sheet &&
            n->Scope() < FLocalDocument->SheetsCount()) {
            link.LinkText = Quote(FLocalDocument->GetSheetName(n->Scope())) + u'!' + name;
            return;
        }
    }

    QString sheetPart;
    if (link.LinkType == tlSheet && document->IsLocal() && item.FirstSheet == NoIndex &&
        item.LastSheet == NoIndex) {
        // A sheet that was deleted: "#REF", unquoted.
        link.LinkText = QString::fromUtf16(DeletedSheetText);
        return;
    }
    if (link.LinkType == tlSheet) {
        if (item.FirstSheet >= document->SheetsCount() || item.LastSheet >= document->SheetsCount())
            InvalidLinkTable();
        sheetPart = document->GetSheetName(item.FirstSheet);
        if (item.LastSheet != item.FirstSheet)
            sheetPart += u':' + document->GetSheetName(item.LastSheet);
    }

    QString text = document ? document->DocumentName() : QString();
    if (!sheetPart.isEmpty() && !text.isEmpty()) {
        const qsizetype slash = text.lastIndexOf(u'\\');
        text = text.left(slash + 1) + u'[' + text.mid(slash + 1) + u']';
    }
    text += sheetPart;
    if (!text.isEmpty())
        text = Quote(text);
    if (link.LinkType == tlExternalName && !text.isEmpty())
        text += u'!';
    if (!name.isEmpty()) {
        if (name.contains(u' ') && !name.startsWith(u'\''))
            name = Quote(name);
        text += name;
    }
    link.LinkText = text;
}

}  // namespace XLSLinkTable

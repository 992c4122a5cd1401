/*
 * Decodes the stored token bytes of a FORMULA record back into formula text, and keeps the
 * shared-formula and array-formula records that cells may point at. TXLSSharedFormulas stores
 * those records per sheet, with their area, tokens and trailing array-constant values.
 * TPtgParser::Parse first picks the bytes to decode: the cell's own, those of a shared formula
 * covering the cell, or those of the array formula whose top-left cell the cell's 5-byte token
 * names. ReadTokens then cuts the bytes into tokens and gives each one its text, and
 * BuildExpression rebuilds the infix text from the postfix order with a stack of texts and
 * priorities. Unknown tokens set the error code -1 with a message in FDebugInfo, while bytes that
 * break the structure raise EXLS_UNKNOWNFORMULA.
 */
#include "XLSFormulaDecoder.h"

#include "XLSBase.h"
#include "XLSFormula.h"
#include "XLSRects.h"
#include "XLSStream.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <cstring>

using XLSBase::EXLSError;
using XLSStream::TEasyStream;

namespace XLSFormulaDecoder {

namespace {

// A number as formula text: the shortest text that reads back as it. A
// whole number below 1,000 in size is its digits, which that text is (an
// exponent form would be longer), and is made without the general
// conversion; every formula holds a few.
QString NumberText(double v)
{
    // Whole numbers below 1000 in size fit an int, and negative zero is left to the general
    // conversion because int(v) would drop its sign. For example 42.0 gives "42" here, while 0.1
    // and 1e20 take the shortest general form.
    if (v == std::trunc(v) && std::fabs(v) < 1000 && !(v == 0 && std::signbit(v)))
        return QString::number(int(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The text of the operator of a token byte (nullptr for none), made once
// and shared by every token that uses it.
const QString *OperatorText(quint8 ptg)
{
    // Filled once, on the first call, for the 32 token bytes without class bits; entries stay null
    // where no operator exists, which is what the isNull test below tells apart.
    static const std::array<QString, 0x20> texts = [] {
        std::array<QString, 0x20> t;
        for (quint8 p = 0; p < t.size(); ++p)
            if (const XLSFormula::TXLSOperatorRec *op = XLSFormula::OperatorByPtg(p))
                t[p] = QString::fromLatin1(op->Text);
        return t;
    }();
    // Classed bytes (0x20 and above) fall outside the table and get nullptr.
    return ptg < texts.size() && !texts[ptg].isNull() ? &texts[ptg] : nullptr;
}

// Operands, functions and parenthesised texts never need parentheses.
constexpr int PriorityAtom = 100;

// Attribute flags: skipped ones, and the one-argument SUM.
constexpr quint8 AttrSkipped = 0x40 | 0x02 | 0x08 | 0x01;
// Turns the attribute token into a SUM call of one argument, which takes the top entry of the
// stack.
constexpr quint8 AttrSum = 0x10;
// Marks a jump table after the attribute of count + 1 words; both size computations count it.
constexpr quint8 AttrChoose = 0x04;

// Raised for bytes that break the structure, unlike unknown tokens, which Parse reports through
// its return code instead.
[[noreturn]] void Malformed() { throw EXLSError(XLSBase::EXLS_UNKNOWNFORMULA); }

// A string constant as formula text: quotes around, inner quotes doubled.
QString QuotedString(QString text)
{
    // Example: He said "hi" becomes "He said ""hi""".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

}  // namespace

// ---------------------------------------------------------- shared formulas

void TXLSSharedFormulas::AddSharedFormula(int ASheetIndex, const QByteArray &ABinaryData)
{
    // Record layout: first and last row (words), first and last column (bytes), two bytes skipped,
    // the token size at offset 8, and the tokens from offset 10; the size check keeps bytes 8 and
    // 9 readable.
    TEasyStream s(ABinaryData);
    TXLSSharedFormula f;
    f.SheetIndex = ASheetIndex;
    if (ABinaryData.size() < 10 || !s.ReadWord(f.rwFirst) || !s.ReadWord(f.rwLast) ||
        !s.ReadByte(f.colFirst) || !s.ReadByte(f.colLast))
        Malformed();
    // The token size stands at offset 8; what follows the tokens are the
    // values of their array constants.
    const qint64 size = quint8(ABinaryData[8]) | quint8(ABinaryData[9]) << 8;
    f.BinaryData = ABinaryData.mid(10);
    // When the stated size runs past the data, everything after offset 10 stays as tokens and
    // ExtraData stays empty. Example: 30 bytes with size 12 give tokens at 10..21 and 8 bytes of
    // array values.
    if (10 + size <= ABinaryData.size()) {
        f.ExtraData = f.BinaryData.mid(size);
        f.BinaryData.truncate(size);
    }
    // Records are kept in the order added; Find returns the first that covers a cell, so
    // overlapping areas go to the earliest.
    FItems.push_back(f);
}

QByteArray TXLSSharedFormulas::GetSharedFormulaData(int ASheetIndex, int ARow, int AColumn) const
{
    const TXLSSharedFormula *f = Find(ASheetIndex, ARow, AColumn);
    // An empty result means no shared formula of that sheet covers the cell.
    return f ? f->BinaryData : QByteArray();
}

const TXLSSharedFormula *TXLSSharedFormulas::Find(int ASheetIndex, int ARow, int AColumn) const
{
    // Linear search; row and column bounds are inclusive at both ends.
    for (const TXLSSharedFormula &f : FItems)
        if (f.SheetIndex == ASheetIndex && ARow >= f.rwFirst && ARow <= f.rwLast &&
            AColumn >= f.colFirst && AColumn <= f.colLast)
            return &f;
    return nullptr;
}

void TXLSSharedFormulas::AddArrayFormula(int ASheetIndex, const QByteArray &ABinaryData)
{
    // Area, options (2), 4 bytes unused, the token size and the tokens;
    // the values of array constants may follow them.
    TEasyStream s(ABinaryData);
    TXLSSharedFormula f;
    f.SheetIndex = ASheetIndex;
    quint16 size = 0;
    // Fourteen bytes reach through the token size word at offsets 12 and 13.
    if (ABinaryData.size() < 14 || !s.ReadWord(f.rwFirst) || !s.ReadWord(f.rwLast) ||
        !s.ReadByte(f.colFirst) || !s.ReadByte(f.colLast))
        Malformed();
    // Skips the options and the four unused bytes.
    s.SetPosition(12);
    // Fails when fewer than size bytes of tokens remain.
    if (!s.ReadWord(size) || !s.ReadString(f.BinaryData, size))
        Malformed();
    // Whatever follows the tokens is kept as the array constants' values, possibly empty.
    f.ExtraData = ABinaryData.mid(s.Position());
    FArrays.push_back(f);
}

qint64 TXLSSharedFormulas::FindArrayFormula(int ASheetIndex, int ARow, int AColumn) const
{
    for (size_t i = 0; i < FArrays.size(); ++i) {
        const TXLSSharedFormula &f = FArrays[i];
        // Matched on the top-left corner only, because a cell's token names that corner; Parse
        // then checks the cell lies inside the area.
        if (f.SheetIndex == ASheetIndex && f.rwFirst == ARow && f.colFirst == AColumn)
            return qint64(i);
    }
    return -1;
}

// -------------------------------------------------------- tokens kept as read

bool TokensStandAlone(const QByteArray &tokens)
{
    // Walks the tokens by their sizes alone and returns true only when every token is of a kind
    // listed here and its data fits; names, 3-D references, base-relative references and any
    // unlisted byte give false, while empty bytes give true.
    TEasyStream s(tokens);
    quint8 ptg = 0;
    while (s.ReadByte(ptg)) {
        qint64 size = -1;
        // Operators, parentheses and the missing argument carry no data.
        if (ptg >= 0x03 && ptg <= 0x16) {
            size = 0;  // operators, parentheses, an argument left out
        } else if (ptg == 0x17) {
            quint8 count = 0, flags = 0;
            if (!s.ReadByte(count) || !s.ReadByte(flags))
                return false;
            // The two header bytes are already read; flag bit 0 means two bytes per character, so
            // count 5 with the flag set leaves 10 bytes.
            size = (flags & 0x01) ? 2 * qint64(count) : count;
        } else if (ptg == 0x19) {
            quint8 flags = 0;
            quint16 count = 0;
            if (!s.ReadByte(flags) || !s.ReadWord(count))
                return false;
            // Only the choose attribute has more data: count + 1 offsets of two bytes, so count 3
            // leaves 8 bytes.
            size = (flags & AttrChoose) ? 2 * (qint64(count) + 1) : 0;
        } else if (ptg == 0x1C || ptg == 0x1D) {
            size = 1;
        } else if (ptg == 0x1E) {
            size = 2;
        } else if (ptg == 0x1F) {
            size = 8;
        } else if (ptg >= 0x20) {
            // Classed tokens are sized by their low five bits, so the reference, value and array
            // forms of a token share one size.
            switch (ptg & 0x1F) {
            case 0x00: size = 7; break;  // array constant
            case 0x01: size = 2; break;  // function, fixed count
            case 0x02: size = 3; break;  // function, argument count
            case 0x04: size = 4; break;  // cell
            case 0x05: size = 8; break;  // area
            case 0x06: case 0x07: case 0x08: size = 6; break;  // reference groups
            case 0x09: size = 2; break;  // reference group of a function
            case 0x0A: size = 4; break;  // a deleted cell
            case 0x0B: size = 8; break;  // a deleted area
            default: break;  // names, 3-D references, base-relative references
            }
        }
        // Size -1 (an unlisted kind) and data running past the end both stop the walk with false.
        if (size < 0 || s.ReadableSize() < size)
            return false;
        s.SkipBytes(size);
    }
    return true;
}

// ------------------------------------------------------------------ parser

TPtgParser::TPtgParser(const TXLSLinkTable *ALinkTable) : FLinkTable(ALinkTable) {}

// Clearing here lets OnFreePtgToken see the tokens a parse left behind.
TPtgParser::~TPtgParser() { Clear(); }

void TPtgParser::Clear()
{
    // Each token is handed to the callback before the list is emptied.
    if (OnFreePtgToken)
        for (TPtgToken &t : FTokens)
            OnFreePtgToken(t);
    FTokens.clear();
}

// Returns 0 on success or -1 with FDebugInfo set; the text is left in FExpression. Structural
// faults throw rather than return.
int TPtgParser::Parse(int ASheetIndex, int ARow, int AColumn, quint16 AOptions,
                      const QByteArray &ABinaryData, const QByteArray &AExtraData)
{
    Clear();
    FError = 0;
    FExpression.clear();
    FDebugInfo.clear();
    FSheetIndex = ASheetIndex;
    FBaseRow = ARow;
    FBaseColumn = AColumn;
    FBinaryData = ABinaryData;
    FExtraData = AExtraData;
    FArrayIndex = -1;
    // A shared formula's tokens replace the cell's own only when a record covers the cell and
    // holds tokens; otherwise the cell's bytes are decoded as they are.
    if (AOptions & SharedFormulaOption) {
        const TXLSSharedFormula *shared = FSharedFormulas.Find(ASheetIndex, ARow, AColumn);
        if (shared && !shared->BinaryData.isEmpty()) {
            FBinaryData = shared->BinaryData;
            FExtraData = shared->ExtraData;
        }
    } else if (ABinaryData.size() == 5 && ABinaryData[0] == 0x01) {
        // A cell of an array formula points at the area's top-left cell,
        // where the formula is kept.
        TEasyStream s(ABinaryData);
        quint8 ptg = 0;
        quint16 row = 0, column = 0;
        s.ReadByte(ptg);
        s.ReadWord(row);
        s.ReadWord(column);
        // The token's row and column name the array's top-left cell, whose record holds the
        // formula.
        FArrayIndex = FSharedFormulas.FindArrayFormula(ASheetIndex, row, column);
        if (FArrayIndex >= 0) {
            const TXLSSharedFormula &a = FSharedFormulas.ArrayFormula(FArrayIndex);
            // A cell outside the found area keeps its own 5 bytes, whose token 0x01 has no size in
            // ReadTokens, so Parse then returns -1.
            if (ARow < a.rwFirst || ARow > a.rwLast || AColumn < a.colFirst || AColumn > a.colLast)
                FArrayIndex = -1;
            else {
                FBinaryData = a.BinaryData;
                FExtraData = a.ExtraData;
            }
        }
    }
    // The text is built only when every token was read and known.
    ReadTokens();
    if (FError == 0)
        BuildExpression();
    // The tokens view FBinaryData's bytes without copies, so they are let go before the next parse
    // can replace those bytes.
    Clear();
    return FError;
}

// Flag bit 0x80 makes the row relative and 0x40 the column; with relativeToBase the stored value
// is an offset added to the base cell and wrapped to the field size. Example: base row 4 and
// stored row 0xFFFF give quint16(4 + 65535) = 3, written as row 4. Absolute parts get a "$".
QString TPtgParser::CellText(quint16 row, quint8 column, quint8 flags, bool relativeToBase) const
{
    const bool rowRelative = flags & 0x80;
    const bool columnRelative = flags & 0x40;
    if (relativeToBase && rowRelative)
        row = quint16(FBaseRow + row);
    if (relativeToBase && columnRelative)
        column = quint8(FBaseColumn + column);
    return (columnRelative ? QString() : QStringLiteral("$")) + XLSRects::ColumnToLetters(column) +
           (rowRelative ? QString() : QStringLiteral("$")) + QString::number(int(row) + 1);
}

QString TPtgParser::SheetText(quint16 item) const
{
    // Sheet names come only from the link table, so decoding a 3-D reference without one raises.
    if (!FLinkTable)
        throw EXLSError(XLSBase::EXLS_INVALIDLINKTABLE);
    XLSLinkTable::TXLSLinkParameters link;
    link.LinkType = XLSLinkTable::tlSheet;
    link.ExternSheetIndex = item;
    // The link table writes the sheet text (one sheet or a range) into link.LinkText.
    FLinkTable->CompileLinkText(link);
    return link.LinkText + u'!';
}

// Reads one array constant from the values stream, which is shared by all array constants of the
// formula, so they must be read in token order. Returns an empty text on a value it cannot write,
// which the caller turns into an error; any success has braces.
QString TPtgParser::ArrayConstantText(TEasyStream &values)
{
    // Columns - 1, rows - 1, then the values row by row, each behind its
    // kind: a number, a string, a truth value or an error code.
    quint8 lastColumn = 0;
    quint16 lastRow = 0;
    if (!values.ReadByte(lastColumn) || !values.ReadWord(lastRow))
        Malformed();
    // Rows use "|" when ";" already parts the columns, as the compiler's language asks. Example: 2
    // columns and 2 rows under "," give {1,2;3,4}.
    const QChar rowSeparator = ListSeparator == u';' ? u'|' : u';';
    QString text(u'{');
    for (int r = 0; r <= lastRow; ++r) {
        for (int c = 0; c <= lastColumn; ++c) {
            if (c > 0)
                text += ListSeparator;
            else if (r > 0)
                text += rowSeparator;
            quint8 kind = 0;
            if (!values.ReadByte(kind))
                Malformed();
            QByteArray bytes;
            // A string value holds a character count, a flag byte and the characters, one or two
            // bytes each by flag bit 0.
            if (kind == 0x02) {
                quint16 count = 0;
                quint8 flags = 0;
                if (!values.ReadWord(count) || !values.ReadByte(flags) ||
                    !values.ReadString(bytes, (flags & 0x01) ? 2 * qint64(count) : count))
                    Malformed();
                text += QuotedString((flags & 0x01) ? XLSBase::BytesToWide(bytes) : QString::fromLatin1(bytes));
                continue;
            }
            // Every other kind takes 8 bytes, of which truth values and errors use only the first.
            if (!values.ReadString(bytes, 8))
                Malformed();
            if (kind == 0x01) {
                quint64 bits = 0;
                // Assembles the little-endian bytes with byte 7 highest, then copies the bits into
                // a double.
                for (int k = 7; k >= 0; --k)
                    bits = bits << 8 | quint8(bytes[k]);
                double v = 0;
                std::memcpy(&v, &bits, sizeof v);
                // Infinities and NaN have no formula text.
                if (!std::isfinite(v))
                    return QString();
                text += NumberText(v);
            } else if (kind == 0x04) {
                // Any nonzero first byte reads as TRUE.
                text += bytes[0] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (kind == 0x10 && !XLSFormula::ErrorConstantText(quint8(bytes[0])).isEmpty()) {
                text += XLSFormula::ErrorConstantText(quint8(bytes[0]));
            } else {
                return QString();  // an empty value, or one of no kind
            }
        }
    }
    return text + u'}';
}

void TPtgParser::ReadTokens()
{
    using namespace XLSFormula;
    // The token stream and the array-value stream advance separately: the values lie after all
    // tokens.
    TEasyStream s(FBinaryData);
    TEasyStream values(FExtraData);
    quint8 ptg = 0;
    while (s.ReadByte(ptg)) {
        TPtgToken t;
        t.Ptg = ptg;
        // Bytes of data after the token byte.
        qint64 size = -1;
        const quint8 base = ptg & 0x1F;  // the token without its class bits
        const bool classed = ptg >= 0x20;
        if (!classed) {
            switch (ptg) {
            case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
            case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11: case 0x12:
            case 0x13: case 0x14: case 0x15: case 0x16:
                size = 0;
                break;
            case 0x17: {
                quint8 count = 0, flags = 0;
                if (!s.ReadByte(count) || !s.ReadByte(flags))
                    Malformed();
                // The count and flags are only peeked; stepping back makes the size cover them
                // too. Example: count 5 with flag bit 0 set gives 2 + 10 = 12 bytes.
                s.SetPosition(s.Position() - 2);
                size = 2 + ((flags & 0x01) ? 2 * count : count);
                break;
            }
            case 0x19: {
                // The choose attribute carries a jump table: one offset per
                // choice and one past them.
                quint8 flags = 0;
                quint16 count = 0;
                if (!s.ReadByte(flags) || !s.ReadWord(count))
                    Malformed();
                // Steps back over flags and count so the size covers all 3 header bytes plus any
                // jump table.
                s.SetPosition(s.Position() - 3);
                size = (flags & AttrChoose) ? 3 + 2 * (qint64(count) + 1) : 3;
                break;
            }
            case 0x1C: size = 1; break;
            case 0x1D: size = 1; break;
            case 0x1E: size = 2; break;
            case 0x1F: size = 8; break;
            default: break;
            }
        } else if (ptg == 0x29) {
            size = 2;
        } else {
            switch (base) {
            case 0x00: size = 7; break;   // array constant

            case 0x01: size = 2; break;   // function, fixed count
            case 0x02: size = 3; break;   // function, argument count
            case 0x03: size = 4; break;   // defined name
            case 0x04: size = 4; break;   // cell
            case 0x05: size = 8; break;   // area
            case 0x0A: size = 4; break;   // a cell that is gone
            case 0x0B: size = 8; break;   // an area that is gone
            case 0x0C: size = 4; break;   // cell relative to the base cell
            case 0x0D: size = 8; break;   // area relative to the base cell
            case 0x19: size = 6; break;   // external name
            case 0x1A: size = 6; break;   // 3-D cell
            case 0x1B: size = 10; break;  // 3-D area
            case 0x1C: size = 6; break;   // 3-D cell of a deleted sheet
            case 0x1D: size = 10; break;  // 3-D area of a deleted sheet
            default: break;
            }
        }
        if (size < 0) {
            FError = -1;
            // The offset is that of the token byte, one before the stream's position.
            FDebugInfo = QStringLiteral("Unknown token 0x%1 at offset %2")
                             .arg(QString::number(ptg, 16).rightJustified(2, QLatin1Char('0')),
                                  QString::number(s.Position() - 1));
            return;
        }
        // The token's bytes seen in place in the formula's, which outlive
        // the tokens: both are let go by the end of the parse.
        if (size > s.ReadableSize())
            Malformed();
        t.BinaryData = QByteArray::fromRawData(s.Data().constData() + s.Position(), size);
        s.SkipBytes(size);
        // Reads only this token's own data, so reads of fixed fields cannot stray into the next
        // token.
        TEasyStream d(t.BinaryData);

        if (!classed) {
            // Operators of the table take their shared text; the union instead takes the decoder's
            // ListSeparator, so it follows the workbook's setting.
            if (const QString *op = OperatorText(ptg)) {
                t.TokenType = ptgOperator;
                t.Expression = *op;
            } else if (ptg == ptgUnion) {
                t.TokenType = ptgOperator;
                t.Expression = QString(ListSeparator);
            } else if (ptg == ptgUplus || ptg == ptgUminus) {
                t.TokenType = ptgOperator;
                t.Expression = ptg == ptgUplus ? QStringLiteral("+") : QStringLiteral("-");
            } else if (ptg == 0x16) {
                // An argument left out is an operand with empty text, so it shows as nothing
                // between separators.
                t.TokenType = ptgOperand;
            } else if (ptg == 0x17) {
                quint8 count = 0, flags = 0;
                d.ReadByte(count);
                d.ReadByte(flags);
                const QByteArray chars = t.BinaryData.mid(2);
                t.Expression = QuotedString((flags & 0x01) ? XLSBase::BytesToWide(chars)
                                                           : QString::fromLatin1(chars));
            } else if (ptg == 0x19) {
                quint8 flags = 0;
                d.ReadByte(flags);
                if (flags & AttrSum) {
                    t.TokenType = ptgFunction;
                    t.Expression = QStringLiteral("SUM");
                    t.ArgsCount = 1;
                } else if (flags & (AttrSkipped | AttrChoose)) {
                    t.IgnoreToken = true;
                } else {
                    FError = -1;
                }
                if (FError) {
                    FDebugInfo = QStringLiteral("Unknown attribute 0x%1").arg(flags, 2, 16, QLatin1Char('0'));
                    return;
                }
            } else if (ptg == 0x1C) {
                quint8 code = 0;
                d.ReadByte(code);
                t.Expression = ErrorConstantText(code);
                if (t.Expression.isEmpty()) {
                    FError = -1;
                    FDebugInfo = QStringLiteral("Unknown error code 0x%1").arg(code, 2, 16, QLatin1Char('0'));
                    return;
                }
            } else if (ptg == 0x1D) {
                quint8 v = 0;
                d.ReadByte(v);
                // Only the value 1 reads as TRUE.
                t.Expression = v == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (ptg == 0x1E) {
                quint16 v = 0;
                d.ReadWord(v);
                // A whole number from 0 to 65535.
                t.Expression = QString::number(v);
            } else if (ptg == 0x1F) {
                quint32 lo = 0, hi = 0;
                d.ReadDWord(lo);
                d.ReadDWord(hi);
                // Two little-endian doublewords, the low one first, form the bits of the double.
                const quint64 bits = (quint64(hi) << 32) | lo;
                double v = 0;
                std::memcpy(&v, &bits, sizeof v);
                if (!std::isfinite(v)) {
                    FError = -1;
                    FDebugInfo = QStringLiteral("Number out of range");
                    return;
                }
                t.Expression = NumberText(v);
            }
        } else if (ptg == 0x29) {
            t.IgnoreToken = true;
        } else if (base == 0x00) {
            // Takes the next values from the shared stream.
            t.Expression = ArrayConstantText(values);
            if (t.Expression.isEmpty()) {
                FError = -1;
                FDebugInfo = QStringLiteral("Array constant with a value of no kind");
                return;
            }
        } else if (base == 0x01 || base == 0x02) {
            quint8 count = 0;
            quint16 code = 0;
            if (base == 0x02)
                d.ReadByte(count);
            d.ReadWord(code);
            // The top bit of the function number is masked off before the lookup.
            code &= 0x7FFF;
            const TXLSFunctionRec *f = FunctionByCode(code);
            // A fixed-count token must name a function with a fixed count, since its own bytes
            // hold no count.
            if (!f || (base == 0x01 && f->ArgsCount < 0)) {
                FError = -1;
                FDebugInfo = QStringLiteral("Unknown function %1").arg(code);
                return;
            }
            t.TokenType = code == UDFFunctionCode ? ptgUDF : ptgFunction;
            t.Expression = QLatin1String(f->Name);
            // A variable-count token keeps its count in the low seven bits of its first byte.
            t.ArgsCount = base == 0x01 ? f->ArgsCount : (count & 0x7F);
        } else if (base == 0x0A || base == 0x0B) {
            // A cell or area that is gone on this sheet is written as the error #REF!.
            t.Expression = ErrorConstantText(0x17);  // #REF!
        } else if (base == 0x03 || base == 0x19) {
            quint16 item = 0, index = 0;
            if (base == 0x19)
                d.ReadWord(item);
            d.ReadWord(index);
            if (!FLinkTable)
                throw EXLSError(XLSBase::EXLS_INVALIDLINKTABLE);
            XLSLinkTable::TXLSLinkParameters link;
            link.LinkType = base == 0x03 ? XLSLinkTable::tlName : XLSLinkTable::tlExternalName;
            link.ExternSheetIndex = item;
            // Stored name indexes count from 1, the link table's from 0.
            link.NameIndex = quint16(index - 1);
            // The formula's sheet is passed (NoIndex when negative) so that the link table can
            // resolve the name's text against it.
            FLinkTable->CompileLinkText(link, FSheetIndex >= 0 ? quint16(FSheetIndex) : XLSLinkTable::NoIndex);
            t.Expression = link.LinkText;
        } else {
            // Cells and areas, plain, relative to the base cell, or 3-D.
            quint16 item = 0, row1 = 0, row2 = 0;
            quint8 col1 = 0, flags1 = 0, col2 = 0, flags2 = 0;
            // The reference-error tokens of a deleted sheet leave the bytes
            // after their link-table item unused; our writer keeps the
            // reference's corners there ("#REF!A1").
            const bool deleted = base == 0x1C || base == 0x1D;
            const bool threeD = base == 0x1A || base == 0x1B || deleted;
            const bool area = base == 0x05 || base == 0x0D || base == 0x1B || base == 0x1D;
            const bool relative = base == 0x0C || base == 0x0D;
            if (threeD)
                d.ReadWord(item);
            d.ReadWord(row1);
            if (area)
                d.ReadWord(row2);
            d.ReadByte(col1);
            d.ReadByte(flags1);
            if (area) {
                d.ReadByte(col2);
                d.ReadByte(flags2);
            }
            t.Expression = deleted  ? QString::fromUtf16(XLSLinkTable::DeletedSheetText) + u'!'
                           : threeD ? SheetText(item)
                                    : QString();
            // Whole columns and rows: the other way the area spans the
            // sheet with absolute edges.
            const auto absolute = [](quint8 flags, quint8 bit) { return !(flags & bit); };
            // An area spanning every row with absolute row edges is written as whole columns,
            // "A:C" or "$A:$C" by its column flags; spanning every column likewise gives rows such
            // as "1:3". Base-relative areas never take this form.
            const bool rowsWhole = area && !relative && row1 == 0 && row2 == XLSBase::MaxRow &&
                                   absolute(flags1, 0x80) && absolute(flags2, 0x80);
            const bool columnsWhole = area && !relative && col1 == 0 && col2 == XLSBase::MaxColumn &&
                                      absolute(flags1, 0x40) && absolute(flags2, 0x40);
            const auto dollar = [](bool relativePart) { return relativePart ? QString() : QStringLiteral("$"); };
            if (rowsWhole && !columnsWhole)
                t.Expression += dollar(flags1 & 0x40) + XLSRects::ColumnToLetters(col1) + u':' +
                                dollar(flags2 & 0x40) + XLSRects::ColumnToLetters(col2);
            else if (columnsWhole && !rowsWhole)
                t.Expression += dollar(flags1 & 0x80) + QString::number(row1 + 1) + u':' +
                                dollar(flags2 & 0x80) + QString::number(row2 + 1);
            else {
                // Offsets from the base cell are applied only for the base-relative tokens.
                t.Expression += CellText(row1, col1, flags1, relative);
                if (area)
                    t.Expression += u':' + CellText(row2, col2, flags2, relative);
            }
        }
        // The callback sees each token and may mark it ignored before it is kept.
        if (OnParsePtgToken)
            OnParsePtgToken(t);
        if (!t.IgnoreToken)
            FTokens.push_back(std::move(t));
    }
}

// Replays the postfix tokens on a stack of texts with their priorities; an operand is wrapped in
// parentheses only where it binds looser than its place asks.
void TPtgParser::BuildExpression()
{
    using namespace XLSFormula;
    struct Entry {
        QString text;
        int priority;
    };
    std::vector<Entry> stack;
    stack.reserve(FTokens.size());  // never deeper than the tokens
    auto pop = [&stack]() {
        if (stack.empty())
            Malformed();
        Entry e = std::move(stack.back());
        stack.pop_back();
        return e;
    };
    // A union stands in parentheses wherever it is not joined to another
    // or in parentheses already, so that its separator parts no arguments.
    auto wrap = [](const Entry &e, bool needed) {
        return needed || e.priority == PriorityUnion ? u'(' + e.text + u')' : e.text;
    };

    for (const TPtgToken &t : FTokens) {
        switch (t.TokenType) {
        case ptgOperand: {
            // A negative number reads as a unary minus.
            const int priority = t.Expression.startsWith(u'-') ? PriorityUnary : PriorityAtom;
            stack.push_back({t.Expression, priority});
            break;
        }
        case ptgOperator:
            if (t.Ptg == 0x15) {
                // The parenthesis token keeps the parentheses the user typed and makes its content
                // an atom.
                stack.push_back({u'(' + pop().text + u')', PriorityAtom});
            } else if (t.Ptg == ptgUnion) {
                const Entry b = pop();
                const Entry a = pop();
                const auto joined = [&](const Entry &e) {
                    // Unions joined to unions stay flat, so A1,B1,C1 takes no inner parentheses;
                    // looser operands are wrapped.
                    return e.priority == PriorityUnion ? e.text : wrap(e, e.priority < PriorityUnion);
                };
                stack.push_back({joined(a) + t.Expression + joined(b), PriorityUnion});
            } else if (t.Ptg == ptgUplus || t.Ptg == ptgUminus) {
                const Entry x = pop();
                // Example: 1+2 under unary minus binds looser, giving -(1+2).
                stack.push_back({t.Expression + wrap(x, x.priority < PriorityUnary), PriorityUnary});
            } else if (t.Ptg == 0x14) {
                const Entry x = pop();
                stack.push_back({wrap(x, x.priority < PriorityPercent) + u'%', PriorityPercent});
            } else {
                // Operators of equal priority group from the left.
                const int p = OperatorByPtg(t.Ptg)->Priority;
                const Entry b = pop();
                const Entry a = pop();
                stack.push_back({wrap(a, a.priority < p) + t.Expression + wrap(b, b.priority <= p), p});
            }
            break;
        case ptgFunction:
        case ptgUDF: {
            // Fails when the stack holds fewer entries than the arguments, or when a UDF call
            // lacks the name it takes first.
            if (qsizetype(stack.size()) < t.ArgsCount || (t.TokenType == ptgUDF && t.ArgsCount < 1))
                Malformed();
            QStringList args;
            for (auto it = stack.end() - t.ArgsCount; it != stack.end(); ++it)
                args.append(wrap(*it, false));
            stack.resize(stack.size() - size_t(t.ArgsCount));
            // A UDF call's first argument is its function's name, which takes the place of
            // "<UDF>".
            const QString name = t.TokenType == ptgUDF ? args.takeFirst() : t.Expression;
            stack.push_back({name + u'(' + args.join(ListSeparator) + u')', PriorityAtom});
            break;
        }
        }
    }
    // A well-formed formula leaves exactly one text; more is malformed.
    if (stack.size() > 1)
        Malformed();
    // No tokens give an empty text; a union at the top is still put in parentheses.
    FExpression = stack.empty() ? QString() : wrap(stack.front(), false);
}

}  // namespace XLSFormulaDecoder

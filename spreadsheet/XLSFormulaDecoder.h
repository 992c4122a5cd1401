#pragma once
// The formula decoder: turns the parsed token bytes of a FORMULA record (or
// of a shared formula) back into formula text when a workbook is read, and
// keeps the shared formulas (SHRFMLA records) of the file so that the cells
// pointing to them can be decoded.
//
// The text has no leading "=" and uses the formula language of the
// compiler: "." for decimals, "," between arguments, string constants in
// double quotes with inner quotes doubled.

#include "XLSLinkTable.h"
#include "XLSStream.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace XLSFormulaDecoder {

using XLSLinkTable::TXLSLinkTable;

// One SHRFMLA record: the cells it covers, its token bytes and the values
// of its array constants after them.
struct TXLSSharedFormula {
    int SheetIndex = 0;
    quint16 rwFirst = 0;
    quint16 rwLast = 0;
    quint8 colFirst = 0;
    quint8 colLast = 0;
    QByteArray BinaryData;
    QByteArray ExtraData;
};

class TXLSSharedFormulas {
public:
    // Keeps a SHRFMLA body of a sheet; a body too short for its header
    // raises EXLS_UNKNOWNFORMULA.
    void AddSharedFormula(int ASheetIndex, const QByteArray &ABinaryData);
    // The token bytes of the first shared formula of the sheet whose area
    // contains the cell; empty when none does.
    QByteArray GetSharedFormulaData(int ASheetIndex, int ARow, int AColumn) const;
    // That shared formula, or nullptr.
    const TXLSSharedFormula *Find(int ASheetIndex, int ARow, int AColumn) const;
    qint64 Count() const { return qint64(FItems.size()); }
    const TXLSSharedFormula &Item(qint64 index) const { return FItems.at(size_t(index)); }
    // Keeps an ARRAY body (an array formula over an area) of a sheet; a
    // body too short for its header and tokens raises EXLS_UNKNOWNFORMULA.
    void AddArrayFormula(int ASheetIndex, const QByteArray &ABinaryData);
    // The index of the array formula of the sheet whose area starts at the
    // cell, or -1.
    qint64 FindArrayFormula(int ASheetIndex, int ARow, int AColumn) const;
    const TXLSSharedFormula &ArrayFormula(qint64 index) const { return FArrays.at(size_t(index)); }
    void Clear()
    {
        FItems.clear();
        FArrays.clear();
    }

private:
    std::vector<TXLSSharedFormula> FItems;
    std::vector<TXLSSharedFormula> FArrays;
};

enum TPtgTokenType { ptgOperator, ptgFunction, ptgUDF, ptgOperand };

// One decoded token.
struct TPtgToken {
    TPtgTokenType TokenType = ptgOperand;
    quint8 Ptg = 0;
    // The bytes after the token byte.
    QByteArray BinaryData;
    // Operand text, operator sign or function name.
    QString Expression;
    int ArgsCount = 0;
    bool IgnoreToken = false;
};

using TPtgTokenProc = std::function<void(TPtgToken &token)>;

// Whether the tokens of a cell's formula can be written back as they stand
// by another save: each is a token the format knows, and none points into
// the link table, the defined names or another record (a shared or array
// formula, a data table), which a save numbers anew.
bool TokensStandAlone(const QByteArray &tokens);

// The option bit of a FORMULA record telling that the cell uses a shared
// formula.
constexpr quint16 SharedFormulaOption = 0x0008;

class TPtgParser {
public:
    explicit TPtgParser(const TXLSLinkTable *ALinkTable);
    ~TPtgParser();

    // Decodes the tokens of a cell of a sheet (the cell is the base of
    // relative offsets) into Expression; AExtraData holds what the record
    // stores after the tokens (the values of array constants). Returns 0 on
    // success and -1 for a token or function the decoder does not know.
    // Tokens that run past their data or do not combine into one
    // expression raise EXLS_UNKNOWNFORMULA; link errors raise
    // EXLS_INVALIDLINKTABLE.
    int Parse(int ASheetIndex, int ARow, int AColumn, quint16 AOptions, const QByteArray &ABinaryData,
              const QByteArray &AExtraData = QByteArray());
    // Disposes the tokens.
    void Clear();

    QString Expression() const { return FExpression; }
    // The array formula whose tokens the last parse decoded (its area and
    // tokens), or nullptr for a formula of the cell alone.
    const TXLSSharedFormula *ArrayFormula() const
    {
        return FArrayIndex < 0 ? nullptr : &FSharedFormulas.ArrayFormula(FArrayIndex);
    }
    QString DebugInfo() const { return FDebugInfo; }
    TXLSSharedFormulas &SharedFormulas() { return FSharedFormulas; }

    TPtgTokenProc OnParsePtgToken;
    TPtgTokenProc OnFreePtgToken;
    // What parts the arguments of a call (the workbook's list separator,
    // which its formulas are compiled with).
    QChar ListSeparator = u',';

private:
    void ReadTokens();
    void BuildExpression();
    QString CellText(quint16 row, quint8 column, quint8 flags, bool relativeToBase) const;
    QString SheetText(quint16 item) const;
    // The next array constant of the values after the tokens, as text
    // ({1,2;3,4}); empty when a value is none the language writes.
    QString ArrayConstantText(XLSStream::TEasyStream &values);

    int FError = 0;
    qint64 FArrayIndex = -1;
    QByteArray FBinaryData;
    QByteArray FExtraData;
    int FBaseRow = 0;
    // The sheet of the formula read (-1: none), whose own names are named
    // without their sheet.
    int FSheetIndex = -1;
    int FBaseColumn = 0;
    QString FExpression;
    QString FDebugInfo;
    std::vector<TPtgToken> FTokens;
    TXLSSharedFormulas FSharedFormulas;
    const TXLSLinkTable *FLinkTable;
};

}  // namespace XLSFormulaDecoder

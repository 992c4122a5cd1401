#pragma once
// The formula compiler: turns the formula text of a cell (or of a
// data-validation condition) into the parsed token bytes of the FORMULA
// record, resolving references, sheet names, defined names and external
// names through the workbook's link table. Also holds the worksheet-function
// table that the decoder shares.
//
// The formula language is what spreadsheet users type: numbers with "." as
// the decimal separator, string constants in double quotes (a doubled quote
// stands for one), TRUE and FALSE, error constants (#NULL!, #DIV/0!,
// #VALUE!, #REF!, #NAME?, #NUM!, #N/A), array constants in braces,
// references (cells, areas, whole columns A:C and rows 1:3, on this sheet,
// another sheet or a range of sheets) and names, function calls with
// arguments separated by the workbook's list separator, and the operators
// below with the usual precedence, from the loosest: comparisons, "&", "+"
// "-", "*" "/", "^", "%", unary "-" "+", the union (references joined by
// the list separator inside parentheses of their own: SUM((A1:A2,C1:C2))),
// the intersection (a blank between two references) and ":". In an array
// constant the
// list separator parts the columns and ";" the rows (under the list
// separator ";", "|" parts the rows). A word that is no reference, name or
// function becomes an add-in name only when it can be a name. Not in the
// language: ":" between a reference and a function call. Compiled for a
// workbook (with its add-in functions given), a name that neither the
// formula's sheet nor the workbook holds, and that is no add-in name the
// workbook knows, is written as #NAME?, what spreadsheet programs show for
// it: no formula refers to a name the file does not define.

#include "XLSLinkTable.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace XLSHash {
class THashedStringList;
}
namespace XLSStream {
class TEasyStream;
}

namespace XLSFormula {

using XLSLinkTable::TXLSLinkParameters;
using XLSLinkTable::TXLSLinkTable;

// The argument separator of the stored formula language (its decimal
// separator is ".").
constexpr char16_t FormulaListSeparator = u',';

// One worksheet function: its name, the file format's function number, its
// fixed argument count (-1 for a variable count), the least and most
// arguments it takes, its return class and its argument classes ('R'
// reference, 'V' value, 'A' array; the last class holds for the arguments
// after it).
struct TXLSFunctionRec {
    const char *Name;
    quint16 Code;
    int ArgsCount;
    int MinArgs;
    int MaxArgs;
    char ReturnClass;
    const char *ArgClasses;
};

// The function table: every built-in function of the file format, ending
// with the entry "<UDF>" (255) through which add-in and user-defined
// functions are called (their name first, then at most 30 arguments).
constexpr int FunctionTableCount = 249;
extern const TXLSFunctionRec FunctionTable[FunctionTableCount];
constexpr quint16 UDFFunctionCode = 255;
extern const char *const UDFFunctionName;
// The entry with the given function number, or nullptr.
const TXLSFunctionRec *FunctionByCode(quint16 code);

// The operators of the language: the grouping parentheses, the two-operand
// operators, "^", "%" and ":".
extern const char *const OperatorTable[16];

// Binding strength of the operators, from the loosest; "(" binds least so
// that it stops the popping of operators.
constexpr int PriorityOpen = 20;
constexpr int PriorityClose = 30;
constexpr int PriorityCompare = 35;
constexpr int PriorityConcat = 37;
constexpr int PriorityAdd = 40;
constexpr int PriorityMultiply = 45;
constexpr int PriorityPower = 50;
constexpr int PriorityPercent = 55;
constexpr int PriorityUnary = 60;
constexpr int PriorityUnion = 62;
constexpr int PriorityIntersect = 65;
constexpr int PriorityRange = 70;

// An operator with its priority and the token byte of its two-operand (or
// postfix) form; 0 for "(".
struct TXLSOperatorRec {
    const char *Text;
    int Priority;
    quint8 Ptg;
};
// The operator of a text or of a token byte, or nullptr.
const TXLSOperatorRec *OperatorByText(const QString &text);
const TXLSOperatorRec *OperatorByPtg(quint8 ptg);
// The text of an error constant's code (#DIV/0! for 7), or empty.
QString ErrorConstantText(quint8 code);

// Token bytes of the unary operators.
constexpr quint8 ptgUplus = 0x12;
constexpr quint8 ptgUminus = 0x13;
// The union of references, whose text is the list separator.
constexpr quint8 ptgUnion = 0x10;

// Whether a name (any case) is a function spreadsheet programs carry as an
// add-in (EDATE, NETWORKDAYS, ...), called through "<UDF>".
bool IsAddinFunctionName(const QString &name);

// The formula inside the text of an array formula ("{=SUM(A1:A3*B1:B3)}"
// gives "SUM(A1:A3*B1:B3)"), or a null string for any other text.
QString ArrayFormulaBody(const QString &formula);

// Formula text with every reference to the sheet oldName (compared without
// case) naming newName instead. With newName empty the sheet is being
// deleted: a reference to it alone becomes #REF!, and a range of sheets
// that ends at it ends at its neighbour in sheetOrder (the workbook's sheet
// names in order) instead. Texts in quotes and references to other
// workbooks stay as they are.
QString RenameSheetInFormula(const QString &formula, const QString &oldName, const QString &newName,
                             const QStringList &sheetOrder = {});

enum TTokenType { ttOperator, ttFunction, ttOperand, ttArgSeparator };

// What an operand is, and the form of an operator.
enum TTokenSubtype {
    tstNone,
    tstNumber,
    tstString,
    tstBoolean,
    tstMissingArg,
    tstCell,
    tstArea,
    tst3dCell,
    tst3dCellMsheet,
    tst3dArea,
    tstName,
    tstExternalName,
    tstExternal3dCell,
    tstExternal3dArea,
    tstDeleted3dCell,    // "#REF!A1": a cell of a deleted sheet
    tstDeleted3dArea,    // "#REF!A1:B2"
    tstPrefixOperator,   // unary "-" or "+"
    tstPostfixOperator,  // "%"
    tstError,            // an error constant
    tstArray,            // an array constant
    tstUnionOperator,    // the list separator joining references
    tstUnknownName,      // a name the workbook does not hold: #NAME?
};

// The intersection operator as it stands in the text, between two
// references.
extern const QString IntersectionOperator;

// One token of the formula text.
struct TToken {
    TTokenType TokenType = ttOperand;
    TTokenSubtype TokenSubtype = tstNone;
    QString Value;
    int Priority = 0;
    // Separators seen inside a function, and its open parentheses.
    int ArgCounter = 0;
    int BraceCounter = 0;
    bool HaveArgs = false;
    // The token must be of reference class (it lies inside a ":" operand).
    bool RefRequired = false;
    // Number of tokens of the subexpression that ends with this token.
    int SubtreeTokens = 0;
    // The token class of a reference, name or function, as the place it
    // stands in asks: 0x20 reference, 0x40 value, 0x60 array.
    quint8 TokenClass = 0;
    // A number, a Boolean or error byte, the link of a reference or name,
    // or the values of an array constant as the format stores them after
    // the tokens.
    std::variant<std::monostate, double, quint8, TXLSLinkParameters, QByteArray> Data;
};

// Called with each token; the classifier also sees the token before it.
using TTokenProc = std::function<void(TToken &token, const TToken *previous)>;

// Splits formula text into tokens and orders them in postfix.
class TRPNParser {
public:
    // Tokenizes AExpression at the characters of ASeparators (outside
    // string constants and quoted names), rewrites user-function calls,
    // checks that operands and operators alternate and reorders the tokens
    // to postfix. Syntax errors raise EXLS_BADFORMULA.
    void Parse(const QString &AExpression, const QString &ASeparators, QChar AStringQuote);
    void Clear();
    // The number of operands a token of the postfix order takes.
    static int Arity(const TToken &t);
    qint64 OutTokensCount() const { return qint64(FOutput.size()); }
    TToken &OutToken(qint64 index) { return FOutput.at(size_t(index)); }

    TTokenProc OnParseToken;
    TTokenProc OnFreeToken;
    // Called with the name of an add-in call (NAME(args)) before it becomes
    // one; raises when the call is refused.
    TTokenProc OnUserFunction;
    // Called with a function name that stands without arguments (a defined
    // name such as Rate, which is also a function's name), as an operand to
    // resolve; raises when it is none.
    TTokenProc OnBareFunctionName;

    // The list separator of the language and the quote around names.
    QChar ListSeparator = QChar(FormulaListSeparator);
    QChar NameQuote = u'\'';

private:
    void Tokenize();
    void Emit(QStringView text);
    void RewriteUserFunctions();
    // Turns the list separators inside parentheses of their own into the
    // union operator.
    void MarkUnions();
    void CheckOrder() const;
    void ToPostfix();
    void MeasureSubtrees();

    QString FExpression;
    QString FSeparators;
    QChar FStringQuote = u'"';
    std::vector<TToken> FInput;
    std::vector<TToken> FOutput;
    // Working room of the steps, kept between formulas: the operand being
    // read, the stacks of the postfix order and the subtree sizes.
    QString FOperand;
    std::vector<TToken> FOperators;
    std::vector<TToken> FFunctions;
    std::vector<int> FSizes;
};

// Compiles formula text into token bytes over a workbook's link table.
class TXLSFormulaParser {
public:
    // AListSeparator separates function arguments (the workbook's list
    // separator).
    explicit TXLSFormulaParser(TXLSLinkTable *ALinkTable,
                               QChar AListSeparator = QChar(FormulaListSeparator));
    ~TXLSFormulaParser();

    // The token bytes of a formula; an empty formula (or "=") gives none.
    // Every failure raises EXLS_BADFORMULA with the formula text.
    QByteArray Parse(const QString &AFormula);
    // The same for a shared formula: relative references are stored as
    // offsets from the base cell.
    QByteArray ParseForSharedFormula(const QString &AFormula, int ABaseRow, int ABaseColumn);
    // The same for the formula of a defined name, which the format lets
    // hold no reference error of its own sheet: #REF! stays the error
    // constant there (a cell's formula writes it as the reference error).
    QByteArray ParseForName(const QString &AFormula);
    // The values of the array constants of the formula compiled last, which
    // the record stores after its tokens (empty without array constants).
    const QByteArray &ExtraData() const { return FExtraData; }
    // The add-in functions of the workbook (names in upper case) besides
    // the known ones; with a list set, a call of any other name that is no
    // function is refused. Without one every such call is an add-in call.
    void SetAddinFunctions(const QSet<QString> *names) { FAddinFunctions = names; }
    // The sheet the formulas compiled next stand on (-1: none): a name is
    // that sheet's own name when it has one, else the workbook's.
    void SetSheet(int index) { FSheet = index >= 0 ? quint16(index) : XLSLinkTable::NoIndex; }

private:
    QByteArray CompileFormula(const QString &AFormula);
    QByteArray CompileTokens();
    // Gives the subexpression ending with token index the class its place
    // asks (expected 'R', 'V' or 'A'); forceArray: it lies inside an
    // array-class argument, where values are arrays.
    void AssignClasses(qint64 index, char expected, bool forceArray);
    void ClassifyToken(TToken &token, const TToken *previous);
    // Resolves an operand text to a reference or name through the link
    // table; raises EXLS_BADFORMULA saying why when nothing matches.
    void ClassifyReference(TToken &token);
    // Why an operand text resolves to no reference or name.
    QString WhyNotResolved(const QString &text) const;
    // Append the bytes of a token to s.
    void TokenBytes(const TToken &token, XLSStream::TEasyStream &s) const;
    // The index of a function of the table named name (any case), or -1.
    qint64 FunctionIndex(const QString &name) const;
    void ReferenceBytes(const TToken &token, XLSStream::TEasyStream &s) const;

    int FBaseRow = 0;
    int FBaseColumn = 0;
    bool FSharedFormulaParse = false;
    bool FNameFormula = false;
    QString FFormula;
    QByteArray FExtraData;
    TRPNParser FRPNParser;
    QString FSeparators;
    std::unique_ptr<XLSHash::THashedStringList> FFunctionNames;
    TXLSLinkTable *FLinkTable;
    const QSet<QString> *FAddinFunctions = nullptr;
    quint16 FSheet = XLSLinkTable::NoIndex;
};

}  // namespace XLSFormula

#include "XLSFormula.h"

#include "XLSBase.h"
#include "XLSHash.h"
#include "XLSStream.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using XLSBase::EXLSError;
using XLSStream::TEasyStream;

namespace XLSFormula {

const TXLSFunctionRec FunctionTable[78] = {
    {"IF", 1, 3},           {"ISERROR", 3, 1},       {"AND", 36, -1},        {"OR", 37, -1},
    {"NOT", 38, 1},         {"COUNT", 0, -1},        {"SUM", 4, -1},         {"AVERAGE", 5, -1},
    {"MIN", 6, -1},         {"MAX", 7, -1},          {"ROW", 8, -1},         {"COLUMN", 9, -1},
    {"NPV", 11, -1},        {"STDEV", 12, -1},       {"PRODUCT", 183, -1},   {"SUMPRODUCT", 228, -1},
    {"FREQUENCY", 252, 2},  {"SUMSQ", 321, -1},      {"SUMX2MY2", 304, -1},  {"SUMX2PY2", 305, -1},
    {"SUMXMY2", 303, -1},   {"SUMIF", 345, -1},      {"SIN", 15, 1},         {"COS", 16, 1},
    {"TAN", 17, 1},         {"ATAN", 18, 1},         {"SQRT", 20, 1},        {"EXP", 21, 1},
    {"LN", 22, 1},          {"LOG10", 23, 1},        {"ABS", 24, 1},         {"INT", 25, 1},
    {"SIGN", 26, 1},        {"ROUND", 27, 2},        {"LOOKUP", 28, -1},     {"INDEX", 29, -1},
    {"REPT", 30, 2},        {"MID", 31, 3},          {"LEN", 32, 1},         {"VALUE", 33, 1},
    {"MOD", 39, 2},         {"DSUM", 41, 3},         {"VAR", 46, -1},        {"DATE", 65, 3},
    {"TIME", 66, 3},        {"DAY", 67, 1},          {"MONTH", 68, 1},       {"YEAR", 69, 1},
    {"WEEKDAY", 70, 1},     {"HOUR", 71, 1},         {"MINUTE", 72, 1},      {"SECOND", 73, 1},
    {"NOW", 74, 0},         {"HLOOKUP", 101, 4},     {"VLOOKUP", 102, 4},    {"LOWER", 112, 1},
    {"UPPER", 113, 1},      {"PROPER", 114, 1},      {"LEFT", 115, 2},       {"RIGHT", 116, 2},
    {"TRIM", 118, 1},       {"REPLACE", 119, 4},     {"SUBSTITUTE", 120, 4}, {"ISERR", 126, 1},
    {"ISTEXT", 127, 1},     {"ISNUMBER", 128, 1},    {"ISBLANK", 129, 1},    {"COUNTA", 169, -1},
    {"TRUNC", 197, 1},      {"ROUNDUP", 212, 2},     {"ROUNDDOWN", 213, 2},  {"TODAY", 221, 0},
    {"FLOOR", 285, 2},      {"CEILING", 288, 2},     {"CONCATENATE", 336, -1}, {"SUBTOTAL", 344, 2},
    {"COUNTBLANK", 347, 1}, {"<UDF>", 255, -1},
};

const char *const UDFFunctionName = "<UDF>";

const char *const OperatorTable[16] = {"(", ")", "+", "-", "*", "/", "<", "<=",
                                       "=", ">=", ">", "<>", "&", ":", "^", "%"};

const TXLSFunctionRec *FunctionByCode(quint16 code)
{
    for (const TXLSFunctionRec &f : FunctionTable)
        if (f.Code == code)
            return &f;
    return nullptr;
}

namespace {

const QString MissingArgText = QStringLiteral("<MISARG>");

constexpr TXLSOperatorRec Operators[] = {
    {"(", PriorityOpen, 0},         {")", PriorityClose, 0x15},     {"+", PriorityAdd, 0x03},
    {"-", PriorityAdd, 0x04},       {"*", PriorityMultiply, 0x05},  {"/", PriorityMultiply, 0x06},
    {"^", PriorityPower, 0x07},     {"&", PriorityConcat, 0x08},    {"<", PriorityCompare, 0x09},
    {"<=", PriorityCompare, 0x0A},  {"=", PriorityCompare, 0x0B},   {">=", PriorityCompare, 0x0C},
    {">", PriorityCompare, 0x0D},   {"<>", PriorityCompare, 0x0E},  {":", PriorityRange, 0x11},
    {"%", PriorityPercent, 0x14},
};

constexpr quint8 ptgMissArg = 0x16;
constexpr quint8 ptgStr = 0x17;
constexpr quint8 ptgBool = 0x1D;
constexpr quint8 ptgNum = 0x1F;
constexpr quint8 ptgMemFunc = 0x29;
constexpr int MaxStringLength = 255;
constexpr int MaxArguments = 255;

[[noreturn]] void BadFormula() { throw EXLSError(XLSBase::EXLS_BADFORMULA); }

bool IsOperator(const TToken &t, const char *text)
{
    return t.TokenType == ttOperator && t.Value == QLatin1String(text);
}

// A number in the formula language: digits with "." and an exponent.
bool ParseNumber(const QString &text, double &value)
{
    static const QRegularExpression re(
        QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        BadFormula();
    return true;
}

// A mantissa waiting for the sign of its exponent, as in "1E" of "1E+5".
bool IsMantissaWithExponentMark(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)[eE]$"));
    return re.match(text.trimmed()).hasMatch();
}

}  // namespace

const TXLSOperatorRec *OperatorByText(const QString &text)
{
    for (const TXLSOperatorRec &o : Operators)
        if (text == QLatin1String(o.Text))
            return &o;
    return nullptr;
}

const TXLSOperatorRec *OperatorByPtg(quint8 ptg)
{
    for (const TXLSOperatorRec &o : Operators)
        if (o.Ptg == ptg && ptg != 0)
            return &o;
    return nullptr;
}

// ------------------------------------------------------------ tokenizer

void TRPNParser::Clear()
{
    if (OnFreeToken)
        for (TToken &t : FOutput)
            OnFreeToken(t, nullptr);
    FInput.clear();
    FOutput.clear();
}

void TRPNParser::Parse(const QString &AExpression, const QString &ASeparators, QChar AStringQuote)
{
    Clear();
    FExpression = AExpression;
    FSeparators = ASeparators;
    FStringQuote = AStringQuote;
    Tokenize();
    RewriteUserFunctions();
    CheckOrder();
    ToPostfix();
    MeasureSubtrees();
}

void TRPNParser::Emit(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return;
    TToken t;
    t.Value = text;
    if (OnParseToken)
        OnParseToken(t, FInput.empty() ? nullptr : &FInput.back());
    FInput.push_back(std::move(t));
}

void TRPNParser::Tokenize()
{
    const QString &s = FExpression;
    QString current;
    bool inString = false, inName = false;
    // The next character that is not a blank, or U+0000 at the end.
    auto nextNonBlank = [&s](qsizetype i) {
        while (i < s.size() && s[i] == u' ')
            ++i;
        return i < s.size() ? s[i] : QChar();
    };

    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inString || inName || !FSeparators.contains(c)) {
            if (c == FStringQuote && !inName) {
                current += c;
                if (!inString) {
                    inString = true;
                } else if (i + 1 < s.size() && s[i + 1] == FStringQuote) {
                    current += c;  // a doubled quote stands for one quote
                    ++i;
                } else {
                    inString = false;
                    Emit(current);
                    current.clear();
                }
            } else if (c == NameQuote && !inString) {
                current += c;
                inName = !inName;
            } else if (c == u':' && !inString && !inName && current.trimmed().isEmpty()) {
                Emit(QStringLiteral(":"));
                current.clear();
            } else {
                current += c;
            }
            continue;
        }
        // A separator outside quotes. The sign of an exponent stays in its
        // number.
        if ((c == u'+' || c == u'-') && IsMantissaWithExponentMark(current)) {
            current += c;
            continue;
        }
        Emit(current);
        current.clear();
        QString separator(c);
        if (i + 1 < s.size()) {
            const QString pair = QString(c) + s[i + 1];
            if (pair == u"<=" || pair == u">=" || pair == u"<>") {
                separator = pair;
                ++i;
            }
        }
        if (c == ListSeparator) {
            // An argument left out before or after this separator.
            if (!FInput.empty() && (IsOperator(FInput.back(), "(") ||
                                    FInput.back().TokenType == ttArgSeparator))
                Emit(MissingArgText);
            Emit(separator);
            const QChar next = nextNonBlank(i + 1);
            if (next == u')' || next == ListSeparator)
                Emit(MissingArgText);
            continue;
        }
        Emit(separator);
    }
    if (inString || inName)
        BadFormula();
    Emit(current);
}

void TRPNParser::RewriteUserFunctions()
{
    std::vector<TToken> out;
    out.reserve(FInput.size());
    for (size_t i = 0; i < FInput.size(); ++i) {
        const TToken &t = FInput[i];
        const bool call = i + 1 < FInput.size() && IsOperator(FInput[i + 1], "(");
        if (t.TokenType == ttFunction && !call)
            BadFormula();  // a function name must be followed by its arguments
        if (t.TokenType != ttOperand || t.TokenSubtype != tstExternalName || !call) {
            out.push_back(t);
            continue;
        }
        // NAME(args) becomes <UDF>(NAME, args).
        TToken udf;
        udf.TokenType = ttFunction;
        udf.Value = QString::fromLatin1(UDFFunctionName);
        out.push_back(udf);
        out.push_back(FInput[i + 1]);
        out.push_back(t);
        if (!(i + 2 < FInput.size() && IsOperator(FInput[i + 2], ")"))) {
            TToken separator;
            separator.TokenType = ttArgSeparator;
            separator.Value = QString(ListSeparator);
            out.push_back(separator);
        }
        ++i;
    }
    FInput = std::move(out);
}

void TRPNParser::CheckOrder() const
{
    // Operands and operators must alternate: an operand is due at the start
    // and after "(", a separator, a prefix or a two-operand operator. The
    // postfix conversion would otherwise take a misplaced operator for
    // another (1+%2 for 1%+2).
    bool operandDue = true;
    for (size_t i = 0; i < FInput.size(); ++i) {
        const TToken &t = FInput[i];
        bool wantsOperandDue = true;  // what the token needs before it
        bool after = operandDue;      // and leaves after it
        switch (t.TokenType) {
        case ttOperand:
            after = false;
            break;
        case ttFunction:  // its "(" follows
            break;
        case ttArgSeparator:
            wantsOperandDue = false;
            after = true;
            break;
        case ttOperator:
            if (t.Value == u"(") {
                after = true;
            } else if (t.Value == u")") {
                // Only a call's own parentheses may hold nothing.
                const bool emptyCall =
                    i >= 2 && IsOperator(FInput[i - 1], "(") && FInput[i - 2].TokenType == ttFunction;
                wantsOperandDue = emptyCall;
                after = false;
            } else if (t.TokenSubtype == tstPrefixOperator) {
                after = true;
            } else if (t.TokenSubtype == tstPostfixOperator) {
                wantsOperandDue = false;
                after = false;
            } else {
                wantsOperandDue = false;
                after = true;
            }
            break;
        }
        if (operandDue != wantsOperandDue)
            BadFormula();
        operandDue = after;
    }
    if (operandDue && !FInput.empty())
        BadFormula();
}

void TRPNParser::ToPostfix()
{
    std::vector<TToken> operators;
    std::vector<TToken> functions;
    auto markArgs = [&functions] {
        if (!functions.empty())
            functions.back().HaveArgs = true;
    };
    // Moves operators to the output down to the nearest "(", which stays;
    // false when there is none.
    auto unwindToOpen = [&]() {
        while (!operators.empty() && !IsOperator(operators.back(), "(")) {
            FOutput.push_back(operators.back());
            operators.pop_back();
        }
        return !operators.empty();
    };

    for (TToken &t : FInput) {
        switch (t.TokenType) {
        case ttFunction:
            markArgs();
            t.ArgCounter = 0;
            t.BraceCounter = 0;
            functions.push_back(t);
            break;
        case ttOperand:
            FOutput.push_back(t);
            markArgs();
            break;
        case ttArgSeparator:
            if (functions.empty() || !unwindToOpen())
                BadFormula();
            ++functions.back().ArgCounter;
            break;
        case ttOperator:
            if (t.Value == u"(") {
                operators.push_back(t);
                if (!functions.empty())
                    ++functions.back().BraceCounter;
            } else if (t.Value == u")") {
                if (!unwindToOpen())
                    BadFormula();
                operators.pop_back();
                if (!functions.empty() && --functions.back().BraceCounter == 0) {
                    FOutput.push_back(functions.back());
                    functions.pop_back();
                } else {
                    FOutput.push_back(t);
                }
            } else if (t.TokenSubtype == tstPrefixOperator) {
                operators.push_back(t);
            } else {
                while (!operators.empty() && operators.back().Priority >= t.Priority) {
                    FOutput.push_back(operators.back());
                    operators.pop_back();
                }
                if (t.TokenSubtype == tstPostfixOperator)
                    FOutput.push_back(t);
                else
                    operators.push_back(t);
            }
            break;
        }
    }
    while (!operators.empty()) {
        if (IsOperator(operators.back(), "("))
            BadFormula();
        FOutput.push_back(operators.back());
        operators.pop_back();
    }
    if (!functions.empty())
        BadFormula();
}

void TRPNParser::MeasureSubtrees()
{
    std::vector<int> sizes;
    for (TToken &t : FOutput) {
        int arity = 0;
        if (t.TokenType == ttFunction)
            arity = t.HaveArgs ? t.ArgCounter + 1 : 0;
        else if (t.TokenType == ttOperator)
            arity = (t.TokenSubtype == tstPrefixOperator || t.TokenSubtype == tstPostfixOperator ||
                     t.Value == u")")
                        ? 1
                        : 2;
        if (arity > int(sizes.size()))
            BadFormula();
        int size = 1;
        for (int k = 0; k < arity; ++k) {
            size += sizes.back();
            sizes.pop_back();
        }
        t.SubtreeTokens = size;
        sizes.push_back(size);
    }
    if (sizes.size() > 1)
        BadFormula();
    for (size_t i = 0; i < FOutput.size(); ++i)
        if (IsOperator(FOutput[i], ":"))
            for (size_t k = i + 1 - size_t(FOutput[i].SubtreeTokens); k < i; ++k)
                FOutput[k].RefRequired = true;
}

// --------------------------------------------------------------- compiler

TXLSFormulaParser::TXLSFormulaParser(TXLSLinkTable *ALinkTable)
    : FFunctionNames(std::make_unique<XLSHash::THashedStringList>(7)), FLinkTable(ALinkTable)
{
    for (const TXLSFunctionRec &f : FunctionTable)
        FFunctionNames->Add(QByteArray(f.Name));
    for (const char *op : OperatorTable)
        if (QLatin1String(op) != QLatin1String(":"))
            FSeparators += QLatin1String(op);
    FSeparators += QChar(FormulaListSeparator);
    FRPNParser.OnParseToken = [this](TToken &token, const TToken *previous) {
        ClassifyToken(token, previous);
    };
}

TXLSFormulaParser::~TXLSFormulaParser() = default;

QByteArray TXLSFormulaParser::Parse(const QString &AFormula)
{
    FSharedFormulaParse = false;
    FBaseRow = FBaseColumn = 0;
    return CompileFormula(AFormula);
}

QByteArray TXLSFormulaParser::ParseForSharedFormula(const QString &AFormula, int ABaseRow,
                                                    int ABaseColumn)
{
    FSharedFormulaParse = true;
    FBaseRow = ABaseRow;
    FBaseColumn = ABaseColumn;
    return CompileFormula(AFormula);
}

QByteArray TXLSFormulaParser::CompileFormula(const QString &AFormula)
{
    FFormula = AFormula;
    try {
        return CompileTokens();
    } catch (const EXLSError &e) {
        // Only the compiler's own refusals become "bad formula" (with the
        // formula and what was refused); anything else, out-of-memory
        // included, passes on unchanged.
        FRPNParser.Clear();
        const QString what = e.ErrorCode() == XLSBase::EXLS_BADFORMULA
                                 ? AFormula
                                 : e.Message() + QLatin1Char(' ') + AFormula;
        throw EXLSError::CreateWithText(XLSBase::EXLS_BADFORMULA, what);
    }
}

QByteArray TXLSFormulaParser::CompileTokens()
{
    QString text = FFormula.trimmed();
    if (text.startsWith(u'='))
        text.remove(0, 1);
    if (text.trimmed().isEmpty())
        return QByteArray();
    FRPNParser.Parse(text, FSeparators, u'"');

    const qint64 n = FRPNParser.OutTokensCount();
    for (qint64 i = 0; i < n; ++i) {
        TToken &t = FRPNParser.OutToken(i);
        t.RawData = TokenBytes(t);
    }

    // A run of reference-class tokens followed by another token is announced
    // by a PtgMemFunc header with the run's size.
    QByteArray result;
    for (qint64 i = 0; i < n;) {
        if (!FRPNParser.OutToken(i).RefRequired) {
            result += FRPNParser.OutToken(i++).RawData;
            continue;
        }
        QByteArray run;
        qint64 k = i;
        while (k < n && FRPNParser.OutToken(k).RefRequired)
            run += FRPNParser.OutToken(k++).RawData;
        if (k < n) {
            TEasyStream head;
            head.WriteByte(ptgMemFunc);
            head.WriteWord(quint16(run.size()));
            result += head.Data();
        }
        result += run;
        i = k;
    }
    FRPNParser.Clear();
    return result;
}

void TXLSFormulaParser::ClassifyToken(TToken &token, const TToken *previous)
{
    const QString &v = token.Value;
    if (v == QString(QChar(FormulaListSeparator))) {
        token.TokenType = ttArgSeparator;
        return;
    }
    if (const TXLSOperatorRec *op = OperatorByText(v)) {
        token.TokenType = ttOperator;
        token.Priority = op->Priority;
        if (v == u"%") {
            token.TokenSubtype = tstPostfixOperator;
        } else if (v == u"+" || v == u"-") {
            // A sign where an operand is due is a unary operator.
            const bool operandDue =
                !previous || previous->TokenType == ttArgSeparator ||
                previous->TokenType == ttFunction ||
                (previous->TokenType == ttOperator && previous->Value != u")" &&
                 previous->TokenSubtype != tstPostfixOperator);
            if (operandDue) {
                token.TokenSubtype = tstPrefixOperator;
                token.Priority = PriorityUnary;
            }
        }
        return;
    }
    token.TokenType = ttOperand;
    double number = 0;
    if (ParseNumber(v, number)) {
        token.TokenSubtype = tstNumber;
        token.Data = number;
        return;
    }
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) {
        token.TokenSubtype = tstString;
        return;
    }
    if (v.compare(u"TRUE", Qt::CaseInsensitive) == 0 || v.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
        token.TokenSubtype = tstBoolean;
        token.Data = quint8(v.compare(u"TRUE", Qt::CaseInsensitive) == 0 ? 1 : 0);
        return;
    }
    if (v == MissingArgText) {
        token.TokenSubtype = tstMissingArg;
        return;
    }
    if (FFunctionNames->IndexByKey(v.toUpper().toLatin1()) >= 0) {
        token.TokenType = ttFunction;
        return;
    }
    TXLSLinkParameters link;
    link.LinkText = v;
    if (!FLinkTable || !FLinkTable->ParseLinkText(link))
        BadFormula();
    using namespace XLSLinkTable;
    switch (link.LinkType) {
    case tlLocalRef: token.TokenSubtype = tstCell; break;
    case tlLocalRect: token.TokenSubtype = tstArea; break;
    case tl3dRef: token.TokenSubtype = tst3dCell; break;
    case tl3dRefMsheet: token.TokenSubtype = tst3dCellMsheet; break;
    case tl3dRect: token.TokenSubtype = tst3dArea; break;
    case tlName: token.TokenSubtype = tstName; break;
    case tlExternalName: token.TokenSubtype = tstExternalName; break;
    case tlExternal3dRef: token.TokenSubtype = tstExternal3dCell; break;
    case tlExternal3dRect: token.TokenSubtype = tstExternal3dArea; break;
    default: BadFormula();
    }
    token.Data = link;
}

QByteArray TXLSFormulaParser::TokenBytes(const TToken &token) const
{
    TEasyStream s;
    switch (token.TokenType) {
    case ttArgSeparator:
        BadFormula();
    case ttFunction: {
        const qint64 index = FFunctionNames->IndexByKey(token.Value.toUpper().toLatin1());
        if (index < 0)
            throw EXLSError::CreateFmt(XLSBase::EXLS_BADFORMULAFUNCTION, token.Value);
        const int args = token.HaveArgs ? token.ArgCounter + 1 : 0;
        if (args > MaxArguments)
            BadFormula();
        s.WriteByte(token.RefRequired ? 0x22 : 0x42);
        s.WriteByte(quint8(args));
        s.WriteWord(FunctionTable[index].Code);
        return s.Data();
    }
    case ttOperator: {
        if (token.TokenSubtype == tstPrefixOperator) {
            s.WriteByte(token.Value == u"-" ? ptgUminus : ptgUplus);
        } else {
            const TXLSOperatorRec *op = OperatorByText(token.Value);
            if (!op || op->Ptg == 0)
                BadFormula();
            s.WriteByte(op->Ptg);
        }
        return s.Data();
    }
    case ttOperand:
        break;
    }

    switch (token.TokenSubtype) {
    case tstNumber: {
        s.WriteByte(ptgNum);
        const double v = std::get<double>(token.Data);
        quint64 bits = 0;
        memcpy(&bits, &v, sizeof bits);
        s.WriteDWord(quint32(bits));
        s.WriteDWord(quint32(bits >> 32));
        return s.Data();
    }
    case tstString: {
        QString text = token.Value.mid(1, token.Value.size() - 2);
        text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        if (text.size() > MaxStringLength)
            throw EXLSError(XLSBase::EXLS_FMLASTRINGTOOLONG);
        s.WriteByte(ptgStr);
        s.WriteByte(quint8(text.size()));
        s.WriteByte(0x01);
        s.WriteBytes(XLSBase::WideToBytes(text));
        return s.Data();
    }
    case tstBoolean:
        s.WriteByte(ptgBool);
        s.WriteByte(std::get<quint8>(token.Data));
        return s.Data();
    case tstMissingArg:
        s.WriteByte(ptgMissArg);
        return s.Data();
    default:
        return ReferenceBytes(token);
    }
}

QByteArray TXLSFormulaParser::ReferenceBytes(const TToken &token) const
{
    const TXLSLinkParameters &l = std::get<TXLSLinkParameters>(token.Data);
    TEasyStream s;
    // Row and column of one corner, the column byte followed by its flags:
    // 0x80 for a relative row, 0x40 for a relative column. In a shared
    // formula relative parts are offsets from the base cell.
    auto corner = [&](quint16 row, quint8 column, bool rowAbs, bool colAbs, bool offsets) {
        if (offsets && !rowAbs)
            row = quint16(row - FBaseRow);
        if (offsets && !colAbs)
            column = quint8(column - FBaseColumn);
        return std::tuple{row, column, quint8((rowAbs ? 0 : 0x80) | (colAbs ? 0 : 0x40))};
    };
    auto writeCorner = [&](bool offsets) {
        auto [row, column, flags] =
            corner(l.RowFrom, l.ColumnFrom, l.RowFromIsAbsolute, l.ColumnFromIsAbsolute, offsets);
        s.WriteWord(row);
        s.WriteByte(column);
        s.WriteByte(flags);
    };
    auto writeCell = [&](quint8 ptg, bool offsets) {
        s.WriteByte(ptg);
        writeCorner(offsets);
    };
    auto writeArea = [&](bool offsets) {
        auto [r1, c1, f1] = corner(l.RowFrom, l.ColumnFrom, l.RowFromIsAbsolute, l.ColumnFromIsAbsolute, offsets);
        auto [r2, c2, f2] = corner(l.RowTo, l.ColumnTo, l.RowToIsAbsolute, l.ColumnToIsAbsolute, offsets);
        s.WriteWord(r1);
        s.WriteWord(r2);
        s.WriteByte(c1);
        s.WriteByte(f1);
        s.WriteByte(c2);
        s.WriteByte(f2);
    };
    const bool cellRelative = !l.RowFromIsAbsolute || !l.ColumnFromIsAbsolute;
    const bool areaRelative = cellRelative || !l.RowToIsAbsolute || !l.ColumnToIsAbsolute;
    const bool oneCell = l.RowFrom == l.RowTo && l.ColumnFrom == l.ColumnTo;
    const bool shared = FSharedFormulaParse;

    switch (token.TokenSubtype) {
    case tstCell:
        if (shared && cellRelative)
            writeCell(token.RefRequired ? 0x2C : 0x4C, true);
        else
            writeCell(token.RefRequired ? 0x24 : 0x44, false);
        break;
    case tstArea:
        if (oneCell) {
            writeCell(shared && cellRelative ? 0x2C : 0x24, shared && cellRelative);
        } else {
            s.WriteByte(shared && areaRelative ? 0x2D : 0x25);
            writeArea(shared && areaRelative);
        }
        break;
    case tst3dCell:
    case tstExternal3dCell:
    case tst3dCellMsheet:
        s.WriteByte(token.RefRequired || token.TokenSubtype == tst3dCellMsheet ? 0x3A : 0x5A);
        s.WriteWord(l.ExternSheetIndex);
        writeCorner(false);
        break;
    case tst3dArea:
    case tstExternal3dArea:
        s.WriteByte(0x3B);
        s.WriteWord(l.ExternSheetIndex);
        writeArea(false);
        break;
    case tstName:
        s.WriteByte(0x23);
        s.WriteWord(l.NameIndex);
        s.WriteWord(0);
        break;
    case tstExternalName:
        s.WriteByte(0x39);
        s.WriteWord(l.ExternSheetIndex);
        s.WriteWord(l.NameIndex);
        s.WriteWord(0);
        break;
    default:
        BadFormula();
    }
    return s.Data();
}

}  // namespace XLSFormula

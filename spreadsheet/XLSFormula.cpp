#include "XLSFormula.h"

#include "XLSBase.h"
#include "XLSHash.h"
#include "XLSStream.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

using XLSBase::EXLSError;
using XLSStream::TEasyStream;

namespace XLSFormula {

// Every built-in worksheet function of the file format.
const TXLSFunctionRec FunctionTable[FunctionTableCount] = {
    {"COUNT", 0, -1, 0, 30, 'V', "R"},
    {"IF", 1, -1, 2, 3, 'R', "V R"},
    {"ISNA", 2, 1, 1, 1, 'V', "V"},
    {"ISERROR", 3, 1, 1, 1, 'V', "V"},
    {"SUM", 4, -1, 0, 30, 'V', "R"},
    {"AVERAGE", 5, -1, 1, 30, 'V', "R"},
    {"MIN", 6, -1, 1, 30, 'V', "R"},
    {"MAX", 7, -1, 1, 30, 'V', "R"},
    {"ROW", 8, -1, 0, 1, 'V', "R"},
    {"COLUMN", 9, -1, 0, 1, 'V', "R"},
    {"NA", 10, 0, 0, 0, 'V', ""},
    {"NPV", 11, -1, 2, 30, 'V', "V R"},
    {"STDEV", 12, -1, 1, 30, 'V', "R"},
    {"DOLLAR", 13, -1, 1, 2, 'V', "V"},
    {"FIXED", 14, -1, 1, 3, 'V', "V"},
    {"SIN", 15, 1, 1, 1, 'V', "V"},
    {"COS", 16, 1, 1, 1, 'V', "V"},
    {"TAN", 17, 1, 1, 1, 'V', "V"},
    {"ATAN", 18, 1, 1, 1, 'V', "V"},
    {"PI", 19, 0, 0, 0, 'V', ""},
    {"SQRT", 20, 1, 1, 1, 'V', "V"},
    {"EXP", 21, 1, 1, 1, 'V', "V"},
    {"LN", 22, 1, 1, 1, 'V', "V"},
    {"LOG10", 23, 1, 1, 1, 'V', "V"},
    {"ABS", 24, 1, 1, 1, 'V', "V"},
    {"INT", 25, 1, 1, 1, 'V', "V"},
    {"SIGN", 26, 1, 1, 1, 'V', "V"},
    {"ROUND", 27, 2, 2, 2, 'V', "V"},
    {"LOOKUP", 28, -1, 2, 3, 'V', "V R"},
    {"INDEX", 29, -1, 2, 4, 'R', "R V"},
    {"REPT", 30, 2, 2, 2, 'V', "V"},
    {"MID", 31, 3, 3, 3, 'V', "V"},
    {"LEN", 32, 1, 1, 1, 'V', "V"},
    {"VALUE", 33, 1, 1, 1, 'V', "V"},
    {"TRUE", 34, 0, 0, 0, 'V', ""},
    {"FALSE", 35, 0, 0, 0, 'V', ""},
    {"AND", 36, -1, 1, 30, 'V', "R"},
    {"OR", 37, -1, 1, 30, 'V', "R"},
    {"NOT", 38, 1, 1, 1, 'V', "V"},
    {"MOD", 39, 2, 2, 2, 'V', "V"},
    {"DCOUNT", 40, 3, 3, 3, 'V', "R"},
    {"DSUM", 41, 3, 3, 3, 'V', "R"},
    {"DAVERAGE", 42, 3, 3, 3, 'V', "R"},
    {"DMIN", 43, 3, 3, 3, 'V', "R"},
    {"DMAX", 44, 3, 3, 3, 'V', "R"},
    {"DSTDEV", 45, 3, 3, 3, 'V', "R"},
    {"VAR", 46, -1, 1, 30, 'V', "R"},
    {"DVAR", 47, 3, 3, 3, 'V', "R"},
    {"TEXT", 48, 2, 2, 2, 'V', "V"},
    {"LINEST", 49, -1, 1, 4, 'A', "R R V V"},
    {"TREND", 50, -1, 1, 4, 'A', "R R R V"},
    {"LOGEST", 51, -1, 1, 4, 'A', "R R V V"},
    {"GROWTH", 52, -1, 1, 4, 'A', "R R R V"},
    {"PV", 56, -1, 3, 5, 'V', "V"},
    {"FV", 57, -1, 3, 5, 'V', "V"},
    {"NPER", 58, -1, 3, 5, 'V', "V"},
    {"PMT", 59, -1, 3, 5, 'V', "V"},
    {"RATE", 60, -1, 3, 6, 'V', "V"},
    {"MIRR", 61, 3, 3, 3, 'V', "R V"},
    {"IRR", 62, -1, 1, 2, 'V', "R V"},
    {"RAND", 63, 0, 0, 0, 'V', ""},
    {"MATCH", 64, -1, 2, 3, 'V', "V R R"},
    {"DATE", 65, 3, 3, 3, 'V', "V"},
    {"TIME", 66, 3, 3, 3, 'V', "V"},
    {"DAY", 67, 1, 1, 1, 'V', "V"},
    {"MONTH", 68, 1, 1, 1, 'V', "V"},
    {"YEAR", 69, 1, 1, 1, 'V', "V"},
    {"WEEKDAY", 70, -1, 1, 2, 'V', "V"},
    {"HOUR", 71, 1, 1, 1, 'V', "V"},
    {"MINUTE", 72, 1, 1, 1, 'V', "V"},
    {"SECOND", 73, 1, 1, 1, 'V', "V"},
    {"NOW", 74, 0, 0, 0, 'V', ""},
    {"AREAS", 75, 1, 1, 1, 'V', "R"},
    {"ROWS", 76, 1, 1, 1, 'V', "R"},
    {"COLUMNS", 77, 1, 1, 1, 'V', "R"},
    {"OFFSET", 78, -1, 3, 5, 'R', "R V"},
    {"SEARCH", 82, -1, 2, 3, 'V', "V"},
    {"TRANSPOSE", 83, 1, 1, 1, 'A', "A"},
    {"TYPE", 86, 1, 1, 1, 'V', "V"},
    {"ATAN2", 97, 2, 2, 2, 'V', "V"},
    {"ASIN", 98, 1, 1, 1, 'V', "V"},
    {"ACOS", 99, 1, 1, 1, 'V', "V"},
    {"CHOOSE", 100, -1, 2, 30, 'R', "V R"},
    {"HLOOKUP", 101, -1, 3, 4, 'V', "V R R V"},
    {"VLOOKUP", 102, -1, 3, 4, 'V', "V R R V"},
    {"ISREF", 105, 1, 1, 1, 'V', "R"},
    {"LOG", 109, -1, 1, 2, 'V', "V"},
    {"CHAR", 111, 1, 1, 1, 'V', "V"},
    {"LOWER", 112, 1, 1, 1, 'V', "V"},
    {"UPPER", 113, 1, 1, 1, 'V', "V"},
    {"PROPER", 114, 1, 1, 1, 'V', "V"},
    {"LEFT", 115, -1, 1, 2, 'V', "V"},
    {"RIGHT", 116, -1, 1, 2, 'V', "V"},
    {"EXACT", 117, 2, 2, 2, 'V', "V"},
    {"TRIM", 118, 1, 1, 1, 'V', "V"},
    {"REPLACE", 119, 4, 4, 4, 'V', "V"},
    {"SUBSTITUTE", 120, -1, 3, 4, 'V', "V"},
    {"CODE", 121, 1, 1, 1, 'V', "V"},
    {"FIND", 124, -1, 2, 3, 'V', "V"},
    {"CELL", 125, -1, 1, 2, 'V', "V R"},
    {"ISERR", 126, 1, 1, 1, 'V', "V"},
    {"ISTEXT", 127, 1, 1, 1, 'V', "V"},
    {"ISNUMBER", 128, 1, 1, 1, 'V', "V"},
    {"ISBLANK", 129, 1, 1, 1, 'V', "V"},
    {"T", 130, 1, 1, 1, 'V', "R"},
    {"N", 131, 1, 1, 1, 'V', "R"},
    {"DATEVALUE", 140, 1, 1, 1, 'V', "V"},
    {"TIMEVALUE", 141, 1, 1, 1, 'V', "V"},
    {"SLN", 142, 3, 3, 3, 'V', "V"},
    {"SYD", 143, 4, 4, 4, 'V', "V"},
    {"DDB", 144, -1, 4, 5, 'V', "V"},
    {"INDIRECT", 148, -1, 1, 2, 'R', "V"},
    {"CLEAN", 162, 1, 1, 1, 'V', "V"},
    {"MDETERM", 163, 1, 1, 1, 'V', "A"},
    {"MINVERSE", 164, 1, 1, 1, 'A', "A"},
    {"MMULT", 165, 2, 2, 2, 'A', "A"},
    {"IPMT", 167, -1, 4, 6, 'V', "V"},
    {"PPMT", 168, -1, 4, 6, 'V', "V"},
    {"COUNTA", 169, -1, 0, 30, 'V', "R"},
    {"PRODUCT", 183, -1, 0, 30, 'V', "R"},
    {"FACT", 184, 1, 1, 1, 'V', "V"},
    {"DPRODUCT", 189, 3, 3, 3, 'V', "R"},
    {"ISNONTEXT", 190, 1, 1, 1, 'V', "V"},
    {"STDEVP", 193, -1, 1, 30, 'V', "R"},
    {"VARP", 194, -1, 1, 30, 'V', "R"},
    {"DSTDEVP", 195, 3, 3, 3, 'V', "R"},
    {"DVARP", 196, 3, 3, 3, 'V', "R"},
    {"TRUNC", 197, -1, 1, 2, 'V', "V"},
    {"ISLOGICAL", 198, 1, 1, 1, 'V', "V"},
    {"DCOUNTA", 199, 3, 3, 3, 'V', "R"},
    {"USDOLLAR", 204, -1, 1, 2, 'V', "V"},
    {"FINDB", 205, -1, 2, 3, 'V', "V"},
    {"SEARCHB", 206, -1, 2, 3, 'V', "V"},
    {"REPLACEB", 207, 4, 4, 4, 'V', "V"},
    {"LEFTB", 208, -1, 1, 2, 'V', "V"},
    {"RIGHTB", 209, -1, 1, 2, 'V', "V"},
    {"MIDB", 210, 3, 3, 3, 'V', "V"},
    {"LENB", 211, 1, 1, 1, 'V', "V"},
    {"ROUNDUP", 212, 2, 2, 2, 'V', "V"},
    {"ROUNDDOWN", 213, 2, 2, 2, 'V', "V"},
    {"ASC", 214, 1, 1, 1, 'V', "V"},
    {"DBCS", 215, 1, 1, 1, 'V', "V"},
    {"RANK", 216, -1, 2, 3, 'V', "V R V"},
    {"ADDRESS", 219, -1, 2, 5, 'V', "V"},
    {"DAYS360", 220, -1, 2, 3, 'V', "V"},
    {"TODAY", 221, 0, 0, 0, 'V', ""},
    {"VDB", 222, -1, 5, 7, 'V', "V"},
    {"MEDIAN", 227, -1, 1, 30, 'V', "R"},
    {"SUMPRODUCT", 228, -1, 1, 30, 'V', "A"},
    {"SINH", 229, 1, 1, 1, 'V', "V"},
    {"COSH", 230, 1, 1, 1, 'V', "V"},
    {"TANH", 231, 1, 1, 1, 'V', "V"},
    {"ASINH", 232, 1, 1, 1, 'V', "V"},
    {"ACOSH", 233, 1, 1, 1, 'V', "V"},
    {"ATANH", 234, 1, 1, 1, 'V', "V"},
    {"DGET", 235, 3, 3, 3, 'V', "R"},
    {"INFO", 244, 1, 1, 1, 'V', "V"},
    {"DB", 247, -1, 4, 5, 'V', "V"},
    {"FREQUENCY", 252, 2, 2, 2, 'A', "R"},
    {"ERROR.TYPE", 261, 1, 1, 1, 'V', "V"},
    {"AVEDEV", 269, -1, 1, 30, 'V', "R"},
    {"BETADIST", 270, -1, 3, 5, 'V', "V"},
    {"GAMMALN", 271, 1, 1, 1, 'V', "V"},
    {"BETAINV", 272, -1, 3, 5, 'V', "V"},
    {"BINOMDIST", 273, 4, 4, 4, 'V', "V"},
    {"CHIDIST", 274, 2, 2, 2, 'V', "V"},
    {"CHIINV", 275, 2, 2, 2, 'V', "V"},
    {"COMBIN", 276, 2, 2, 2, 'V', "V"},
    {"CONFIDENCE", 277, 3, 3, 3, 'V', "V"},
    {"CRITBINOM", 278, 3, 3, 3, 'V', "V"},
    {"EVEN", 279, 1, 1, 1, 'V', "V"},
    {"EXPONDIST", 280, 3, 3, 3, 'V', "V"},
    {"FDIST", 281, 3, 3, 3, 'V', "V"},
    {"FINV", 282, 3, 3, 3, 'V', "V"},
    {"FISHER", 283, 1, 1, 1, 'V', "V"},
    {"FISHERINV", 284, 1, 1, 1, 'V', "V"},
    {"FLOOR", 285, 2, 2, 2, 'V', "V"},
    {"GAMMADIST", 286, 4, 4, 4, 'V', "V"},
    {"GAMMAINV", 287, 3, 3, 3, 'V', "V"},
    {"CEILING", 288, 2, 2, 2, 'V', "V"},
    {"HYPGEOMDIST", 289, 4, 4, 4, 'V', "V"},
    {"LOGNORMDIST", 290, 3, 3, 3, 'V', "V"},
    {"LOGINV", 291, 3, 3, 3, 'V', "V"},
    {"NEGBINOMDIST", 292, 3, 3, 3, 'V', "V"},
    {"NORMDIST", 293, 4, 4, 4, 'V', "V"},
    {"NORMSDIST", 294, 1, 1, 1, 'V', "V"},
    {"NORMINV", 295, 3, 3, 3, 'V', "V"},
    {"NORMSINV", 296, 1, 1, 1, 'V', "V"},
    {"STANDARDIZE", 297, 3, 3, 3, 'V', "V"},
    {"ODD", 298, 1, 1, 1, 'V', "V"},
    {"PERMUT", 299, 2, 2, 2, 'V', "V"},
    {"POISSON", 300, 3, 3, 3, 'V', "V"},
    {"TDIST", 301, 3, 3, 3, 'V', "V"},
    {"WEIBULL", 302, 4, 4, 4, 'V', "V"},
    {"SUMXMY2", 303, 2, 2, 2, 'V', "A"},
    {"SUMX2MY2", 304, 2, 2, 2, 'V', "A"},
    {"SUMX2PY2", 305, 2, 2, 2, 'V', "A"},
    {"CHITEST", 306, 2, 2, 2, 'V', "A"},
    {"CORREL", 307, 2, 2, 2, 'V', "A"},
    {"COVAR", 308, 2, 2, 2, 'V', "A"},
    {"FORECAST", 309, 3, 3, 3, 'V', "V A"},
    {"FTEST", 310, 2, 2, 2, 'V', "A"},
    {"INTERCEPT", 311, 2, 2, 2, 'V', "A"},
    {"PEARSON", 312, 2, 2, 2, 'V', "A"},
    {"RSQ", 313, 2, 2, 2, 'V', "A"},
    {"STEYX", 314, 2, 2, 2, 'V', "A"},
    {"SLOPE", 315, 2, 2, 2, 'V', "A"},
    {"TTEST", 316, 4, 4, 4, 'V', "A A V"},
    {"PROB", 317, -1, 3, 4, 'V', "A A V"},
    {"DEVSQ", 318, -1, 1, 30, 'V', "R"},
    {"GEOMEAN", 319, -1, 1, 30, 'V', "R"},
    {"HARMEAN", 320, -1, 1, 30, 'V', "R"},
    {"SUMSQ", 321, -1, 0, 30, 'V', "R"},
    {"KURT", 322, -1, 1, 30, 'V', "R"},
    {"SKEW", 323, -1, 1, 30, 'V', "R"},
    {"ZTEST", 324, -1, 2, 3, 'V', "R V"},
    {"LARGE", 325, 2, 2, 2, 'V', "R V"},
    {"SMALL", 326, 2, 2, 2, 'V', "R V"},
    {"QUARTILE", 327, 2, 2, 2, 'V', "R V"},
    {"PERCENTILE", 328, 2, 2, 2, 'V', "R V"},
    {"PERCENTRANK", 329, -1, 2, 3, 'V', "R V"},
    {"MODE", 330, -1, 1, 30, 'V', "A"},
    {"TRIMMEAN", 331, 2, 2, 2, 'V', "R V"},
    {"TINV", 332, 2, 2, 2, 'V', "V"},
    {"CONCATENATE", 336, -1, 0, 30, 'V', "V"},
    {"POWER", 337, 2, 2, 2, 'V', "V"},
    {"RADIANS", 342, 1, 1, 1, 'V', "V"},
    {"DEGREES", 343, 1, 1, 1, 'V', "V"},
    {"SUBTOTAL", 344, -1, 2, 30, 'V', "V R"},
    {"SUMIF", 345, -1, 2, 3, 'V', "R V R"},
    {"COUNTIF", 346, 2, 2, 2, 'V', "R V"},
    {"COUNTBLANK", 347, 1, 1, 1, 'V', "R"},
    {"ISPMT", 350, 4, 4, 4, 'V', "V"},
    {"DATEDIF", 351, 3, 3, 3, 'V', "V"},
    {"DATESTRING", 352, 1, 1, 1, 'V', "V"},
    {"NUMBERSTRING", 353, 2, 2, 2, 'V', "V"},
    {"ROMAN", 354, -1, 1, 2, 'V', "V"},
    {"GETPIVOTDATA", 358, -1, 2, 30, 'V', "V R V"},
    {"HYPERLINK", 359, -1, 1, 2, 'V', "V"},
    {"PHONETIC", 360, 1, 1, 1, 'V', "R"},
    {"AVERAGEA", 361, -1, 1, 30, 'V', "R"},
    {"MAXA", 362, -1, 1, 30, 'V', "R"},
    {"MINA", 363, -1, 1, 30, 'V', "R"},
    {"STDEVPA", 364, -1, 1, 30, 'V', "R"},
    {"VARPA", 365, -1, 1, 30, 'V', "R"},
    {"STDEVA", 366, -1, 1, 30, 'V', "R"},
    {"VARA", 367, -1, 1, 30, 'V', "R"},
    {"BAHTTEXT", 368, 1, 1, 1, 'V', "V"},
    {"<UDF>", 255, -1, 1, 31, 'R', "R V"},
};

const char *const UDFFunctionName = "<UDF>";

const QString IntersectionOperator = QStringLiteral(" ");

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
    {"%", PriorityPercent, 0x14},   {" ", PriorityIntersect, 0x0F},
};

constexpr quint8 ptgMissArg = 0x16;
constexpr quint8 ptgStr = 0x17;
constexpr quint8 ptgErr = 0x1C;
constexpr quint8 ptgBool = 0x1D;
// The reference error (a reference to nothing), without its class bits.
constexpr quint8 ptgRefErr = 0x0A;
constexpr quint8 ErrorRef = 0x17;
constexpr quint8 ErrorName = 0x1D;
constexpr quint8 ptgNum = 0x1F;
constexpr quint8 ptgMemFunc = 0x29;
constexpr int MaxStringLength = 255;
constexpr int MaxArguments = 30;

[[noreturn]] void BadFormula() { throw EXLSError(XLSBase::EXLS_BADFORMULA); }

// A refusal that says what in the formula cannot be compiled.
[[noreturn]] void BadFormula(const QString &why)
{
    throw EXLSError(XLSBase::EXLS_BADFORMULA, why);
}

// The error constants of the language and their codes in the format.
struct TErrorConstant {
    const char *Text;
    quint8 Code;
};
constexpr TErrorConstant ErrorConstants[] = {
    {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
    {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A},
};

// The error constant text starts with at from, or nullptr.
const TErrorConstant *ErrorConstantAt(const QString &text, qsizetype from)
{
    // Every one opens with "#": any other text is asked no further.
    if (from < 0 || from >= text.size() || text[from] != u'#')
        return nullptr;
    for (const TErrorConstant &e : ErrorConstants) {
        const QLatin1String name(e.Text);
        if (QStringView(text).mid(from, name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

// Whether text holds at from a reference to a deleted sheet ("#REF!A1",
// "#REF!$A$1:B2", whole rows "#REF!1:1"): the sheet part "#REF" and a
// reference after it, one operand rather than the error constant #REF! and
// a cell.
bool DeletedSheetReferenceAt(const QString &text, qsizetype from)
{
    const QStringView prefix = u"#REF!";
    const qsizetype next = from + prefix.size();
    return QStringView(text).mid(from, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0 &&
           next < text.size() && (text[next].isLetterOrNumber() || text[next] == u'$');
}

// The error constant that is the whole text, or nullptr.
const TErrorConstant *ErrorConstantOf(const QString &text)
{
    const TErrorConstant *e = ErrorConstantAt(text, 0);
    return e && qsizetype(std::strlen(e->Text)) == text.size() ? e : nullptr;
}

// The end of the string constant opening at from (the index of its closing
// quote), or -1 when it does not close.
qsizetype StringEnd(const QString &text, qsizetype from, QChar quote)
{
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;  // a doubled quote stands for one
            continue;
        }
        return i;
    }
    return -1;
}

// The text of a string constant, without its quotes.
QString StringConstantText(const QString &quoted)
{
    QString text = quoted.mid(1, quoted.size() - 2);
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (text.size() > MaxStringLength)
        throw EXLSError(XLSBase::EXLS_FMLASTRINGTOOLONG);
    return text;
}

// Whether text is the one character c; asked of every token, without
// measuring a literal.
bool IsChar(const QString &text, char16_t c)
{
    return text.size() == 1 && text[0].unicode() == c;
}

bool IsOperator(const TToken &t, const char *text)
{
    if (t.TokenType != ttOperator)
        return false;
    const QString &v = t.Value;
    qsizetype i = 0;
    for (; text[i]; ++i)
        if (i >= v.size() || v[i].unicode() != char16_t(uchar(text[i])))
            return false;
    return i == v.size();
}

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Where the mantissa of a number opening text ends: digits with an
// optional "." and digits after it, or "." and digits; 0 for none.
qsizetype MantissaEnd(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const qsizetype whole = i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    // "." alone is no mantissa.
    return whole == 0 && i <= 1 ? 0 : i;
}

// Whether text is a number of the formula language: a mantissa and an
// optional exponent ("e" or "E", an optional sign, digits). Every operand
// is asked, so this is a scan rather than a pattern match.
bool IsNumberText(QStringView text)
{
    qsizetype i = MantissaEnd(text);
    if (i == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype digits = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == digits)
            return false;
    }
    return i == text.size();
}

// A number in the formula language: digits with "." and an exponent.
bool ParseNumber(const QString &text, double &value)
{
    if (!IsNumberText(text))
        return false;
    // Up to 15 digits alone make a whole number a double holds exactly, as
    // the conversion below would give it.
    if (text.size() <= 15 && std::all_of(text.begin(), text.end(), IsDigit)) {
        qint64 whole = 0;
        for (const QChar c : text)
            whole = whole * 10 + (c.unicode() - u'0');
        value = double(whole);
        return true;
    }
    bool ok = false;
    value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        BadFormula();
    return true;
}

// A mantissa waiting for the sign of its exponent, as in "1E" of "1E+5".
bool IsMantissaWithExponentMark(QStringView text)
{
    const QStringView t = text.trimmed();
    return t.size() >= 2 && (t.back() == u'e' || t.back() == u'E') && MantissaEnd(t) == t.size() - 1;
}

// Text shaped like a cell or an area (A65537, IW1) that lies past the sheet.
bool PastTheSheet(const QString &place)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\$?[A-Za-z]{1,3}\\$?[0-9]+(:\\$?[A-Za-z]{1,3}\\$?[0-9]+)?$"));
    XLSRects::TRangeRect rect;
    return shape.match(place).hasMatch() && !XLSRects::ParseAreaRef(place, rect);
}

// The values of an array constant as the format stores them after the
// tokens: columns - 1 (one byte), rows - 1 (two bytes), then each value
// row by row with its kind byte. Columns are parted by columnSeparator and
// rows by rowSeparator; every row holds the same number of values, each a
// number (with an optional sign), a string, TRUE, FALSE or an error
// constant.
QByteArray ArrayConstantData(const QString &braced, QChar columnSeparator, QChar rowSeparator)
{
    const QString body = braced.mid(1, braced.size() - 2);
    std::vector<std::vector<QString>> rows(1);
    QString item;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && body[i] == u'"') {
            const qsizetype end = StringEnd(body, i, u'"');
            if (end < 0)
                BadFormula(QStringLiteral("the string in %1 does not end").arg(braced));
            item += body.mid(i, end - i + 1);
            i = end;
            continue;
        }
        if (i < body.size() && body[i] != columnSeparator && body[i] != rowSeparator) {
            item += body[i];
            continue;
        }
        rows.back().push_back(item.trimmed());
        item.clear();
        if (i < body.size() && body[i] == rowSeparator)
            rows.emplace_back();
    }
    const size_t columns = rows.front().size();
    if (columns > size_t(XLSBase::MaxColumn) + 1 || rows.size() > size_t(XLSBase::MaxRow) + 1)
        BadFormula(QStringLiteral("the array constant %1 is larger than a sheet").arg(braced));
    TEasyStream s;
    s.WriteByte(quint8(columns - 1));
    s.WriteWord(quint16(rows.size() - 1));
    for (const std::vector<QString> &row : rows) {
        if (row.size() != columns)
            BadFormula(QStringLiteral("the rows of the array constant %1 differ in length").arg(braced));
        for (const QString &value : row) {
            double number = 0;
            const bool negative = value.startsWith(u'-');
            const QString unsigned_ = negative || value.startsWith(u'+') ? value.mid(1).trimmed() : value;
            if (ParseNumber(unsigned_, number)) {
                s.WriteByte(0x01);
                const double v = negative ? -number : number;
                quint64 bits = 0;
                memcpy(&bits, &v, sizeof bits);
                s.WriteDWord(quint32(bits));
                s.WriteDWord(quint32(bits >> 32));
            } else if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
                const QString text = StringConstantText(value);
                s.WriteByte(0x02);
                s.WriteWord(quint16(text.size()));
                s.WriteByte(0x01);
                s.WriteBytes(XLSBase::WideToBytes(text));
            } else if (value.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
                       value.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
                s.WriteByte(0x04);
                s.WriteByte(value.compare(u"TRUE", Qt::CaseInsensitive) == 0 ? 1 : 0);
                s.WriteBytes(QByteArray(7, '\0'));
            } else if (const TErrorConstant *e = ErrorConstantOf(value.toUpper())) {
                s.WriteByte(0x10);
                s.WriteByte(e->Code);
                s.WriteBytes(QByteArray(7, '\0'));
            } else {
                BadFormula(QStringLiteral("\"%1\" in the array constant %2 is no number, string, "
                                          "truth value or error constant")
                               .arg(value, braced));
            }
        }
    }
    return s.Data();
}

}  // namespace

QString ErrorConstantText(quint8 code)
{
    for (const TErrorConstant &e : ErrorConstants)
        if (e.Code == code)
            return QString::fromLatin1(e.Text);
    return QString();
}

const TXLSOperatorRec *OperatorByText(const QString &text)
{
    // Every token is asked: told by its one or two characters, without
    // measuring the table's texts.
    if (text.isEmpty() || text.size() > 2)
        return nullptr;
    const char16_t first = text[0].unicode(), second = text.size() == 2 ? text[1].unicode() : 0;
    for (const TXLSOperatorRec &o : Operators)
        if (first == char16_t(o.Text[0]) &&
            (o.Text[1] ? text.size() == 2 && second == char16_t(o.Text[1]) : text.size() == 1))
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

bool IsAddinFunctionName(const QString &name)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *n :
             {"ACCRINT", "ACCRINTM", "AMORDEGRC", "AMORLINC", "BESSELI", "BESSELJ", "BESSELK", "BESSELY",
              "BIN2DEC", "BIN2HEX", "BIN2OCT", "COMPLEX", "CONVERT", "COUPDAYBS", "COUPDAYS", "COUPDAYSNC",
              "COUPNCD", "COUPNUM", "COUPPCD", "CUMIPMT", "CUMPRINC", "DEC2BIN", "DEC2HEX", "DEC2OCT",
              "DELTA", "DISC", "DOLLARDE", "DOLLARFR", "DURATION", "EDATE", "EFFECT", "EOMONTH", "ERF",
              "ERFC", "FACTDOUBLE", "FVSCHEDULE", "GCD", "GESTEP", "HEX2BIN", "HEX2DEC", "HEX2OCT", "IMABS",
              "IMAGINARY", "IMARGUMENT", "IMCONJUGATE", "IMCOS", "IMDIV", "IMEXP", "IMLN", "IMLOG10",
              "IMLOG2", "IMPOWER", "IMPRODUCT", "IMREAL", "IMSIN", "IMSQRT", "IMSUB", "IMSUM", "INTRATE",
              "ISEVEN", "ISODD", "LCM", "MDURATION", "MROUND", "MULTINOMIAL", "NETWORKDAYS", "NOMINAL",
              "OCT2BIN", "OCT2DEC", "OCT2HEX", "ODDFPRICE", "ODDFYIELD", "ODDLPRICE", "ODDLYIELD", "PRICE",
              "PRICEDISC", "PRICEMAT", "QUOTIENT", "RANDBETWEEN", "RECEIVED", "SERIESSUM", "SQRTPI",
              "TBILLEQ", "TBILLPRICE", "TBILLYIELD", "WEEKNUM", "WORKDAY", "XIRR", "XNPV", "YEARFRAC",
              "YIELD", "YIELDDISC", "YIELDMAT"})
            set.insert(QString::fromLatin1(n));
        return set;
    }();
    return names.contains(name.toUpper());
}

QString ArrayFormulaBody(const QString &formula)
{
    const QString text = formula.trimmed();
    if (text.size() < 3 || !text.startsWith(QLatin1String("{=")) || !text.endsWith(u'}'))
        return QString();
    return text.mid(2, text.size() - 3);
}

namespace {

// A sheet name that may stand in a reference without quotes.
bool BareSheetName(const QString &name)
{
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression cell(QStringLiteral("^[A-Za-z]{1,3}[0-9]+$|^[Rr][0-9]*[Cc]?[0-9]*$"));
    return bare.match(name).hasMatch() && !cell.match(name).hasMatch() &&
           name.compare(u"TRUE", Qt::CaseInsensitive) != 0 && name.compare(u"FALSE", Qt::CaseInsensitive) != 0;
}

QString SheetNameText(const QString &name, bool quoted)
{
    if (!quoted && BareSheetName(name))
        return name;
    QString inner = name;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

// One sheet name of a reference at at: quoted (with doubled quotes inside)
// or bare. Moves at past it; false when there is none.
bool ReadSheetName(const QString &text, qsizetype &at, QString &name, bool &quoted)
{
    name.clear();
    quoted = at < text.size() && text[at] == u'\'';
    if (quoted) {
        for (qsizetype i = at + 1; i < text.size(); ++i) {
            if (text[i] != u'\'') {
                name += text[i];
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == u'\'') {
                name += u'\'';
                ++i;
                continue;
            }
            at = i + 1;
            return !name.isEmpty();
        }
        return false;
    }
    static const QString stops = QStringLiteral("!:'\"()+-*/^&=<>,;{}% \u00A0[]#$");
    qsizetype i = at;
    while (i < text.size() && !stops.contains(text[i]))
        ++i;
    name = text.mid(at, i - at);
    at = i;
    return !name.isEmpty();
}

}  // namespace

QString RenameSheetInFormula(const QString &formula, const QString &oldName, const QString &newName,
                             const QStringList &sheetOrder)
{
    static const QRegularExpression reference(
        QStringLiteral("\\$?[A-Za-z]{1,3}\\$?[0-9]{1,5}(:\\$?[A-Za-z]{1,3}\\$?[0-9]{1,5})?"
                       "|\\$?[A-Za-z]{1,3}:\\$?[A-Za-z]{1,3}|\\$?[0-9]{1,5}:\\$?[0-9]{1,5}"));
    static const QRegularExpression ownName(QStringLiteral("[\\p{L}_\\\\][\\p{L}\\p{N}_.\\\\?]*"));
    static const QString before = QStringLiteral("(+-*/^&=<>,;{:% \u00A0");
    const auto same = [&oldName](const QString &name) {
        return name.compare(oldName, Qt::CaseInsensitive) == 0;
    };
    QString out;
    out.reserve(formula.size());
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar c = formula[i];
        if (c == u'"') {
            // A string constant, its doubled quotes included.
            qsizetype end = i + 1;
            while (end < formula.size() && !(formula[end] == u'"' &&
                                             (end + 1 >= formula.size() || formula[end + 1] != u'"')))
                end += formula[end] == u'"' ? 2 : 1;
            out += formula.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        const bool starts = i == 0 || before.contains(formula[i - 1]);
        qsizetype at = i;
        QString first, last;
        bool firstQuoted = false, lastQuoted = false;
        bool matched = starts && ReadSheetName(formula, at, first, firstQuoted);
        if (matched && at < formula.size() && formula[at] == u':') {
            ++at;
            matched = ReadSheetName(formula, at, last, lastQuoted);
        }
        matched = matched && at < formula.size() && formula[at] == u'!';
        if (!matched) {
            out += c;
            ++i;
            continue;
        }
        // One quoted part may hold the whole range.
        const bool together = firstQuoted && last.isEmpty() && first.contains(u':');
        if (together) {
            last = first.section(u':', 1);
            first = first.section(u':', 0, 0);
            lastQuoted = true;
        }
        const qsizetype bang = at;
        if (!same(first) && !same(last)) {
            out += formula.mid(i, bang + 1 - i);
            i = bang + 1;
            continue;
        }
        if (newName.isEmpty()) {
            const qsizetype from = sheetOrder.indexOf(first), to = sheetOrder.indexOf(last);
            const qsizetype gone = same(first) ? from : to;
            if (!last.isEmpty() && from >= 0 && to > from && gone >= 0) {
                // The range loses its end: it ends at the neighbour inside.
                if (same(first))
                    first = sheetOrder[from + 1];
                else
                    last = sheetOrder[to - 1];
                if (first == last)
                    last.clear();
            } else {
                const QRegularExpressionMatch m =
                    reference.match(formula, bang + 1, QRegularExpression::NormalMatch,
                                    QRegularExpression::AnchorAtOffsetMatchOption);
                // A reference keeps its cells behind the deleted sheet
                // ("#REF!A1"), which is saved as a reference error; the
                // sheet's own name (Gone!Loc) goes with it: #REF!.
                const QRegularExpressionMatch n =
                    m.hasMatch() ? m
                                 : ownName.match(formula, bang + 1, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchorAtOffsetMatchOption);
                out += QStringLiteral("#REF!") + (m.hasMatch() ? m.captured() : QString());
                i = bang + 1 + (n.hasMatch() ? n.capturedLength() : 0);
                continue;
            }
        } else {
            if (same(first))
                first = newName;
            if (same(last))
                last = newName;
        }
        if (together || (firstQuoted && last.isEmpty() && !BareSheetName(first)))
            out += SheetNameText(last.isEmpty() ? first : first + u':' + last, true);
        else
            out += SheetNameText(first, firstQuoted) +
                   (last.isEmpty() ? QString() : u':' + SheetNameText(last, lastQuoted));
        out += u'!';
        i = bang + 1;
    }
    return out;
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
    MarkUnions();
    CheckOrder();
    ToPostfix();
    MeasureSubtrees();
}

namespace {

// Where an operand text holds a blank between two references (the
// intersection A1:B3 B2:C4): the first blank of that run, or -1. Blanks in
// quotes, in array constants and next to ":" part nothing.
qsizetype IntersectionBlank(const QString &text)
{
    if (text.startsWith(u'"') || text.startsWith(u'{'))
        return -1;
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\'')
            quoted = !quoted;
        if (quoted || i == 0 || text[i] != u' ' || text[i - 1] == u' ' || text[i - 1] == u':')
            continue;
        qsizetype next = i;
        while (next < text.size() && text[next] == u' ')
            ++next;
        // A blank inside a sheet name written without quotes
        // (Sheet1:My Sheet!A1) follows no reference.
        const QString place = text.left(i).section(u'!', -1);
        XLSRects::TRangeRect rect;
        if (next < text.size() && text[next] != u':' &&
            (XLSRects::ParseAreaRef(place, rect) || XLSRects::ParseLineRef(place, rect)))
            return i;
    }
    return -1;
}

bool IsReferenceOperand(const TToken &t)
{
    switch (t.TokenSubtype) {
    case tstCell: case tstArea: case tst3dCell: case tst3dCellMsheet: case tst3dArea:
    case tstName: case tstExternal3dCell: case tstExternal3dArea: case tstDeleted3dCell:
    case tstDeleted3dArea: case tstUnknownName:
        return t.TokenType == ttOperand;
    default:
        return false;
    }
}

}  // namespace

void TRPNParser::Emit(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return;
    // Only a text with a blank inside can be an intersection.
    if (text != IntersectionOperator && text.contains(u' ')) {
        if (const qsizetype blank = IntersectionBlank(text.toString()); blank > 0) {
            Emit(text.left(blank));
            TToken op;
            op.Value = IntersectionOperator;
            if (OnParseToken)
                OnParseToken(op, &FInput.back());
            FInput.push_back(std::move(op));
            Emit(text.mid(blank));
            return;
        }
    }
    // Made in place and classified there: a token that is refused raises,
    // and the parse is given up with what it holds.
    TToken &t = FInput.emplace_back();
    t.Value = text.toString();
    if (OnParseToken)
        OnParseToken(t, FInput.size() >= 2 ? &FInput[FInput.size() - 2] : nullptr);
}

void TRPNParser::Tokenize()
{
    const QString &s = FExpression;
    // The operand being read: a buffer of its own, kept between formulas,
    // from which each token takes a copy of its text.
    QString &current = FOperand;
    current.resize(0);
    current.reserve(s.size());
    bool inString = false, inName = false;
    // The separators among the first 128 characters, asked of every
    // character; the others are looked for in the list.
    bool asciiSeparator[128] = {};
    for (const QChar sep : FSeparators)
        if (sep.unicode() < 128)
            asciiSeparator[sep.unicode()] = true;
    const auto isSeparator = [&](QChar c) {
        return c.unicode() < 128 ? asciiSeparator[c.unicode()] : FSeparators.contains(c);
    };
    // The next character that is not a blank, or U+0000 at the end.
    auto nextNonBlank = [&s](qsizetype i) {
        while (i < s.size() && s[i] == u' ')
            ++i;
        return i < s.size() ? s[i] : QChar();
    };

    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inString || inName || !isSeparator(c)) {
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
                    current.resize(0);
                }
            } else if (c == NameQuote && !inString) {
                current += c;
                inName = !inName;
            } else if (c == u':' && !inString && !inName && QStringView(current).trimmed().isEmpty()) {
                Emit(u":");
                current.resize(0);
            } else if (c == u'#' && !inString && !inName && QStringView(current).trimmed().isEmpty() &&
                       ErrorConstantAt(s, i) && !DeletedSheetReferenceAt(s, i)) {
                // An error constant holds separators ("/" of #DIV/0!).
                const QString text = QString::fromLatin1(ErrorConstantAt(s, i)->Text);
                Emit(text);
                i += text.size() - 1;
            } else if (c == u'{' && !inString && !inName && QStringView(current).trimmed().isEmpty()) {
                // An array constant is one operand up to its closing brace.
                qsizetype end = i + 1;
                while (end < s.size() && s[end] != u'}') {
                    if (s[end] == FStringQuote) {
                        end = StringEnd(s, end, FStringQuote);
                        if (end < 0)
                            break;
                    }
                    ++end;
                }
                if (end < 0 || end >= s.size())
                    BadFormula(QStringLiteral("the array constant %1 does not end").arg(s.mid(i)));
                Emit(QStringView(s).sliced(i, end - i + 1));
                i = end;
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
        current.resize(0);
        QStringView separator = QStringView(s).sliced(i, 1);
        if (i + 1 < s.size()) {
            const QStringView pair = QStringView(s).sliced(i, 2);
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
    // A call of a name, or a function name without a call: what is
    // rewritten below. A formula without either stays as it is.
    const auto rewritten = [this](size_t i) {
        const TToken &t = FInput[i];
        const bool call = i + 1 < FInput.size() && IsOperator(FInput[i + 1], "(");
        if (t.TokenType == ttFunction)
            return !call;
        return t.TokenType == ttOperand && call &&
               (t.TokenSubtype == tstExternalName || t.TokenSubtype == tstUnknownName ||
                (t.TokenSubtype == tstName && XLSLinkTable::IsNewerFunctionName(t.Value)));
    };
    size_t first = 0;
    while (first < FInput.size() && !rewritten(first))
        ++first;
    if (first == FInput.size())
        return;
    std::vector<TToken> out;
    out.reserve(FInput.size());
    for (size_t i = 0; i < FInput.size(); ++i) {
        TToken &t = FInput[i];
        const bool call = i + 1 < FInput.size() && IsOperator(FInput[i + 1], "(");
        if (t.TokenType == ttFunction && !call) {
            // A function name must be followed by its arguments, unless it
            // is also a defined name.
            if (!OnBareFunctionName)
                BadFormula();
            TToken operand = t;
            operand.TokenType = ttOperand;
            OnBareFunctionName(operand, nullptr);
            out.push_back(operand);
            continue;
        }
        // A name that stands for a function newer than the table is called
        // as one, as an add-in's name is.
        const bool name = t.TokenSubtype == tstExternalName || t.TokenSubtype == tstUnknownName ||
                          (t.TokenSubtype == tstName && XLSLinkTable::IsNewerFunctionName(t.Value));
        if (t.TokenType != ttOperand || !name || !call) {
            out.push_back(std::move(t));  // the input is replaced below
            continue;
        }
        // NAME(args) becomes <UDF>(NAME, args).
        if (OnUserFunction)
            OnUserFunction(FInput[i], nullptr);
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

void TRPNParser::MarkUnions()
{
    // For each open parenthesis: whether it holds a call's arguments.
    std::vector<bool> calls;
    for (size_t i = 0; i < FInput.size(); ++i) {
        TToken &t = FInput[i];
        if (IsOperator(t, "(")) {
            calls.push_back(i > 0 && FInput[i - 1].TokenType == ttFunction);
        } else if (IsOperator(t, ")")) {
            if (!calls.empty())
                calls.pop_back();
        } else if (t.TokenType == ttArgSeparator && !calls.empty() && !calls.back()) {
            // Only references are joined: a constant beside the separator
            // (or an argument left out) makes no union.
            const auto constant = [](const TToken &n) {
                return n.TokenType == ttOperand && !IsReferenceOperand(n);
            };
            if (i == 0 || i + 1 >= FInput.size() || constant(FInput[i - 1]) || constant(FInput[i + 1]))
                BadFormula(QStringLiteral("the union (\"%1\" inside parentheses) joins references only")
                               .arg(ListSeparator));
            t.TokenType = ttOperator;
            t.TokenSubtype = tstUnionOperator;
            t.Priority = PriorityUnion;
        }
    }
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
            if (IsChar(t.Value, u'(')) {
                after = true;
            } else if (IsChar(t.Value, u')')) {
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
            } else if (t.Value == IntersectionOperator &&
                       (i == 0 || i + 1 >= FInput.size() || !IsReferenceOperand(FInput[i - 1]) ||
                        !IsReferenceOperand(FInput[i + 1]))) {
                BadFormula(QStringLiteral("the intersection (a blank) stands between references only"));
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
    // The stacks are kept between formulas, so that their room is made once.
    std::vector<TToken> &operators = FOperators;
    std::vector<TToken> &functions = FFunctions;
    operators.clear();
    functions.clear();
    auto markArgs = [&functions] {
        if (!functions.empty())
            functions.back().HaveArgs = true;
    };
    // Moves operators to the output down to the nearest "(", which stays;
    // false when there is none.
    auto unwindToOpen = [&]() {
        while (!operators.empty() && !IsOperator(operators.back(), "(")) {
            FOutput.push_back(std::move(operators.back()));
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
            functions.push_back(std::move(t));
            break;
        case ttOperand:
            FOutput.push_back(std::move(t));
            markArgs();
            break;
        case ttArgSeparator:
            if (functions.empty() || !unwindToOpen())
                BadFormula();
            ++functions.back().ArgCounter;
            break;
        case ttOperator:
            if (IsChar(t.Value, u'(')) {
                operators.push_back(std::move(t));
                if (!functions.empty())
                    ++functions.back().BraceCounter;
            } else if (IsChar(t.Value, u')')) {
                if (!unwindToOpen())
                    BadFormula();
                operators.pop_back();
                if (!functions.empty() && --functions.back().BraceCounter == 0) {
                    FOutput.push_back(std::move(functions.back()));
                    functions.pop_back();
                } else {
                    FOutput.push_back(std::move(t));
                }
            } else if (t.TokenSubtype == tstPrefixOperator) {
                operators.push_back(std::move(t));
            } else {
                while (!operators.empty() && operators.back().Priority >= t.Priority) {
                    FOutput.push_back(std::move(operators.back()));
                    operators.pop_back();
                }
                if (t.TokenSubtype == tstPostfixOperator)
                    FOutput.push_back(std::move(t));
                else
                    operators.push_back(std::move(t));
            }
            break;
        }
    }
    while (!operators.empty()) {
        if (IsOperator(operators.back(), "("))
            BadFormula();
        FOutput.push_back(std::move(operators.back()));
        operators.pop_back();
    }
    if (!functions.empty())
        BadFormula();
}

int TRPNParser::Arity(const TToken &t)
{
    if (t.TokenType == ttFunction)
        return t.HaveArgs ? t.ArgCounter + 1 : 0;
    if (t.TokenType == ttOperator)
        return (t.TokenSubtype == tstPrefixOperator || t.TokenSubtype == tstPostfixOperator ||
                IsChar(t.Value, u')'))
                   ? 1
                   : 2;
    return 0;
}

void TRPNParser::MeasureSubtrees()
{
    std::vector<int> &sizes = FSizes;
    sizes.clear();
    for (TToken &t : FOutput) {
        const int arity = Arity(t);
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
    for (size_t i = 0; i < FOutput.size(); ++i) {
        const bool unionOperator = FOutput[i].TokenSubtype == tstUnionOperator;
        if (IsOperator(FOutput[i], ":") || FOutput[i].Value == IntersectionOperator || unionOperator)
            for (size_t k = i + 1 - size_t(FOutput[i].SubtreeTokens); k < i; ++k)
                FOutput[k].RefRequired = true;
        // A union is a reference itself: the header before its operands
        // covers it too.
        if (unionOperator)
            FOutput[i].RefRequired = true;
    }
}

// --------------------------------------------------------------- compiler

TXLSFormulaParser::TXLSFormulaParser(TXLSLinkTable *ALinkTable, QChar AListSeparator)
    // Room for a bucket per function: every operand's text is looked up.
    : FFunctionNames(std::make_unique<XLSHash::THashedStringList>(1024)), FLinkTable(ALinkTable)
{
    FRPNParser.ListSeparator = AListSeparator;
    for (const TXLSFunctionRec &f : FunctionTable)
        FFunctionNames->Add(QByteArray(f.Name));
    for (const char *op : OperatorTable)
        if (QLatin1String(op) != QLatin1String(":"))
            FSeparators += QLatin1String(op);
    FSeparators += AListSeparator;
    FRPNParser.OnParseToken = [this](TToken &token, const TToken *previous) {
        ClassifyToken(token, previous);
    };
    FRPNParser.OnUserFunction = [this](TToken &token, const TToken *) {
        // A call of an add-in function: a known one, or one of the
        // workbook's own; another name is no function at all.
        if (!FAddinFunctions || IsAddinFunctionName(token.Value) ||
            FAddinFunctions->contains(token.Value.toUpper()) || token.TokenSubtype == tstName)
            return;
        const auto *link = std::get_if<TXLSLinkParameters>(&token.Data);
        if (link && link->ExternSheetIndex < FLinkTable->ItemsCount()) {
            const auto *document =
                FLinkTable->GetDocument(FLinkTable->GetItem(link->ExternSheetIndex).DocumentIndex);
            if (document && !document->IsAddin())
                return;  // a function of another workbook
        }
        BadFormula(QStringLiteral("%1 is no function").arg(token.Value));
    };
    FRPNParser.OnBareFunctionName = [this](TToken &token, const TToken *) {
        const XLSLinkTable::TXLSLinkDocument *local = FLinkTable ? FLinkTable->LocalDocument() : nullptr;
        if (local && local->GetNameIndex(token.Value, FSheet) != XLSLinkTable::NoIndex) {
            ClassifyReference(token);
        } else if (FAddinFunctions) {
            token.TokenSubtype = tstUnknownName;  // a name the workbook does not hold
        } else {
            BadFormula(QStringLiteral("the function %1 has no arguments").arg(token.Value));
        }
    };
}

TXLSFormulaParser::~TXLSFormulaParser() = default;

qint64 TXLSFormulaParser::FunctionIndex(const QString &name) const
{
    // Every operand is asked. A name in ASCII is upper-cased on the stack;
    // any other goes the long way, as upper case maps some letters outside
    // ASCII onto ASCII ones.
    char upper[32];
    if (name.size() <= qsizetype(sizeof upper)) {
        qsizetype i = 0;
        for (; i < name.size() && name[i].unicode() < 0x80; ++i) {
            const char c = char(name[i].unicode());
            upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        if (i == name.size())
            return FFunctionNames->IndexByKey(QByteArray::fromRawData(upper, i));
    }
    return FFunctionNames->IndexByKey(name.toUpper().toLatin1());
}

QByteArray TXLSFormulaParser::Parse(const QString &AFormula)
{
    FSharedFormulaParse = FNameFormula = false;
    FBaseRow = FBaseColumn = 0;
    return CompileFormula(AFormula);
}

QByteArray TXLSFormulaParser::ParseForSharedFormula(const QString &AFormula, int ABaseRow,
                                                    int ABaseColumn)
{
    FSharedFormulaParse = true;
    FNameFormula = false;
    FBaseRow = ABaseRow;
    FBaseColumn = ABaseColumn;
    return CompileFormula(AFormula);
}

QByteArray TXLSFormulaParser::ParseForName(const QString &AFormula)
{
    FSharedFormulaParse = false;
    FNameFormula = true;
    FBaseRow = FBaseColumn = 0;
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
        FExtraData.clear();
        QString why = e.Message();
        if (e.ErrorCode() == XLSBase::EXLS_BADFORMULA && why == XLSBase::XLSErrorMessage(e.ErrorCode()))
            why.clear();
        const QString what = why.isEmpty() ? AFormula : AFormula + QStringLiteral(": ") + why;
        throw EXLSError::CreateWithText(XLSBase::EXLS_BADFORMULA, what);
    }
}

QByteArray TXLSFormulaParser::CompileTokens()
{
    FExtraData.clear();
    QString text = FFormula.trimmed();
    if (text.startsWith(u'='))
        text.remove(0, 1);
    if (text.trimmed().isEmpty())
        return QByteArray();
    FRPNParser.Parse(text, FSeparators, u'"');

    const qint64 n = FRPNParser.OutTokensCount();
    if (n > 0) {
        // A lone reference keeps the class it always had (a cell a value,
        // an area or name a reference); anything else gives a value.
        const TToken &root = FRPNParser.OutToken(n - 1);
        const bool valueCell = root.TokenSubtype == tstCell || root.TokenSubtype == tst3dCell ||
                               root.TokenSubtype == tstExternal3dCell || root.TokenSubtype == tstDeleted3dCell;
        AssignClasses(n - 1, root.TokenType != ttOperand || valueCell ? 'V' : 'R', false);
    }
    // The bytes of every token one after another, and where each ends.
    TEasyStream bytes;
    bytes.Reserve(8 * n + 16);
    std::vector<qint64> ends(size_t(std::max<qint64>(n, 0)));
    for (qint64 i = 0; i < n; ++i) {
        const TToken &t = FRPNParser.OutToken(i);
        TokenBytes(t, bytes);
        ends[size_t(i)] = bytes.Size();
        // The values of array constants follow the tokens, in their order.
        if (t.TokenSubtype == tstArray)
            FExtraData += std::get<QByteArray>(t.Data);
    }
    // The bytes of tokens first up to last.
    const auto tokens = [&](qint64 first, qint64 last) {
        const qint64 from = first > 0 ? ends[size_t(first - 1)] : 0;
        return QByteArrayView(bytes.Data()).sliced(from, ends[size_t(last)] - from);
    };

    // A run of reference-class tokens followed by another token is announced
    // by a PtgMemFunc header with the run's size.
    QByteArray result;
    if (n > 0)
        result.reserve(bytes.Size() + 3 * n);
    for (qint64 i = 0; i < n;) {
        if (!FRPNParser.OutToken(i).RefRequired) {
            result.append(tokens(i, i));
            ++i;
            continue;
        }
        qint64 k = i;
        while (k < n && FRPNParser.OutToken(k).RefRequired)
            ++k;
        const QByteArrayView run = tokens(i, k - 1);
        if (k < n) {
            const quint16 size = quint16(run.size());
            result.append(char(ptgMemFunc)).append(char(size & 0xFF)).append(char(size >> 8));
        }
        result.append(run);
        i = k;
    }
    FRPNParser.Clear();
    return result;
}

namespace {

// The class of argument index of a function: its list names one class per
// argument, letters one blank apart, the last holding for the rest; a
// function without a list takes values.
char ArgumentClass(const TXLSFunctionRec &f, int index)
{
    const qsizetype count = (qsizetype(std::strlen(f.ArgClasses)) + 1) / 2;
    return count == 0 ? 'V' : f.ArgClasses[2 * std::min<qsizetype>(index, count - 1)];
}

quint8 ClassBits(char cls)
{
    return cls == 'R' ? 0x20 : cls == 'A' ? 0x60 : 0x40;
}

}  // namespace

void TXLSFormulaParser::AssignClasses(qint64 index, char expected, bool forceArray)
{
    TToken &t = FRPNParser.OutToken(index);
    // Operands of ":" are references, whatever stands around them.
    if (t.RefRequired)
        expected = 'R';
    // Inside an array argument a value is an array.
    const char valueClass = expected == 'A' || forceArray ? 'A' : 'V';
    const int arity = TRPNParser::Arity(t);
    const TXLSFunctionRec *function = nullptr;
    switch (t.TokenType) {
    case ttOperand:
        t.TokenClass = ClassBits(expected == 'R' ? 'R' : valueClass);
        break;
    case ttFunction: {
        const qint64 at = FunctionIndex(t.Value);
        if (at >= 0)
            function = &FunctionTable[at];
        // A function gives a reference only where one is asked for and it
        // returns one.
        const bool reference = expected == 'R' && function && function->ReturnClass == 'R';
        t.TokenClass = ClassBits(reference ? 'R' : valueClass);
        break;
    }
    default:
        break;
    }
    // The operands, last first: each subexpression ends just before the
    // one after it.
    qint64 end = index - 1;
    for (int k = arity - 1; k >= 0 && end >= 0; --k) {
        const TToken &child = FRPNParser.OutToken(end);
        if (function) {
            char cls = ArgumentClass(*function, k);
            // IF and CHOOSE hand one of their reference arguments on as
            // their result: it takes the class their own place asks.
            if (cls == 'R' && (function->Code == 1 || function->Code == 100))
                cls = expected == 'R' ? 'R' : valueClass;
            AssignClasses(end, cls, cls == 'A' || (cls == 'V' && (forceArray || expected == 'A')));
        } else if (t.TokenType == ttOperator && IsChar(t.Value, u')')) {
            AssignClasses(end, expected, forceArray);  // parentheses change nothing
        } else if (t.TokenType == ttOperator && (IsChar(t.Value, u':') || t.Value == IntersectionOperator ||
                                                 t.TokenSubtype == tstUnionOperator)) {
            AssignClasses(end, 'R', false);
        } else {
            AssignClasses(end, valueClass, forceArray);
        }
        end -= child.SubtreeTokens;
    }
}

void TXLSFormulaParser::ClassifyToken(TToken &token, const TToken *previous)
{
    const QString &v = token.Value;
    if (v.size() == 1 && v.front() == FRPNParser.ListSeparator) {
        token.TokenType = ttArgSeparator;
        return;
    }
    if (const TXLSOperatorRec *op = OperatorByText(v)) {
        token.TokenType = ttOperator;
        token.Priority = op->Priority;
        if (IsChar(v, u'%')) {
            token.TokenSubtype = tstPostfixOperator;
        } else if (IsChar(v, u'+') || IsChar(v, u'-')) {
            // A sign where an operand is due is a unary operator.
            const bool operandDue =
                !previous || previous->TokenType == ttArgSeparator ||
                previous->TokenType == ttFunction ||
                (previous->TokenType == ttOperator && !IsChar(previous->Value, u')') &&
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
    if (const TErrorConstant *e = ErrorConstantOf(v)) {
        token.TokenSubtype = tstError;
        token.Data = e->Code;
        return;
    }
    if (v.startsWith(u'{') && v.endsWith(u'}')) {
        const QChar columns = FRPNParser.ListSeparator;
        token.TokenSubtype = tstArray;
        token.Data = ArrayConstantData(v, columns, columns == u';' ? u'|' : u';');
        return;
    }
    if (FunctionIndex(v) >= 0) {
        token.TokenType = ttFunction;
        return;
    }
    ClassifyReference(token);
}

void TXLSFormulaParser::ClassifyReference(TToken &token)
{
    const QString &v = token.Value;
    TXLSLinkParameters link;
    link.LinkText = v;
    // Text shaped like a reference past the sheet (IW1) is a name of the
    // workbook when it has one of that text, as the format reads it;
    // otherwise it is refused before it could become a name of nothing.
    const bool workbookName = !v.contains(u'!') && FLinkTable &&
                              FLinkTable->LocalDocument()->GetNameIndex(v, FSheet) != XLSLinkTable::NoIndex;
    if (!workbookName && PastTheSheet(v.mid(v.lastIndexOf(u'!') + 1)))
        BadFormula(WhyNotResolved(v));
    // A function newer than the table (_xlfn.IFERROR): called through a
    // name of the workbook that stands for it, made when missing.
    if (!workbookName && FLinkTable && XLSLinkTable::IsNewerFunctionName(v)) {
        const quint16 i = FLinkTable->FunctionNameIndex(v);
        if (i == XLSLinkTable::NoIndex)
            BadFormula(WhyNotResolved(v));
        link.LinkType = XLSLinkTable::tlName;
        link.NameIndex = quint16(i + 1);
        token.TokenSubtype = tstName;
        token.Data = link;
        return;
    }
    // A name the workbook does not hold: #NAME? (a call of it is refused
    // as no function). One it holds, found above, is no such name.
    if (!workbookName && FAddinFunctions && FLinkTable && !IsAddinFunctionName(v) &&
        !FAddinFunctions->contains(v.toUpper()) && FLinkTable->NamesNoDefinedName(v, FSheet)) {
        token.TokenSubtype = tstUnknownName;
        return;
    }
    if (!FLinkTable || !FLinkTable->ParseLinkText(link, FSheet))
        BadFormula(WhyNotResolved(v));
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
    case tlDeleted3dRef: token.TokenSubtype = tstDeleted3dCell; break;
    case tlDeleted3dRect: token.TokenSubtype = tstDeleted3dArea; break;
    default: BadFormula();
    }
    token.Data = link;
}

QString TXLSFormulaParser::WhyNotResolved(const QString &text) const
{
    const qsizetype bang = text.lastIndexOf(u'!');
    const QString sheet = bang > 0 ? text.left(bang) : QString();
    const QString place = text.mid(bang + 1);
    XLSRects::TRangeRect rect;
    const bool reference = XLSRects::ParseAreaRef(place, rect) || XLSRects::ParseLineRef(place, rect);
    if (PastTheSheet(place))
        return QStringLiteral("%1 lies past the sheet (rows 1..%2, columns A..%3) and names nothing")
            .arg(text, QString::number(XLSBase::MaxRow + 1), XLSRects::ColumnToLetters(XLSBase::MaxColumn));
    if (!sheet.isEmpty() && reference)
        return QStringLiteral("%1 names no sheet of this workbook").arg(text);
    static const QRegularExpression intersection(QStringLiteral("\\S\\s+\\S"));
    if (intersection.match(text).hasMatch())
        return QStringLiteral("\"%1\": the intersection operator (a blank between references) "
                              "is not supported")
            .arg(text);
    const qsizetype colon = place.lastIndexOf(u':');
    if (colon >= 0 && FFunctionNames->IndexByKey(place.mid(colon + 1).trimmed().toUpper().toLatin1()) >= 0)
        return QStringLiteral("\"%1\": a range up to a function call is not supported").arg(text);
    return QStringLiteral("\"%1\" is no reference, name, function or constant").arg(text);
}

void TXLSFormulaParser::TokenBytes(const TToken &token, TEasyStream &s) const
{
    switch (token.TokenType) {
    case ttArgSeparator:
        BadFormula();
    case ttFunction: {
        const qint64 index = FunctionIndex(token.Value);
        if (index < 0)
            throw EXLSError::CreateFmt(XLSBase::EXLS_BADFORMULAFUNCTION, token.Value);
        const TXLSFunctionRec &f = FunctionTable[index];
        const int args = token.HaveArgs ? token.ArgCounter + 1 : 0;
        // An add-in call carries its name as a first argument.
        const int userArgs = f.Code == UDFFunctionCode ? args - 1 : args;
        if (userArgs > MaxArguments || args < f.MinArgs || args > f.MaxArgs)
            throw EXLSError::CreateFmt(
                XLSBase::EXLS_BADFORMULAFUNCTION,
                QStringLiteral("%1 with %2 arguments").arg(token.Value, QString::number(userArgs)));
        // A function of a fixed count is written without it.
        const quint8 cls = token.TokenClass;
        if (f.ArgsCount >= 0) {
            s.WriteByte(cls | 0x01);
        } else {
            s.WriteByte(cls | 0x02);
            s.WriteByte(quint8(args));
        }
        s.WriteWord(f.Code);
        return;
    }
    case ttOperator: {
        if (token.TokenSubtype == tstPrefixOperator) {
            s.WriteByte(IsChar(token.Value, u'-') ? ptgUminus : ptgUplus);
        } else if (token.TokenSubtype == tstUnionOperator) {
            s.WriteByte(ptgUnion);
        } else {
            const TXLSOperatorRec *op = OperatorByText(token.Value);
            if (!op || op->Ptg == 0)
                BadFormula();
            s.WriteByte(op->Ptg);
        }
        return;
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
        return;
    }
    case tstString: {
        const QString text = StringConstantText(token.Value);
        s.WriteByte(ptgStr);
        s.WriteByte(quint8(text.size()));
        s.WriteByte(0x01);
        s.WriteBytes(XLSBase::WideToBytes(text));
        return;
    }
    case tstBoolean:
        s.WriteByte(ptgBool);
        s.WriteByte(std::get<quint8>(token.Data));
        return;
    case tstMissingArg:
        s.WriteByte(ptgMissArg);
        return;
    case tstError:
        // #REF! of a cell's formula is the reference error, which other
        // programs read as #REF! where an error constant reads as nothing;
        // a name's formula may not hold it.
        if (std::get<quint8>(token.Data) == ErrorRef && !FNameFormula) {
            s.WriteByte(quint8(ptgRefErr | (token.TokenClass ? token.TokenClass : 0x40)));
            s.WriteDWord(0);
            return;
        }
        s.WriteByte(ptgErr);
        s.WriteByte(std::get<quint8>(token.Data));
        return;
    case tstUnknownName:
        s.WriteByte(ptgErr);
        s.WriteByte(ErrorName);
        return;
    case tstArray:
        // Where a reference is asked for, an array constant is an array.
        s.WriteByte(token.TokenClass == 0x20 ? 0x60 : token.TokenClass);
        s.WriteBytes(QByteArray(7, '\0'));
        return;
    default:
        ReferenceBytes(token, s);
    }
}

void TXLSFormulaParser::ReferenceBytes(const TToken &token, TEasyStream &s) const
{
    const TXLSLinkParameters &l = std::get<TXLSLinkParameters>(token.Data);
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
    // The token number with the class its place asks for.
    auto ptg = [&](quint8 base) { return quint8(base | token.TokenClass); };

    switch (token.TokenSubtype) {
    case tstCell:
        if (shared && cellRelative)
            writeCell(ptg(0x0C), true);
        else
            writeCell(ptg(0x04), false);
        break;
    case tstArea:
        if (oneCell) {
            writeCell(ptg(shared && cellRelative ? 0x0C : 0x04), shared && cellRelative);
        } else {
            s.WriteByte(ptg(shared && areaRelative ? 0x0D : 0x05));
            writeArea(shared && areaRelative);
        }
        break;
    case tst3dCell:
    case tstExternal3dCell:
    case tst3dCellMsheet:
        // A reference over several sheets is no single value.
        s.WriteByte(token.TokenSubtype == tst3dCellMsheet ? 0x3A : ptg(0x1A));
        s.WriteWord(l.ExternSheetIndex);
        writeCorner(false);
        break;
    case tst3dArea:
    case tstExternal3dArea:
        s.WriteByte(ptg(0x1B));
        s.WriteWord(l.ExternSheetIndex);
        writeArea(false);
        break;
    case tstDeleted3dCell:
    case tstDeleted3dArea:
        // The reference-error token of a deleted sheet, which other
        // programs read as #REF!; the bytes the format leaves unused after
        // the item keep the reference for our reader.
        s.WriteByte(ptg(token.TokenSubtype == tstDeleted3dCell ? 0x1C : 0x1D));
        s.WriteWord(l.ExternSheetIndex);
        if (token.TokenSubtype == tstDeleted3dCell)
            writeCorner(false);
        else
            writeArea(false);
        break;
    case tstName:
        s.WriteByte(ptg(0x03));
        s.WriteWord(l.NameIndex);
        s.WriteWord(0);
        break;
    case tstExternalName:
        s.WriteByte(ptg(0x19));
        s.WriteWord(l.ExternSheetIndex);
        s.WriteWord(l.NameIndex);
        s.WriteWord(0);
        break;
    default:
        BadFormula();
    }
}

}  // namespace XLSFormula

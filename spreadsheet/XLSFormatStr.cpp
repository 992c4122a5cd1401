/*
 * Turns cell values into display text the way a number format string describes. A fixed list of
 * built-in formats and the per-workbook TFormatStrings table map format numbers to format strings,
 * and FormatStringKind sorts a string into general, text, date, integer or double.
 * FormatSettingsFromLocale reads separators, date and time layouts, currency placement and month
 * and day names from a QLocale into TFormatSettings, which every renderer takes. FormatValueAsText
 * picks the pattern, taken from the string or from the built-in number as made local by
 * BuiltInDisplayFormat, and passes numbers to FormatNumberValue and dates to FormatDateValue.
 */
#include "XLSFormatStr.h"

#include "Day_count.h"
#include "XLSBase.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <cmath>

namespace XLSFormatStr {

// ------------------------------------------------------------ the list

const QList<TNumberFormat> &BuiltInFormats()
{
    // The list is not in number order, so a format's position differs from its number;
    // BuiltInFormatPosition finds it by number.
    static const QList<TNumberFormat> formats = {
        {0, QStringLiteral("General")},
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {5, QStringLiteral("($#,##0_);($#,##0)")},
        {6, QStringLiteral("($#,##0_);[Red]($#,##0)")},
        {7, QStringLiteral("($#,##0.00_);($#,##0.00)")},
        {8, QStringLiteral("($#,##0.00_);[Red]($#,##0.00)")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?" "?/?" "?")},  // split: no trigraph
        {14, QStringLiteral("mm/dd/yy")},
        {15, QStringLiteral("dd-mmm-yy")},
        {16, QStringLiteral("dd-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("mm/dd/yy h:mm")},
        {42, QStringLiteral("_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)")},
        {41, QStringLiteral("_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)")},
        {44, QStringLiteral("_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)")},
        {43, QStringLiteral("_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)")},
        {4, QStringLiteral("#,##0.00")},
        {37, QStringLiteral("(#,##0_);(#,##0)")},
        {38, QStringLiteral("(#,##0_);[Red](#,##0)")},
        {39, QStringLiteral("(#,##0.00_);(#,##0.00)")},
        {40, QStringLiteral("(#,##0.00_);[Red](#,##0.00)")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return formats;
}

// A linear scan over the built-in list; a number that is not built in gives -1.
int BuiltInFormatPosition(int ifmt)
{
    const QList<TNumberFormat> &f = BuiltInFormats();
    for (int i = 0; i < f.size(); ++i) {
        if (f.at(i).ifmt == ifmt)
            return i;
    }
    return -1;
}

// Afterwards FMaxIfmt is at least 49, the highest built-in number, so AddFormat's first number is
// still held at 164.
TFormatStrings::TFormatStrings() : FItems(BuiltInFormats())
{
    // Read through a const view: the list stays shared with the built-in
    // one until a format is added.
    for (const TNumberFormat &f : std::as_const(FItems))
        FMaxIfmt = std::max(FMaxIfmt, f.ifmt);
}

qint64 TFormatStrings::AddFormat(const QString &AFmt)
{
    // Example: with only built-ins, max(50, 164) gives 164; the next call gives 165, and after
    // AddFormatAndIfmt has added 200 the next is 201.
    const int number = std::max(int(FMaxIfmt) + 1, 164);
    // Own formats are counted as the list size minus the built-ins; both checks throw before
    // anything is appended, leaving the table unchanged.
    if (FItems.size() - BuiltInFormats().size() >= XLSBase::MaxNumberFormats)
        throw XLSBase::EXLSError::CreateFmt(
            XLSBase::EXLS_VALUETOOLONG,
            QStringLiteral("number format \"%1\" (a workbook holds at most %2 number formats of its own)")
                .arg(AFmt, QString::number(XLSBase::MaxNumberFormats)));
    if (number > 0xFFFF)
        throw XLSBase::EXLSError::CreateFmt(
            XLSBase::EXLS_VALUETOOLONG,
            QStringLiteral("number format \"%1\" (the format numbers end at 65535)").arg(AFmt));
    FItems.append(TNumberFormat{quint16(number), AFmt});
    FMaxIfmt = quint16(number);
    // The result is the position in the list, not the format number.
    return FItems.size() - 1;
}

qint64 TFormatStrings::AddFormatAndIfmt(const QString &AFmt, quint16 AIfmt)
{
    const qint64 at = IndexOfIfmt(AIfmt);
    // A number already in the list keeps its position and only its string is replaced, built-in
    // numbers included.
    if (at >= 0) {
        FItems[at].FormatString = AFmt;
        return at;
    }
    FItems.append(TNumberFormat{AIfmt, AFmt});
    // Raising FMaxIfmt makes later AddFormat calls number above any format read with its own
    // number.
    FMaxIfmt = std::max(FMaxIfmt, AIfmt);
    return FItems.size() - 1;
}

qint64 TFormatStrings::IndexOfIfmt(quint16 AIfmt) const
{
    // A linear scan; the first entry with the number wins and -1 means absent.
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (FItems.at(i).ifmt == AIfmt)
            return i;
    }
    return -1;
}

// ------------------------------------------------------------ kinds

bool IsCustomFormatNumber(int ifmt)
{
    // 164 is the first number AddFormat gives.
    return ifmt > 163;
}

QString BuiltInFormatKind(int ifmt)
{
    // Number 0 is general, 1..13, 37..44 and 48 are numbers, 14..22 and 45..47 dates, 49 text; any
    // other number gives an empty string.
    if (ifmt == 0)
        return QStringLiteral("general");
    if ((ifmt >= 1 && ifmt <= 13) || (ifmt >= 37 && ifmt <= 44) || ifmt == 48)
        return QStringLiteral("double");
    if ((ifmt >= 14 && ifmt <= 22) || (ifmt >= 45 && ifmt <= 47))
        return QStringLiteral("date");
    if (ifmt == 49)
        return QStringLiteral("text");
    return {};
}

namespace {

// Drops a leading locale block "[$...]".
QString withoutLocaleBlock(const QString &format)
{
    // Only a block at the very start is dropped, through its first ']': "[$-409]h:mm" becomes
    // "h:mm"; without a ']' the format is returned unchanged.
    if (format.startsWith(QLatin1String("[$"))) {
        const qsizetype close = format.indexOf(QLatin1Char(']'));
        if (close >= 0)
            return format.mid(close + 1);
    }
    return format;
}

}  // namespace

QString FormatStringKind(const QString &format)
{
    const QString f = withoutLocaleBlock(format);
    // The order of tests matters: an empty string or "general" in any case is general before
    // anything else is looked at, and "@" alone is text.
    if (f.isEmpty() || f.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("general");
    if (f == QLatin1String("@"))
        return QStringLiteral("text");
    // The zeros of fractions of a second (ss.0, ss.00, ss.000) are no
    // digits of a number.
    static const QRegularExpression secondFractions(QStringLiteral("s\\.0+"),
                                                    QRegularExpression::CaseInsensitiveOption);
    QString withoutFractions = f;
    if (f.contains(QLatin1String("s."), Qt::CaseInsensitive))
        withoutFractions.replace(secondFractions, QStringLiteral("s"));
    // A format with no '#' or '0' left is a date: "mm:ss.0" becomes "mm:ss" and counts as a date,
    // while "0.00" does not.
    if (!withoutFractions.contains(QLatin1Char('#')) && !withoutFractions.contains(QLatin1Char('0')))
        return QStringLiteral("date");
    // The comma or point is searched in the unmodified string: "#,##0" and "0.00" are double, "0"
    // and "0%" integer.
    if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('.')))
        return QStringLiteral("double");
    return QStringLiteral("integer");
}

// ------------------------------------------------------------ the locale

namespace {

QString normalizedBlanks(QString s)
{
    // No-break and narrow no-break spaces become plain spaces, so locale output compares equal to
    // the templates built below.
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s.replace(QChar(0x202F), QLatin1Char(' '));
    return s;
}

// The format-string form of a Qt date or time format.
QString fromQtFormat(const QString &qt)
{
    QString out;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt.at(i);
        // A quoted run becomes a double-quoted literal; two adjacent quotes give one single quote.
        if (c == QLatin1Char('\'')) {
            const qsizetype close = qt.indexOf(QLatin1Char('\''), i + 1);
            const QString lit = qt.mid(i + 1, (close < 0 ? qt.size() : close) - i - 1);
            if (!lit.isEmpty())
                out += QLatin1Char('"') + lit + QLatin1Char('"');
            else
                out += QLatin1Char('\'');
            // The loop's increment then steps past the closing quote.
            i = close < 0 ? qt.size() : close;
        } else if (c == QLatin1Char('M')) {
            // Qt's month 'M' becomes the format's 'm' and Qt's minute 'm' becomes 'n', which
            // dateTokens reads as minutes: "dd.MM.yyyy" gives "dd.mm.yyyy" and "h:mm" gives
            // "h:nn".
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('m')) {
            out += QLatin1Char('n');
        } else if (c == QLatin1Char('H')) {
            out += QLatin1Char('h');
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            // "AP" or "ap" is read as one marker, its second letter skipped: "h:mm AP" gives "h:nn
            // AM/PM".
            if (i + 1 < qt.size() && qt.at(i + 1).toLower() == QLatin1Char('p'))
                ++i;
            out += c == QLatin1Char('A') ? QLatin1String("AM/PM") : QLatin1String("am/pm");
        } else if (c == QLatin1Char('t')) {
            // no time zones in cell formats
        } else {
            out += c;
        }
    }
    // Trimming removes the space that a dropped time-zone letter leaves at either end.
    return out.trimmed();
}

QChar firstSeparator(const QString &format, QChar fallback)
{
    // Example: "dd.MM.yyyy" gives '.', "M/d/yy" gives '/'; a format made of letters and spaces
    // alone gives the fallback.
    for (QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    }
    return fallback;
}

// The currency templates: symbol s, number n.
QString currencyText(int format, const QString &s, const QString &n)
{
    // Format codes 0..3 place the symbol before, after, before with a space, or after with a
    // space; other codes fall back to the layout of 0.
    switch (format) {
    case 1: return n + s;
    case 2: return s + QLatin1Char(' ') + n;
    case 3: return n + QLatin1Char(' ') + s;
    default: return s + n;
    }
}

QString negativeCurrencyText(int format, const QString &s, const QString &n)
{
    const QString sp = QStringLiteral(" ");
    // Codes 0..15 each place the sign, symbol and number differently; codes outside this range
    // give a leading minus.
    switch (format) {
    case 0: return QLatin1Char('(') + s + n + QLatin1Char(')');
    case 1: return QLatin1Char('-') + s + n;
    case 2: return s + QLatin1Char('-') + n;
    case 3: return s + n + QLatin1Char('-');
    case 4: return QLatin1Char('(') + n + s + QLatin1Char(')');
    case 5: return QLatin1Char('-') + n + s;
    case 6: return n + QLatin1Char('-') + s;
    case 7: return n + s + QLatin1Char('-');
    case 8: return QLatin1Char('-') + n + sp + s;
    case 9: return QLatin1Char('-') + s + sp + n;
    case 10: return n + sp + s + QLatin1Char('-');
    case 11: return s + sp + n + QLatin1Char('-');
    case 12: return s + QLatin1String(" -") + n;
    case 13: return n + QLatin1String("- ") + s;
    case 14: return QLatin1Char('(') + s + sp + n + QLatin1Char(')');
    case 15: return QLatin1Char('(') + n + sp + s + QLatin1Char(')');
    default: return QLatin1Char('-') + s + n;
    }
}

bool parenthesisedNegative(int negCurrFormat)
{
    // These four codes mark negatives with parentheses rather than a minus sign.
    return negCurrFormat == 0 || negCurrFormat == 4 || negCurrFormat == 14 || negCurrFormat == 15;
}

}  // namespace

TFormatSettings FormatSettingsFromLocale(const QLocale &locale)
{
    TFormatSettings fs;
    // Only the first unit of the locale's decimal point is kept; an empty one gives '.'.
    fs.DecimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    // An empty group separator gives a space; a no-break one is normalised to a plain space.
    fs.ThousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(' ') : normalizedBlanks(locale.groupSeparator()).at(0);
    fs.ShortDateFormat = fromQtFormat(locale.dateFormat(QLocale::ShortFormat));
    fs.ShortTimeFormat = fromQtFormat(locale.timeFormat(QLocale::ShortFormat));
    fs.DateSeparator = firstSeparator(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    fs.TimeSeparator = firstSeparator(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();
    fs.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);

    // Decimals are counted after the decimal separator of the currency text for 1: "$1.00" gives
    // 2, a locale writing "¥1" gives 0.
    const QString one = normalizedBlanks(locale.toCurrencyString(1.0));
    const qsizetype point = one.indexOf(fs.DecimalSeparator);
    fs.CurrencyDecimals = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < one.size() && one.at(i).isDigit(); ++i)
            ++fs.CurrencyDecimals;
    }
    const QString number = normalizedBlanks(locale.toString(1234.5, 'f', fs.CurrencyDecimals));
    const QString sym = normalizedBlanks(fs.CurrencyString);
    const QString pos = normalizedBlanks(locale.toCurrencyString(1234.5));
    const QString neg = normalizedBlanks(locale.toCurrencyString(-1234.5));
    // Each template is compared with the locale's own text for 1234.5; the loop does not break, so
    // the last matching code wins, and if none matches CurrencyFormat keeps its previous value.
    for (int f = 0; f <= 3; ++f) {
        if (currencyText(f, sym, number) == pos)
            fs.CurrencyFormat = f;
    }
    // The negative code starts from a guess based on the positive layout and is replaced by the
    // first of the 16 templates that matches.
    fs.NegCurrFormat = fs.CurrencyFormat == 0 ? 1 : fs.CurrencyFormat == 2 ? 9 : 8;
    for (int f = 0; f <= 15; ++f) {
        // The locale's negative text is trimmed and its U+2212 minus sign changed to '-' before
        // comparing.
        if (negativeCurrencyText(f, sym, number) == neg.trimmed().replace(QChar(0x2212), QLatin1Char('-'))) {
            fs.NegCurrFormat = f;
            break;
        }
    }
    fs.ShortMonthNames.clear();
    fs.LongMonthNames.clear();
    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        fs.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    fs.ShortDayNames.clear();
    fs.LongDayNames.clear();
    // Qt numbers Sunday 7, so this order puts Sunday at position 0, matching the dayOfWeek() % 7
    // lookup in dateTokens.
    for (int d : {7, 1, 2, 3, 4, 5, 6}) {
        fs.ShortDayNames << locale.dayName(d, QLocale::ShortFormat);
        fs.LongDayNames << locale.dayName(d, QLocale::LongFormat);
    }
    return fs;
}

const TFormatSettings &DefaultFormatSettings()
{
    // The system locale is read once, on the first call; later locale changes are not seen.
    static const TFormatSettings settings = FormatSettingsFromLocale(QLocale::system());
    return settings;
}

QString LocaleNumberFormat(int ifmt, const TFormatSettings &fs)
{
    QString n = QStringLiteral("#,##0");
    // Numbers 37 and 38 have no decimals; 39 and 40 get as many as the locale's currency.
    if (ifmt != 37 && ifmt != 38 && fs.CurrencyDecimals > 0)
        n += QLatin1Char('.') + QString(fs.CurrencyDecimals, QLatin1Char('0'));
    // Example: two decimals and a parenthesised negative code turn 39 into
    // "(#,##0.00_);(#,##0.00)".
    if (parenthesisedNegative(fs.NegCurrFormat))
        return QLatin1Char('(') + n + QLatin1String("_);(") + n + QLatin1Char(')');
    return n + QLatin1String("_;") + n;
}

QString LocaleCurrencyFormat(int ifmt, const TFormatSettings &fs)
{
    QString n = QStringLiteral("#,##0");
    // Numbers 5, 6, 41 and 42 show whole amounts; the others get the locale's currency decimals.
    if (ifmt != 5 && ifmt != 6 && ifmt != 41 && ifmt != 42 && fs.CurrencyDecimals > 0)
        n += QLatin1Char('.') + QString(fs.CurrencyDecimals, QLatin1Char('0'));
    // The symbol is quoted so its characters are shown as literals, not read as pattern codes.
    const QString sym = QLatin1Char('"') + fs.CurrencyString + QLatin1Char('"');
    const bool parens = parenthesisedNegative(fs.NegCurrFormat);
    QString positive = currencyText(fs.CurrencyFormat, sym, n);
    // A positive value leaves room for the closing parenthesis of negatives.
    if (parens)
        positive += QLatin1String("_)");
    // Numbers 41..44 also reserve room for an opening parenthesis.
    if (parens && ifmt >= 41 && ifmt <= 44)
        positive = QLatin1String("_(") + positive;
    // Example: symbol "$", codes 0 and 0, two decimals: 7 becomes
    // "\"$\"#,##0.00_);(\"$\"#,##0.00)".
    return positive + QLatin1Char(';') + negativeCurrencyText(fs.NegCurrFormat, sym, n);
}

QString BuiltInDisplayFormat(int ifmt, const TFormatSettings &fs)
{
    // Every number in these ranges is in the built-in list, so its string is used as it stands.
    if ((ifmt >= 0 && ifmt <= 4) || (ifmt >= 9 && ifmt <= 13) || (ifmt >= 15 && ifmt <= 21)
        || (ifmt >= 45 && ifmt <= 49)) {
        QString s = BuiltInFormats().at(BuiltInFormatPosition(ifmt)).FormatString;
        // Only the separators of 15..17 follow the locale's date separator: "dd-mmm-yy" becomes
        // "dd/mmm/yy" with '/'.
        if (ifmt >= 15 && ifmt <= 17)
            s.replace(QLatin1Char('-'), fs.DateSeparator);
        return s;
    }
    // Numbers 14 and 22 take the locale's short date, and for 22 also its short time.
    if (ifmt == 14)
        return fs.ShortDateFormat;
    if (ifmt == 22)
        return fs.ShortDateFormat + QLatin1Char(' ') + fs.ShortTimeFormat;
    if ((ifmt >= 5 && ifmt <= 8) || (ifmt >= 41 && ifmt <= 44))
        return LocaleCurrencyFormat(ifmt, fs);
    if (ifmt >= 37 && ifmt <= 40)
        return LocaleNumberFormat(ifmt, fs);
    // Other numbers, such as 23..36 or anything above 49, have no display format and give an empty
    // string.
    return {};
}

// ------------------------------------------------------------ numbers

namespace {

// The decimal digits of |value| rounded half away from zero at `decimals`
// places, read from its 15 significant digits: the integer digits without
// leading zeros and exactly `decimals` fraction digits.
void decimalDigits(double value, int decimals, QString &intDigits, QString &fracDigits)
{
    value = std::fabs(value);
    intDigits.clear();
    fracDigits = QString(decimals, QLatin1Char('0'));
    // Zero, infinities and NaN give no integer digits and all-zero fraction digits.
    if (value == 0 || !std::isfinite(value))
        return;
    // Fifteen significant digits in scientific form: 1234.5678 gives "1.23456780000000e+03", so
    // digits is "123456780000000" and exp10 is 3.
    const QString e = QString::number(value, 'e', 14);  // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(1) + e.mid(2, ePos - 2);
    const int exp10 = e.mid(ePos + 1).toInt();
    // value = 0.digits * 10^(exp10 + 1); keep exp10 + 1 + decimals digits.
    int pointAt = exp10 + 1;
    const int keep = pointAt + decimals;
    // A value too small to reach the last kept place, such as 0.0004 at two decimals, stays all
    // zeros.
    if (keep < 0)
        return;
    if (keep < digits.size()) {
        // Example: 1234.5678 at two decimals keeps 6 digits; the seventh is '7', so "123456"
        // rounds to "123457", giving "1234" and "57".
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            // A carry out of all nines adds a leading digit: 9.996 at two decimals becomes "1000"
            // with the point moved one place, giving "10" and "00".
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++pointAt;
            }
        }
    }
    while (digits.size() < pointAt + decimals)
        digits.append(QLatin1Char('0'));
    if (pointAt > 0) {
        intDigits = digits.left(pointAt);
        fracDigits = digits.mid(pointAt, decimals);
    } else {
        // Values below 1 get leading zeros in the fraction: 0.006 at two decimals rounds to "1"
        // with the point two places left, giving "01".
        fracDigits = QString(QString(-pointAt, QLatin1Char('0')) + digits).left(decimals);
    }
    // Leading zeros are dropped, so a value below 1 has empty integer digits and the pattern
    // decides whether a 0 is shown.
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
}

// One element of a tokenized number pattern; expDigits counts the zeros after an exponent sign.
struct PatternToken {
    enum Kind { Digit, Point, Exponent, Literal } kind;
    QString text;  // the placeholder, literal or exponent sign
    int expDigits = 0;
};

QList<PatternToken> tokenizeNumberPattern(const QString &p, bool &grouping)
{
    QList<PatternToken> toks;
    grouping = false;
    bool seenPoint = false, seenExp = false, seenDigit = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        // Quoted text becomes one literal token; an unclosed quote runs to the end of the pattern.
        if (c == QLatin1Char('"')) {
            const qsizetype close = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? p.size() : close;
            toks.append({PatternToken::Literal, p.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            // "?" holds a digit's place like "#" (its blank padding is not kept)
            toks.append({PatternToken::Digit, QString(c == QLatin1Char('?') ? QLatin1Char('#') : c)});
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint && !seenExp) {
            toks.append({PatternToken::Point, QString()});
            seenPoint = true;
        } else if (c == QLatin1Char(',') && !seenPoint && !seenExp) {
            // A comma turns grouping on only after a digit placeholder, and adds no token; commas
            // after the point fall through to literals.
            grouping = grouping || seenDigit;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !seenExp && i + 2 < p.size()
                   && (p.at(i + 1) == QLatin1Char('+') || p.at(i + 1) == QLatin1Char('-'))
                   && p.at(i + 2) == QLatin1Char('0')) {
            // Exponent form is recognised only as 'E' or 'e', then '+' or '-', then at least one
            // '0': "E+00" gives sign "+" and two digits.
            PatternToken t{PatternToken::Exponent, QString(p.at(i + 1))};
            i += 2;
            while (i < p.size() && p.at(i) == QLatin1Char('0')) {
                ++t.expDigits;
                ++i;
            }
            // Steps back one, so the loop's increment lands on the first character after the
            // exponent zeros.
            --i;
            toks.append(t);
            seenExp = true;
        } else {
            // Any other character, spaces and a second point included, is shown as it stands.
            toks.append({PatternToken::Literal, QString(c)});
        }
    }
    return toks;
}

// A number through one section of a number pattern: digits "0" and "#",
// grouping ",", decimal point ".", exponent "E+0"/"E-0", literals.
QString applyNumberPattern(double value, const QString &pattern, const TFormatSettings &fs)
{
    bool grouping = false;
    const QList<PatternToken> toks = tokenizeNumberPattern(pattern, grouping);

    // Counts placeholders before and after the point up to any exponent; the '0' placeholders fix
    // how many digits are shown even when zero.
    int intCount = 0, fracCount = 0, firstIntZero = -1, lastFracZero = -1;
    bool inFrac = false, hasExp = false;
    QString firstIntPlaceholder;
    for (const PatternToken &t : toks) {
        if (t.kind == PatternToken::Point) {
            inFrac = true;
        } else if (t.kind == PatternToken::Exponent) {
            hasExp = true;
            break;
        } else if (t.kind == PatternToken::Digit) {
            if (inFrac) {
                if (t.text == QLatin1String("0"))
                    lastFracZero = fracCount;
                ++fracCount;
            } else {
                if (intCount == 0)
                    firstIntPlaceholder = t.text;
                if (t.text == QLatin1String("0") && firstIntZero < 0)
                    firstIntZero = intCount;
                ++intCount;
            }
        }
    }
    // Example: "#,##0" has 4 integer placeholders with the first '0' at position 3, so at least 1
    // integer digit is shown.
    const int intMin = firstIntZero < 0 ? 0 : intCount - firstIntZero;
    // Example: "0.0#" has its last '0' at fraction position 0, so at least 1 fraction digit is
    // kept out of 2.
    const int fracMin = lastFracZero + 1;

    double magnitude = std::fabs(value);
    int exponent = 0;
    QString intDigits, fracDigits;
    if (hasExp && magnitude > 0) {
        // A mantissa of several placeholders starting with '#', as in "##0.0E+0", keeps the
        // exponent a multiple of the placeholder count.
        const bool engineering = intCount > 1 && firstIntPlaceholder == QLatin1String("#");
        const int mantissaDigits = engineering ? intCount : std::max(intMin, 1);
        exponent = int(std::floor(std::log10(magnitude)));
        // Example: 12345 with "##0.0E+0" has log 4, rounded down to 3, giving "12.3E+3"; with
        // "0.00E+00" the exponent is 4 and the text "1.23E+04".
        exponent = engineering ? int(std::floor(double(exponent) / intCount)) * intCount
                               : exponent - (mantissaDigits - 1);
        decimalDigits(magnitude / std::pow(10.0, exponent), fracCount, intDigits, fracDigits);
        // Example: 9.999 with "0.00E+00" rounds to "10.00"; the exponent goes up to 1 and 0.9999
        // gives "1.00E+01".
        if (intDigits.size() > mantissaDigits) {  // rounding carried into a new digit
            exponent += engineering ? intCount : 1;
            decimalDigits(magnitude / std::pow(10.0, exponent), fracCount, intDigits, fracDigits);
        }
    } else {
        decimalDigits(magnitude, fracCount, intDigits, fracDigits);
    }
    // Trailing zeros are trimmed only down to the count the '0' placeholders require.
    while (fracDigits.size() > fracMin && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    while (intDigits.size() < intMin)
        intDigits.prepend(QLatin1Char('0'));

    QString out;
    const qsizetype n = intDigits.size();
    const auto emitIntDigit = [&](qsizetype j) {
        out += intDigits.at(j);
        // A separator follows each digit that has a multiple of three digits after it: 1234567
        // gives "1,234,567".
        if (grouping && j < n - 1 && (n - 1 - j) % 3 == 0)
            out += fs.ThousandSeparator;
    };
    int intIndex = 0, fracIndex = 0;
    inFrac = false;
    for (const PatternToken &t : toks) {
        switch (t.kind) {
        case PatternToken::Digit:
            if (!inFrac) {
                const qsizetype pos = intIndex - (intCount - n);
                // Digits beyond the integer placeholders all go out at the first one: 1234 in "0"
                // gives "1234"; with fewer digits, leading placeholders print nothing.
                if (intIndex == 0 && n > intCount) {
                    for (qsizetype j = 0; j <= n - intCount; ++j)
                        emitIntDigit(j);
                } else if (pos >= 0) {
                    emitIntDigit(pos);
                }
                ++intIndex;
            } else {
                if (fracIndex < fracDigits.size())
                    out += fracDigits.at(fracIndex);
                ++fracIndex;
            }
            break;
        case PatternToken::Point:
            // A pattern with no integer placeholders, such as ".00", still shows the integer
            // digits before the separator.
            if (intCount == 0)
                for (qsizetype j = 0; j < n; ++j)
                    emitIntDigit(j);
            out += fs.DecimalSeparator;
            inFrac = true;
            break;
        case PatternToken::Exponent:
            out += QLatin1Char('E');
            // A negative exponent always shows its minus; a positive one gets a '+' only from
            // "E+".
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.text == QLatin1String("+"))
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(t.expDigits, QLatin1Char('0'));
            inFrac = true;
            break;
        case PatternToken::Literal:
            out += t.text;
            break;
        }
    }
    const bool shownZero = !std::any_of(intDigits.begin(), intDigits.end(), [](QChar c) { return c != QLatin1Char('0'); })
                           && !std::any_of(fracDigits.begin(), fracDigits.end(), [](QChar c) { return c != QLatin1Char('0'); });
    // No minus is added when every shown digit is zero (-0.001 in "0.00" gives "0.00") or when the
    // pattern has no placeholders.
    if (value < 0 && !shownZero && intCount + fracCount > 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

// The sections of a pattern split at ";" outside quotes.
QStringList patternSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (QChar c : pattern) {
        // Quotes toggle the state and are kept in the section, so ';' inside quotes does not
        // split; an empty pattern gives one empty section.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

bool containsOutsideQuotes(const QString &s, QChar wanted)
{
    bool quoted = false;
    for (QChar c : s) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == wanted)
            return true;
    }
    return false;
}

QString shortestNumberText(double value, const TFormatSettings &fs)
{
    // Fifteen significant digits; exponent forms are rewritten, "1.5e+20" as "1.5E20" and "1e-07"
    // as "1E-7", and the point localised.
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mant = s.left(e);
        int exp = s.mid(e + 1).toInt();
        s = mant + QLatin1Char('E') + (exp < 0 ? QLatin1String("-") : QLatin1String("")) + QString::number(std::abs(exp));
    }
    return s.replace(QLatin1Char('.'), fs.DecimalSeparator);
}

}  // namespace

QString FractionText(double f, const QString &denominatorPart)
{
    // Only the fractional part is used; whole numbers give empty text.
    f = f - std::floor(f);
    if (f <= 0)
        return {};
    qint64 num = 0, den = 0;
    const QString part = denominatorPart.trimmed();
    if (part.contains(QLatin1Char('?'))) {
        int maxDen = 9;
        if (part == QLatin1String("??"))
            maxDen = 99;
        else if (part == QLatin1String("???"))
            maxDen = 999;
        double bestErr = 2;
        // Example: 0.25 with "?" matches exactly at 8 (2/8) and again at 4 (1/4); as the loop goes
        // down, the smaller denominator wins, giving "1/4".
        for (int d = maxDen; d >= 1; --d) {
            const qint64 n = qint64(std::llround(f * d));
            const double err = std::fabs(f - double(n) / d);
            if (err <= bestErr + 1e-12) {  // going down: smaller denominators win ties
                bestErr = std::min(err, bestErr);
                num = n;
                den = d;
            }
        }
    } else {
        bool ok = false;
        // A fixed denominator rounds the numerator: 0.3 with "4" gives "1/4"; a part that is not a
        // positive number gives empty text.
        den = part.toLongLong(&ok);
        if (!ok || den <= 0)
            return {};
        num = qint64(std::llround(f * den));
    }
    // A fraction that rounds to zero numerator gives empty text.
    if (num == 0)
        return {};
    return QString::number(num) + QLatin1Char('/') + QString::number(den);
}

QString FormatNumberValue(double value, const QString &pattern, const TFormatSettings &fs)
{
    // An empty pattern gives the plain 15-digit text of the value.
    if (pattern.isEmpty())
        return shortestNumberText(value, fs);
    QString p = pattern;
    // Only a pattern ending in '%' is scaled: every '%' in it becomes a quoted literal and the
    // value is multiplied by 100 before a section is chosen.
    if (p.endsWith(QLatin1Char('%'))) {
        p.replace(QLatin1String("%"), QLatin1String("\"%\""));
        value *= 100;
    }

    const QStringList sections = patternSections(p);
    if (value < 0 && sections.size() > 1) {
        p = sections.at(1);
        // A section that shows its own sign, in parentheses or with a minus,
        // gets the value without one.
        if ((p.contains(QLatin1Char('(')) && p.contains(QLatin1Char(')'))) || containsOutsideQuotes(p, QLatin1Char('-')))
            value = -value;
    } else if (value == 0 && sections.size() > 2) {
        // Zero takes the third section only when there are at least three; otherwise zero and
        // positive values, and negatives with one section, use the first.
        p = sections.at(2);
    } else {
        p = sections.at(0);
    }

    const QString sym = fs.CurrencyString;
    // '_' followed by a character of the currency symbol becomes a single space.
    for (qsizetype i = 0; i + 1 < p.size(); ++i) {
        if (p.at(i) == QLatin1Char('_') && sym.contains(p.at(i + 1)))
            p.replace(i, 2, QLatin1String(" "));
    }
    // Padding for a minus or parentheses is dropped entirely; any other '_' becomes three spaces.
    p.remove(QLatin1String("_-"));
    p.remove(QLatin1String("_("));
    p.remove(QLatin1String("_)"));
    p.replace(QLatin1String("_"), QLatin1String("   "));
    // Backslash escapes and '*' fill markers are removed, leaving the escaped character as a
    // literal.
    p.remove(QLatin1Char('\\'));
    p.remove(QLatin1String("-*"));
    p.remove(QLatin1Char('*'));
    p.replace(QLatin1String("( ("), QLatin1String("("));
    // A parenthesis without its partner, as left over from the padding removal, is dropped.
    if (p.contains(QLatin1Char('(')) && !p.contains(QLatin1Char(')')))
        p.remove(QLatin1Char('('));
    if (p.contains(QLatin1Char(')')) && !p.contains(QLatin1Char('(')))
        p.remove(QLatin1Char(')'));
    // Leading bracket blocks such as a colour or a locale are dropped one after another.
    while (p.startsWith(QLatin1Char('['))) {
        const qsizetype close = p.indexOf(QLatin1Char(']'));
        if (close < 0)
            break;
        p.remove(0, close + 1);
    }

    // Example: "# ?/?" with 3.25 finds "?/" at position 2, takes "?" as the denominator, gives
    // "1/4", and renders 3 through "# \"1/4\"" as "3 1/4".
    const qsizetype slash = p.indexOf(QLatin1String("?/"));
    if (slash >= 0) {
        qsizetype end = p.indexOf(QLatin1Char(' '), slash + 2);
        if (end < 0)
            end = p.size();
        const QString denominator = p.mid(slash + 2, end - slash - 2);
        const double whole = std::trunc(value);
        const QString fraction = FractionText(std::fabs(value - whole), denominator);
        p.replace(slash, end - slash, QLatin1Char('"') + fraction + QLatin1Char('"'));
        p.remove(QLatin1Char('?'));
        // The whole part is shown as it is, not rounded up by the fraction.
        if (whole == 0 && value < 0 && !fraction.isEmpty())
            return QLatin1Char('-') + applyNumberPattern(0, p, fs);
        // The whole part keeps the value's sign, so -3.25 gives "-3 1/4".
        return applyNumberPattern(whole, p, fs);
    }
    return applyNumberPattern(value, p, fs);
}

// ------------------------------------------------------------ dates

namespace {

constexpr double MaxDateValue = 2958466;  // 10000-01-01

QString dateTokens(double value, const QString &pattern, const TFormatSettings &fs)
{
    const QString lower = pattern.toLower();

    // The smallest unit shown decides the rounding.
    int fractionDigits = 0;
    // Digits after "s." set the rounding step; any 'z' asks for milliseconds; more than three
    // digits are not kept.
    const qsizetype sPoint = lower.indexOf(QLatin1String("s."));
    if (sPoint >= 0) {
        for (qsizetype i = sPoint + 2; i < lower.size() && lower.at(i) == QLatin1Char('0'); ++i)
            ++fractionDigits;
    }
    if (lower.contains(QLatin1Char('z')))
        fractionDigits = 3;
    fractionDigits = std::min(fractionDigits, 3);
    // The step in milliseconds: no fraction gives 1000, "ss.0" gives 100, "ss.000" or 'z' gives 1.
    const qint64 unit = qint64(std::pow(10, 3 - fractionDigits));
    // Rounding comes before splitting, so 23:59:59.7 shown without fractions becomes 00:00:00 of
    // the next day.
    const qint64 totalMs = std::llround(value * 86400000.0 / unit) * unit;
    const QDate date = Day_count::DayCountToDateTime(double(totalMs / 86400000)).date();
    const qint64 msOfDay = totalMs % 86400000;
    const int hour = int(msOfDay / 3600000), minute = int(msOfDay / 60000 % 60);
    const int second = int(msOfDay / 1000 % 60), ms = int(msOfDay % 1000);
    // Any "am/pm" or "a/p" switches every hour token to the 12-hour clock.
    const bool twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"));

    QString out;
    bool lastWasHour = false;
    // Looks ahead to the next letter before any quote; an 's' there makes "mm" minutes, as in
    // "mm:ss".
    const auto nextLetterIsS = [&](qsizetype from) {
        for (qsizetype i = from; i < lower.size(); ++i) {
            const QChar c = lower.at(i);
            if (c == QLatin1Char('"'))
                return false;
            if (c.isLetter())
                return c == QLatin1Char('s');
        }
        return false;
    };
    const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = lower.at(i);
        qsizetype run = 1;
        // Each token is a run of the same character in lower case: "yyyy" is one run of four.
        while (i + run < pattern.size() && lower.at(i + run) == c)
            ++run;
        // Quoted text is copied without its quotes, including the values FormatDateValue quoted
        // in.
        if (c == QLatin1Char('"')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Bracket blocks left in the pattern, such as a colour or locale, are skipped entirely.
        if (c == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i);
            i = close < 0 ? pattern.size() : close + 1;
            continue;
        }
        if (c == QLatin1Char('y')) {
            // One or two 'y' give the last two digits of the year; three or more give four digits.
            out += run <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        } else if (c == QLatin1Char('d')) {
            // One 'd' gives the day, two the padded day, three the short day name and four or more
            // the long name.
            const int dow = date.dayOfWeek() % 7;  // Sunday 0
            out += run == 1 ? QString::number(date.day())
                   : run == 2 ? two(date.day())
                   : run == 3 ? fs.ShortDayNames.value(dow)
                              : fs.LongDayNames.value(dow);
        } else if (c == QLatin1Char('m') && run <= 2 && (lastWasHour || nextLetterIsS(i + run))) {
            // Right after an hour or before seconds, "m" and "mm" mean minutes; ':' and '/' do
            // reset lastWasHour, so "h:mm" depends on FormatDateValue turning ":mm" into ":nn".
            out += run == 1 ? QString::number(minute) : two(minute);
        } else if (c == QLatin1Char('m')) {
            // Otherwise 'm' is the month: number, padded number, short name and, for four or more,
            // long name.
            out += run == 1 ? QString::number(date.month())
                   : run == 2 ? two(date.month())
                   : run == 3 ? fs.ShortMonthNames.value(date.month() - 1)
                              : fs.LongMonthNames.value(date.month() - 1);
        } else if (c == QLatin1Char('n')) {
            out += run == 1 ? QString::number(minute) : two(minute);
        } else if (c == QLatin1Char('h')) {
            int h = hour;
            // On the 12-hour clock 0 shows as 12 and 13 as 1.
            if (twelveHour) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : two(h);
        } else if (c == QLatin1Char('s')) {
            out += run == 1 ? QString::number(second) : two(second);
            // Seconds followed by ".0…" take that many leading digits of the rounded milliseconds:
            // 456 ms in "ss.00" gives "45".
            if (i + run < pattern.size() && lower.at(i + run) == QLatin1Char('.')) {
                qsizetype k = i + run + 1;
                int digits = 0;
                while (k < lower.size() && lower.at(k) == QLatin1Char('0')) {
                    ++digits;
                    ++k;
                }
                if (digits > 0) {
                    out += fs.DecimalSeparator + QString::number(ms).rightJustified(3, QLatin1Char('0')).left(digits);
                    i = k;
                    lastWasHour = false;
                    continue;
                }
            }
        } else if (c == QLatin1Char('z')) {
            // One or two 'z' give the milliseconds unpadded, three or more padded to three digits.
            out += run >= 3 ? QString::number(ms).rightJustified(3, QLatin1Char('0')) : QString::number(ms);
        } else if (c == QLatin1Char('a') && lower.mid(i, 5) == QLatin1String("am/pm")) {
            out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 5;
            continue;
        } else if (c == QLatin1Char('a') && lower.mid(i, 3) == QLatin1String("a/p")) {
            // "a/p" takes the case of its 'a': "A/P" gives 'A' or 'P'.
            const bool upper = pattern.at(i).isUpper();
            out += QLatin1Char(hour < 12 ? (upper ? 'A' : 'a') : (upper ? 'P' : 'p'));
            i += 3;
            continue;
        } else if (c == QLatin1Char('/')) {
            // Each '/' or ':' is replaced by the locale's date or time separator.
            out += QString(run, fs.DateSeparator);
        } else if (c == QLatin1Char(':')) {
            out += QString(run, fs.TimeSeparator);
        } else {
            out += pattern.mid(i, run);
            i += run;
            continue;  // literals do not end an hour
        }
        // Only an hour token leaves lastWasHour set; every other token handled above clears it.
        lastWasHour = c == QLatin1Char('h');
        i += run;
    }
    return out;
}

}  // namespace

QString FormatDateValue(double value, const QString &pattern, const TFormatSettings &fs)
{
    // NaN, infinities, negatives and values from the year 10000 on are shown as plain numbers.
    if (!std::isfinite(value) || value < 0 || value >= MaxDateValue)
        return FormatNumberValue(value, QString(), fs);
    QString p = pattern;
    const qsizetype semi = p.indexOf(QLatin1Char(';'));
    // Only the first section of the pattern is used.
    if (semi >= 0)
        p.truncate(semi);
    p.replace(QLatin1String("_-"), QLatin1String(" "));
    // '_' pads with a space here and its following character stays as a literal.
    p.replace(QLatin1Char('_'), QLatin1Char(' '));
    p.remove(QLatin1Char('\\'));
    p.remove(QLatin1String("-*"));
    p.remove(QLatin1Char('*'));
    // Minutes after a colon, as in "h:mm" or "[h]:mm:ss", become 'n' so dateTokens cannot read
    // them as the month.
    p.replace(QLatin1String(":mm"), QLatin1String(":nn"), Qt::CaseInsensitive);

    // Elapsed units use the value rounded to whole seconds: 1.5 days gives 129600 s, so "[h]"
    // shows 36.
    const qint64 totalSeconds = std::llround(value * 86400.0);
    const QDate date = Day_count::DayCountToDateTime(std::floor(value)).date();
    const auto quoted = [](const QString &s) -> QString { return QLatin1Char('"') + s + QLatin1Char('"'); };
    p.replace(QLatin1String("mmmmm"), quoted(fs.LongMonthNames.value(date.month() - 1)), Qt::CaseInsensitive);
    // Elapsed values go in quoted, so dateTokens copies them as literals.
    p.replace(QLatin1String("[h]"), quoted(QString::number(totalSeconds / 3600)), Qt::CaseInsensitive);
    p.replace(QLatin1String("[mm]"), quoted(QString::number(totalSeconds / 60)), Qt::CaseInsensitive);
    p.replace(QLatin1String("[ss]"), quoted(QString::number(totalSeconds)), Qt::CaseInsensitive);
    return dateTokens(value, p, fs);
}

// ------------------------------------------------------------ values

QString FormatValueAsText(const QVariant &value, int ifmt, const QString &formatString,
                          const TFormatSettings &fs, int codePage)
{
    // Null or invalid values give empty text; strings are shown as they are, bytes are decoded
    // with the given code page.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::QByteArray)
        return XLSBase::CodePageToWide(value.toByteArray(), codePage);
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");

    double number = 0;
    bool isDate = false;
    // A date without a time is taken at midnight; either kind becomes a day count and is marked as
    // a date.
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        number = Day_count::DateTimeToDayCount(dt);
        isDate = true;
    } else {
        bool ok = false;
        number = value.toDouble(&ok);
        // A value that cannot be read as a number is shown as its own string.
        if (!ok)
            return value.toString();
    }

    // A format string given by the caller wins over the locale form of the built-in number; an
    // unknown number with no string gives an empty, general pattern.
    QString pattern = formatString.isEmpty() ? BuiltInDisplayFormat(ifmt, fs) : formatString;
    pattern = withoutLocaleBlock(pattern);
    QString kind = FormatStringKind(pattern);
    // A date value under a number pattern is shown with the locale's short date instead.
    if (isDate && kind != QLatin1String("date")) {
        pattern = fs.ShortDateFormat;
        kind = QStringLiteral("date");
    }
    // General and text patterns are cleared, so numbers under them get the plain 15-digit text.
    if (kind == QLatin1String("general") || kind == QLatin1String("text"))
        pattern.clear();
    if (kind == QLatin1String("date"))
        return FormatDateValue(number, pattern, fs);
    return FormatNumberValue(number, pattern, fs);
}

}  // namespace XLSFormatStr

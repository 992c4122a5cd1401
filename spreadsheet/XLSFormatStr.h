#pragma once
// Number formats: the workbook's list of format strings with the 36
// built-in ones, the classification of a format as general, number, date or
// text, and the rendering of a cell value as display text through its
// format.

#include "XLSBase.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace XLSFormatStr {

struct TNumberFormat {
    quint16 ifmt = 0;  // the format number of the file
    QString FormatString;
};

class TFormatStrings {
public:
    // Holds the 36 built-in formats.
    TFormatStrings();

    // Appends a custom format numbered one above the largest number, at
    // least 164; returns its position. Past MaxNumberFormats formats of its
    // own, or past number 65535, it raises EXLSError EXLS_VALUETOOLONG
    // naming the format and the limit.
    qint64 AddFormat(const QString &AFmt);
    // Replaces the string of format number AIfmt, or appends it; returns its
    // position.
    qint64 AddFormatAndIfmt(const QString &AFmt, quint16 AIfmt);
    // The position of format number AIfmt, or -1.
    qint64 IndexOfIfmt(quint16 AIfmt) const;
    // The format at a position (an empty one out of range).
    TNumberFormat GetFormat(qint64 index) const { return FItems.value(index); }
    qint64 FormatsCount() const { return FItems.size(); }
    quint16 MaxIfmt() const { return FMaxIfmt; }

private:
    QList<TNumberFormat> FItems;
    quint16 FMaxIfmt = 0;
};

// The built-in formats in their list order.
const QList<TNumberFormat> &BuiltInFormats();
// The position of a built-in format number, or -1.
int BuiltInFormatPosition(int ifmt);
// True for the numbers of custom formats (above 163).
bool IsCustomFormatNumber(int ifmt);
// "general", "double", "date", "text" or empty, by format number.
QString BuiltInFormatKind(int ifmt);
// "general", "text", "date", "double" or "integer", by format string.
QString FormatStringKind(const QString &format);

// The locale the rendering follows. Date and time formats use the tokens of
// format strings (d, m, y, h, n or m for minutes, s, z, AM/PM, "/" and ":"
// for the separators).
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;  // 0 symbol-number, 1 number-symbol, 2 and 3 with a blank
    int NegCurrFormat = 0;   // 0..15, the Windows negative currency formats
    int CurrencyDecimals = 2;
    QString ShortDateFormat = QStringLiteral("m/d/yyyy");
    QString ShortTimeFormat = QStringLiteral("h:mm AM/PM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames;  // January first
    QStringList LongMonthNames;
    QStringList ShortDayNames;  // Sunday first
    QStringList LongDayNames;
};

// The settings of a locale.
TFormatSettings FormatSettingsFromLocale(const QLocale &locale);
// The settings a workbook starts with (the system locale's); also the ones
// of code without a workbook.
const TFormatSettings &DefaultFormatSettings();

// The pattern a format number displays with when its string is empty.
QString BuiltInDisplayFormat(int ifmt, const TFormatSettings &fs = DefaultFormatSettings());
// The locale's number pattern for formats 37..40.
QString LocaleNumberFormat(int ifmt, const TFormatSettings &fs = DefaultFormatSettings());
// The locale's currency pattern for formats 5..8 and 41..44.
QString LocaleCurrencyFormat(int ifmt, const TFormatSettings &fs = DefaultFormatSettings());

// The fraction of f (its fractional part) for a denominator part: "?",
// "??" or "???" search denominators up to 9, 99 or 999, a number is a fixed
// denominator. Empty when the fraction is 0.
QString FractionText(double f, const QString &denominatorPart);
// A number through a number pattern (empty: the shortest decimal text).
QString FormatNumberValue(double value, const QString &pattern,
                          const TFormatSettings &fs = DefaultFormatSettings());
// A date-time (days since 1899-12-30) through a date pattern.
QString FormatDateValue(double value, const QString &pattern,
                        const TFormatSettings &fs = DefaultFormatSettings());

// The display text of a cell value: empty for none, text as it is (byte
// text from codePage), TRUE or FALSE, numbers and dates
// (QDate, QDateTime) through the format string, or the display pattern of
// the format number when the string is empty.
QString FormatValueAsText(const QVariant &value, int ifmt, const QString &formatString,
                          const TFormatSettings &fs = DefaultFormatSettings(),
                          int codePage = XLSBase::DefaultCodePage);

}  // namespace XLSFormatStr

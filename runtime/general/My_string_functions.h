#pragma once
// Number and string helpers for texts shown to the user.

#include <QList>
#include <QString>
#include <QStringView>

namespace My_string_functions {

// A byte count for people: "512 bytes", "1.5 KB", "7.8 GB".
QString ValueToByteStr(quint64 bytes);

// Ranges typed by a user, 1-based ("3", "2-5", "1-4,9,12-"; an open end runs
// to the last entry) set the matching entries of wanted (index = number);
// numbers outside wanted are left out. False when the text is not a range.
bool ConvertStringToRangeOfBoolean(const QString &text, QList<bool> &wanted);

// ---- settings pages: word characters as the user types them ----
// The readable form lists the characters separated by the character
// separator; a blank, a control character or '#' is written "#<decimal
// code>". Reading splits at blanks (and tabs); a "#<code>" token is that
// character, any other token is its characters as they stand. The two are
// each other's inverse.
QString QVFormattedWorkStringToReadableString(const QString &work, char16_t separator);
QString QVFormattedReadableStringToWorkString(const QString &readable);

// The lines of text, split at CR LF, CR or LF; the text after the last
// break is the last line (empty when the text ends in a break).
QList<QStringView> SplitLines(QStringView text);

// The text without the blanks and control characters (U+0000 to U+0020) at
// either end, as the platform's Trim of user lists; other space-like
// characters (U+00A0, U+2007, U+3000...) stay: in a list they may be what
// an entry stands for.
QStringView TrimBlanks(QStringView text);

// A p value as a plain decimal in the user's locale, with no more decimals
// (at most 15) than the single-precision value needs: 0.05, 0.0000001.
QString PValueStr(float p);

}  // namespace My_string_functions

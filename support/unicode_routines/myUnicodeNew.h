#pragma once
// Wide-string and buffer routines shared by every program of the suite, the
// tag-parameter texts, and the two replaceable procedures through which all
// code asks for character classes and for text extents.

#include <QList>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;

namespace myUnicodeNew {

// A search word: at most 80 UTF-16 units followed by zeros (162 bytes).
constexpr int SearchWordUnits = 80;
using search_word_type32 = std::array<char16_t, SearchWordUnits + 1>;
static_assert(sizeof(search_word_type32) == 162);

enum tKeepTagParamsType { kt_colour, kt_description, kt_playmedia };
// " /colour=\"", " /description \"", " /play media".
extern const std::array<QString, 3> tag_parameters;

// Character classes: one type word per character of Source (Length of them)
// into Buffer, for Flags = CT_CTYPE1, CT_CTYPE2 or CT_CTYPE3. Source is
// UTF-16 when is_Unicode, else bytes in the ANSI code page of Locale.
using TGetStringFunc = std::function<bool(bool is_Unicode, quint32 Locale, quint32 Flags,
                                          const void *Source, int Length,
                                          QList<quint16> &Buffer)>;
// Text extents: how many of the first cchString units of lpszStr fit within
// nMaxExtent (*lpnFit, when given), the width of each prefix (alpDX[i] is
// the extent of units 0..i) and the size of the whole (*lpSize). The device
// is the painter's font and paint device; a null painter measures in the
// application font.
using TGetTextExtentExPointWFunc = std::function<bool(
    QPainter *DC, const char16_t *lpszStr, int cchString, int nMaxExtent, int *lpnFit,
    QList<int> &alpDX, QSize *lpSize)>;

// Bound at load time to our classifier and to a font-metrics measure; a
// program may bind its own.
extern TGetStringFunc MyGetStringTypeEx;
extern TGetTextExtentExPointWFunc MyGetTextExtentExPointW;

// Buffer copies: a new zero-terminated buffer, freed with DeletePchar /
// DeletePWideChar; a null source gives null.
char *NewLenPAnsichar(const char *source, qint64 count);
char16_t *NewLenPWidechar(const char16_t *source, qint64 count);
char *StrNewLen(const char *source, qint64 maximum);
char16_t *StrNewWLen(const char16_t *source, qint64 maximum);
char *NewPchar(const char *source);
char16_t *NewPWideChar(const char16_t *source);
void DeletePchar(char *p);
void DeletePWideChar(char16_t *p);

// Search-word buffers. A surrogate pair that would be cut by the 80-unit
// limit is left out whole.
search_word_type32 StringToSearch_word_type32(const QString &s);
search_word_type32 AnsiStringToSearch_word_type32(const QByteArray &s);
QString StringFromSearch_word_type32(const search_word_type32 &buffer);
QByteArray AnsiStringFromSearch_word_type32(const search_word_type32 &buffer);

// 1-based position of the first ch at or after start (from 1), else 0.
qsizetype StrScanIndex(const QString &s, QChar ch, qsizetype start);
// Every TAB becomes n blanks (no tab stops); n <= 0 removes the TABs.
QString ExpandTabbedWideString(const QString &s, int n);
bool IsHashOrBrace(QChar ch);  // '#' or '{'
bool IsHashSymbol(QChar ch);   // U+001B, the escape character
// Writes ch into the first byteCount / 2 units of buffer.
void FillWChar(char16_t *buffer, qint64 byteCount, char16_t ch);

// Replaces the character references "{CHR(n)}" (any case) and "#n" in s by
// the characters they name and returns the code of the last one replaced,
// or -1. n must name a character: 1 to U+10FFFF, not a surrogate; a code
// above U+FFFF becomes its surrogate pair. Other forms stay as they are.
int MyFormatValidNumberStr(QString &s);

// Width and height of the first count units of text on the device (zero
// size when count <= 0).
QSize GetTextExtentW(QPainter *DC, const QString &text, int count);

}  // namespace myUnicodeNew

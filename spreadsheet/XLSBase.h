#pragma once
// The lowest layer of the workbook library: its one exception type and the
// numbered messages, the sheet limits, the reader options, the workbook code
// page with the conversions between byte text and UTF-16, and the packed
// string in which a cell keeps its optional parts.
//
// Byte strings (QByteArray) hold raw bytes: record bodies, UTF-16LE code
// units stored as bytes, or text in the given code page. Wide strings are
// QString.

#include "qverror.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

class QObject;

namespace XLSBase {

// ---------------------------------------------------------------- errors

enum TXLSErrorCode : int {
    EXLS_NOERROR = 0,
    EXLS_NOTENOUGHBUFFER = 1,
    EXLS_STREAMNOTFOUND = 2,
    EXLS_BADCELLVALUE = 3,
    EXLS_BADCELLPROPERTY = 4,
    EXLS_BADROWCOL = 5,
    EXLS_BADSHEETNAME = 6,
    EXLS_BADSHEETNAMELENGTH = 7,
    EXLS_BADFORMULA = 8,
    EXLS_BADFORMULAFUNCTION = 9,
    EXLS_FMLASTRINGTOOLONG = 10,
    EXLS_INVALIDNAME = 11,
    EXLS_NOSHEETS = 12,
    EXLS_UNKNOWNFORMULA = 13,
    EXLS_INVALIDLINKTABLE = 14,
    EXLS_INVALIDDRAWING = 15,
    EXLS_INVALIDHLINK = 16,
    // Reading or writing a file or stream failed; the message names the
    // path (or stream) and the system's reason.
    EXLS_FILEIO = 17,
    // An index into one of the workbook's lists lies outside it.
    EXLS_INDEXOUTOFRANGE = 18,
    // A picture that cannot be read or placed.
    EXLS_BADPICTURE = 19,
    // A value longer or larger than its record in the file can hold.
    EXLS_VALUETOOLONG = 20,
    // A date the format cannot hold (invalid, or before 1900-01-01).
    EXLS_BADDATE = 21,
    // A protection password of the wrong length.
    EXLS_BADPASSWORD = 22,
    // An argument outside what the routine takes.
    EXLS_BADARGUMENT = 23,
    // A record of a workbook stream that cannot be read; the message names
    // the record.
    EXLS_INVALIDRECORD = 24,
    // An encryption the library cannot read, or a wrong password.
    EXLS_ENCRYPTED = 25,
};

// The message of a code; codes with "%s" in their message are meant for
// EXLSError::CreateFmt. Unknown codes give an empty text.
QString XLSErrorMessage(TXLSErrorCode code);

// The one exception type of the workbook library. what() gives the message
// in UTF-8; Message() the same as a QString.
class EXLSError : public EQvError {
public:
    // The message of the code as it stands.
    explicit EXLSError(TXLSErrorCode code);
    // A message of one's own under a code (a text naming what was refused).
    EXLSError(TXLSErrorCode code, const QString &message);

    // The code's message with its "%s" replaced by arg.
    static EXLSError CreateFmt(TXLSErrorCode code, const QString &arg);
    // The code's message, one blank, then text.
    static EXLSError CreateWithText(TXLSErrorCode code, const QString &text);

    TXLSErrorCode ErrorCode() const { return FErrorCode; }
    QString Message() const { return Text(); }

private:
    TXLSErrorCode FErrorCode;
};

// ---------------------------------------------------------------- limits

constexpr int MaxRow = 65535;
constexpr int MaxColumn = 255;

// The most sheets a workbook holds: a sheet's index in a reference to it
// is a signed 16-bit number in the format.
constexpr int MaxSheets = 32767;

// The most cell formats a workbook makes: other readers refuse a format
// index above 32,767 (a signed 16-bit number to xlrd), and a file holds 21
// fixed formats before them.
constexpr int MaxCellFormats = 32000;
constexpr int MaxFileCellFormats = 32767;
// The most number formats of its own a workbook makes: LibreOffice shows a
// cell whose number format lies past some 9,800 of them as "General".
constexpr int MaxNumberFormats = 8000;

inline bool IsValidRow(qint64 row) { return row >= 0 && row <= MaxRow; }
inline bool IsValidColumn(qint64 column) { return column >= 0 && column <= MaxColumn; }
// Raise EXLSError EXLS_BADROWCOL naming what (and the value) when the whole
// value lies outside the sheet, before anything changes.
void RequireRow(qint64 row, const char *what = "row");
void RequireColumn(qint64 column, const char *what = "column");
// Raises EXLSError EXLS_VALUETOOLONG naming what, the text's beginning, its
// length and the most the format holds, when text is longer, before
// anything changes.
void RequireLength(const QString &text, qint64 most, const char *what);

// The position of the first lone surrogate of text (half of a surrogate
// pair without its other half), or -1 when there is none.
qsizetype LoneSurrogateAt(QStringView text);
// Raises EXLSError EXLS_BADCELLVALUE naming what, the text's beginning and
// where its first lone surrogate stands, before anything changes: other
// programs refuse a whole workbook that holds one.
void RequireWellFormed(const QString &text, const char *what);
// The text with every lone surrogate replaced by U+FFFD (text read from a
// file, which is kept rather than refused).
QString WithoutLoneSurrogates(const QString &text);
// A text read from a file (a sheet's or a name's) as a message quotes it:
// control characters, line and paragraph separators, the marks that turn
// the direction of the text after them and lone surrogates shown as their
// codes ("\\n", "\\t", "\\x01", "\\u202E"), so that a damaged file's text
// can neither break a message into lines nor hide or turn what follows it.
QString TextInMessage(const QString &text);

// The longest record body the format allows (CONTINUE records carry more).
constexpr int MaxRecordBody = 8224;
// The longest defined name (the format counts its characters in one byte).
constexpr int MaxDefinedName = 255;
// Raises EXLSError EXLS_VALUETOOLONG naming the record when its body is
// longer than MaxRecordBody: the record writers' last guard.
void RequireRecordBody(quint16 number, qint64 size);

// ---------------------------------------------- file front declarations

using TProgressEvent = std::function<void(QObject *Sender, double ProgressRate)>;

enum TXLSProcessingState { psNothing, psReading, psDataFromFile };

enum TTXTFileType { txtCSV, txtTab };

struct TReaderOptions {
    bool ReadEmptyCells = false;
    bool ReadRowFormats = false;
    bool ReadColumnFormats = false;
    bool ReadFormulas = false;
    bool RaiseErrorOnReadUnknownFormula = false;
    bool ReadDrawings = false;
};

// ---------------------------------------------------- default settings
//
// Each workbook carries its own code page and list separator (its
// settings); these are the values a new workbook starts with, and the ones
// code without a workbook uses.

// A Windows code page number (1252, 1251, 932, 65001, ...).
constexpr int DefaultCodePage = 1252;
// ";" where the locale writes decimals with a comma, else ",".
QChar DefaultListSeparator();

// ------------------------------------------------------ text conversions

// Byte text in the given code page into a caller's buffer of bufUnits
// UTF-16 units: at most bufUnits - 1 units and a terminating zero. Returns
// the number of units written before the terminator.
qint64 CodePageToWideBuffer(const QByteArray &text, char16_t *buffer, qint64 bufUnits,
                            int codePage = DefaultCodePage);
// UTF-16 text into byte text in the given code page (characters the code
// page lacks become "?").
QByteArray WideToCodePage(const QString &text, int codePage = DefaultCodePage);
QByteArray WideToCodePage(const char16_t *text, qint64 length, int codePage = DefaultCodePage);
// Byte text in the given code page into a wide string.
QString CodePageToWide(const QByteArray &text, int codePage = DefaultCodePage);
// Byte text in the given code page into its UTF-16LE bytes, no terminator.
QByteArray CodePageToWideBytes(const QByteArray &text, int codePage = DefaultCodePage);
// UTF-16LE bytes into byte text in the given code page.
QByteArray WideBytesToCodePage(const QByteArray &bytes, int codePage = DefaultCodePage);
// Latin-1 widening: a zero byte after every byte (no code page involved).
QByteArray AnsiToWideBytes(const QByteArray &text);
// A wide string as its UTF-16LE bytes, and back (an odd last byte is dropped).
QByteArray WideToBytes(const QString &text);
QString BytesToWide(QByteArrayView bytes);
// True when the high byte of every UTF-16LE unit is zero.
bool IsSingleByteUTF16(const QByteArray &bytes);

// The file format's flagged character array of a wide string: a 0x00 flag
// and the low bytes of the units when every unit is below 256, else a 0x01
// flag and the UTF-16LE bytes.
QByteArray WideToFlaggedChars(const QString &text);
// The same for byte text in the given code page (converted to UTF-16
// first).
QByteArray AnsiToFlaggedChars(const QByteArray &text, int codePage = DefaultCodePage);
// A flagged character array into target: flag 0x01 reads UTF-16LE units,
// flag 0x00 widens each byte; an empty array or any other flag leaves
// target unchanged.
void FlaggedBytesToWide(const QByteArray &flagged, QString &target);

// Every occurrence of pattern replaced, case-sensitive, left to right; the
// inserted text is not scanned again.
QString WideStringReplaceAll(const QString &text, const QString &pattern,
                             const QString &replacement);
// Lower-cases U+0000..U+00FF by the ANSI rule of that byte value; other
// characters are kept. Callers search the result for ASCII marks only.
QString WideLowerCase(const QString &text, int codePage = DefaultCodePage);
// Upper-cases each byte by the ANSI rule; zero bytes are left alone.
QByteArray AnsiUpperCaseEach(const QByteArray &text, int codePage = DefaultCodePage);

// --------------------------------------------------- packed cell parts

// The marker between the parts of a cell's packed extra data.
extern const QByteArray CellDataPartMarker;

// The value of the part named key, or empty when the key or the marker
// closing its value is missing.
QByteArray GetCellDataPart(const QByteArray &data, const QByteArray &key);
// The same, seen in place in data (a null view when it is missing).
QByteArrayView CellDataPartView(const QByteArray &data, QByteArrayView key);
// Sets, replaces or (with an empty value) removes the part named key.
// value must not lie in data.
void SetCellDataPart(QByteArray &data, const QByteArray &key, QByteArrayView value);

}  // namespace XLSBase

#pragma once
// Rich format text: the character formatting of a cell or comment text as a
// byte string of runs, each written as first "-" last "(" attributes ")" ";"
// with 1-based inclusive positions, for example
//   1-5(style:b;color:0000FF;size:10;font:Arial;);
// and its conversion into the formatting runs of shared strings and text
// objects. Font names inside it are UTF-8. "style:" takes "b", "i", "u"
// and "s" (strike-out); "color:" a hexadecimal colour or "auto", the
// automatic font colour.

#include "XLSSettings.h"
#include "XLSFont.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace XLSRichString {

// One run of a rich format text.
struct TRichRun {
    qint64 First = 0;  // 1-based, inclusive
    qint64 Last = 0;
    QByteArray Attributes;  // the text between "(" and ")"
};

// The runs of a rich format text in text order; malformed runs are skipped.
QList<TRichRun> ParseRichRuns(const QByteArray &rich);

// Applies the attributes to the base font and returns the index of the
// resulting font (saved through the table's SaveChangedBuffer); with no
// attribute present the base index itself.
qint64 ApplyRichAttributes(const QByteArray &attributes, qint64 baseFontIndex,
                           XLSFont::TVirtualFontTable &table,
                           const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings());

// The text of one run in font fontIndex; empty for an index outside the
// table.
QByteArray FontRunToText(qint64 first, qint64 last, qint64 fontIndex,
                         const XLSFont::TVirtualFontTable &table,
                         const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings());

// One formatting run of a file's text (a cell string or a comment): from
// character Start (0-based) up to the next run's start, in table font
// FontIndex.
struct TFileRun {
    qint64 Start = 0;
    qint64 FontIndex = 0;
};
// The rich format text of a file's runs over a text of textLength
// characters: each run up to the next one's start (or the end of the text),
// runs in baseFontIndex (the text's own font) and empty ones left out.
QByteArray FileRunsToRichFormat(const QList<TFileRun> &runs, qint64 textLength,
                                const XLSFont::TVirtualFontTable &table,
                                const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings(),
                                qint64 baseFontIndex = -1);

// The runs of rich over text as a file can hold them: in text order, each
// character formatted by the last run given over it, neighbours of equal
// attributes merged, nothing past the end of the text, and no run edge
// between the two halves of a surrogate pair (a run takes the whole pair).
QList<TRichRun> NormalizeRichRuns(const QByteArray &rich, const QString &text);
// Raises EXLSError EXLS_BADARGUMENT naming the run when a run of rich ends
// past the last character of text (before anything changes).
void RequireRunsInText(const QByteArray &rich, const QString &text);

// Shared-string formatting runs of the normalized runs over text: where the
// font changes, a 16-bit character index and a 16-bit file font number
// (the base font again after a run), none at the end of the text.
// fileFont gives the file's number of a table font (by default the table
// order, XLSFont::FontIndexToFileFont).
using TFileFontProc = std::function<quint16(qint64 fontIndex)>;
QByteArray RichFormatToSSTRuns(const QByteArray &rich, const QString &text, qint64 baseFontIndex,
                               XLSFont::TVirtualFontTable &table,
                               const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings(),
                               const TFileFontProc &fileFont = {});
// Text-object formatting runs of the normalized runs over text: 8-byte
// entries (character index, file font number, 4 zero bytes); the return to
// the base font is left out where the next run starts at once.
QByteArray RichFormatToTXORuns(const QByteArray &rich, const QString &text, qint64 baseFontIndex,
                               XLSFont::TVirtualFontTable &table,
                               const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings(),
                               const TFileFontProc &fileFont = {});

// Both positions of every run grown by offset; attributes kept.
QByteArray ShiftRichFormat(const QByteArray &rich, qint64 offset);

// An estimated column width in pixels for auto-fit, at least 12.
int MeasureRichText(const QString &text, int rotation, const QByteArray &rich,
                    XLSFont::TVirtualFontTable &table, qint64 baseFontIndex,
                    const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings());

}  // namespace XLSRichString

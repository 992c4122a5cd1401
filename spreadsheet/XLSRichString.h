#pragma once
// Rich format text: the character formatting of a cell or comment text as a
// byte string of runs, each written as first "-" last "(" attributes ")" ";"
// with 1-based inclusive positions, for example
//   1-5(style:b;color:0000FF;size:10;font:Arial;);
// and its conversion into the formatting runs of shared strings and text
// objects. Font names inside it are UTF-8.

#include "XLSSettings.h"
#include "XLSFont.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// Shared-string formatting runs: per run (first - 1, run font) and
// (last, base font), each as a 16-bit character index and a 16-bit file
// font number.
QByteArray RichFormatToSSTRuns(const QByteArray &rich, qint64 baseFontIndex,
                               XLSFont::TVirtualFontTable &table,
                               const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings());
// Text-object formatting runs: 8-byte entries (character index, file font
// number, 4 zero bytes); the return to the base font is left out where the
// next run starts at once.
QByteArray RichFormatToTXORuns(const QByteArray &rich, qint64 baseFontIndex,
                               XLSFont::TVirtualFontTable &table,
                               const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings());

// Both positions of every run grown by offset; attributes kept.
QByteArray ShiftRichFormat(const QByteArray &rich, qint64 offset);

// An estimated column width in pixels for auto-fit, at least 12.
int MeasureRichText(const QString &text, int rotation, const QByteArray &rich,
                    XLSFont::TVirtualFontTable &table, qint64 baseFontIndex,
                    const XLSSettings::TWorkbookSettings &settings = XLSSettings::DefaultSettings());

}  // namespace XLSRichString

#pragma once
// The workbook's font table, the body of the FONT record and the measuring
// of text in a font. Cells, comments and writers refer to fonts by their
// index in the table; equal fonts share one index.

#include "XLSFormat.h"
#include "XLSHash.h"

#include <QByteArray>
#include <QFont>
#include <QSize>
#include <QString>

#include <functional>

namespace XLSFont {

// Length of the typeface field in UTF-16 units; longer names are cut.
constexpr int FontNameUnits = 100;

// A font as the table keeps it; compared through its packed bytes.
struct TFontData {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    XLSFormat::TXLFontUnderlineStyle UnderlineStyle = XLSFormat::xlFontUnderlineNone;
    XLSFormat::TXLFontSSStyle SSStyle = XLSFormat::xlFontSSNone;
    XLSFormat::TXLColorIndex ColorIndex = XLSFormat::xlColorAutomatic;
    quint16 Height = 10;  // points
    QString Name = QStringLiteral("Arial");

    bool operator==(const TFontData &) const = default;
};

// Arial 10, automatic colour, no flags.
void InitDefaultFontData(TFontData &fd);
QString GetFontDataName(const TFontData &fd);
// Replaces the name, cut to FontNameUnits units.
void SetFontDataName(TFontData &fd, const QString &name);

// The packed form of a font in the table: one byte per flag and style, the
// colour, the height (16 bits) and the name as 100 zero-filled UTF-16 units.
QByteArray PackFontData(const TFontData &fd);
// The inverse; a record too short gives the default font.
TFontData UnpackFontData(const QByteArray &packed);

// FONT record underline codes by TXLFontUnderlineStyle.
extern const quint8 UnderlineCodes[5];

// The file format has no font number 4: table index i is file font i up to
// 3 and i + 1 above.
quint16 FontIndexToFileFont(qint64 index);
qint64 FileFontToFontIndex(quint16 fileFont);

class TVirtualFontTable : public XLSHash::TVirtualRecordTable<TFontData, PackFontData, UnpackFontData> {
public:
    // Holds the default font at index 0.
    TVirtualFontTable();
    // FFontData refers to this table's own buffer: no copies.
    TVirtualFontTable(const TVirtualFontTable &) = delete;
    TVirtualFontTable &operator=(const TVirtualFontTable &) = delete;

    // Copies font i into the edit buffer and returns the buffer record to be
    // changed; an index outside the table gives the default font.
    TFontData &LoadFontToBuffer(qint64 index) { return LoadToBuffer(index); }

    // The record being edited.
    TFontData &FFontData = FData;
};

// The body of a FONT record.
QByteArray FontDataToRecord(const TFontData &fd);
// The body of the FONT record of font index of table.
QByteArray BuildFontRecord(const TVirtualFontTable &table, qint64 index);
// Reads a FONT body; one shorter than its fields raises EXLSError
// EXLS_NOTENOUGHBUFFER.
TFontData ParseFontRecord(const QByteArray &body);

// The Qt font that draws a font of the table on a 96-dpi screen.
QFont FontDataToQFont(const TFontData &fd);

// Measures text drawn in a font: (width, height) in pixels. A workbook may
// carry its own (tests, programs without a screen); by default, and when
// none is set, Qt's font metrics.
using TTextMeasureProc = std::function<QSize(const QString &text, const QFont &font)>;
QSize QtTextExtent(const QString &text, const QFont &font);

// The pixel extent of text in font fontIndex of table, measured by measurer
// (Qt's font metrics when empty); (0, 0) for an empty text.
QSize MeasureText(const QString &text, qint64 fontIndex, const TVirtualFontTable &table,
                  const TTextMeasureProc &measurer = {});

}  // namespace XLSFont

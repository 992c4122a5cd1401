#pragma once
// Formatting enumerations shared by fonts, cell formats and page setup, the
// colour palette, and the conversions between screen pixels and the units
// of the file format. Ordinals are the values the file format stores.

#include <QColor>

#include <array>

namespace XLSFormat {

// A palette entry, 1..58 (see the palette below).
using TXLColorIndex = quint8;

enum TCellHAlignment : quint8 {
    xlHAlignGeneral, xlHAlignLeft, xlHAlignCenter, xlHAlignRight, xlHAlignFill,
    xlHAlignJustify, xlHAlignCenterAcrossSelection
};

enum TCellVAlignment : quint8 { xlVAlignTop, xlVAlignCenter, xlVAlignBottom, xlVAlignJustify };

enum TCellBorderIndex : quint8 { xlBorderLeft, xlBorderRight, xlBorderTop, xlBorderBottom, xlBorderAll };

enum TXLBorderStyle : quint8 {
    bsNone, bsThin, bsMedium, bsDashed, bsDotted, bsThick, bsDouble, bsHair, bsMediumDashed,
    bsDashDot, bsMediumDashDot, bsDashDotDot, bsMediumDashDotDot, bsSlantedDashDot
};

enum TXLPattern : quint8 {
    xlPatternNone, xlPatternSolid, xlPatternGray50, xlPatternGray75, xlPatternGray25,
    xlPatternHorizontal, xlPatternVertical, xlPatternDown, xlPatternUp, xlPatternCrissCross,
    xlPatternChecker, xlPatternLightHorizontal, xlPatternLightVertical, xlPatternLightDown,
    xlPatternLightUp, xlPatternGrid, xlPatternSemiGray75, xlPatternGray16, xlPatternGray8
};

enum TXLFontUnderlineStyle : quint8 {
    xlFontUnderlineNone, xlFontUnderlineSingle, xlFontUnderlineDouble, xlFontUnderlineSingleAcc,
    xlFontUnderlineDoubleAcc
};

enum TXLFontSSStyle : quint8 { xlFontSSNone, xlFontSSSuper, xlFontSSSub };

enum TXLSPageOrientation : quint8 { xlLandscape, xlPortrait };
enum TXLSPrintOrder : quint8 { xlDownOver, xlOverDown };

enum TXLPaperSize : quint8 {
    xlPaperDefault, xlPaperLetter, xlPaperLetterSmall, xlPaperTabloid, xlPaperLedger,
    xlPaperLegal, xlPaperStatement, xlPaperExecutive, xlPaperA3, xlPaperA4, xlPaperA4Small,
    xlPaperA5, xlPaperB4, xlPaperB5, xlPaperFolio, xlPaperQuarto, xlPaper10x14, xlPaper11x17,
    xlPaperNote, xlPaperEnvelope9, xlPaperEnvelope10, xlPaperEnvelope11, xlPaperEnvelope12,
    xlPaperEnvelope14, xlPaperCsheet, xlPaperDsheet, xlPaperEsheet, xlPaperEnvelopeDL,
    xlPaperEnvelopeC3, xlPaperEnvelopeC4, xlPaperEnvelopeC5, xlPaperEnvelopeC6,
    xlPaperEnvelopeC65, xlPaperEnvelopeB4, xlPaperEnvelopeB5, xlPaperEnvelopeB6,
    xlPaperEnvelopeItaly, xlPaperEnvelopeMonarch, xlPaperEnvelopePersonal, xlPaperFanfoldUS,
    xlPaperFanfoldStdGerman, xlPaperFanfoldLegalGerman
};

// ---------------------------------------------------------------- palette
//
// RGB values are kept in the layout of the file format's PALETTE record and
// of the rich-text "color:" attribute: red in the low byte, green in the
// next, blue in the third (0x00BBGGRR).

using TRGBValue = quint32;

inline TRGBValue MakeRGBValue(int r, int g, int b) { return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16); }
inline int RGBValueRed(TRGBValue v) { return int(v & 0xFF); }
inline int RGBValueGreen(TRGBValue v) { return int((v >> 8) & 0xFF); }
inline int RGBValueBlue(TRGBValue v) { return int((v >> 16) & 0xFF); }

constexpr int PaletteSize = 58;
constexpr TXLColorIndex xlColorAutomatic = 57;   // window text: the automatic font colour
constexpr TXLColorIndex xlColorBackground = 58;  // window background

// A palette, entry v at [v - 1]. Each workbook has its own (a file with a
// PALETTE record replaces its first entries).
using TPalette = std::array<TRGBValue, PaletteSize>;
// The palette a workbook starts with (the file format's default palette,
// then black twice); also the one of code without a workbook.
const TPalette &DefaultPalette();

// Rounded Euclidean distance over the three 8-bit channels.
int ColorDistance(TRGBValue a, TRGBValue b);
// The nearest palette entry 1..58; of equal distances the lowest entry.
TXLColorIndex RGBToXLColorIndex(TRGBValue rgb, const TPalette &palette = DefaultPalette());
TXLColorIndex ColorToXLColorIndex(const QColor &color, const TPalette &palette = DefaultPalette());
// The RGB value of entry index (black outside 1..58).
TRGBValue XLColorToRGB(TXLColorIndex index, const TPalette &palette = DefaultPalette());
QColor XLColorToColor(TXLColorIndex index, const TPalette &palette = DefaultPalette());
// Entry v is written to a file as v + 7; a file index 8..65 becomes i - 7,
// 0..7 (the fixed colours black, white, red, green, blue, yellow, magenta
// and cyan, which entries 8..15 repeat) i + 1, any other 1.
quint16 XLColorToPaletteIndex(TXLColorIndex index);
TXLColorIndex PaletteIndexToXLColor(quint16 paletteIndex);

// ---------------------------------------------------------- screen units
//
// The library measures at a fixed 96 pixels per inch.

constexpr int ScreenDPI = 96;
constexpr int DefaultColumnWidthPx = 64;
constexpr int DefaultRowHeightPx = 17;
constexpr int CharWidthPx = 7;
constexpr int CharPaddingPx = 5;
constexpr double NarrowWidthFactor = 0.0834;
constexpr double PointsPerPixel = 0.75;

// Pixels to characters and back.
double PixelsToColumnWidth(double px);
double ColumnWidthToPixels(double width);
// Characters to the file's units of 1/256 character (rounded) and back.
int ColumnWidthToBIFF(double width);
double BIFFToColumnWidth(int units);
// Pixels to points and back.
double PixelsToRowHeight(double px);
double RowHeightToPixels(double points);
// Line width in pixels of a border style in HTML output.
int BorderStyleWidthPx(TXLBorderStyle style);

// Rounding to the nearest integer, ties to even.
qint64 RoundHalfEven(double value);

}  // namespace XLSFormat

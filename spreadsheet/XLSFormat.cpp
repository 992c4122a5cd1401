/*
 * Provides the colour palette and colour matching, and converts between screen pixels, character
 * widths, points and the file's 1/256-character column units. Colours use palette entries 1..58,
 * which DefaultPalette backs and which shift by 7 to and from file palette numbers. Pixel
 * conversions assume a fixed 96 dpi and a 7-pixel character with 5 pixels of padding.
 */
#include "XLSFormat.h"

#include <cmath>

namespace XLSFormat {

const TPalette &DefaultPalette()
{
    // File indices 8..63 of the format's default palette, as 0xRRGGBB, then
    // the window text and window background colours (black).
    static const std::array<TRGBValue, PaletteSize> palette = [] {
        // Rows are listed as 0xRRGGBB for readability; the loop below moves them into the stored
        // layout.
        static const quint32 rgb[PaletteSize] = {
            0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
            0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
            0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
            0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
            0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
            0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
            0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
            0x000000, 0x000000,
        };
        std::array<TRGBValue, PaletteSize> p{};
        for (int i = 0; i < PaletteSize; ++i)
            p[i] = MakeRGBValue(int(rgb[i] >> 16), int((rgb[i] >> 8) & 0xFF), int(rgb[i] & 0xFF));
        return p;
    }();
    return palette;
}

int ColorDistance(TRGBValue a, TRGBValue b)
{
    const double dr = RGBValueRed(a) - RGBValueRed(b);
    const double dg = RGBValueGreen(a) - RGBValueGreen(b);
    const double db = RGBValueBlue(a) - RGBValueBlue(b);
    // Example: pure red against black gives a distance of 255; the largest possible distance,
    // white against black, is 442.
    return int(RoundHalfEven(std::sqrt(dr * dr + dg * dg + db * db)));
}

TXLColorIndex RGBToXLColorIndex(TRGBValue rgb, const TPalette &palette)
{
    // The start is above any real distance, so entry 1 is chosen at worst; the strict comparison
    // keeps the lowest entry when distances tie.
    int best = 16777215;
    TXLColorIndex bestIndex = 1;
    for (int i = 1; i <= PaletteSize; ++i) {
        const int d = ColorDistance(rgb, palette[size_t(i - 1)]);
        if (d < best) {
            best = d;
            bestIndex = TXLColorIndex(i);
        }
    }
    return bestIndex;
}

TXLColorIndex ColorToXLColorIndex(const QColor &color, const TPalette &palette)
{
    const QColor c = color.toRgb();
    return RGBToXLColorIndex(MakeRGBValue(c.red(), c.green(), c.blue()), palette);
}

TRGBValue XLColorToRGB(TXLColorIndex index, const TPalette &palette)
{
    // Indices outside 1..58, such as 0, give black.
    if (index < 1 || index > PaletteSize)
        return 0;
    return palette[size_t(index - 1)];
}

QColor XLColorToColor(TXLColorIndex index, const TPalette &palette)
{
    const TRGBValue v = XLColorToRGB(index, palette);
    return QColor(RGBValueRed(v), RGBValueGreen(v), RGBValueBlue(v));
}

quint16 XLColorToPaletteIndex(TXLColorIndex index)
{
    // Entry 1 is written as 8 and the automatic colour 57 as 64.
    return quint16(index + 7);
}

TXLColorIndex PaletteIndexToXLColor(quint16 paletteIndex)
{
    // Example: file index 64 gives entry 57, file index 3 gives entry 4, and 70 gives entry 1.
    if (paletteIndex >= 8 && paletteIndex <= 65)
        return TXLColorIndex(paletteIndex - 7);
    if (paletteIndex < 8)
        return TXLColorIndex(paletteIndex + 1);
    return 1;
}

double PixelsToColumnWidth(double px)
{
    // Example: the default 64 px column gives (64 - 5) / 7 = 8.43 characters; 11 px and narrower
    // scale linearly instead.
    if (px > 11)
        return (px - CharPaddingPx) / CharWidthPx;
    return px * NarrowWidthFactor;
}

double ColumnWidthToPixels(double width)
{
    // Example: 8.43 characters give 8.43 * 7 + 5 = 64.01 px; widths below 1 reverse the
    // narrow-column factor.
    if (width >= 1)
        return width * CharWidthPx + CharPaddingPx;
    return width / NarrowWidthFactor;
}

int ColumnWidthToBIFF(double width)
{
    // Example: 8.43 characters become 64.01 px, then 64.01 / 7 * 256 = 2340.9, stored as 2341.
    return int(RoundHalfEven(ColumnWidthToPixels(width) / CharWidthPx * 256));
}

double BIFFToColumnWidth(int units)
{
    // Example: 2341 units give 2341 / 256 * 7 = 64.01 px and so about 8.43 characters again.
    return PixelsToColumnWidth(double(units) / 256 * CharWidthPx);
}

double PixelsToRowHeight(double px)
{
    // Example: the default 17 px row is 17 * 0.75 = 12.75 points.
    return px * PointsPerPixel;
}

double RowHeightToPixels(double points)
{
    return points / PointsPerPixel;
}

int BorderStyleWidthPx(TXLBorderStyle style)
{
    // Thick, double and the three medium dashed styles draw 2 px wide; every other style, bsNone
    // included, draws 1 px.
    switch (style) {
    case bsThick:
    case bsDouble:
    case bsMediumDashed:
    case bsMediumDashDot:
    case bsMediumDashDotDot:
        return 2;
    default:
        return 1;
    }
}

qint64 RoundHalfEven(double value)
{
    // nearbyint rounds in the current floating-point mode, which by default is to nearest with
    // ties to even: 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(value));
}

}  // namespace XLSFormat

/*
 * Converts a cell format (TXFData) between three forms: the struct itself, a fixed 25-byte
 * little-endian buffer that TVirtualXFTable stores in FTable, and the body of an XF record.
 * PackXFData and UnpackXFData mirror each other byte for byte. BuildXFRecord and ParseXFRecord
 * share one bit layout, but parsing always clears Merge and ignores the parent field. The table
 * packs the default format once and adds it to FTable on construction; UpdateDefaultIndex adds it
 * again and stores the new index.
 */
#include "XLSFormatXF.h"

#include "XLSBase.h"
#include "XLSStream.h"

#include "LeBytes.h"

namespace XLSFormatXF {

using namespace XLSFormat;

void InitDefaultXFData(TXFData &xf)
{
    xf = TXFData();
}

// Only the number format, wrap, merge, fill, indent, lock and the four border styles are compared,
// so formats that differ only in font, alignment, rotation or colours also count as default.
bool IsDefaultFormat(const TXFData &xf)
{
    return xf.FormatIndex == 0 && !xf.Wrap && !xf.Merge && xf.FillPattern == xlPatternNone && xf.Indent == 0
           && xf.Locked && xf.LeftBorderStyle == bsNone && xf.RightBorderStyle == bsNone
           && xf.TopBorderStyle == bsNone && xf.BottomBorderStyle == bsNone;
}

namespace {

// 2 bytes of font plus 2 of format, 19 single bytes and a trailing zero word: 2+2+19+2 = 25.
constexpr int PackedSize = 25;

}  // namespace

QByteArray PackXFData(const TXFData &xf)
{
    // Packed on every format change of an item: one allocation, fields
    // written in place.
    QByteArray packed(PackedSize, Qt::Uninitialized);
    LeBytes::TLeWriter w(packed, 0);
    w.U16(xf.FontIndex);
    w.U16(xf.FormatIndex);
    // UnpackXFData reads these back by position p[0]..p[18], so adding or moving a field means
    // changing both lists and PackedSize.
    const quint8 bytes[] = {quint8(xf.HAlign), quint8(xf.VAlign), xf.Rotation, quint8(xf.Wrap),
                            quint8(xf.FillPattern), xf.FgColor, xf.BgColor, quint8(xf.Merge),
                            xf.Indent, xf.LeftBorderColor, xf.RightBorderColor,
                            xf.TopBorderColor, xf.BottomBorderColor,
                            quint8(xf.LeftBorderStyle), quint8(xf.RightBorderStyle),
                            quint8(xf.TopBorderStyle), quint8(xf.BottomBorderStyle),
                            quint8(xf.StyleXF), quint8(xf.Locked)};
    w.Bytes(bytes, sizeof bytes);
    w.U16(0);  // keeps the packed size even
    return packed;
}

TXFData UnpackXFData(const QByteArray &packed)
{
    TXFData xf;
    // A buffer of any other length yields a default-constructed format instead of a partial read.
    if (packed.size() != PackedSize)
        return xf;
    LeBytes::TLeReader r(packed);
    xf.FontIndex = r.U16();
    xf.FormatIndex = r.U16();
    quint8 p[19];
    r.Bytes(p, sizeof p);
    xf.HAlign = TCellHAlignment(p[0]);
    xf.VAlign = TCellVAlignment(p[1]);
    xf.Rotation = p[2];
    xf.Wrap = p[3];
    xf.FillPattern = TXLPattern(p[4]);
    xf.FgColor = p[5];
    xf.BgColor = p[6];
    xf.Merge = p[7];
    xf.Indent = p[8];
    xf.LeftBorderColor = p[9];
    xf.RightBorderColor = p[10];
    xf.TopBorderColor = p[11];
    xf.BottomBorderColor = p[12];
    xf.LeftBorderStyle = TXLBorderStyle(p[13]);
    xf.RightBorderStyle = TXLBorderStyle(p[14]);
    xf.TopBorderStyle = TXLBorderStyle(p[15]);
    xf.BottomBorderStyle = TXLBorderStyle(p[16]);
    xf.StyleXF = p[17];
    xf.Locked = p[18];
    return xf;
}

TVirtualXFTable::TVirtualXFTable()
{
    // Every new workbook starts with the default format: packed once.
    static const QByteArray defaultXF = PackXFData(TXFData());
    FDefaultBuffer = defaultXF;
    FDefaultIndex = FTable.AddItem(FDefaultBuffer);
}

qint64 TVirtualXFTable::UpdateDefaultIndex()
{
    // FDefaultIndex follows whatever index AddItem returns for the same default buffer.
    FDefaultIndex = FTable.AddItem(FDefaultBuffer);
    return FDefaultIndex;
}

// ------------------------------------------------------------ XF record

namespace {

// A border colour is written only for a border that is drawn.
quint32 borderColor(TXLBorderStyle style, TXLColorIndex color)
{
    // Palette indices go into 7-bit fields, so only the low 7 bits are kept.
    return style == bsNone ? 0 : (XLColorToPaletteIndex(color) & 0x7F);
}

}  // namespace

QByteArray BuildXFRecord(const TXFData &xf)
{
    XLSStream::TEasyStream s;
    s.WriteWord(xf.FontIndex);
    s.WriteWord(xf.FormatIndex);
    // Locked is bit 0; a locked style XF ends up as 0xFFF5.
    quint16 prot = xf.Locked ? 0x0001 : 0x0000;
    if (xf.StyleXF)
        prot |= 0xFFF4;  // no parent, style bit
    s.WriteWord(prot);
    // HAlign takes bits 0-2, wrap bit 3, VAlign bits 4-6 and rotation bits 8-15. For example,
    // HAlign 2 with wrap and VAlign 1 gives 0x001A.
    s.WriteWord(quint16((xf.HAlign & 0x07) | (xf.Wrap ? 0x08 : 0) | ((xf.VAlign & 0x07) << 4) | (xf.Rotation << 8)));
    // Indent takes bits 0-3 and merge bit 5; bit 0x0400 is always set.
    s.WriteWord(quint16((xf.Indent & 0x0F) | (xf.Merge ? 0x20 : 0) | 0x0400));
    // There are four 4-bit styles, with left in the lowest nibble and bottom in the highest.
    s.WriteWord(quint16((xf.LeftBorderStyle & 0x0F) | ((xf.RightBorderStyle & 0x0F) << 4)
                        | ((xf.TopBorderStyle & 0x0F) << 8) | ((xf.BottomBorderStyle & 0x0F) << 12)));
    s.WriteWord(quint16(borderColor(xf.LeftBorderStyle, xf.LeftBorderColor)
                        | (borderColor(xf.RightBorderStyle, xf.RightBorderColor) << 7)));
    // Top colour takes bits 0-6, bottom colour bits 7-13, and the fill pattern bits 26-31.
    s.WriteDWord(borderColor(xf.TopBorderStyle, xf.TopBorderColor)
                 | (borderColor(xf.BottomBorderStyle, xf.BottomBorderColor) << 7)
                 | (quint32(xf.FillPattern & 0x3F) << 26));
    // The solid fill shows its background colour in the pattern colour.
    const TXLColorIndex first = xf.FillPattern == xlPatternSolid ? xf.BgColor : xf.FgColor;
    const TXLColorIndex second = xf.FillPattern == xlPatternSolid ? xf.FgColor : xf.BgColor;
    s.WriteWord(quint16((XLColorToPaletteIndex(first) & 0x7F) | ((XLColorToPaletteIndex(second) & 0x7F) << 7)));
    return s.Data();
}

TXFData ParseXFRecord(const QByteArray &body)
{
    XLSStream::TEasyStream s(body);
    quint16 font, format, prot, align, misc, borders, lrColors, patColors;
    quint32 tbColors;
    // The fixed part is 20 bytes, and a shorter body throws. Bytes past the 20th are ignored.
    if (!s.ReadWord(font) || !s.ReadWord(format) || !s.ReadWord(prot) || !s.ReadWord(align)
        || !s.ReadWord(misc) || !s.ReadWord(borders) || !s.ReadWord(lrColors) || !s.ReadDWord(tbColors)
        || !s.ReadWord(patColors))
        throw XLSBase::EXLSError(XLSBase::EXLS_NOTENOUGHBUFFER);
    TXFData xf;
    xf.FontIndex = font;
    xf.FormatIndex = format;
    xf.Locked = prot & 0x0001;
    xf.StyleXF = prot & 0x0004;
    // Out-of-range codes are clamped to the last enum value, so the enums never hold values
    // outside their range.
    xf.HAlign = TCellHAlignment(std::min(align & 0x07, int(xlHAlignCenterAcrossSelection)));
    xf.Wrap = align & 0x08;
    xf.VAlign = TCellVAlignment(std::min((align >> 4) & 0x07, int(xlVAlignJustify)));
    xf.Rotation = quint8(align >> 8);
    xf.Indent = quint8(misc & 0x0F);
    // Merge is not in this record layout, so a build-then-parse round trip always loses it.
    xf.Merge = false;

    const auto style = [](int v) { return TXLBorderStyle(std::min(v, int(bsSlantedDashDot))); };
    xf.LeftBorderStyle = style(borders & 0x0F);
    xf.RightBorderStyle = style((borders >> 4) & 0x0F);
    xf.TopBorderStyle = style((borders >> 8) & 0x0F);
    xf.BottomBorderStyle = style((borders >> 12) & 0x0F);
    // An undrawn border keeps the default colour.
    const auto color = [](TXLBorderStyle st, quint32 v) {
        return st == bsNone ? xlColorBackground : PaletteIndexToXLColor(quint16(v & 0x7F));
    };
    xf.LeftBorderColor = color(xf.LeftBorderStyle, lrColors);
    xf.RightBorderColor = color(xf.RightBorderStyle, lrColors >> 7);
    xf.TopBorderColor = color(xf.TopBorderStyle, tbColors);
    xf.BottomBorderColor = color(xf.BottomBorderStyle, tbColors >> 7);

    // The top 6 bits can reach 63, so the pattern is clamped to xlPatternGray8.
    xf.FillPattern = TXLPattern(std::min<quint32>(tbColors >> 26, xlPatternGray8));
    const TXLColorIndex first = PaletteIndexToXLColor(patColors & 0x7F);
    const TXLColorIndex second = PaletteIndexToXLColor((patColors >> 7) & 0x7F);
    // This undoes the swap that BuildXFRecord makes for a solid fill.
    xf.FgColor = xf.FillPattern == xlPatternSolid ? second : first;
    xf.BgColor = xf.FillPattern == xlPatternSolid ? first : second;
    return xf;
}

}  // namespace XLSFormatXF

/*
 * Keeps fonts in two forms and converts them to and from a file's FONT record. TFontData is the
 * editable form. PackFontData turns it into a fixed 209-byte value that TVirtualFontTable stores,
 * and UnpackFontData reads such bytes back, so fonts with equal fields give identical bytes.
 * FontDataToRecord and ParseFontRecord map the same fields to and from a record body, with heights
 * in twentieths of a point and colours shifted to file palette numbers. FontDataToQFont and
 * MeasureText turn a table entry into a Qt font and a pixel size for text.
 */
#include "XLSFont.h"

#include "XLSBase.h"
#include "XLSStream.h"

#include "LeBytes.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <cstring>

namespace XLSFont {

using namespace XLSFormat;

void InitDefaultFontData(TFontData &fd)
{
    // Assigning a value-initialised TFontData puts every field back to its in-class default.
    fd = TFontData();
}

QString GetFontDataName(const TFontData &fd)
{
    return fd.Name;
}

void SetFontDataName(TFontData &fd, const QString &name)
{
    // The cut keeps every name within the 100 units the packed form has room for.
    fd.Name = name.left(FontNameUnits);
}

namespace {

// Seven one-byte fields, the two-byte height and 100 UTF-16 units of two bytes each: 7 + 2 + 200 =
// 209 bytes.
constexpr int PackedSize = 9 + 2 * FontNameUnits;

}  // namespace

QByteArray PackFontData(const TFontData &fd)
{
    // Packed for every new workbook and every font change: one allocation,
    // fields written in place, the name padded with zeros.
    QByteArray packed(PackedSize, Qt::Uninitialized);
    LeBytes::TLeWriter w(packed, 0);
    const quint8 bytes[] = {quint8(fd.Bold),          quint8(fd.Italic), quint8(fd.Underline),
                            quint8(fd.StrikeOut),     quint8(fd.UnderlineStyle),
                            quint8(fd.SSStyle),       quint8(fd.ColorIndex)};
    w.Bytes(bytes, sizeof bytes);
    w.U16(fd.Height);
    // Name can be assigned directly without going through SetFontDataName, so it is cut again here
    // to keep the write within the buffer.
    const QStringView name = QStringView(fd.Name).left(FontNameUnits);
    w.Utf16(name);
    // The tail after the name is zeroed so that two fonts with equal fields pack to equal bytes; a
    // name of exactly 100 units leaves nothing to fill.
    std::memset(packed.data() + w.Position(), 0, size_t(PackedSize - w.Position()));
    return packed;
}

TVirtualFontTable::TVirtualFontTable()
{
    // Every new workbook starts with the default font: packed once.
    static const QByteArray defaultFont = PackFontData(TFontData());
    // Being added first, the default font takes index 0, which out-of-range lookups fall back to.
    FTable.AddItem(defaultFont);
}

TFontData UnpackFontData(const QByteArray &packed)
{
    TFontData fd;
    // Any size other than 209, longer as well as shorter, yields a default-constructed font rather
    // than a partial read.
    if (packed.size() != PackedSize)
        return fd;
    LeBytes::TLeReader r(packed);
    fd.Bold = r.U8();
    fd.Italic = r.U8();
    fd.Underline = r.U8();
    fd.StrikeOut = r.U8();
    fd.UnderlineStyle = TXLFontUnderlineStyle(r.U8());
    fd.SSStyle = TXLFontSSStyle(r.U8());
    fd.ColorIndex = r.U8();
    fd.Height = r.U16();
    const QString name = r.Utf16(FontNameUnits);
    // The first zero unit ends the name; a name filling all 100 units has no zero, indexOf gives
    // -1 and left(-1) keeps the whole string.
    fd.Name = name.left(name.indexOf(QChar(0)));
    return fd;
}

// Indexed by the TXLFontUnderlineStyle ordinal: none, single, double, single accounting, double
// accounting.
const quint8 UnderlineCodes[5] = {0x00, 0x01, 0x02, 0x21, 0x22};

quint16 FontIndexToFileFont(qint64 index)
{
    // Example: table indices 0..3 stay 0..3, index 4 is written as 5 and index 10 as 11.
    return quint16(index <= 3 ? index : index + 1);
}

qint64 FileFontToFontIndex(quint16 fileFont)
{
    // Example: file font 5 becomes table index 4 and file font 11 becomes 10.
    return fileFont <= 3 ? fileFont : fileFont - 1;
}

// ------------------------------------------------------------ FONT record

namespace {

// A font's automatic colour (the window text's, white on dark fills where
// programs show it so) is 0x7FFF in the file, not a palette entry.
constexpr quint16 FileFontColorAutomatic = 0x7FFF;

quint16 FontColorToFile(TXLColorIndex color)
{
    return color == xlColorAutomatic ? FileFontColorAutomatic : XLColorToPaletteIndex(color);
}

TXLColorIndex FileToFontColor(quint16 color)
{
    return color == FileFontColorAutomatic ? xlColorAutomatic : PaletteIndexToXLColor(color);
}

}  // namespace

QByteArray FontDataToRecord(const TFontData &fd)
{
    XLSStream::TEasyStream s;
    // Points to twentieths of a point: 10 pt is written as 200; heights above 3276 pt are capped
    // at 0xFFFF.
    s.WriteWord(quint16(std::min<int>(fd.Height * 20, 0xFFFF)));
    quint16 options = 0;
    // Option bit 0x0002 marks italic and 0x0008 strike-out; ParseFontRecord tests the same bits.
    if (fd.Italic)
        options |= 0x0002;
    if (fd.StrikeOut)
        options |= 0x0008;
    s.WriteWord(options);
    s.WriteWord(FontColorToFile(fd.ColorIndex));
    // The weight field holds 700 for bold and 400 for normal text.
    s.WriteWord(fd.Bold ? 700 : 400);
    // An escapement value beyond subscript is written as 0, plain text.
    s.WriteWord(fd.SSStyle <= xlFontSSSub ? quint16(fd.SSStyle) : quint16(0));
    // A style outside the table is written as no underline.
    quint8 underline = fd.UnderlineStyle <= xlFontUnderlineDoubleAcc ? UnderlineCodes[fd.UnderlineStyle] : 0;
    // A font with the Underline flag but style none is written with the single code, so the flag
    // is not lost in the file.
    if (fd.Underline && underline == 0)
        underline = UnderlineCodes[xlFontUnderlineSingle];
    s.WriteByte(underline);
    s.WriteByte(0);  // family
    s.WriteByte(1);  // character set
    s.WriteByte(0);
    // The name length goes into one byte, so it is held to at most 255 units; the 100-unit limit
    // is the tighter one.
    const QString name = fd.Name.left(std::min(FontNameUnits, 255));
    s.WriteByte(quint8(name.size()));
    s.WriteByte(1);  // UTF-16LE name
    s.WriteBytes(XLSBase::WideToBytes(name));
    return s.Data();
}

QByteArray BuildFontRecord(const TVirtualFontTable &table, qint64 index)
{
    return FontDataToRecord(table.GetItem(index));
}

TFontData ParseFontRecord(const QByteArray &body)
{
    XLSStream::TEasyStream s(body);
    quint16 height = 0, options = 0, color = 0, weight = 0, escapement = 0;
    quint8 underline = 0, family = 0, charset = 0, reserved = 0, cch = 0, flags = 0;
    // Fields are read in record order; the first one the body cannot supply raises the error
    // before any font is returned.
    if (!s.ReadWord(height) || !s.ReadWord(options) || !s.ReadWord(color) || !s.ReadWord(weight)
        || !s.ReadWord(escapement) || !s.ReadByte(underline) || !s.ReadByte(family)
        || !s.ReadByte(charset) || !s.ReadByte(reserved) || !s.ReadByte(cch) || !s.ReadByte(flags))
        throw XLSBase::EXLSError(XLSBase::EXLS_NOTENOUGHBUFFER);
    TFontData fd;
    // Twentieths of a point back to points, ties to even: 200 gives 10, 210 gives 10 (10.5) and
    // 230 gives 12 (11.5).
    fd.Height = quint16(RoundHalfEven(height / 20.0));
    fd.Italic = options & 0x0002;
    fd.StrikeOut = options & 0x0008;
    fd.ColorIndex = FileToFontColor(color);
    // Only a weight of exactly 700 reads as bold; other heavy weights read as normal.
    fd.Bold = weight == 700;
    fd.SSStyle = escapement <= xlFontSSSub ? TXLFontSSStyle(escapement) : xlFontSSNone;
    fd.Underline = underline != 0;
    // A nonzero code missing from UnderlineCodes stays single; the loop replaces it only on an
    // exact match.
    fd.UnderlineStyle = underline ? xlFontUnderlineSingle : xlFontUnderlineNone;
    for (int i = 0; i < 5; ++i) {
        if (UnderlineCodes[i] == underline)
            fd.UnderlineStyle = TXLFontUnderlineStyle(i);
    }
    QByteArray name;
    // A compressed name holds the low bytes of UTF-16 units.
    if (!s.ReadString(name, (flags & 1) ? 2 * qint64(cch) : cch))
        throw XLSBase::EXLSError(XLSBase::EXLS_NOTENOUGHBUFFER);
    // SetFontDataName cuts names longer than 100 units.
    SetFontDataName(fd, (flags & 1) ? XLSBase::BytesToWide(name) : QString::fromLatin1(name));
    return fd;
}

// ------------------------------------------------------------ measuring

QFont FontDataToQFont(const TFontData &fd)
{
    QFont f(fd.Name);
    // Points to pixels at 96 dpi: 10 pt gives 13.33, rounded to 13 px; tiny heights are kept at 1
    // px.
    f.setPixelSize(std::max(1, int(RoundHalfEven(fd.Height * double(ScreenDPI) / 72))));
    f.setBold(fd.Bold);
    f.setItalic(fd.Italic);
    // A font shows an underline if either the flag or a non-none style is set.
    f.setUnderline(fd.Underline || fd.UnderlineStyle != xlFontUnderlineNone);
    f.setStrikeOut(fd.StrikeOut);
    return f;
}

QSize QtTextExtent(const QString &text, const QFont &font)
{
    // Qt's fonts need a GUI application; without one, estimate from the
    // average character width of the default font.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // A font sized in points reports a pixel size of -1, so 13 px is assumed then.
        const int px = font.pixelSize() > 0 ? font.pixelSize() : 13;
        // The width scales the 7-pixel character by px / 13: 10 characters at 13 px give 10 * 7 *
        // 13 / 13 = 70 by 15 (13 * 6 / 5, integer division).
        return QSize(int(text.size()) * CharWidthPx * px / 13, px * 6 / 5);
    }
    const QFontMetricsF m(font);
    // Rounding up keeps fractional advances from making the extent smaller than the drawn text.
    return QSize(int(std::ceil(m.horizontalAdvance(text))), int(std::ceil(m.height())));
}

QSize MeasureText(const QString &text, qint64 fontIndex, const TVirtualFontTable &table,
                  const TTextMeasureProc &measurer)
{
    // Empty text returns before any font is looked up or built.
    if (text.isEmpty())
        return QSize(0, 0);
    const QFont f = FontDataToQFont(table.GetItem(fontIndex));
    // A caller-supplied measurer, if set, replaces Qt's metrics entirely.
    return measurer ? measurer(text, f) : QtTextExtent(text, f);
}

}  // namespace XLSFont

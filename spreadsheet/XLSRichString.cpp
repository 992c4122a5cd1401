#include "XLSRichString.h"

#include "XLSStream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace XLSRichString {

using XLSFont::TFontData;
using XLSFont::TVirtualFontTable;
using XLSSettings::TWorkbookSettings;

QList<TRichRun> ParseRichRuns(const QByteArray &rich)
{
    QList<TRichRun> runs;
    qsizetype pos = 0;
    while (pos < rich.size()) {
        const qsizetype end = rich.indexOf(");", pos);
        if (end < 0)
            break;
        const QByteArray run = rich.mid(pos, end - pos);
        pos = end + 2;
        const qsizetype open = run.indexOf('(');
        if (open < 0)
            continue;
        const QByteArray span = run.left(open);
        const qsizetype dash = span.indexOf('-');
        if (dash < 0)
            continue;
        bool ok1 = false, ok2 = false;
        TRichRun r;
        r.First = span.left(dash).trimmed().toLongLong(&ok1);
        r.Last = span.mid(dash + 1).trimmed().toLongLong(&ok2);
        if (!ok1 || !ok2)
            continue;
        r.Attributes = run.mid(open + 1);
        runs.append(r);
    }
    return runs;
}

namespace {

// The trimmed value of key in attributes ("key:value;"), and whether the key
// is there.
bool attributeValue(const QByteArray &attributes, const char *key, QByteArray &value)
{
    const qsizetype at = attributes.indexOf(key);
    if (at < 0)
        return false;
    const qsizetype from = at + qsizetype(qstrlen(key));
    const qsizetype end = attributes.indexOf(';', from);
    value = attributes.mid(from, end < 0 ? -1 : end - from).trimmed();
    return true;
}

QByteArray runEntry(qint64 charIndex, qint64 fontIndex)
{
    XLSStream::TEasyStream s;
    s.WriteWord(quint16(std::clamp<qint64>(charIndex, 0, 0xFFFF)));
    s.WriteWord(XLSFont::FontIndexToFileFont(fontIndex));
    return s.Data();
}

// A run whose positions the 16-bit run entries can hold.
bool usableRun(const TRichRun &r)
{
    return r.First >= 1 && r.Last >= r.First - 1 && r.Last <= 0xFFFF;
}

}  // namespace

qint64 ApplyRichAttributes(const QByteArray &attributes, qint64 baseFontIndex, TVirtualFontTable &table,
                           const TWorkbookSettings &settings)
{
    QByteArray a = attributes;
    a.replace('(', QByteArray()).replace(')', QByteArray());
    a = a.trimmed() + ';';

    QByteArray style, color, size, font, script;
    const bool hasStyle = attributeValue(a, "style:", style);
    const bool hasColor = attributeValue(a, "color:", color);
    const bool hasSize = attributeValue(a, "size:", size);
    const bool hasFont = attributeValue(a, "font:", font);
    const bool hasScript = attributeValue(a, "script:", script);
    if (!hasStyle && !hasColor && !hasSize && !hasFont && !hasScript)
        return baseFontIndex;

    TFontData &fd = table.LoadFontToBuffer(baseFontIndex);
    if (hasStyle) {
        style = style.toLower();
        if (style.contains('b'))
            fd.Bold = true;
        if (style.contains('i'))
            fd.Italic = true;
        if (style.contains('u'))
            fd.Underline = true;
    }
    if (hasColor) {
        if (color.startsWith('$'))
            color.remove(0, 1);
        bool ok = false;
        const uint v = color.toUInt(&ok, 16);
        if (ok)
            fd.ColorIndex = XLSFormat::RGBToXLColorIndex(v & 0xFFFFFF, settings.Palette);
    }
    if (hasSize) {
        bool ok = false;
        const double pt = size.toDouble(&ok);
        if (ok && pt >= 1 && pt <= 409)
            fd.Height = quint16(XLSFormat::RoundHalfEven(pt));
    }
    if (hasFont && !font.isEmpty())
        XLSFont::SetFontDataName(fd, QString::fromUtf8(font));
    if (hasScript) {
        script = script.toLower();
        if (script.contains("sub"))
            fd.SSStyle = XLSFormat::xlFontSSSub;
        if (script.contains("super"))
            fd.SSStyle = XLSFormat::xlFontSSSuper;
    }
    return table.SaveChangedBuffer();
}

QByteArray FontRunToText(qint64 first, qint64 last, qint64 fontIndex, const TVirtualFontTable &table,
                         const TWorkbookSettings &settings)
{
    if (fontIndex < 0 || fontIndex >= table.Count())
        return {};
    const TFontData fd = table.GetItem(fontIndex);
    QByteArray s = QByteArray::number(first) + '-' + QByteArray::number(last) + '(';
    QByteArray style;
    if (fd.Bold)
        style += 'b';
    if (fd.Italic)
        style += 'i';
    if (fd.Underline || fd.UnderlineStyle != XLSFormat::xlFontUnderlineNone)
        style += 'u';
    if (!style.isEmpty())
        s += "style:" + style + ';';
    s += "color:" + QByteArray::number(XLSFormat::XLColorToRGB(fd.ColorIndex, settings.Palette), 16).toUpper().rightJustified(6, '0') + ';';
    s += "size:" + QByteArray::number(fd.Height) + ';';
    s += "font:" + fd.Name.toUtf8() + ';';
    if (fd.SSStyle == XLSFormat::xlFontSSSuper)
        s += "script:super;";
    else if (fd.SSStyle == XLSFormat::xlFontSSSub)
        s += "script:sub;";
    return s + ");";
}

QByteArray RichFormatToSSTRuns(const QByteArray &rich, qint64 baseFontIndex, TVirtualFontTable &table,
                               const TWorkbookSettings &settings)
{
    QByteArray out;
    for (const TRichRun &r : ParseRichRuns(rich)) {
        if (!usableRun(r))
            continue;
        const qint64 font = ApplyRichAttributes(r.Attributes, baseFontIndex, table, settings);
        out += runEntry(r.First - 1, font);
        out += runEntry(r.Last, baseFontIndex);
    }
    return out;
}

QByteArray RichFormatToTXORuns(const QByteArray &rich, qint64 baseFontIndex, TVirtualFontTable &table,
                               const TWorkbookSettings &settings)
{
    static const QByteArray reserved(4, '\0');
    QByteArray out;
    bool pending = false;
    qint64 pendingAt = 0;
    for (const TRichRun &r : ParseRichRuns(rich)) {
        if (!usableRun(r))
            continue;
        const qint64 font = ApplyRichAttributes(r.Attributes, baseFontIndex, table, settings);
        if (pending && pendingAt != r.First - 1)
            out += runEntry(pendingAt, baseFontIndex) + reserved;
        out += runEntry(r.First - 1, font) + reserved;
        pending = true;
        pendingAt = r.Last;
    }
    if (pending)
        out += runEntry(pendingAt, baseFontIndex) + reserved;
    return out;
}

QByteArray ShiftRichFormat(const QByteArray &rich, qint64 offset)
{
    QByteArray out;
    for (const TRichRun &r : ParseRichRuns(rich))
        out += QByteArray::number(r.First + offset) + '-' + QByteArray::number(r.Last + offset) + '('
               + r.Attributes + ");";
    return out;
}

int MeasureRichText(const QString &text, int rotation, const QByteArray &rich, TVirtualFontTable &table,
                    qint64 baseFontIndex, const TWorkbookSettings &settings)
{
    if (text.isEmpty())
        return 0;
    qint64 totalWidth = 0;
    int maxHeight = 0;
    const auto measure = [&](qint64 from, qint64 to, qint64 font) {  // 1-based, inclusive
        from = std::max<qint64>(from, 1);
        to = std::min<qint64>(to, text.size());
        if (to < from)
            return;
        const QSize e = XLSFont::MeasureText(text.mid(from - 1, to - from + 1), font, table, settings.TextMeasurer);
        totalWidth += e.width();
        maxHeight = std::max(maxHeight, e.height());
    };
    qint64 previousEnd = 0;
    for (const TRichRun &r : ParseRichRuns(rich)) {
        measure(previousEnd + 1, r.First - 1, baseFontIndex);
        measure(r.First, r.Last, ApplyRichAttributes(r.Attributes, baseFontIndex, table, settings));
        previousEnd = r.Last;
    }
    measure(previousEnd + 1, text.size(), baseFontIndex);

    const double total = double(totalWidth);
    double width = double(XLSFormat::RoundHalfEven(total * 0.6 / text.size() + total * 1.035466));
    const double height = double(XLSFormat::RoundHalfEven(maxHeight * 1.5));
    if (rotation == 90) {
        width = height;
    } else if (rotation != 0) {
        const double r = rotation * std::numbers::pi / 180;
        width = double(XLSFormat::RoundHalfEven(std::sin(r) * height + std::cos(r) * width));
    }
    return std::max(12, int(width));
}

}  // namespace XLSRichString

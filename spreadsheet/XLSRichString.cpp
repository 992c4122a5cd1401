/*
 * Translates rich formatting between a text notation and the run tables written to the file. The
 * notation is a series of runs "first-last(key:value;...);" over one-based, inclusive character
 * positions, with the keys style, color, size, font and script. ParseRichRuns reads it;
 * NormalizeRichRuns flattens overlapping runs into ordered, merged ones; ApplyRichAttributes turns
 * a run's attributes into a font index by editing a copy of the base font in the shared
 * TVirtualFontTable, which is why the writers take the table non-const. FontChanges feeds both
 * RichFormatToSSTRuns and RichFormatToTXORuns, while FontRunToText and FileRunsToRichFormat write
 * the notation back from file runs.
 */
#include "XLSRichString.h"

#include "XLSBase.h"
#include "XLSStream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace XLSRichString {

using XLSFont::TFontData;
using XLSFont::TVirtualFontTable;
using XLSSettings::TWorkbookSettings;

QList<TRichRun> ParseRichRuns(const QByteArray &rich)
{
    QList<TRichRun> runs;
    qsizetype pos = 0;
    // Each run ends at ");"; text after the last one is ignored, and a piece without "(" or a
    // parsable "first-last" is skipped without stopping the loop. "1-3(style:b);" gives First 1,
    // Last 3, Attributes "style:b".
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
    // Finds the first occurrence of key anywhere; the value runs to the next ';' or to the end.
    const qsizetype at = attributes.indexOf(key);
    if (at < 0)
        return false;
    const qsizetype from = at + qsizetype(qstrlen(key));
    const qsizetype end = attributes.indexOf(';', from);
    value = attributes.mid(from, end < 0 ? -1 : end - from).trimmed();
    return true;
}

QByteArray runEntry(qint64 charIndex, qint64 fontIndex, const TFileFontProc &fileFont)
{
    XLSStream::TEasyStream s;
    // Each entry is two 16-bit words: the character index clamped to 0..0xFFFF, and the file's
    // font number, from fileFont when one is given.
    s.WriteWord(quint16(std::clamp<qint64>(charIndex, 0, 0xFFFF)));
    s.WriteWord(fileFont ? fileFont(fontIndex) : XLSFont::FontIndexToFileFont(fontIndex));
    return s.Data();
}

}  // namespace

qint64 ApplyRichAttributes(const QByteArray &attributes, qint64 baseFontIndex, TVirtualFontTable &table,
                           const TWorkbookSettings &settings)
{
    QByteArray a = attributes;
    // Every parenthesis is removed and a ';' appended, so the last value also ends at one:
    // "style:bi;size:12" yields style "bi" and size "12".
    a.replace('(', QByteArray()).replace(')', QByteArray());
    a = a.trimmed() + ';';

    QByteArray style, color, size, font, script;
    const bool hasStyle = attributeValue(a, "style:", style);
    const bool hasColor = attributeValue(a, "color:", color);
    const bool hasSize = attributeValue(a, "size:", size);
    const bool hasFont = attributeValue(a, "font:", font);
    const bool hasScript = attributeValue(a, "script:", script);
    // With none of the keys present, the table is not touched and the base font is kept.
    if (!hasStyle && !hasColor && !hasSize && !hasFont && !hasScript)
        return baseFontIndex;

    // Edits a buffered copy of the base font; the style letters only set flags and never clear one
    // the base font has.
    TFontData &fd = table.LoadFontToBuffer(baseFontIndex);
    if (hasStyle) {
        style = style.toLower();
        if (style.contains('b'))
            fd.Bold = true;
        if (style.contains('i'))
            fd.Italic = true;
        if (style.contains('u'))
            fd.Underline = true;
        if (style.contains('s'))
            fd.StrikeOut = true;
    }
    if (hasColor) {
        if (color.startsWith('$'))
            color.remove(0, 1);
        bool ok = false;
        // A leading $ is dropped; "auto" selects the automatic colour, otherwise the hex value,
        // cut to 24 bits, is mapped to a palette index through the settings' palette.
        const uint v = color.toUInt(&ok, 16);
        if (color.compare("auto", Qt::CaseInsensitive) == 0)
            fd.ColorIndex = XLSFormat::xlColorAutomatic;
        else if (ok)
            fd.ColorIndex = XLSFormat::RGBToXLColorIndex(v & 0xFFFFFF, settings.Palette);
    }
    if (hasSize) {
        bool ok = false;
        const double pt = size.toDouble(&ok);
        // Unparsable sizes or sizes outside 1..409 leave the height as it was.
        if (ok && pt >= 1 && pt <= 409)
            fd.Height = quint16(XLSFormat::RoundHalfEven(pt));
    }
    if (hasFont && !font.isEmpty())
        XLSFont::SetFontDataName(fd, QString::fromUtf8(font));
    if (hasScript) {
        script = script.toLower();
        // "super" is tested last, so a value holding both words ends as superscript.
        if (script.contains("sub"))
            fd.SSStyle = XLSFormat::xlFontSSSub;
        if (script.contains("super"))
            fd.SSStyle = XLSFormat::xlFontSSSuper;
    }
    // Returns the index SaveChangedBuffer gives the edited font.
    return table.SaveChangedBuffer();
}

QByteArray FontRunToText(qint64 first, qint64 last, qint64 fontIndex, const TVirtualFontTable &table,
                         const TWorkbookSettings &settings)
{
    // An unknown font index yields empty text, so the run is left out.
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
    if (fd.StrikeOut)
        style += 's';
    // Colour, size and font are always written, style only when a flag is set; each value ends
    // with ';' before the closing ")", which ApplyRichAttributes strips again.
    if (!style.isEmpty())
        s += "style:" + style + ';';
    // The automatic colour is no palette colour: black on a light fill,
    // white on a dark one where programs show it so.
    s += "color:" +
         (fd.ColorIndex == XLSFormat::xlColorAutomatic
              ? QByteArray("auto")
              : QByteArray::number(XLSFormat::XLColorToRGB(fd.ColorIndex, settings.Palette), 16).toUpper().rightJustified(6, '0')) +
         ';';
    s += "size:" + QByteArray::number(fd.Height) + ';';
    s += "font:" + fd.Name.toUtf8() + ';';
    if (fd.SSStyle == XLSFormat::xlFontSSSuper)
        s += "script:super;";
    else if (fd.SSStyle == XLSFormat::xlFontSSSub)
        s += "script:sub;";
    return s + ");";
}

QByteArray FileRunsToRichFormat(const QList<TFileRun> &runs, qint64 textLength,
                                const TVirtualFontTable &table, const TWorkbookSettings &settings,
                                qint64 baseFontIndex)
{
    QByteArray rich;
    for (qsizetype k = 0; k < runs.size(); ++k) {
        // File runs carry zero-based starts, and a run ends where the next begins. With starts 0
        // (font 5) and 4 (the base font) over 10 characters, the first becomes "1-4(...)" and the
        // second, in the base font, is skipped.
        const qint64 first = runs[k].Start + 1;
        const qint64 last = std::min(k + 1 < runs.size() ? runs[k + 1].Start : textLength, textLength);
        // A start at or past the text end gives last < first and is skipped.
        if (last >= first && runs[k].FontIndex != baseFontIndex)
            rich += FontRunToText(first, last, runs[k].FontIndex, table, settings);
    }
    return rich;
}

QList<TRichRun> NormalizeRichRuns(const QByteArray &rich, const QString &text)
{
    // At most 0xFFFF characters, the range a run entry's 16-bit index covers.
    const qint64 n = std::min<qint64>(text.size(), 0xFFFF);
    const QList<TRichRun> runs = ParseRichRuns(rich);
    // The run that formats each character (-1: none).
    std::vector<int> owner(size_t(n), -1);
    // Runs are painted in order, so a later run overrides an earlier one where they overlap; runs
    // starting past the text or reversed are skipped, and ends are clipped.
    for (int k = 0; k < runs.size(); ++k) {
        const TRichRun &r = runs[k];
        if (r.First < 1 || r.Last < r.First || r.First > n)
            continue;
        qint64 from = r.First - 1;
        qint64 to = std::min(r.Last, n) - 1;  // 0-based, inclusive
        // The edges widen to a whole surrogate pair, so no run splits a character.
        if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate())
            --from;
        if (to + 1 < n && text[to].isHighSurrogate() && text[to + 1].isLowSurrogate())
            ++to;
        std::fill(owner.begin() + from, owner.begin() + to + 1, k);
    }
    QList<TRichRun> out;
    for (qint64 i = 0; i < n;) {
        if (owner[size_t(i)] < 0) {
            ++i;
            continue;
        }
        const QByteArray &attributes = runs[owner[size_t(i)]].Attributes;
        qint64 j = i;
        // Neighbouring characters merge while their attributes match byte for byte:
        // "1-5(a);3-4(b);" over 10 characters gives 1-1... no: 1-2 a, 3-4 b, 5-5 a.
        while (j + 1 < n && owner[size_t(j + 1)] >= 0 && runs[owner[size_t(j + 1)]].Attributes == attributes)
            ++j;
        out.append(TRichRun{i + 1, j + 1, attributes});
        i = j + 1;
    }
    return out;
}

void RequireRunsInText(const QByteArray &rich, const QString &text)
{
    // Raises on the first run whose end lies past the text; starts are not checked, and runs
    // ParseRichRuns skips are not seen.
    for (const TRichRun &r : ParseRichRuns(rich))
        if (r.Last > text.size())
            throw XLSBase::EXLSError::CreateFmt(
                XLSBase::EXLS_BADARGUMENT,
                QStringLiteral("rich format run %1-%2 past the end of a text of %3 characters")
                    .arg(QString::number(r.First), QString::number(r.Last), QString::number(text.size())));
}

namespace {

// Where the font changes over text: (character index, font), in order, the
// base font again after each run; an index at the end of the text only
// with atEnd.
std::vector<std::pair<qint64, qint64>> FontChanges(const QByteArray &rich, const QString &text,
                                                   qint64 baseFontIndex, TVirtualFontTable &table,
                                                   const TWorkbookSettings &settings, bool atEnd)
{
    std::vector<std::pair<qint64, qint64>> changes;
    for (const TRichRun &r : NormalizeRichRuns(rich, text)) {
        const qint64 font = ApplyRichAttributes(r.Attributes, baseFontIndex, table, settings);
        // Runs 1-2 and 3-4 both in font 7 first give (0, 7) and (2, base); the second pops (2,
        // base), finds (0, 7) already in force and adds only (4, base).
        if (!changes.empty() && changes.back().first == r.First - 1)
            changes.pop_back();  // the next run starts at once
        if (changes.empty() || changes.back().second != font)
            changes.emplace_back(r.First - 1, font);
        // The return to the base font is left out when the run reaches the text end, unless atEnd
        // asks for it.
        if (r.Last < text.size() || atEnd)
            changes.emplace_back(r.Last, baseFontIndex);
    }
    return changes;
}

}  // namespace

QByteArray RichFormatToSSTRuns(const QByteArray &rich, const QString &text, qint64 baseFontIndex,
                               TVirtualFontTable &table, const TWorkbookSettings &settings,
                               const TFileFontProc &fileFont)
{
    QByteArray out;
    // Starting from the base font, a change to the font already in force is not written.
    qint64 current = baseFontIndex;
    for (const auto &[at, font] : FontChanges(rich, text, baseFontIndex, table, settings, false))
        if (font != current) {
            out += runEntry(at, font, fileFont);
            current = font;
        }
    return out;
}

QByteArray RichFormatToTXORuns(const QByteArray &rich, const QString &text, qint64 baseFontIndex,
                               TVirtualFontTable &table, const TWorkbookSettings &settings,
                               const TFileFontProc &fileFont)
{
    // Every entry is followed by four zero bytes, and atEnd adds a closing entry at the text
    // length.
    static const QByteArray reserved(4, '\0');
    QByteArray out;
    for (const auto &[at, font] : FontChanges(rich, text, baseFontIndex, table, settings, true))
        out += runEntry(at, font, fileFont) + reserved;
    return out;
}

QByteArray ShiftRichFormat(const QByteArray &rich, qint64 offset)
{
    // Runs ParseRichRuns skips are lost and attributes are copied as they stand: offset 3 turns
    // "1-2(x);" into "4-5(x);".
    QByteArray out;
    for (const TRichRun &r : ParseRichRuns(rich))
        out += QByteArray::number(r.First + offset) + '-' + QByteArray::number(r.Last + offset) + '('
               + r.Attributes + ");";
    return out;
}

int MeasureRichText(const QString &text, int rotation, const QByteArray &rich, TVirtualFontTable &table,
                    qint64 baseFontIndex, const TWorkbookSettings &settings)
{
    // Empty text gives 0, before the minimum of 12 below would apply.
    if (text.isEmpty())
        return 0;
    qint64 totalWidth = 0;
    int maxHeight = 0;
    // Measures text[from..to] in one font, clipped to the text; an empty span adds nothing.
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
    // The gap before each run is measured in the base font; runs are taken in the order written.
    for (const TRichRun &r : ParseRichRuns(rich)) {
        measure(previousEnd + 1, r.First - 1, baseFontIndex);
        measure(r.First, r.Last, ApplyRichAttributes(r.Attributes, baseFontIndex, table, settings));
        previousEnd = r.Last;
    }
    measure(previousEnd + 1, text.size(), baseFontIndex);

    // With widths summing to 100 over 10 characters, 100 * 0.6 / 10 + 100 * 1.035466 = 109.55
    // rounds to 110; a tallest part of 14 gives a height of 21.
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

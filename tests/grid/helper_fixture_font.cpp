/*
 * Builds a small TrueType font in memory and registers it with Qt, so grid tests get a font whose
 * metrics they can predict. build writes each table as big-endian bytes with u16 and u32, then
 * wraps the tables in a sorted directory. Glyph 0 is .notdef, glyph 1 is the blank at U+0020, and
 * each character of kRanges gets one rectangle glyph whose ink width InkUnits gives. Family
 * registers the bytes once and returns the family name Qt reports for them.
 */
#include "helper_fixture_font.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <map>

namespace fixture_font {

namespace {

constexpr int kSideBearing = 100, kBlankAdvance = 600, kAscender = 800, kDescender = 200;

// Appends the low 16 bits of v, high byte first; a negative v comes out as its two's-complement 16
// bits.
void u16(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}
void u32(QByteArray &b, quint32 v)
{
    u16(b, int(v >> 16));
    u16(b, int(v & 0xFFFF));
}

// Sums big-endian 32-bit words, wrapping on overflow, over a copy padded with zeros to a multiple
// of four, so the sum matches the padded table written into the font.
quint32 checksum(QByteArray t)
{
    while (t.size() % 4)
        t.append('\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4)
        sum += (quint32(quint8(t[i])) << 24) | (quint32(quint8(t[i + 1])) << 16) |
               (quint32(quint8(t[i + 2])) << 8) | quint32(quint8(t[i + 3]));
    return sum;
}

// The covered characters, in ranges, each mapped to glyphs in order.
const QList<QPair<char16_t, char16_t>> kRanges = {
    {0x21, 0x7E}, {0x05D0, 0x05EA}, {0x0600, 0x06FF}};

QByteArray build()
{
    // Glyph 0 .notdef, 1 the blank, then one box per covered character.
    QList<char16_t> chars;
    for (const auto &[from, to] : kRanges)
        for (char16_t c = from; c <= to; ++c)
            chars << c;
    const int glyphs = 2 + int(chars.size());

    QByteArray glyf, loca, hmtx;
    u32(loca, 0);
    u32(loca, 0);  // .notdef: no outline
    u32(loca, 0);  // the blank: no outline
    u16(hmtx, kBlankAdvance);
    u16(hmtx, 0);
    u16(hmtx, kBlankAdvance);
    u16(hmtx, 0);
    for (char16_t c : chars) {
        // Each glyph is one rectangular contour from x 100 to 100 + w and y 0 to 700, drawn as
        // four on-curve points whose flags make every coordinate a 16-bit delta. For 'A' (65 % 4 =
        // 1), w is 300, so the box spans 100 to 400 and the advance is 500.
        const int w = InkUnits(c);
        u16(glyf, 1);  // one contour
        u16(glyf, kSideBearing);
        u16(glyf, 0);
        u16(glyf, kSideBearing + w);
        u16(glyf, 700);
        u16(glyf, 3);  // its last point
        u16(glyf, 0);  // no instructions
        for (int i = 0; i < 4; ++i)
            glyf.append(char(0x01));  // on the curve, 16-bit deltas
        for (int dx : {kSideBearing, 0, w, 0})
            u16(glyf, dx);
        for (int dy : {0, 700, 0, -700})
            u16(glyf, dy);
        while (glyf.size() % 4)
            glyf.append('\0');
        // loca uses long offsets (head sets that format) and holds one end offset per glyph; the
        // padding above keeps every offset 4-byte aligned.
        u32(loca, quint32(glyf.size()));
        u16(hmtx, w + 2 * kSideBearing);
        u16(hmtx, kSideBearing);
    }

    // cmap: format 4; the blank by delta, each range through glyph ids.
    QList<int> starts{0x20}, ends{0x20}, deltas{1 - 0x20}, rangeOffsets{0};
    QList<int> glyphIds;
    int next = 2;
    for (const auto &[from, to] : kRanges) {
        starts << from;
        ends << to;
        deltas << 0;
        rangeOffsets << -1;  // filled below
        for (int c = from; c <= to; ++c)
            glyphIds << next++;
    }
    // The format needs a closing segment at 0xFFFF; delta 1 maps that code to glyph 0, modulo
    // 65536.
    starts << 0xFFFF;
    ends << 0xFFFF;
    deltas << 1;
    rangeOffsets << 0;
    const int segs = int(starts.size());
    int idsBefore = 0;
    for (int s = 0; s < segs; ++s)
        if (rangeOffsets[s] < 0) {
            // From this entry of idRangeOffset to its first glyph id.
            rangeOffsets[s] = 2 * (segs - s) + 2 * idsBefore;
            idsBefore += ends[s] - starts[s] + 1;
        }
    QByteArray sub;
    int searchRange = 2, entrySelector = 0;
    // searchRange ends as twice the largest power of two not above segs: for 5 segments it is 8,
    // with entrySelector 2 and rangeShift 2.
    while (searchRange * 2 <= 2 * segs) {
        searchRange *= 2;
        ++entrySelector;
    }
    u16(sub, 4);
    u16(sub, 0);  // length, set below
    u16(sub, 0);
    u16(sub, 2 * segs);
    u16(sub, searchRange);
    u16(sub, entrySelector);
    u16(sub, 2 * segs - searchRange);
    for (int e : ends)
        u16(sub, e);
    u16(sub, 0);
    for (int s : starts)
        u16(sub, s);
    for (int d : deltas)
        u16(sub, d & 0xFFFF);
    for (int r : rangeOffsets)
        u16(sub, r);
    for (int g : glyphIds)
        u16(sub, g);
    // The length is patched into the subtable's header only after all its arrays are written, and
    // before it is copied into cmap.
    sub[2] = char((sub.size() >> 8) & 0xFF);
    sub[3] = char(sub.size() & 0xFF);
    QByteArray cmap;
    u16(cmap, 0);
    u16(cmap, 1);
    u16(cmap, 3);
    u16(cmap, 1);
    u32(cmap, 12);
    cmap += sub;

    QByteArray head;
    u32(head, 0x00010000);
    u32(head, 0x00010000);
    u32(head, 0);  // checksum adjustment, set below
    u32(head, 0x5F0F3CF5);
    u16(head, 0x000B);
    u16(head, 1000);
    for (int i = 0; i < 4; ++i)
        u32(head, 0);  // created, modified
    for (int v : {0, -kDescender, 800, 700})
        u16(head, v & 0xFFFF);
    u16(head, 0);
    u16(head, 8);
    u16(head, 2);
    u16(head, 1);  // long offsets in loca
    u16(head, 0);

    QByteArray hhea;
    u32(hhea, 0x00010000);
    for (int v : {kAscender, -kDescender, 0, 800, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0})
        u16(hhea, v & 0xFFFF);
    u16(hhea, glyphs);

    QByteArray maxp;
    u32(maxp, 0x00010000);
    u16(maxp, glyphs);
    for (int v : {4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})
        u16(maxp, v);

    QByteArray os2;
    u16(os2, 4);
    for (int v : {600, 400, 5, 0, 650, 600, 0, 75, 650, 600, 0, 350, 50, 250, 0})
        u16(os2, v & 0xFFFF);
    os2.append(QByteArray(10, '\0'));  // panose
    u32(os2, (1u << 0) | (1u << 11) | (1u << 13));  // Latin, Hebrew, Arabic
    u32(os2, 0);
    u32(os2, 0);
    u32(os2, 0);
    os2.append("QVTS");
    u16(os2, 0x40);  // regular
    u16(os2, 0x20);
    u16(os2, 0x6FF);
    for (int v : {kAscender, -kDescender, 0, kAscender, kDescender})
        u16(os2, v & 0xFFFF);
    u32(os2, (1u << 0) | (1u << 5) | (1u << 6));
    u32(os2, 0);
    for (int v : {500, 700, 0, 0x20, 0})
        u16(os2, v);

    QByteArray name;
    const QStringList texts{QStringLiteral("QvFixture"), QStringLiteral("Regular"),
                            QStringLiteral("QvFixture"), QStringLiteral("QvFixture")};
    const int ids[] = {1, 2, 4, 6};
    QByteArray strings;
    u16(name, 0);
    u16(name, 4);
    u16(name, 6 + 4 * 12);
    for (int i = 0; i < 4; ++i) {
        QByteArray s;
        for (QChar c : texts[i])
            u16(s, c.unicode());
        u16(name, 3);
        u16(name, 1);
        u16(name, 0x409);
        u16(name, ids[i]);
        u16(name, int(s.size()));
        u16(name, int(strings.size()));
        strings += s;
    }
    name += strings;

    QByteArray post;
    u32(post, 0x00030000);
    u32(post, 0);
    u16(post, -100 & 0xFFFF);
    u16(post, 50);
    for (int i = 0; i < 5; ++i)
        u32(post, 0);

    // std::map orders the tables by their tag bytes, the ascending order the directory needs;
    // "OS/2" sorts first because upper-case letters precede lower-case ones.
    std::map<QByteArray, QByteArray> tables{
        {"OS/2", os2}, {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
        {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}, {"name", name}, {"post", post}};
    QByteArray font;
    const int n = int(tables.size());
    // For 10 tables, pow2 ends at 8 and log2 at 3, which gives a searchRange of 128 and a
    // rangeShift of 32.
    int pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    u32(font, 0x00010000);
    u16(font, n);
    u16(font, pow2 * 16);
    u16(font, log2);
    u16(font, n * 16 - pow2 * 16);
    // Table data starts after the 12-byte header and one 16-byte record per table.
    quint32 offset = 12 + 16 * quint32(n);
    QByteArray body;
    for (const auto &[tag, data] : tables) {
        font += tag;
        u32(font, checksum(data));
        u32(font, offset + quint32(body.size()));
        u32(font, quint32(data.size()));
        body += data;
        while (body.size() % 4)
            body.append('\0');
    }
    font += body;
    return font;
}

}  // namespace

// The ink width in font units cycles with the code point through 200, 300, 400 and 500; the
// glyph's advance adds 100 of side bearing on each side.
int InkUnits(char16_t c) { return 200 + 100 * (c % 4); }

QString Family()
{
    // The font is built and registered on the first call only; if Qt reports no family for it,
    // every call returns an empty string.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFontFromData(build());
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

}  // namespace fixture_font

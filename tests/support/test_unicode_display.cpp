// The wide-text display engine: direction runs checked against Python's
// bidi classes, and cropping, wrapping, key-word-in-context lines and
// colour ranges rendered offscreen and checked at sampled pixels.

#include "unicode_displayU.h"
#include "qvtest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtMath>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace unicode_displayU;

namespace {

const quint32 White = 0xFFFFFF, Black = 0;

TUnicodeDisplayer makeDisplayer(bool bidi = false)
{
    return TUnicodeDisplayer(0, {Black, White, White, Black}, bidi, 0x0409, nullptr);
}

QFont testFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

struct Canvas {
    explicit Canvas(QSize size) : image(size, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setFont(testFont());
    }
    QImage done()
    {
        painter.end();
        return image;
    }
    QImage image;
    QPainter painter;
};

bool inked(const QImage &image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }

// Pixels that are not white outside r.
int inkOutside(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += !r.contains(x, y) && inked(image, x, y);
    return n;
}

bool rowHasInk(const QImage &image, int y, int left, int right)
{
    for (int x = left; x <= right; ++x)
        if (inked(image, x, y))
            return true;
    return false;
}

bool bandHasInk(const QImage &image, int top, int bottom, int left, int right)
{
    for (int y = top; y <= bottom; ++y)
        if (rowHasInk(image, y, left, right))
            return true;
    return false;
}

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");        // U+1F600
const QString CombinedE = QString::fromUtf8("e\xCC\x81\xCC\xA3");   // e + two marks

}  // namespace

// The runs of a text follow the bidi classes Python's unicodedata gives.
TEST(DirectionRuns, MatchRunsFromPythonBidiClasses)
{
    const QStringList texts = {
        QStringLiteral("the cat sat"),
        QString::fromUtf8("hello \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 world"),
        QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 abc, \xD7\x90\xD7\x91 45%"),
        QString::fromUtf8("x \xD9\xA1\xD9\xA2 y. (z) ") + CombinedE + QStringLiteral(" q") + Emoji +
            QStringLiteral("w"),
        QString::fromUtf8("  \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 -12.5 end  "),
    };
    const QString script = QStringLiteral(R"(
import sys, json, unicodedata
strong = {'L': 1, 'R': 2, 'AL': 2, 'EN': 1, 'ES': 1, 'ET': 1, 'AN': 2}
for text in json.loads(sys.stdin.read()):
    units = []  # (code point, utf-16 length)
    for ch in text:
        units.append((ch, 2 if ord(ch) > 0xFFFF else 1))
    runs, pos, start, direction, seen = [], 0, 0, 0, False
    def cont(ch):
        return unicodedata.category(ch)[0] == 'M' or unicodedata.category(ch) == 'Cf'
    i = 0
    while i < len(units):
        ch, n = units[i]
        c = unicodedata.bidirectional(ch)
        if c in strong:
            direction, seen = strong[c], True
        elif cont(ch):
            pass
        elif seen:
            end = pos + n - 1
            while i + 1 < len(units) and cont(units[i + 1][0]):
                i += 1
                end += units[i][1]
                pos += units[i][1]
            runs.append([start, end, direction])
            start, seen = end + 1, False
        pos += n
        i += 1
    if start < pos:
        runs.append([start, pos - 1, direction])
    print(json.dumps(runs, separators=(',', ':')))
)");
    QFile::remove(qvtest::scratchDir() + QStringLiteral("/runs.py"));
    QFile f(qvtest::scratchDir() + QStringLiteral("/runs.py"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.toUtf8());
    f.close();
    QProcess python;
    python.start(qvtest::systemPython(), {f.fileName()});
    ASSERT_TRUE(python.waitForStarted()) << "python3 is missing: apt-get install python3";
    QJsonArray input;
    for (const QString &t : texts)
        input.append(t);
    python.write(QJsonDocument(input).toJson());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), texts.size());
    const TUnicodeDisplayer d = makeDisplayer();
    for (int t = 0; t < texts.size(); ++t) {
        const auto runs = d.BuildATallyset(texts[t], texts[t].size());
        QJsonArray ours;
        for (int i = 0; i < runs->Count(); ++i)
            ours.append(QJsonArray{qint64(runs->Chunk(i).starts), qint64(runs->Chunk(i).ends),
                                   runs->Chunk(i).direction});
        EXPECT_EQ(QJsonDocument(ours).toJson(QJsonDocument::Compact), lines[t])
            << qPrintable(texts[t]);
    }
    // The examples every reader expects.
    const auto words = d.BuildATallyset(QStringLiteral("ab cd ef"), 8);
    ASSERT_EQ(words->Count(), 3);
    EXPECT_EQ(words->Chunk(0).ends, 2);
    EXPECT_EQ(words->Chunk(1).starts, 3);
}

// Whatever the width, a crop keeps whole clusters: never half a surrogate
// pair, never a base without its marks.
TEST(Crop, CutsOnlyAtClusterBoundaries)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += CombinedE + Emoji + QStringLiteral("ab ");
    TUnicodeDisplayer d = makeDisplayer();
    d.Font = testFont();
    d.Setup_TextMetrics(0, nullptr);
    const qreal full = d.MeasuredTextPixelLength(nullptr, text, 0, text.size());
    auto boundary = [&](qint64 p) {
        return p == 0 || p == text.size() ||
               (!text[qsizetype(p)].isLowSurrogate() && !text[qsizetype(p)].isMark());
    };
    for (auto direction : {go_forwards, go_backwards}) {
        d.ftravelling = direction;
        for (int w = 0; w < int(full) + 5; w += 3) {
            const TCropRec c = d.CroppedLinePositions(nullptr, full, w, text, 0, text.size(), false);
            EXPECT_TRUE(boundary(c.start) && boundary(c.finish)) << w << " " << c.start << " " << c.finish;
            EXPECT_LE(c.cropped_pixel_size.width(), std::max<qreal>(w, 0) + 0.01);
            if (direction == go_forwards)
                EXPECT_EQ(c.start, 0);
            else
                EXPECT_EQ(c.finish, text.size());
        }
    }
}

// A crop keeps all that fits, however narrow or wide the letters are
// against the font's average: one more character (or, at words, the next
// word) would not fit.
TEST(Crop, KeepsAllThatFitsWhateverTheLetterWidths)
{
    const QString texts[] = {
        QStringLiteral("ill fill lilt iii jil ").repeated(30),
        QStringLiteral("WWMW MWW WMMW ").repeated(30),
        QStringLiteral("the corpus of illicit WOMBAT words ").repeated(20),
    };
    TUnicodeDisplayer d = makeDisplayer();
    d.Font = testFont();
    d.Setup_TextMetrics(0, nullptr);
    auto width = [&](const QString &t, qint64 a, qint64 b) {
        return d.MeasuredTextPixelLength(nullptr, t, a, b - a);
    };
    for (const QString &text : texts) {
        const qint64 n = text.size();
        for (int w : {40, 150, 333, 600}) {
            d.ftravelling = go_forwards;
            TCropRec c = d.CroppedLinePositions(nullptr, w + 1, w, text, 0, n, false);
            EXPECT_LE(width(text, 0, c.finish), w + 0.01);
            EXPECT_GT(width(text, 0, c.finish + 1), w) << "forwards " << w << " " << c.finish;
            c = d.CroppedLinePositions(nullptr, w + 1, w, text, 0, n, true);
            qint64 nextWordEnd = c.finish;
            while (nextWordEnd < n && text[qsizetype(nextWordEnd)] != u' ')
                ++nextWordEnd;
            EXPECT_GT(width(text, 0, nextWordEnd), w) << "at words " << w << " " << c.finish;
            d.ftravelling = go_backwards;
            c = d.CroppedLinePositions(nullptr, w + 1, w, text, 0, n, false);
            EXPECT_LE(width(text, c.start, n), w + 0.01);
            EXPECT_GT(width(text, c.start - 1, n), w) << "backwards " << w << " " << c.start;
        }
    }
}

// A long line is cut, the purple bar stands at the right end of the box for
// left-to-right text whichever end is cut, and nothing is drawn past the box.
TEST(Crop, PurpleBarAtTheEndAndNothingOutsideTheBox)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("word") + Emoji + CombinedE + QString::fromUtf8(" \xD7\xA9\xD7\x9C ");
    const QRect box(10, 6, 180, 18);
    for (alignment_type alignment : {alignment_type(1), alignment_type(2)}) {
        Canvas c(QSize(220, 40));
        TUnicodeDisplayer d = makeDisplayer();
        d.DisplayAWideString(0, &c.painter, text, false, false, false, alignment, box);
        const QImage image = c.done();
        EXPECT_TRUE(d.didnt_fit);
        EXPECT_EQ(inkOutside(image, box), 0) << int(alignment);
        const int barX = box.right() - int(d.letter_i_size.width()) / 2;
        const int barY = box.bottom() - 2;
        EXPECT_EQ(image.pixelColor(barX, barY), QColor(128, 0, 128)) << int(alignment);
        EXPECT_NE(image.pixelColor(box.left() + 2, barY), QColor(128, 0, 128));
        EXPECT_TRUE(bandHasInk(image, box.top(), box.bottom(), box.left(), box.left() + 40));
    }
    // Right-to-left text: the bar stands at the left end.
    {
        Canvas c(QSize(220, 40));
        TUnicodeDisplayer d = makeDisplayer(true);
        d.DisplayAWideString(0, &c.painter, QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ").repeated(60),
                             false, false, false, 1, box);
        const QImage image = c.done();
        EXPECT_TRUE(d.didnt_fit);
        EXPECT_EQ(inkOutside(image, box), 0);
        EXPECT_EQ(image.pixelColor(box.left(), box.bottom() - 2), QColor(128, 0, 128));
        EXPECT_NE(image.pixelColor(box.right(), box.bottom() - 2), QColor(128, 0, 128));
    }
    // A line that fits is not cut and gets no bar.
    Canvas c(QSize(220, 40));
    TUnicodeDisplayer d = makeDisplayer();
    d.DisplayAWideString(0, &c.painter, QStringLiteral("short"), false, false, false, 1, box);
    const QImage image = c.done();
    EXPECT_FALSE(d.didnt_fit);
    EXPECT_FALSE(rowHasInk(image, box.bottom() - 2, box.right() - 3, box.right()));
}

// A word wider than the box is broken over lines, not lost; the next
// paragraph starts on the line after a CR LF; nothing is drawn past the box.
TEST(Wrap, LongWordBrokenAndParagraphsOnTheirOwnLines)
{
    const QRect box(5, 5, 100, 200);
    Canvas c(QSize(120, 220));
    TUnicodeDisplayer d = makeDisplayer();
    const QString text = QStringLiteral("a ") + QString(40, u'W') + QStringLiteral(" end\r\nnext");
    d.DisplayAWideString(0, &c.painter, text, false, false, true, 1, box);
    const QImage image = c.done();
    EXPECT_EQ(inkOutside(image, box), 0);
    const int h = d.HeightOfOneLine();
    int inkedLines = 0, lastInked = -1;
    for (int line = 0; line * h + box.top() + 2 < box.bottom(); ++line) {
        const int top = box.top() + 2 + line * h;
        if (bandHasInk(image, top + 1, std::min(top + h - 2, box.bottom()), box.left(), box.right())) {
            ++inkedLines;
            lastInked = line;
        }
    }
    // "a", at least 3 lines of W's, "end", "next": one after the other.
    EXPECT_GE(inkedLines, 5);
    EXPECT_EQ(lastInked + 1, inkedLines) << "no empty line between the two paragraphs";

    // The height the same text needs matches the lines drawn.
    TUnicodeDisplayer m = makeDisplayer();
    m.Font = testFont();
    QRect r(0, 0, 110, 0);
    m.ComputeRectHeightOfWideString(0, nullptr, text, 1, r, 10000);
    EXPECT_EQ(r.height(), inkedLines * h + h / 4);
}

TEST(Metrics, LineHeightWithSpacingAndThreeLineRect)
{
    TUnicodeDisplayer d = makeDisplayer();
    d.Font = testFont();
    d.InterlinearSpacing = 2;
    d.Setup_TextMetrics(0, nullptr);
    const int text = qCeil(QFontMetricsF(testFont()).height());
    EXPECT_EQ(d.HeightOfOneLine(), text + 2);
    QRect r(0, 0, 10000, 0);
    d.ComputeRectHeightOfWideString(0, nullptr, QStringLiteral("one\rtwo\rthree"), 1, r, 10000);
    EXPECT_EQ(r.height(), 3 * (text + 2) + (text + 2) / 4);
    QRect capped(0, 0, 10000, 0);
    d.ComputeRectHeightOfWideString(0, nullptr, QStringLiteral("one\rtwo\rthree"), 1, capped, 20);
    EXPECT_EQ(capped.height(), 20);
}

TEST(Colours, EqualPairsBecomeTheWindowColours)
{
    TUnicodeDisplayer d(0, {0x123456, 0x00FF00, 0x123456, 0x00FF00}, false, 0, nullptr);
    EXPECT_EQ(d.BaseColour(), Wdef_mini::clWindowText);
    EXPECT_EQ(d.BaseBackground(), Wdef_mini::clWindow);
    EXPECT_EQ(d.HighlightColour(), Wdef_mini::clHighlightText);
    d.SetBaseColour(0x0000FF);
    d.SetBaseBackground(0x0000FF);
    EXPECT_EQ(d.BaseColour(), Wdef_mini::clWindowText);
}

// Red columns of a drawn line: the leftmost and rightmost (-1, -1 for none).
std::pair<int, int> redColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() > 150 && p.green() < 100 && p.blue() < 100) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {first, last};
}

Wdef::TExtraFontRec redRange(int start, int end)
{
    Wdef::TExtraFontRec r;
    r.SetColours({0x0000FF, 0x0000FF, White, White});  // red on white
    r.start_pos = start;
    r.end_pos = end;
    return r;
}

// A range's positions count from 1 and colour the whole direction run (a
// word with its following blank) holding them; the owner is told of the
// range and, after the run, of the base font.
TEST(Colours, FontRangeColoursTheRunHoldingItsPositions)
{
    const QString line = QStringLiteral("plain RRRR plain");
    const QFontMetricsF m(testFont());
    const qreal word2 = m.horizontalAdvance(QStringLiteral("plain "));
    const qreal word3 = m.horizontalAdvance(QStringLiteral("plain RRRR "));
    struct Case {
        int start, end;
        qreal left, right;  // where the red word lies
    };
    const Case cases[] = {
        {7, 10, word2, word3},             // the middle word itself
        {6, 6, 0, word2},                  // the blank closing the first word
        {11, 11, word2, word3},            // the blank closing the middle word
        {12, 16, word3, m.horizontalAdvance(line)},
    };
    for (const Case &k : cases) {
        Wdef::TExtraFontList ranges;
        ranges.Add(redRange(k.start, k.end));
        QList<int> told;
        TUnicodeDisplayer d(0, {Black, White, White, Black}, false, 0x0409,
                            [&](QPainter *, const Wdef::TExtraFontRec &, int range, double,
                                double, const QRectF &, bool, const QString &, qint64, qint64,
                                qint64) { told << range; });
        d.ExtraFontList = &ranges;
        Canvas c(QSize(200, 30));
        d.DisplayAWideString(0, &c.painter, line, false, false, false, 1, QRect(0, 0, 200, 24));
        const auto [first, last] = redColumns(c.done());
        SCOPED_TRACE(testing::Message() << "range " << k.start << ".." << k.end);
        EXPECT_GE(first, qFloor(k.left) - 1);
        EXPECT_GT(last, first);
        EXPECT_LE(last, qCeil(k.right) + 1);
        EXPECT_TRUE(told.contains(1));
        EXPECT_TRUE(told.contains(-1)) << "the base font is restored";
    }
}

// The range's typeface is the owner's to select: the engine measures and
// draws the run in whatever font the handler left in the painter.
TEST(Colours, OwnerSelectsTheRangesTypeface)
{
    const QString line = QStringLiteral("plain RRRR plain");
    Wdef::TExtraFontList ranges;
    Wdef::TExtraFontRec bold = redRange(7, 10);
    bold.typeface = Wdef::tf_bold;
    ranges.Add(bold);
    TUnicodeDisplayer d(0, {Black, White, White, Black}, false, 0x0409,
                        [](QPainter *dc, const Wdef::TExtraFontRec &font, int, double, double,
                           const QRectF &, bool, const QString &, qint64, qint64, qint64) {
                            QFont f = testFont();
                            f.setBold(font.typeface & Wdef::tf_bold);
                            dc->setFont(f);
                        });
    d.ExtraFontList = &ranges;
    Canvas c(QSize(300, 30));
    d.DisplayAWideString(0, &c.painter, line, false, false, false, 1, QRect(0, 0, 300, 24));
    const auto [first, last] = redColumns(c.done());
    QFont boldFont = testFont();
    boldFont.setBold(true);
    const qreal plainWord = QFontMetricsF(testFont()).horizontalAdvance(QStringLiteral("RRRR"));
    const qreal boldWord = QFontMetricsF(boldFont).horizontalAdvance(QStringLiteral("RRRR"));
    ASSERT_GT(boldWord, plainWord + 2) << "the test font has no wider bold face";
    EXPECT_GT(last - first + 1, plainWord + 1);
}

TEST(Concordance, SidesAroundTheMiddleAndTheFlagsForTheCaller)
{
    const QRect box(0, 0, 400, 20);
    const QString line = QStringLiteral("left context KEY right context");
    const qint64 mid = line.indexOf(QStringLiteral("KEY"));
    Canvas c(QSize(400, 20));
    TUnicodeDisplayer d = makeDisplayer();
    // Short sides that do not reach their file's edges: more would fit.
    EXPECT_FALSE(d.ConcordanceDisplayAWideString(0, &c.painter, line, {}, {}, mid, false, false, box));
    EXPECT_TRUE(d.rect_bigger_than_conc_line);
    EXPECT_FALSE(d.conc_line_bigger_than_rect);
    d.at_file_edge = {true, true};
    EXPECT_TRUE(d.ConcordanceDisplayAWideString(0, &c.painter, line, {}, {}, mid, false, false, box));
    const QImage image = c.done();
    // The key word starts at the middle; the left context ends before it.
    EXPECT_TRUE(bandHasInk(image, 0, 19, 201, 215));
    EXPECT_TRUE(bandHasInk(image, 0, 19, 150, 198));
    EXPECT_FALSE(bandHasInk(image, 0, 19, 5, 60));

    // Long sides are cut to the box.
    QString wide = QString(QStringLiteral("word ")).repeated(100);
    TUnicodeDisplayer e = makeDisplayer();
    Canvas c2(QSize(400, 20));
    const QString longLine = wide + QStringLiteral("KEY ") + wide;
    EXPECT_TRUE(e.ConcordanceDisplayAWideString(0, &c2.painter, longLine, {}, {}, 500, false, false, box));
    EXPECT_TRUE(e.conc_line_bigger_than_rect);
    // A displacement past the text's end is held at the end: the right side
    // is then empty, so more would fit there.
    e.HorizontalConcDisplacement = 100000;
    EXPECT_FALSE(e.ConcordanceDisplayAWideString(0, &c2.painter, longLine, {}, {}, 500, false, false, box));
    c2.done();
}

// Items draw in their own colours on the selection or window colour, with
// their number in front when asked; items without colours draw nothing.
TEST(ColourList, ItemsDrawInTheirColoursWithNumbers)
{
    TColourWideStringList list;
    list.with_numbers = true;
    list.Add(QStringLiteral("plain"));  // no object: not drawn
    list.ChangeColour(0x0000FF, -1);   // red on the default background
    list.Add(QStringLiteral("WWWW"));
    list.RestoreColours();
    ASSERT_EQ(list.Count(), 2);
    Canvas c(QSize(200, 60));
    list.DrawItem(0, &c.painter, 0, -1, 0, QRect(0, 0, 200, 20), false, false);
    list.DrawItem(0, &c.painter, 1, -1, 0, QRect(0, 20, 200, 20), false, false);
    list.DrawItem(0, &c.painter, 1, -1, 0, QRect(0, 40, 200, 20), true, false);
    const QImage image = c.done();
    EXPECT_FALSE(bandHasInk(image, 0, 19, 0, 199)) << "an item without colours is not drawn";
    const QColor highlight = Wdef_mini::MyColourToQColor(Wdef_mini::clHighlight);
    EXPECT_EQ(image.pixelColor(198, 41), highlight) << "a selected item's row";
    int red = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor p = image.pixelColor(x, y);
            red += p.red() > 150 && p.green() < 90 && p.blue() < 90;
        }
    EXPECT_GT(red, 10);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

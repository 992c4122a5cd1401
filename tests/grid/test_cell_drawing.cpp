// Cell text drawing: runs, key-word-in-context lines, plain text, right-to-
// left runs, plots and prefixes, checked on images at sampled pixels.

#include "helper_owner.h"

#include "helper_fixture_font.h"
#include "unicode_conc_display.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

using namespace unicode_conc_display;
using namespace Wdef;

namespace {

// These are the colours InkColumns looks for; it matches within a summed channel distance, so
// antialiased pixels near these colours still count.
const QColor Red(255, 0, 0), Blue(0, 0, 255), Black(0, 0, 0);

// Builds one coloured span from start to end, with positions counted from 1 (callers pass at + 1
// for a 0-based index). The tests expect 0x0000FF to draw red and 0xFF0000 blue, so red sits in
// the low byte.
TExtraFontRec Coloured(int start, int end, quint32 colour)
{
    TExtraFontRec r;
    r.start_pos = start;
    r.end_pos = end;
    r.text_colour = colour;
    return r;
}

// Sets black text on a white background, in the same byte order as Coloured.
TExtraFontRec Defaults()
{
    TExtraFontRec r;
    r.text_colour = 0;
    r.background_colour = 0xFFFFFF;
    return r;
}

// A white image with a painter in a fixed font.
struct TCanvas {
    QImage image;
    QPainter painter;
    // The painter begins at once, so every drawing call on the canvas lands in image until
    // InkColumns ends it.
    explicit TCanvas(int w = 400, int h = 120) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    }
    // Columns holding a pixel close to colour (antialiasing blurs edges).
    std::pair<int, int> InkColumns(const QColor &colour, int top = 0, int bottom = -1)
    {
        // Ending the painter makes the drawing final in the image; it stays ended, so call this
        // only after all drawing is done.
        if (painter.isActive())
            painter.end();
        if (bottom < 0)
            bottom = image.height() - 1;
        // A column counts when any pixel from top to bottom is within 120 of colour in summed
        // channel distance; for example, (200, 30, 30) against red gives 55 + 30 + 30 = 115. The
        // result is {-1, -1} when no column matches.
        int lo = -1, hi = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = top; y <= bottom; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) < 120) {
                    if (lo < 0)
                        lo = x;
                    hi = x;
                    // After the first matching pixel the scan moves to the next column.
                    break;
                }
            }
        return {lo, hi};
    }
};

// Loads text into a word chunk list, left to right, and returns each chunk's text, so the tests
// see where runs split. swPos is counted from 1, and 0 means there is no search word.
QStringList Runs(const QString &text, int swPos = 0, int swLen = 0, bool padding = false)
{
    TCanvas canvas;
    TWordChunkList list(Defaults(), swPos > 0);
    int sw = -2;
    list.LoadFrom(text, sw, padding, bdLeftToRight, 0, &canvas.painter, nullptr, swLen, swPos);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Items(i).w;
    return out;
}

}  // namespace

TEST(Runs, SplitAtBlanksSeparatorsAndDirection)
{
    // A blank stays on the run before it, a comma forms a run of its own, and a change of script
    // starts a new run.
    EXPECT_EQ(Runs(QStringLiteral("abc def")), (QStringList{"abc ", "def"}));
    EXPECT_EQ(Runs(QStringLiteral("abc,def")), (QStringList{"abc", ",", "def"}));
    EXPECT_EQ(Runs(QString::fromUtf8("abcשלום")), (QStringList{"abc", QString::fromUtf8("שלום")}));
    // Empty text gives no runs at all.
    EXPECT_EQ(Runs(QString()), QStringList{});
    // A search word at position 5, 3 long, padded with a blank either side.
    const QStringList padded = Runs(QStringLiteral("abc def ghi"), 5, 3, true);
    // Position 5 counted from 1 is the d of def, so the padded search word must be the middle of
    // three runs.
    ASSERT_EQ(padded.size(), 3);
    EXPECT_TRUE(padded[1].startsWith(QStringLiteral(" def "))) << padded[1].toStdString();
    EXPECT_TRUE(padded[1].endsWith(u' '));
    EXPECT_EQ(padded[0], QStringLiteral("abc "));
}

TEST(ConcLine, SearchWordStartsAtTheCentre)
{
    const QString line = QStringLiteral("one two three KEY four five");
    const int at = int(line.indexOf(QStringLiteral("KEY")));
    // Displacement moves the expected centre right by that many widths of n; with n 9 pixels wide,
    // 2 puts the centre at 218.
    for (int displacement : {0, 2}) {
        TCanvas canvas;
        TExtraFontList fonts;
        fonts.Add(Coloured(at + 1, at + 3, 0x0000FF));  // red
        TDrawTextForGrid engine(Defaults(), bdLeftToRight, nullptr);
        engine.SetFontAndLanguageFeatures(canvas.painter.font(), 0, 0, &fonts);
        engine.SetHorizontalConcDisplacement(displacement);
        // n is measured on the image, as the engine measures when drawing on it.
        const int n = QFontMetrics(canvas.painter.font(), &canvas.image).horizontalAdvance(u'n');
        const QRect cell(0, 0, 400, 40);
        // at + 1 is the K of KEY counted from 1, and the span is 3 long.
        engine.DrawConcText(line, at + 1, 3, &canvas.painter, cell, false, false, ot_screen);
        EXPECT_TRUE(engine.text_fits_within_Rect);
        const auto red = canvas.InkColumns(Red);
        const int centre = 200 + displacement * n;
        // The red ink must begin no more than 3 pixels right of the centre, which allows for side
        // bearing and antialiasing.
        EXPECT_GE(red.first, centre) << displacement;
        EXPECT_LE(red.first, centre + 3) << displacement;
        const auto black = canvas.InkColumns(Black);
        EXPECT_LT(black.first, centre) << "the preceding context lies left of the centre";
    }
}

TEST(ConcLine, ContextRunsOntoLinesAboveAndBelowAndMeasuringGrows)
{
    const QString left = QStringLiteral("many words of left context that cannot fit in half a cell ");
    const QString line = left + QStringLiteral("KEY");
    // At 200 pixels, half the cell cannot hold the left context on the key's own line.
    TCanvas canvas(200, 120);
    TDrawTextForGrid engine(Defaults(), bdLeftToRight, nullptr);
    engine.SetFontAndLanguageFeatures(canvas.painter.font(), 0, 0, nullptr);
    const QRect cell(0, 0, 200, 120);
    // left.size() + 1 is the K counted from 1.
    engine.DrawConcText(line, int(left.size()) + 1, 3, &canvas.painter, cell, false, false, ot_screen);
    EXPECT_TRUE(engine.text_fits_within_Rect);
    const int h = QFontMetrics(canvas.painter.font(), &canvas.image).height();
    // The key line is centred at y = 60, so ink must appear in the rows from 0 to half a line
    // above it; with h = 18 that is rows 0 to 49.
    const auto above = canvas.InkColumns(Black, 0, 60 - h / 2 - 2);
    EXPECT_GE(above.first, 0) << "the left context fills lines above the centre";

    // A cell one line high: does not fit; measuring grows it instead.
    TCanvas small(200, 20);
    engine.SetFontAndLanguageFeatures(small.painter.font(), 0, 0, nullptr);
    // A cell exactly one line high leaves no room for the context lines above.
    const QRect one(0, 0, 200, h);
    engine.DrawConcText(line, int(left.size()) + 1, 3, &small.painter, one, false, false, ot_screen);
    EXPECT_FALSE(engine.text_fits_within_Rect);
    // In measuring mode the returned rect is the height the text needs. The checks below require
    // it to be taller than the cell and at most sixteen lines taller.
    engine.SetJustMeasuring(true);
    const QRect grown = engine.DrawConcText(line, int(left.size()) + 1, 3, &small.painter, one,
                                            false, false, ot_screen);
    EXPECT_TRUE(engine.text_fits_within_Rect);
    EXPECT_GT(grown.height(), one.height());
    EXPECT_LE(grown.height(), one.height() + 16 * h);
}

TEST(PlainText, TooWideGetsThePurpleMarkerAtTheEndEdge)
{
    for (int direction : {bdLeftToRight, bdRightToLeft}) {
        TCanvas canvas(100, 30);
        TDrawTextForGrid engine(Defaults(), direction, nullptr);
        engine.SetFontAndLanguageFeatures(canvas.painter.font(), 0, 0, nullptr);
        int stopped = 0;
        // The alignment is al_left, yet the marker is expected at the far edge in the line's
        // direction: column 99 left to right, column 0 right to left, in RGB 128, 0, 128.
        engine.DrawPlainText(QStringLiteral("far too many words for so narrow a cell"), &canvas.painter,
                             QRect(0, 0, 100, 30), al_left, false, false, false, ot_screen, 0, stopped);
        EXPECT_FALSE(engine.text_fits_within_Rect);
        canvas.InkColumns(Black);  // ends the painting
        const int x = direction == bdLeftToRight ? 99 : 0;
        EXPECT_EQ(canvas.image.pixelColor(x, 5), QColor(128, 0, 128)) << direction;
    }
}

TEST(MixedDirection, RunsKeepTheirOrderAndRightToLeftShapes)
{
    // abc (blue) Hebrew (red) def (black) in a left-to-right line.
    const QString ltr = QString::fromUtf8("abc שלום def");
    {
        TCanvas canvas;
        TExtraFontList fonts;
        // Positions 1 to 4 are abc and its blank, and 5 to 9 are the Hebrew word and its blank;
        // 0xFF0000 draws blue.
        fonts.Add(Coloured(1, 4, 0xFF0000));
        fonts.Add(Coloured(5, 9, 0x0000FF));
        TDrawTextForGrid engine(Defaults(), bdLeftToRight, nullptr);
        engine.SetFontAndLanguageFeatures(canvas.painter.font(), 0, 0, &fonts);
        int stopped;
        engine.DrawPlainText(ltr, &canvas.painter, QRect(0, 0, 400, 30), al_left, false, false,
                             false, ot_screen, 0, stopped);
        const auto blue = canvas.InkColumns(Blue);
        const auto hebrew = canvas.InkColumns(Red);
        const auto latin = canvas.InkColumns(Black);
        ASSERT_GE(blue.first, 0);
        ASSERT_GE(hebrew.first, 0);
        // Left to right, the runs keep their text order: the Hebrew ink starts after abc ends, and
        // def ends last.
        EXPECT_GT(hebrew.first, blue.second) << "Hebrew after abc";
        EXPECT_GT(latin.second, hebrew.second) << "def after the Hebrew";
    }
    // A right-to-left line: the first run is the right-most.
    {
        TCanvas canvas;
        TExtraFontList fonts;
        fonts.Add(Coloured(1, 5, 0x0000FF));  // the Hebrew word, red
        TDrawTextForGrid engine(Defaults(), bdRightToLeft, nullptr);
        engine.SetFontAndLanguageFeatures(canvas.painter.font(), 0, 0, &fonts);
        int stopped;
        engine.DrawPlainText(QString::fromUtf8("שלום abc"), &canvas.painter, QRect(0, 0, 400, 30),
                             al_left, false, false, false, ot_screen, 0, stopped);
        const auto hebrew = canvas.InkColumns(Red);
        const auto latin = canvas.InkColumns(Black);
        // In a right-to-left line, the Hebrew written first lies right of abc, and al_left still
        // puts its ink past column 390.
        EXPECT_GT(hebrew.first, latin.second);
        EXPECT_GT(hebrew.second, 390) << "right-aligned from the right edge";
    }
    // Arabic is shaped: the joined word is narrower than its letters apart.
    {
        TCanvas canvas;
        const QString word = QString::fromUtf8("مرحبا");
        TDrawTextForGrid engine(Defaults(), bdRightToLeft, nullptr);
        engine.SetFontAndLanguageFeatures(canvas.painter.font(), 0, 0, nullptr);
        int stopped;
        engine.DrawPlainText(word, &canvas.painter, QRect(0, 0, 400, 30), al_left, false, false,
                             false, ot_screen, 0, stopped);
        const QFontMetrics fm(canvas.painter.font(), &canvas.image);
        // This sums each letter's own advance; shaping joins the letters, so the word's advance
        // must come out smaller.
        int apart = 0;
        for (QChar c : word)
            apart += fm.horizontalAdvance(c);
        const auto ink = canvas.InkColumns(Black);
        ASSERT_GE(ink.first, 0);
        // The drawn ink is no wider than the shaped advance plus 2 pixels of antialiasing.
        EXPECT_LE(ink.second - ink.first + 1, fm.horizontalAdvance(word) + 2);
        EXPECT_LT(fm.horizontalAdvance(word), apart);
    }
}

TEST(GridCells, RightToLeftLanguageDrawsFromTheRightAndPlotsScale)
{
    using namespace MultiPurposeDrawgridU;
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 5);
    // The language set here must switch the grid's engine to right-to-left, as the Bidi check
    // asserts.
    fixed_lang_details_rec32 hebrew{};
    hebrew.font.charset = 177;
    hebrew.font.size = 10;
    grid.SetLanguage(hebrew);
    ShowGrid(grid);
    EXPECT_EQ(grid.DrawTextForGrid->Bidi(), bdRightToLeft);
    QImage shot = grid.RenderToImage();
    // CellRect takes column then row; row 2 is the second data row, since row 0 holds the
    // headings.
    const QRect word = grid.CellRect(1, 2);
    auto inkIn = [&](int x0, int x1, const QRect &r) {
        for (int x = x0; x <= x1; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (shot.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    // Right to left, the word has ink within 12 pixels of the cell's right edge and none in its 9
    // leftmost columns.
    EXPECT_TRUE(inkIn(word.right() - 12, word.right(), word));
    EXPECT_FALSE(inkIn(word.left(), word.left() + 8, word));

    // Plot: frame at the left, hits at 10%, 50%, 90% of the cell.
    const QRect plot = grid.CellRect(4, 2);
    // The owner's plot is 100 long with hits at 10, 50 and 90, so the pixel half way across falls
    // on the middle hit.
    const QColor black = shot.pixelColor(plot.left() + plot.width() / 2, plot.center().y());
    EXPECT_EQ(black, QColor(0, 0, 0)) << "the hit at 50 of 100";
    EXPECT_EQ(shot.pixelColor(plot.left(), plot.center().y()), QColor(0, 0, 255)) << "frame colour";

    // Uniform plots: a text half the common length closes at the middle.
    grid.Uniform_plot = true;
    owner.headers[4].alignment = al_plot;
    // This replaces the owner's OnData, so nothing more is logged in owner. Every cell gets a
    // 100-pixel heading, and only column 4 below the headings plots.
    grid.OnData = [](TMultiOutputGrid *, int col, int row, drawgrid_data_rec &d) {
        d.head.alignment = col == 4 ? al_plot : al_left;
        d.head.width_px = 100;
        if (col == 4 && row > 0) {
            // A length of 50 against a common 100 ends the plot's frame half way across, so the
            // middle pixel is expected in frame blue, not hit black.
            d.plot.length = 50;
            d.plot.uniform_length = 100;
            d.plot.positions = {1};
        }
    };
    // The render happens after the change; the earlier shot still holds the first drawing.
    shot = grid.RenderToImage();
    EXPECT_EQ(shot.pixelColor(plot.left() + plot.width() / 2, plot.center().y()), QColor(0, 0, 255));
}

TEST(GridCells, PrefixTextAndSuffixAreCentredTogether)
{
    using namespace MultiPurposeDrawgridU;
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 3);
    ShowGrid(grid);
    // Every cell is centred, and the cells of column 1 below the heading get a prefix, text and
    // suffix.
    grid.OnData = [](TMultiOutputGrid *, int col, int row, drawgrid_data_rec &d) {
        d.head.alignment = al_centred;
        if (col == 1 && row > 0) {
            d.prefix_text = QStringLiteral("<<");
            d.text = QStringLiteral("mid");
            d.suffix_text = QStringLiteral(">>");
            d.show_prefix = d.show_suffix = true;
        }
    };
    const QImage shot = grid.RenderToImage();
    const QRect cell = grid.CellRect(1, 1);
    // These are the first and last columns of the cell holding a pixel with lightness under 160,
    // the span of the three pieces together.
    int lo = -1, hi = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (shot.pixelColor(x, y).lightness() < 160) {
                if (lo < 0)
                    lo = x;
                hi = x;
                break;
            }
    ASSERT_GE(lo, 0);
    const int leftRoom = lo - cell.left(), rightRoom = cell.right() - hi;
    // The room left and right of that span may differ by no more than 8 pixels.
    EXPECT_LE(std::abs(leftRoom - rightRoom), 8) << leftRoom << " " << rightRoom;
}

namespace {

// Text drawn in the fixture font at 40 pixels (one unit is 0.04 pixels:
// boxes 8 to 20 pixels wide, 8 pixels apart within a word, 32 across a
// blank), black on white.
struct TFixtureCanvas {
    // The scale is 40 pixels to a 1000-unit em: a 200-unit box is 8 pixels, the 100-unit bearing
    // 4, the 600-unit blank 24.
    static constexpr double PxPerUnit = 0.04;
    QImage image{600, 60, QImage::Format_RGB32};
    QFont font;
    TFixtureCanvas()
    {
        image.fill(Qt::white);
        font = QFont(fixture_font::Family());
        font.setPixelSize(40);
        // With hinting off, glyphs are not snapped to the pixel grid, so ink widths stay close to
        // units times PxPerUnit.
        font.setHintingPreference(QFont::PreferNoHinting);
    }
    // The boxes of ink, left to right, as [first, last] columns.
    QList<QPair<int, int>> Boxes() const
    {
        // A column is ink when any pixel is darker than gray 128, and adjacent ink columns merge
        // into one box. Two boxes therefore need at least one white column between them.
        QList<QPair<int, int>> boxes;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < image.height() && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < 128;
            if (ink && (boxes.isEmpty() || boxes.last().second != x - 1))
                boxes.append({x, x});
            else if (ink)
                boxes.last().second = x;
        }
        return boxes;
    }
    // The boxes grouped into words: a gap of 16 pixels or more is a blank.
    QList<QList<QPair<int, int>>> Words() const
    {
        QList<QList<QPair<int, int>>> words;
        for (const auto &box : Boxes()) {
            // Within a word, boxes are 8 pixels apart (two bearings), so box.first minus the
            // previous box's last is 9; across a blank it is 33. The threshold 16 splits the two.
            if (words.isEmpty() || box.first - words.last().last().second > 16)
                words.append(QList<QPair<int, int>>());
            words.last().append(box);
        }
        return words;
    }
    // For example, K (75) has 75 % 4 = 3, so 500 units and 20 pixels; E (69) and Y (89) have
    // remainder 1, so 300 units and 12 pixels.
    static int Width(char16_t c) { return qRound(fixture_font::InkUnits(c) * PxPerUnit); }
    // Has an engine of the grid direction draw on the whole image.
    void Draw(int direction, const std::function<void(TDrawTextForGrid &, QPainter &)> &draw)
    {
        // Each call makes a fresh engine with the fixture font, and the painter ends when Draw
        // returns.
        QPainter painter(&image);
        painter.setFont(font);
        TDrawTextForGrid engine(Defaults(), direction, nullptr);
        engine.SetFontAndLanguageFeatures(font, 0, 0, nullptr);
        draw(engine, painter);
    }
};

// The characters of text as ink widths, in the order given.
QList<int> Widths(const QString &text)
{
    QList<int> w;
    for (QChar c : text)
        w << TFixtureCanvas::Width(c.unicode());
    return w;
}
QList<int> Widths(const QList<QPair<int, int>> &word)
{
    // Each measured width counts both end columns of the box.
    QList<int> w;
    for (const auto &box : word)
        w << box.second - box.first + 1;
    return w;
}
// Widths equal within a pixel of antialiasing.
bool SameWidths(const QList<int> &a, const QList<int> &b)
{
    // Lists of different length never match, whatever their values.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1)
            return false;
    return true;
}

}  // namespace

// Every blank stays once, between the runs it separates, whatever their
// direction; in a right-to-left grid numbers and Latin names keep their
// own order.
TEST(MixedDirection, BlanksStayOnceAndNumbersAndNamesKeepTheirOrder)
{
    // Without the fixture font the widths would come from another font, so the test stops here.
    ASSERT_FALSE(fixture_font::Family().isEmpty()) << "the fixture font did not load";
    // Each expected word lists its letters as they appear on screen from left to right. An Arabic
    // word is therefore reversed, while the order of the words follows the grid's direction except
    // where numbers and Latin names keep their own.
    const struct {
        const char *name;
        int direction;
        QString text;
        QStringList wordsLeftToRight;  // each word's characters as drawn, left to right
    } cases[] = {
        {"Arabic in a left-to-right grid", bdLeftToRight, QString::fromUtf8("مع أخيه"),
         {QString::fromUtf8("عم"), QString::fromUtf8("هيخأ")}},
        {"Hebrew and a number in a right-to-left grid", bdRightToLeft, QString::fromUtf8("בשנת 202"),
         {QStringLiteral("202"), QString::fromUtf8("תנשב")}},
        {"Latin words in a right-to-left grid", bdRightToLeft, QStringLiteral("dark got"),
         {QStringLiteral("dark"), QStringLiteral("got")}},
        {"a number in a right-to-left grid", bdRightToLeft, QStringLiteral("1,234"),
         {QStringLiteral("1,234")}},
        {"a file name in a right-to-left grid", bdRightToLeft, QStringLiteral("english.txt"),
         {QStringLiteral("english.txt")}},
        {"Arabic and Latin in a right-to-left grid", bdRightToLeft,
         QString::fromUtf8("كتب dark got في"),
         {QString::fromUtf8("يف"), QStringLiteral("dark"), QStringLiteral("got"), QString::fromUtf8("بتك")}},
    };
    for (const auto &c : cases) {
        TFixtureCanvas canvas;
        canvas.Draw(c.direction, [&](TDrawTextForGrid &engine, QPainter &painter) {
            int stopped = 0;
            engine.DrawPlainText(c.text, &painter, canvas.image.rect(), al_left, false, false, false,
                                 ot_screen, 0, stopped);
        });
        const auto words = canvas.Words();
        // The word count catches a blank that vanished and merged two words.
        ASSERT_EQ(words.size(), c.wordsLeftToRight.size()) << c.name;
        for (qsizetype i = 0; i < words.size(); ++i)
            EXPECT_TRUE(SameWidths(Widths(words[i]), Widths(c.wordsLeftToRight[i])))
                << c.name << ", word " << i;
        // One blank between words: its advance and the two side bearings.
        for (qsizetype i = 1; i < words.size(); ++i) {
            // These are the pixels strictly between two words: the blank's 24 plus two 4-pixel
            // bearings make 32. The range 30 to 36 allows for rounding, while a doubled blank (56)
            // fails.
            const int gap = words[i].first().first - words[i - 1].last().second - 1;
            EXPECT_GE(gap, 30) << c.name;
            EXPECT_LE(gap, 36) << c.name;
        }
    }
}

// The search word starts at the centre whatever its direction: an Arabic
// word in a left-to-right grid has its first (right-most) letter there, a
// Latin word in a right-to-left grid its first (left-most).
TEST(ConcLine, SearchWordOfEitherDirectionStartsAtTheCentre)
{
    ASSERT_FALSE(fixture_font::Family().isEmpty()) << "the fixture font did not load";
    const struct {
        const char *name;
        int direction;
        QString line, key;
        bool keyStartsAtItsRight;
    } cases[] = {
        {"Arabic key in a left-to-right grid", bdLeftToRight, QString::fromUtf8("abc أخيه def"),
         QString::fromUtf8("أخيه"), true},
        {"Latin key in a right-to-left grid", bdRightToLeft, QString::fromUtf8("كتب dark في"),
         QStringLiteral("dark"), false},
        {"Latin key in a left-to-right grid", bdLeftToRight, QStringLiteral("abc dark def"),
         QStringLiteral("dark"), false},
        {"Arabic key in a right-to-left grid", bdRightToLeft, QString::fromUtf8("كتب أخيه في"),
         QString::fromUtf8("أخيه"), true},
    };
    // The bearing is 100 units at 0.04 pixels per unit, which is 4 pixels.
    const int bearing = qRound(100 * TFixtureCanvas::PxPerUnit);
    for (const auto &c : cases) {
        TFixtureCanvas canvas;
        canvas.Draw(c.direction, [&](TDrawTextForGrid &engine, QPainter &painter) {
            // Counted from 1 to match DrawConcText's position argument.
            const int at = int(c.line.indexOf(c.key)) + 1;
            engine.DrawConcText(c.line, at, int(c.key.size()), &painter, canvas.image.rect(), false,
                                false, ot_screen);
        });
        const auto words = canvas.Words();
        // The key is the middle word of three, so words[1] is the key in either direction.
        ASSERT_EQ(words.size(), 3) << c.name;
        const auto &key = words[1];
        const int centre = canvas.image.width() / 2;
        // The key's advance starts one bearing outside its ink. For a key whose first letter is
        // right-most, that is one pixel past its right ink edge plus the bearing; otherwise it is
        // the bearing before its left edge.
        const int start = c.keyStartsAtItsRight ? key.last().second + 1 + bearing : key.first().first - bearing;
        // The centre is column 300 of the 600-pixel image.
        EXPECT_NEAR(start, centre, 2) << c.name;
    }
}

// A line written without blanks (as Chinese is) is one run of letters; the
// search word inside it still starts at the centre, in a grid of either
// direction, and only the search word takes its colour.
TEST(ConcLine, SearchWordInsideAnUnspacedLineStartsAtTheCentre)
{
    ASSERT_FALSE(fixture_font::Family().isEmpty()) << "the fixture font did not load";
    // Without blanks, the whole line draws as one word of boxes.
    const QString line = QStringLiteral("abcdefghKEYijklmnop");
    // KEY starts at index 8, so at is 9 counted from 1.
    const int at = int(line.indexOf(QStringLiteral("KEY"))) + 1;
    const int bearing = qRound(100 * TFixtureCanvas::PxPerUnit);
    for (int direction : {bdLeftToRight, bdRightToLeft}) {
        TFixtureCanvas canvas;
        TExtraFontList fonts;
        fonts.Add(Coloured(at, at + 2, 0x0000FF));  // red
        canvas.Draw(direction, [&](TDrawTextForGrid &engine, QPainter &painter) {
            // The font is set again, now with the colour list; Draw set it without one.
            engine.SetFontAndLanguageFeatures(canvas.font, 0, 0, &fonts);
            engine.DrawConcText(line, at, 3, &painter, canvas.image.rect(), false, false, ot_screen);
            EXPECT_TRUE(engine.text_fits_within_Rect) << direction;
        });
        int first = -1, last = -1;
        for (int x = 0; x < canvas.image.width(); ++x)
            for (int y = 0; y < canvas.image.height(); ++y) {
                const QColor c = canvas.image.pixelColor(x, y);
                // A pixel counts as red only when it is strongly red, so black and antialiased
                // grey do not count.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        const int centre = canvas.image.width() / 2;
        // The red K's ink starts one bearing right of the key's start, which must lie within 2
        // pixels of column 300.
        EXPECT_NEAR(first - bearing, centre, 2) << direction;
        // K, E and Y take 20, 12 and 12 pixels, plus two 8-pixel gaps (four bearings), for 60
        // pixels in all. A neighbouring letter drawn red would widen the red span beyond the
        // 3-pixel tolerance.
        const int keyInk = TFixtureCanvas::Width(u'K') + TFixtureCanvas::Width(u'E') +
                           TFixtureCanvas::Width(u'Y') + 4 * bearing;
        EXPECT_NEAR(last - first + 1, keyInk, 3) << "only the search word is red";
    }
}

// The account of what a read workbook holds that the library does not
// keep: cells under conditional formats are counted once however their
// areas overlap, and each sheet gets one line naming what it holds.

#include "XLSNotHeld.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace XLSNotHeld;

namespace {

XLSRects::TRangeRect area(int rowFrom, int rowTo, int columnFrom, int columnTo)
{
    XLSRects::TRangeRect a;
    a.RowFrom = quint16(rowFrom);
    a.RowTo = quint16(rowTo);
    a.ColumnFrom = quint8(columnFrom);
    a.ColumnTo = quint8(columnTo);
    return a;
}

// A CONDFMT body over the areas (first row, last row, first column, last
// column each).
QByteArray condFmt(std::initializer_list<std::initializer_list<quint16>> areas)
{
    QByteArray body(12, '\0');
    const auto word = [&body](quint16 v) { body.append(char(v & 0xFF)).append(char(v >> 8)); };
    word(quint16(areas.size()));
    for (const auto &a : areas)
        for (quint16 v : a)
            word(v);
    return body;
}

}  // namespace

TEST(NotHeldTest, CellsUnderOverlappingAreasCountOnce)
{
    const struct {
        std::vector<XLSRects::TRangeRect> areas;
        qint64 cells;
    } cases[] = {
        {{area(0, 10, 3, 3)}, 11},
        {{area(0, 3, 0, 1), area(2, 5, 1, 2)}, 8 + 8 - 2},
        {{area(0, 9, 0, 0), area(0, 9, 0, 0)}, 10},
        {{area(5, 2, 4, 1)}, 16},  // edges given the other way round
        {{area(0, 65535, 0, 255), area(7, 7, 7, 7)}, qint64(65536) * 256},
        {{area(0, 0, 0, 0), area(2, 2, 0, 0), area(1, 1, 0, 0)}, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellsCovered(c.areas), c.cells) << c.cells;
}

TEST(NotHeldTest, OneLinePerSheetNamingWhatItHolds)
{
    TNotHeld notHeld;
    EXPECT_TRUE(notHeld.Empty());
    notHeld.SetSheetKind(0, skWorksheet);
    notHeld.SetSheetKind(1, skChartSheet);
    notHeld.SetSheetKind(2, skMacroSheet);
    notHeld.SetSheetKind(3, skWorksheet);
    notHeld.AddChart(0);
    notHeld.AddChart(0);
    notHeld.AddShape(0);
    notHeld.AddConditionalFormat(0, condFmt({{0, 3, 0, 1}, {2, 5, 1, 2}}));
    notHeld.AddConditionalFormat(0, condFmt({{0, 0, 0, 0}}));
    // Pictures placed are no loss; one of three not placed is.
    notHeld.AddPictureSeen(3);
    notHeld.AddPictureKept(3);
    notHeld.AddPictureSeen(3);
    notHeld.AddPictureSeen(3);
    notHeld.AddPictureKept(3);
    // A body cut inside its areas gives those it holds.
    notHeld.AddConditionalFormat(3, condFmt({{0, 0, 0, 0}, {1, 1, 0, 0}}).left(14 + 8 + 4));
    EXPECT_FALSE(notHeld.Empty());
    EXPECT_TRUE(notHeld.LeftOut(1));
    EXPECT_FALSE(notHeld.LeftOut(2));
    EXPECT_FALSE(notHeld.LeftOut(7));
    const QStringList lines = notHeld.Lines([](int i) { return QStringLiteral("S%1").arg(i); });
    EXPECT_EQ(lines.join(u'\n').toStdString(),
              "sheet \"S0\": 2 charts, 1 shape, conditional formats on 14 cells\n"
              "sheet \"S1\": a chart sheet, left out\n"
              "sheet \"S2\": a macro sheet, kept as a worksheet\n"
              "sheet \"S3\": 1 picture, conditional formats on 1 cell");
}

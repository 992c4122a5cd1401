#include "XLSNotHeld.h"

#include "LeBytes.h"
#include "XLSBase.h"

#include <algorithm>
#include <utility>

namespace XLSNotHeld {

namespace {

// "1 chart", "2 charts".
QString counted(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(QString::number(n), QLatin1String(n == 1 ? one : many));
}

}  // namespace

qint64 CellsCovered(std::vector<XLSRects::TRangeRect> areas)
{
    for (XLSRects::TRangeRect &a : areas) {
        if (a.RowFrom > a.RowTo)
            std::swap(a.RowFrom, a.RowTo);
        if (a.ColumnFrom > a.ColumnTo)
            std::swap(a.ColumnFrom, a.ColumnTo);
    }
    // Between two neighbouring column edges every column is covered by the
    // same areas: their rows are joined once for all of those columns.
    std::vector<int> edges;
    for (const XLSRects::TRangeRect &a : areas) {
        edges.push_back(a.ColumnFrom);
        edges.push_back(a.ColumnTo + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    qint64 cells = 0;
    std::vector<std::pair<int, int>> rows;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int column = edges[e];
        rows.clear();
        for (const XLSRects::TRangeRect &a : areas)
            if (a.ColumnFrom <= column && column <= a.ColumnTo)
                rows.emplace_back(a.RowFrom, a.RowTo);
        std::sort(rows.begin(), rows.end());
        qint64 covered = 0;
        int upTo = -1;  // the last row counted
        for (const auto &[from, to] : rows) {
            if (to <= upTo)
                continue;
            covered += to - std::max(from, upTo + 1) + 1;
            upTo = to;
        }
        cells += covered * (edges[e + 1] - column);
    }
    return cells;
}

TNotHeld::TSheet &TNotHeld::At(int sheet)
{
    if (size_t(sheet) >= FSheets.size())
        FSheets.resize(size_t(sheet) + 1);
    return FSheets[size_t(sheet)];
}

void TNotHeld::SetSheetKind(int sheet, quint8 kind)
{
    At(sheet).Kind = kind;
}

bool TNotHeld::LeftOut(int sheet) const
{
    if (sheet < 0 || size_t(sheet) >= FSheets.size())
        return false;
    const quint8 kind = FSheets[size_t(sheet)].Kind;
    return kind == skChartSheet || kind == skModuleSheet;
}

bool TNotHeld::Empty() const
{
    return std::all_of(FSheets.cbegin(), FSheets.cend(), [](const TSheet &s) {
        return s.Kind == skWorksheet && s.Charts == 0 && s.Shapes == 0 && s.PicturesSeen <= s.PicturesKept &&
               s.Formatted.empty();
    });
}

void TNotHeld::AddChart(int sheet)
{
    ++At(sheet).Charts;
}

void TNotHeld::AddShape(int sheet)
{
    ++At(sheet).Shapes;
}

void TNotHeld::AddPictureSeen(int sheet)
{
    ++At(sheet).PicturesSeen;
}

void TNotHeld::AddPictureKept(int sheet)
{
    ++At(sheet).PicturesKept;
}

void TNotHeld::AddConditionalFormat(int sheet, const QByteArray &body)
{
    // Rules count, flags, the bounding area, then the areas: a count and
    // per area its first and last row and first and last column.
    LeBytes::TLeReader d(body);
    if (body.size() < 14)
        return;
    const int count = d.U16At(12);
    std::vector<XLSRects::TRangeRect> &formatted = At(sheet).Formatted;
    for (qint64 i = 0, at = 14; i < count && at + 8 <= body.size(); ++i, at += 8) {
        XLSRects::TRangeRect area;
        area.RowFrom = d.U16At(at);
        area.RowTo = d.U16At(at + 2);
        area.ColumnFrom = quint8(std::min<int>(d.U16At(at + 4), XLSBase::MaxColumn));
        area.ColumnTo = quint8(std::min<int>(d.U16At(at + 6), XLSBase::MaxColumn));
        formatted.push_back(area);
    }
}

QStringList TNotHeld::Lines(const std::function<QString(int)> &sheetName) const
{
    QStringList lines;
    for (size_t i = 0; i < FSheets.size(); ++i) {
        const TSheet &s = FSheets[i];
        QStringList what;
        if (s.Kind == skChartSheet)
            what << QStringLiteral("a chart sheet, left out");
        else if (s.Kind == skModuleSheet)
            what << QStringLiteral("a module sheet, left out");
        else if (s.Kind == skMacroSheet)
            what << QStringLiteral("a macro sheet, kept as a worksheet");
        if (s.Charts > 0)
            what << counted(s.Charts, "chart", "charts");
        if (s.Shapes > 0)
            what << counted(s.Shapes, "shape", "shapes");
        if (s.PicturesSeen > s.PicturesKept)
            what << counted(s.PicturesSeen - s.PicturesKept, "picture", "pictures");
        if (!s.Formatted.empty())
            what << QStringLiteral("conditional formats on %1").arg(
                counted(int(std::min<qint64>(CellsCovered(s.Formatted), 0x7FFFFFFF)), "cell", "cells"));
        if (!what.isEmpty())
            lines << QStringLiteral("sheet \"%1\": %2").arg(sheetName(int(i)), what.join(QStringLiteral(", ")));
    }
    return lines;
}

}  // namespace XLSNotHeld

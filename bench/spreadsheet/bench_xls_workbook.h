#pragma once
// The workbook of the spreadsheet benchmarks: 65,536 rows by 10 columns (5
// numbers, 5 texts of which about a fifth are distinct, a bold filled
// heading row, a percent column, column widths).

#include "XLSFile.h"
#include "XLSWorkbook.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <sys/resource.h>

namespace xlsbench {

constexpr int Rows = 65536;
constexpr int Columns = 10;
constexpr int DistinctTexts = Rows;  // 5 x 65,535 texts, about a fifth distinct

// The texts of the sheet, made once: the benchmark times the workbook, not
// the making of its data.
inline const QStringList &texts()
{
    static const QStringList all = [] {
        QStringList list;
        for (int i = 0; i < DistinctTexts; ++i)
            list.append(QStringLiteral("text %1").arg(i));
        return list;
    }();
    return all;
}

inline void buildAndSave(const QString &fileName)
{
    const QStringList &text = texts();
    XLSFile::TXLSFile file;
    XLSWorkbook::TSheet *sheet = file.Workbook()->Sheets()->GetSheet(0);
    XLSWorkbook::TCells *cells = sheet->Cells();
    for (int c = 0; c < Columns; ++c) {
        auto head = cells->GetCell(0, quint16(c));
        head->SetValue(QStringLiteral("Column %1").arg(c + 1));
        head->SetFontBold(true);
        head->SetFillPattern(XLSFormat::xlPatternSolid);
        head->SetFillPatternBGColorIndex(27);
        sheet->Columns()->GetColumn(quint16(c))->SetWidthPx(c < 5 ? 90 : 140);
    }
    for (int r = 1; r < Rows; ++r) {
        for (int c = 0; c < 5; ++c) {
            auto cell = cells->GetCell(quint16(r), quint16(c));
            cell->SetValue(r * 10.0 + c + 0.25);
            if (c == 4)
                cell->SetFormatStringIndex(8);  // "0%"
        }
        for (int c = 5; c < Columns; ++c)
            cells->GetCell(quint16(r), quint16(c))->SetValue(text[(r * 5 + c - 5) % DistinctTexts]);
    }
    file.SaveAs(fileName);
}

// The counters both benchmarks report: peak memory, the reference tool's
// seconds and our seconds per run over them.
inline void reportAgainstReference(benchmark::State &state, double oursSeconds, double referenceSeconds)
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["reference_s"] = referenceSeconds;
    state.counters["vs_reference"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
}

}  // namespace xlsbench

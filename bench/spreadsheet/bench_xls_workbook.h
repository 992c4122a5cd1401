#pragma once
// The grid workbook of the spreadsheet benchmarks: 65,536 rows by 10
// columns (5 numbers, 5 texts of which about a fifth are distinct, a bold
// filled heading row, a percent column, column widths). The reader
// benchmark opens it; the writer benchmark's driver program writes it.

#include "XLSFile.h"
#include "XLSWorkbook.h"

#include <QString>

namespace xlsbench {

constexpr int Rows = 65536;
constexpr int Columns = 10;

// rows by 10 columns on the first sheet of file: a heading row, then per
// row 5 numbers (the last as a percentage) and 5 texts of which about a
// fifth are distinct. The writer benchmark's Perl script writes the same.
inline void buildGrid(XLSFile::TXLSFile &file, int rows)
{
    XLSWorkbook::TSheet *sheet = file.Workbook()->Sheets()->GetSheet(0);
    XLSWorkbook::TCells *cells = sheet->Cells();
    for (int c = 0; c < Columns; ++c) {
        auto head = cells->GetCell(0, c);
        head->SetValue(QString(QStringLiteral("Column ") + QString::number(c + 1)));
        head->SetFontBold(true);
        head->SetFillPattern(XLSFormat::xlPatternSolid);
        head->SetFillPatternBGColorIndex(27);
        sheet->Columns()->GetColumn(quint16(c))->SetWidthPx(c < 5 ? 90 : 140);
    }
    const QString text = QStringLiteral("text ");
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < 5; ++c) {
            auto cell = cells->GetCell(r, c);
            cell->SetValue(r * 10.0 + c + 0.25);
            if (c == 4)
                cell->SetFormatStringIndex(8);  // "0%"
        }
        for (int c = 0; c < 5; ++c)
            cells->GetCell(r, c + 5)->SetValue(QString(text + QString::number((r * 5 + c) % rows)));
    }
}

// The 65,536-row workbook saved to fileName.
inline void buildAndSave(const QString &fileName)
{
    XLSFile::TXLSFile file;
    buildGrid(file, Rows);
    file.SaveAs(fileName);
}

}  // namespace xlsbench

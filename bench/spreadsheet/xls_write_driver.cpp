// Writes one of the benchmark workbooks, so that the benchmark can time a
// whole process of ours against a whole process of the Perl writer and take
// the peak memory of each.
//
//   xls_write_driver grid <rows> <file>     rows x 10 columns on one sheet
//   xls_write_driver million <rows> <file>  rows x 6 columns over 16 sheets
//
// The data of each case are those of the matching Perl script in
// bench_xls_write.cpp.

#include "XLSFile.h"
#include "XLSWorkbook.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

using XLSWorkbook::TCells;
using XLSWorkbook::TSheet;

// 65,536 rows by 10 columns: 5 numbers, 5 texts of which about a fifth are
// distinct, a bold filled heading row, a percent column, column widths.
void writeGrid(XLSFile::TXLSFile &file, int rows)
{
    TSheet *sheet = file.Workbook()->Sheets()->GetSheet(0);
    TCells *cells = sheet->Cells();
    for (int c = 0; c < 10; ++c) {
        auto head = cells->GetCell(0, c);
        head->SetValue(QStringLiteral("Column %1").arg(c + 1));
        head->SetFontBold(true);
        head->SetFillPattern(XLSFormat::xlPatternSolid);
        head->SetFillPatternBGColorIndex(27);
        sheet->Columns()->GetColumn(quint16(c))->SetWidthPx(c < 5 ? 90 : 140);
    }
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < 5; ++c) {
            auto cell = cells->GetCell(r, c);
            cell->SetValue(r * 10.0 + c + 0.25);
            if (c == 4)
                cell->SetFormatStringIndex(8);  // "0%"
        }
        for (int c = 0; c < 5; ++c)
            cells->GetCell(r, c + 5)->SetValue(QStringLiteral("text %1").arg((r * 5 + c) % rows));
    }
}

// A million rows by 6 columns over 16 sheets: a row number, two numbers and
// three texts, of which about a fifth are distinct.
void writeMillion(XLSFile::TXLSFile &file, int rows)
{
    constexpr int Sheets = 16;
    const int perSheet = (rows + Sheets - 1) / Sheets;
    const int distinct = std::max(1, rows * 3 / 5);
    XLSWorkbook::TSheets *sheets = file.Workbook()->Sheets();
    for (int s = 1; s < Sheets; ++s)
        sheets->Add(QStringLiteral("Sheet%1").arg(s + 1));
    for (int r = 0; r < rows; ++r) {
        TCells *cells = sheets->GetSheet(r / perSheet)->Cells();
        const int row = r % perSheet;
        cells->GetCell(row, 0)->SetValue(r + 1);
        cells->GetCell(row, 1)->SetValue(r * 0.5);
        cells->GetCell(row, 2)->SetValue(r % 977 * 1.25);
        for (int c = 0; c < 3; ++c)
            cells->GetCell(row, c + 3)->SetValue(
                QStringLiteral("word %1").arg(quint32(r * 3 + c) * 2654435761u % quint32(distinct)));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[1] != u"grid" && args[1] != u"million") || args[2].toInt() < 1) {
        std::fprintf(stderr, "usage: xls_write_driver grid|million <rows> <file>\n");
        return 2;
    }
    try {
        XLSFile::TXLSFile file;
        if (args[1] == u"grid")
            writeGrid(file, args[2].toInt());
        else
            writeMillion(file, args[2].toInt());
        file.SaveAs(args[3]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

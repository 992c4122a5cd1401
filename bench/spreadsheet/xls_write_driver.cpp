// Writes one of the benchmark workbooks, so that the benchmark can time a
// whole process of ours against a whole process of the Perl writer and take
// the peak memory of each.
//
//   xls_write_driver grid <rows> <file>     rows x 10 columns on one sheet
//   xls_write_driver million <rows> <file>  rows x 6 columns over 16 sheets
//   xls_write_driver names <names> <file>   names defined names, each used
//                                           by a formula of a second sheet
//   xls_write_driver formula-names <names> <file>
//                                           the same with names whose value
//                                           is a formula, not cells
//
// The data of each case are those of the matching Perl script in
// bench_xls_write.cpp; the grid is the workbook of bench_xls_workbook.h,
// which the reader benchmark opens too.

#include "bench_driver.h"
#include "bench_xls_workbook.h"

#include <QCoreApplication>

namespace {

using XLSWorkbook::TCells;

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
    const QString word = QStringLiteral("word ");
    for (int r = 0; r < rows; ++r) {
        TCells *cells = sheets->GetSheet(r / perSheet)->Cells();
        const int row = r % perSheet;
        cells->GetCell(row, 0)->SetValue(r + 1);
        cells->GetCell(row, 1)->SetValue(r * 0.5);
        cells->GetCell(row, 2)->SetValue(r % 977 * 1.25);
        for (int c = 0; c < 3; ++c)
            cells->GetCell(row, c + 3)->SetValue(
                QString(word + QString::number(quint32(r * 3 + c) * 2654435761u % quint32(distinct))));
    }
}

// count workbook names Name1.. over the numbers of column A of the first
// sheet (with formulas, each a formula of its own number: Name7 = 7*2),
// and on a second sheet as many formulas, each using one name and the
// name after it: 8,000 formulas whatever the count of names.
void writeNames(XLSFile::TXLSFile &file, int count, bool formulas)
{
    constexpr int Formulas = 8000;
    XLSWorkbook::TSheets *sheets = file.Workbook()->Sheets();
    XLSWorkbook::TSheet *data = sheets->GetSheet(0);
    for (int i = 0; i < count; ++i) {
        data->Cells()->GetCell(i, 0)->SetValue(i + 1);
        if (formulas) {
            file.Workbook()->FormulaNames().push_back(
                {QStringLiteral("Name%1").arg(i + 1), QStringLiteral("%1*2").arg(i + 1), -1});
            continue;
        }
        XLSWorkbook::TRange *range = data->Ranges()->Add();
        range->AddRect(i, i, 0, 0);
        range->SetName(QStringLiteral("Name%1").arg(i + 1));
    }
    TCells *cells = sheets->Add(QStringLiteral("Formulas"))->Cells();
    for (int f = 0; f < Formulas; ++f)
        cells->GetCell(f, 0)->SetFormula(
            QStringLiteral("Name%1*2+Name%2").arg(f % count + 1).arg((f + 1) % count + 1));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchdriver::run(
        app.arguments(), "xls_write_driver grid|million|names|formula-names <rows or names> <file>",
        [](const QStringList &args) {
            return args.size() == 4 &&
                   (args[1] == u"grid" || args[1] == u"million" || args[1] == u"names" ||
                    args[1] == u"formula-names") &&
                   args[2].toInt() >= 1;
        },
        [](const QStringList &args) {
            XLSFile::TXLSFile file;
            if (args[1] == u"grid")
                xlsbench::buildGrid(file, args[2].toInt());
            else if (args[1] == u"million")
                writeMillion(file, args[2].toInt());
            else
                writeNames(file, args[2].toInt(), args[1] == u"formula-names");
            file.SaveAs(args[3]);
            return true;
        });
}

// Opens a workbook and touches every cell's value, so that the reader
// benchmark can time a whole process of ours against a whole process of
// python3-xlrd doing the same and take the peak memory of each; given a
// second file, saves the workbook there too.
//
//   xls_read_driver <file> [<saved>]    prints the number of cells read

#include "XLSFile.h"
#include "XLSWorkbook.h"
#include "bench_driver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchdriver::run(
        app.arguments(), "xls_read_driver <file> [<saved>]",
        [](const QStringList &args) { return args.size() == 2 || args.size() == 3; },
        [](const QStringList &args) {
            XLSFile::TXLSFile file;
            file.OpenFile(args[1]);
            XLSWorkbook::TSheets *sheets = file.Workbook()->Sheets();
            qint64 cells = 0;
            for (int s = 0; s < sheets->Count(); ++s)
                sheets->GetSheet(s)->Cells()->ForEachStoredCell([&cells](const XLSWorkbook::TCell &cell) {
                    if (cell.Value().isValid())
                        ++cells;
                });
            if (args.size() == 3)
                file.SaveAs(args[2]);
            std::printf("%lld\n", static_cast<long long>(cells));
            return true;
        });
}

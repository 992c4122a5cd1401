// Workbooks other programs write, judged by LibreOffice as well as xlrd:
// what a workbook computes in LibreOffice after our save of it (charts
// beside their cells, functions called through names, the cached cells of
// another workbook), a file link into parent folders as LibreOffice finds
// it, and an autofilter where LibreOffice finds it. One office serves the
// program (qvtest_office.cpp), started at its first request: the cases
// that need it stand here, apart from those xlrd alone judges
// (test_reader_foreign.cpp), so that neither program comes near its time
// limit on a busy machine.

#include "XLSFile.h"
#include "XLSWorkbook.h"

#include "helper_xlrd.h"
#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <string>
#include <utility>
#include <vector>

using namespace XLSWorkbook;
using xlstest::Fixture;
using xlstest::ListenTo;

namespace {

// The records of the given numbers in each substream of a file (the
// globals first, then each sheet), as number and body.
QList<QList<std::pair<quint16, QByteArray>>> substreamRecords(const QString &path, QList<quint16> numbers)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QList<QList<std::pair<quint16, QByteArray>>> substreams;
    for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(in.readAll()))) {
        if (r.Num == 0x0809)
            substreams.emplaceBack();
        else if (numbers.contains(r.Num) && !substreams.isEmpty())
            substreams.back().append({r.Num, r.Body});
    }
    return substreams;
}

// The values xlrd reads in the first sheet's column of a workbook that
// LibreOffice recalculated and saved: [ctype, value] per row.
QJsonArray columnAfterLibreOffice(const QString &original, const QString &dir, int column, QString *out)
{
    if (!qvtest::LibreOfficeConvert({original}, dir, QStringLiteral("xls"), out))
        return {};
    const QJsonObject book = xlstest::XlrdBook(QDir(dir).filePath(QFileInfo(original).fileName()), out);
    QJsonArray values;
    for (const QJsonValue row : book[QStringLiteral("sheets")].toArray()[0].toArray())
        values.append(row.toArray()[column]);
    return values;
}

// The formula of every cell of the first sheet's column that has one, as
// "row: formula" (rows from 0).
std::vector<std::string> columnFormulas(XLSFile::TXLSFile &f, int column)
{
    std::vector<std::string> formulas;
    const TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    for (int row = 0; row < 16; ++row)
        if (const TCell *cell = cells->FindCell(row, column); cell && !cell->Formula().isEmpty())
            formulas.push_back(std::to_string(row) + ": " + cell->Formula().toStdString());
    return formulas;
}

}  // namespace

// A chart, as LibreOffice and gnumeric write it into a sheet, is a
// substream of chart records nested in the sheet's (its print size among
// them): the workbook opens without a word but that the chart is not kept,
// and reads as xlrd reads it, and
// our save of it computes in LibreOffice as the original does, the sum
// over the charted cells and the formula of the sheet after the chart
// included.
TEST(ReaderForeignOfficeTest, ChartWorkbooksOpenWithoutAWordAndComputeAsBefore)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("charts"));
    QDir().mkpath(dir);
    QStringList originals, saved;
    for (const char *name : {"libreoffice-chart.xls", "gnumeric-chart.xls"}) {
        SCOPED_TRACE(name);
        const QString path = Fixture(QLatin1String(name));
        XLSFile::TXLSFile f;
        xlstest::OpenAsXlrdWithoutAWord(f, path, {QStringLiteral("sheet \"Data\": 1 chart")});
        originals << path;
        saved << QDir(dir).filePath(QStringLiteral("saved-") + QLatin1String(name));
        f.SaveAs(saved.last());
    }

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    QString out;
    ASSERT_TRUE(qvtest::LibreOfficeConvert(originals + saved, dir, QStringLiteral("xlsx"), &out))
        << out.toStdString();
    // Every cell LibreOffice computes, per sheet, by cell name.
    auto computed = [&](const QString &xls) {
        return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, re, zipfile
import xml.etree.ElementTree as ET
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
shared = [''.join(t.text or '' for t in si.iter(m + 't'))
          for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(m + 'si')] \
    if 'xl/sharedStrings.xml' in z.namelist() else []
sheets = []
for name in sorted((n for n in z.namelist() if re.match(r'xl/worksheets/sheet\d+\.xml$', n)),
                   key=lambda n: int(re.findall(r'\d+', n)[0])):
    cells = {}
    for c in ET.fromstring(z.read(name)).iter(m + 'c'):
        v = c.find(m + 'v')
        if v is not None:
            cells[c.get('r')] = shared[int(v.text)] if c.get('t') == 's' else v.text
    sheets.append(cells)
print(json.dumps(sheets))
)"),
                                  {QDir(dir).filePath(QFileInfo(xls).completeBaseName() + QStringLiteral(".xlsx"))},
                                  &out)
            .array();
    };
    for (qsizetype i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(originals[i].toStdString());
        const QJsonArray want = computed(originals[i]);
        ASSERT_EQ(want.size(), 2) << out.toStdString();
        EXPECT_EQ(want[0].toObject()[QStringLiteral("B6")].toString(), QStringLiteral("42.5"));
        EXPECT_EQ(computed(saved[i]), want);
    }
}

// Functions newer than the format's function table, which LibreOffice and
// gnumeric call through hidden names of the workbook (_xlfn.IFERROR), and
// add-in functions, called through the add-in's names (NETWORKDAYS): the
// workbook opens without a word, every formula kept, and saves them, so
// that LibreOffice computes our save as it computes the original (the
// cached #N/A of IFERROR(NA(),NA()) too). An add-in name damaged so that no
// formula could name it is told at open: its formula keeps its value alone,
// and the workbook saves.
TEST(ReaderForeignOfficeTest, FunctionsCalledThroughNamesKeepTheirFormulas)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const struct {
        const char *file;
        int formulas;       // in column B
        const char *told;   // a part of the one message, or none
    } cases[] = {
        {"libreoffice-new-functions.xls", 7, nullptr},
        {"gnumeric-new-functions.xls", 7, nullptr},
        {"libreoffice-addin-name-damaged.xls", 6, "the name \"NETWORKDAY\\x00\" cannot be named in a formula"},
    };
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("function-names"));
    QDir().mkpath(dir);
    QStringList saved;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        XLSFile::TXLSFile f;
        QStringList told;
        ListenTo(f, told);
        ASSERT_NO_THROW(f.OpenFile(Fixture(QLatin1String(c.file))));
        if (c.told) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(QLatin1String(c.told))) << told[0].toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        }
        const std::vector<std::string> formulas = columnFormulas(f, 1);
        ASSERT_EQ(formulas.size(), size_t(c.formulas));
        EXPECT_EQ(formulas[0], "0: _xlfn.IFERROR(1/0,-1)");
        saved << QDir(dir).filePath(QStringLiteral("saved-") + QLatin1String(c.file));
        ASSERT_NO_THROW(f.SaveAs(saved.last()));
        XLSFile::TXLSFile back;
        back.OpenFile(saved.last());
        EXPECT_EQ(columnFormulas(back, 1), formulas);
    }

    // The damaged name computes nothing in the original: only the whole
    // workbooks are compared.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    const QString computed = QDir(dir).filePath(QStringLiteral("lo"));
    for (qsizetype i = 0; i < 2; ++i) {
        SCOPED_TRACE(saved[i].toStdString());
        QString out;
        const QJsonArray want = columnAfterLibreOffice(Fixture(QLatin1String(cases[i].file)), computed, 1, &out);
        ASSERT_EQ(want.size(), 7) << out.toStdString();
        EXPECT_EQ(QJsonDocument(columnAfterLibreOffice(saved[i], computed, 1, &out)).toJson(QJsonDocument::Compact),
                  QJsonDocument(want).toJson(QJsonDocument::Compact))
            << out.toStdString();
    }
}

// The cells of another workbook that LibreOffice keeps with the formulas
// referring to them (XCT and CRN records after that workbook's SUPBOOK)
// are written back after it: LibreOffice computes 11, 165 and 44 from our
// save as from the original. gnumeric keeps such cells on a sheet named
// 'file:///data/other.xls'#Data, which no sheet may bear: the workbook
// opens, that sheet is kept with its cells under a name it may bear, and
// the user is told so, and under which name.
TEST(ReaderForeignOfficeTest, CachedCellsOfAnotherWorkbookSurviveASave)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("external-cache"));
    QDir().mkpath(dir);
    const QString original = Fixture(QStringLiteral("libreoffice-external.xls"));
    const QString saved = QDir(dir).filePath(QStringLiteral("saved-external.xls"));
    const QString savedAgain = QDir(dir).filePath(QStringLiteral("saved-again-external.xls"));
    {
        XLSFile::TXLSFile f;
        QStringList told;
        ListenTo(f, told);
        f.OpenFile(original);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        f.SaveAs(saved);
        f.SaveAs(savedAgain);
    }
    // The cached records as read, in order, each after the SUPBOOK of its
    // workbook.
    const auto cached = [](const QString &path) {
        QFile in(path);
        std::vector<std::string> found;
        if (!in.open(QIODevice::ReadOnly))
            return found;
        QByteArray supbook;
        for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(in.readAll()))) {
            if (r.Num == 0x01AE)
                supbook = r.Body;
            if (r.Num == 0x0059 || r.Num == 0x005A)
                found.push_back(QByteArray(supbook.toHex() + ' ' + QByteArray::number(r.Num, 16) + ' ' +
                                           r.Body.toHex())
                                    .toStdString());
        }
        return found;
    };
    const std::vector<std::string> want = cached(original);
    ASSERT_EQ(want.size(), 4);
    EXPECT_EQ(cached(saved), want);
    EXPECT_EQ(cached(savedAgain), want);

    XLSFile::TXLSFile g;
    QStringList told;
    ListenTo(g, told);
    const QString gnumeric = Fixture(QStringLiteral("gnumeric-external-sheet.xls"));
    ASSERT_NO_THROW(g.OpenFile(gnumeric));
    // Told as kept, under its new name: no record was left out.
    EXPECT_EQ(told.join(QStringLiteral("\n--\n")).toStdString(),
              QStringLiteral("Read from \"%1\" otherwise than its records say, and kept:\n"
                             "BOUNDSHEET \"'file:///data/other.xls'#Data\": no sheet may bear this name; the sheet "
                             "is kept under the name \"_file____data_other.xls'#Data\"")
                  .arg(gnumeric)
                  .toStdString());
    ASSERT_EQ(g.Workbook()->Sheets()->Count(), 2);
    const TSheet *odd = g.Workbook()->Sheets()->GetSheet(1);
    EXPECT_EQ(odd->Name(), QStringLiteral("_file____data_other.xls'#Data"));
    EXPECT_EQ(odd->Cells()->FindCell(2, 0)->Value().toDouble(), 99);
    EXPECT_NO_THROW(g.SaveAs(QDir(dir).filePath(QStringLiteral("saved-gnumeric.xls"))));

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    QString out;
    const QJsonArray computed = columnAfterLibreOffice(saved, QDir(dir).filePath(QStringLiteral("lo")), 0, &out);
    EXPECT_EQ(QJsonDocument(computed).toJson(QJsonDocument::Compact), QByteArray("[[2,11],[2,165],[2,44]]"))
        << out.toStdString();
}

// A file link into a parent folder keeps its count of parent folders: read
// as "..\..\up\book.xls", and saved so that LibreOffice finds the same file
// through it as through WriteExcel's own.
TEST(ReaderForeignOfficeTest, FileLinkIntoParentFoldersKeepsThem)
{
    const QString source = Fixture(QStringLiteral("writeexcel-links.xls"));
    XLSFile::TXLSFile f;
    f.OpenFile(source);
    const QString up = QStringLiteral("..\\..\\up\\book.xls");
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(0, 0)->Hyperlink(), up);
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("parent-folders"));
    QDir().mkpath(dir);
    const QString saved = QDir(dir).filePath(QStringLiteral("saved.xls"));
    const QString original = QDir(dir).filePath(QStringLiteral("original.xls"));
    f.SaveAs(saved);
    QFile::remove(original);
    ASSERT_TRUE(QFile::copy(source, original));
    XLSFile::TXLSFile back;
    back.OpenFile(saved);
    EXPECT_EQ(back.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(0, 0)->Hyperlink(), up);

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    QString out;
    ASSERT_TRUE(qvtest::LibreOfficeConvert({original, saved}, dir, QStringLiteral("fods"), &out))
        << out.toStdString();
    // The link targets LibreOffice reads from a file, in order.
    auto targets = [&](const QString &fods) {
        QFile in(QDir(dir).filePath(fods));
        if (!in.open(QIODevice::ReadOnly))
            return QStringList{QStringLiteral("no ") + fods};
        static const QRegularExpression href(QStringLiteral("xlink:href=\"([^\"]*)\""));
        QStringList found;
        for (const QRegularExpressionMatch &m : href.globalMatch(QString::fromUtf8(in.readAll())))
            found << m.captured(1);
        return found;
    };
    const QStringList want = targets(QStringLiteral("original.fods"));
    EXPECT_TRUE(want.join(u' ').contains(QStringLiteral("../up"))) << want.join(u' ').toStdString();
    EXPECT_EQ(targets(QStringLiteral("saved.fods")), want);
}

// LibreOffice's autofilter over Data!A1:B3, filtering its second column,
// stays with its sheet through a save, and comes along with a copy of the
// sheet: its built-in name _FilterDatabase (hidden, the sheet's own) and its
// FILTERMODE, AUTOFILTERINFO and AUTOFILTER records as read, so that
// LibreOffice finds the filter where it was. Print titles gnumeric writes
// as an argument left out (rows and columns joined without parentheses)
// name no cells: the user is told, where they were once dropped without a
// word; its titles over rows alone are kept.
TEST(ReaderForeignOfficeTest, AutofiltersAndPrintTitlesAreKeptOrTold)
{
    const QList<quint16> filterRecords = {0x009B, 0x009D, 0x009E};
    const auto original = substreamRecords(Fixture(QStringLiteral("libreoffice-autofilter.xls")), filterRecords);
    ASSERT_EQ(original.size(), 3);
    ASSERT_EQ(original[1].size(), 3);
    XLSFile::TXLSFile f;
    QStringList told;
    ListenTo(f, told);
    f.OpenFile(Fixture(QStringLiteral("libreoffice-autofilter.xls")));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    f.Workbook()->Sheets()->Copy(0, 2, QStringLiteral("Copy"));
    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("autofilter.xls"));
    f.SaveAs(saved);
    const auto written = substreamRecords(saved, filterRecords);
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[1], original[1]);
    EXPECT_TRUE(written[2].isEmpty());
    EXPECT_EQ(written[3], original[1]);

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    QString out;
    const QJsonDocument names = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
print(json.dumps(sorted([n.name, n.scope, n.hidden, n.result.text] for n in b.name_obj_list)))
)"),
                                                   {saved}, &out);
    const QString filterName = QStringLiteral("_FilterDatabase");
    EXPECT_EQ(names.array(), (QJsonArray{QJsonArray{filterName, 0, 1, QStringLiteral("Data!$A$1:$B$3")},
                                         QJsonArray{filterName, 2, 1, QStringLiteral("Copy!$A$1:$B$3")}}))
        << out.toStdString();

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("lo-autofilter"));
    QDir().mkpath(dir);
    ASSERT_TRUE(qvtest::LibreOfficeConvert({saved}, dir, QStringLiteral("xlsx"), &out)) << out.toStdString();
    const QJsonDocument filters = qvtest::PythonJson(QStringLiteral(R"PY(
import sys, json, re, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps([re.findall(r'<autoFilter ref="([^"]*)"', z.read('xl/worksheets/sheet%d.xml' % i).decode())
                  for i in (1, 2, 3)]))
)PY"),
                                                     {QDir(dir).filePath(QStringLiteral("autofilter.xlsx"))}, &out);
    EXPECT_EQ(filters.array(), (QJsonArray{QJsonArray{QStringLiteral("A1:B3")}, QJsonArray{},
                                           QJsonArray{QStringLiteral("A1:B3")}}))
        << out.toStdString();

    XLSFile::TXLSFile g;
    QStringList titles;
    ListenTo(g, titles);
    g.OpenFile(Fixture(QStringLiteral("gnumeric-print-titles.xls")));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles[0].contains(QStringLiteral("Print_Titles of the sheet \"Both\""))) << titles[0].toStdString();
    const TPageSetup *rows = g.Workbook()->Sheets()->GetSheet(1)->PageSetup();
    EXPECT_EQ(rows->PrintRowsOnEachPageFrom(), 0);
    EXPECT_EQ(rows->PrintRowsOnEachPageTo(), 1);
}

// What independent readers found wrong in saved workbooks: astral text over
// record boundaries, rows and columns past the sheet, built-in functions,
// sheet names, print titles, dates, and records past their limits. xlrd and
// LibreOffice judge the files.

#include "CFile.h"
#include "XLSCellComment.h"
#include "XLSFile.h"
#include "XLSWorkbook.h"
#include "XLSWriter.h"

#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

using namespace XLSWorkbook;

namespace {

QString scratch(const QString &name)
{
    return QDir(qvtest::scratchDir()).filePath(name);
}

TCells *cellsOf(XLSFile::TXLSFile &f, int sheet = 0)
{
    return f.Workbook()->Sheets()->GetSheet(sheet)->Cells();
}

// The code of the EXLSError that fn raises, EXLS_NOERROR when none.
int errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const XLSBase::EXLSError &e) {
        return e.ErrorCode();
    }
    return XLSBase::EXLS_NOERROR;
}

// xlrd's first sheet as rows of values, or null when it cannot open the file.
QJsonDocument xlrdRows(const QString &path, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
s = b.sheet_by_index(0)
print(json.dumps([s.row_values(r) for r in range(s.nrows)]))
)"),
                               {path}, out);
}

}  // namespace

TEST(WriterFaults, AstralTextNeverSplitsASurrogatePair)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    // Shared strings long enough to cross several CONTINUE records at every
    // offset parity.
    XLSFile::TXLSFile f;
    const QString smileys = QString::fromUtf8("\U0001F600").repeated(5000);
    cellsOf(f)->GetCell(0, 0)->SetValue(smileys);
    cellsOf(f)->GetCell(1, 0)->SetValue(QString(QStringLiteral("x") + smileys));
    const QString path = scratch(QStringLiteral("astral.xls"));
    f.SaveAs(path);
    QString out;
    const QJsonArray rows = xlrdRows(path, &out).array();
    ASSERT_EQ(rows.size(), 2) << out.toStdString();
    EXPECT_EQ(rows[0].toArray()[0].toString(), smileys);
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("x") + smileys);
}

TEST(WriterFaults, RowsAndColumnsPastTheSheetAreRefusedBeforeAnythingChanges)
{
    XLSFile::TXLSFile f;
    TSheet *sheet = f.Workbook()->Sheets()->GetSheet(0);
    TCells *cells = sheet->Cells();
    cells->GetCell(0, 0)->SetValue(QStringLiteral("kept"));
    const int height = sheet->Rows()->GetRow(0)->HeightPx();
    const std::function<void()> refused[] = {
        [&] { cells->GetCell(65536, 0)->SetValue(1); },
        [&] { cells->GetCell(-1, 0)->SetValue(1); },
        [&] { cells->GetCell(0, 256)->SetValue(1); },
        [&] { cells->FindCell(65536, 0); },
        [&] { sheet->Rows()->GetRow(65536)->SetHeightPx(99); },
        [&] { sheet->Columns()->GetColumn(-1); },
        [&] { sheet->PageSetup()->PrintTitleRows(0, 65536); },
        [&] { sheet->PageSetup()->PrintTitleColumns(0, 256); },
        [&] { sheet->Images()->AddFromStream(TEasyStream(QByteArray("x")), 0, 0, 0, 65536); },
        [&] { sheet->Freeze(65536, 0); },
        [&] { sheet->GroupRows(0, 65536); },
    };
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(errorOf(refused[i]), XLSBase::EXLS_BADROWCOL) << "case " << i;
    EXPECT_EQ(cells->FindCell(0, 0)->Value().toString(), QStringLiteral("kept"));
    EXPECT_EQ(sheet->Rows()->GetRow(0)->HeightPx(), height);
    EXPECT_EQ(sheet->Images()->Count(), 0);
    EXPECT_NO_THROW(cells->GetCell(65535, 255));
}

TEST(WriterFaults, SheetNamesReadersWouldRenameAreRefused)
{
    XLSFile::TXLSFile f;
    for (const char *bad : {"a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "'ab", "ab'", "SHEET1"}) {
        try {
            f.Workbook()->Sheets()->Add(QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADSHEETNAME) << bad;
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(bad))) << e.what();
        }
    }
    EXPECT_NO_THROW(f.Workbook()->Sheets()->Add(QStringLiteral("a'b (2)")));
}

TEST(WriterFaults, DatesOutsideTheFormatAreRefusedAndTheOldValueKept)
{
    XLSFile::TXLSFile f;
    TCellRef cell = cellsOf(f)->GetCell(0, 0);
    cell->SetValue(QDate(2024, 2, 29));
    const QVariant bad[] = {QDate(), QDate(1899, 12, 31), QDate(1066, 10, 14), QDate(10000, 1, 1),
                            QDateTime(QDate(1899, 12, 30), QTime(12, 0))};
    for (const QVariant &v : bad)
        EXPECT_EQ(errorOf([&] { cell->SetValue(v); }), XLSBase::EXLS_BADDATE) << v.toString().toStdString();
    EXPECT_EQ(cell->Value(), QVariant(QDate(2024, 2, 29)));
    EXPECT_NO_THROW(cell->SetValue(QDate(1900, 1, 1)));
}

TEST(WriterFaults, RecordsPastTheirLimits)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    // A hyperlink too long for its record is refused at the setter; the
    // longest one fits and the file opens.
    TCellRef link = cellsOf(f)->GetCell(0, 0);
    const qint64 longest = XLSHyperlink::MaxHyperlinkLength();
    EXPECT_EQ(errorOf([&] { link->SetHyperlink(QStringLiteral("http://x/") + QString(40000, u'a')); }),
              XLSBase::EXLS_VALUETOOLONG);
    EXPECT_TRUE(link->Hyperlink().isEmpty());
    link->SetHyperlink(QStringLiteral("http://x/") + QString(longest - 9, u'a'));

    // More sheet references than one EXTERNSHEET record holds (1370).
    XLSFile::TXLSFile g;
    for (int i = 2; i <= 53; ++i)
        g.Workbook()->Sheets()->Add(QStringLiteral("S%1").arg(i));
    int row = 0;
    for (int a = 1; a <= 53; ++a)
        for (int b = a; b <= 53; ++b) {
            const QString first = a == 1 ? QStringLiteral("Sheet1") : QStringLiteral("S%1").arg(a);
            const QString last = b == 1 ? QStringLiteral("Sheet1") : QStringLiteral("S%1").arg(b);
            cellsOf(g, 1)->GetCell(row++, 0)->SetFormula(QStringLiteral("SUM(%1:%2!A1)").arg(first, last));
        }
    ASSERT_GT(row, 1370);
    for (XLSFile::TXLSFile *file : {&f, &g}) {
        const QString path = scratch(file == &f ? QStringLiteral("link.xls") : QStringLiteral("xti.xls"));
        file->SaveAs(path);
        QString out;
        EXPECT_FALSE(xlrdRows(path, &out).isNull()) << out.toStdString();
    }
    QFile saved(scratch(QStringLiteral("xti.xls")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto records = xlstest::Records(xlstest::WorkbookStream(saved.readAll()));
    for (size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].Num == 0x0017) {
            EXPECT_EQ(records[i + 1].Num, 0x003C) << "EXTERNSHEET continues";
            EXPECT_EQ((records[i].Body.size() - 2) % 6, 0);
        }

    // The record writer itself refuses a body past 8224 bytes.
    XLSWriter::TRecordBuffer b;
    const qint64 at = b.BeginRecord(0x0204);
    b.Bytes(QByteArray(8225, 'x'));
    EXPECT_EQ(errorOf([&] { b.EndRecord(at); }), XLSBase::EXLS_VALUETOOLONG);
}

// A header or footer part refused for the length of the whole text names
// that text with its parts in their order.
TEST(WriterFaults, ARefusedFooterPartIsNamedInItsPlace)
{
    XLSFile::TXLSFile f;
    TPageSetup *ps = f.Workbook()->Sheets()->GetSheet(0)->PageSetup();
    const struct {
        THeaderFooterPart *part;
        const char *shown;
    } cases[] = {
        {&ps->FooterTextLeft, "&Lllll"},
        {&ps->FooterTextRight, "&Cccccc"},
    };
    for (const auto &c : cases) {
        ps->FooterText = QString(200, u'c');
        try {
            *c.part = QString(60, c.part == &ps->FooterTextLeft ? u'l' : u'r');
            ADD_FAILURE() << c.shown;
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_VALUETOOLONG);
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.shown))) << e.Message().toStdString();
        }
        EXPECT_TRUE(c.part->isEmpty());
    }
}

// A device that takes no byte, as a full disk.
class TRefusingDevice : public QIODevice {
public:
    TRefusingDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("no space left"));
        return -1;
    }
};

// A save whose file refuses the records spilled to it stops there with the
// file's error, instead of holding the rest of the workbook in memory.
TEST(WriterFaults, ARefusedSpillRaisesTheFileError)
{
    TRefusingDevice device;
    XLSWriter::TRecordBuffer b;
    b.SetSink(&device, 512, QStringLiteral("full.xls"));
    b.Bytes(QByteArray(XLSWriter::TRecordBuffer::SpillSize, 'x'));
    try {
        b.Spill();
        ADD_FAILURE() << "the refused write went unnoticed";
    } catch (const CFile::ECFileError &e) {
        EXPECT_EQ(e.ErrorCode(), CFile::ECFILE_CREATE_DOCFILE);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("full.xls: no space left"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(b.Spilled());
}

// Header and footer texts, comments and defined names a record cannot hold
// are refused by their setters with the value named, and nothing changes;
// the longest that fit save, and xlrd opens the file.
TEST(WriterFaults, TextsPastTheirRecordsAreRefusedAtTheirSetters)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    TPageSetup *ps = s->PageSetup();
    const XLSCellComment::TCellCommentRef note = s->CellComments()->GetComment(1, 1);
    TRange *range = s->Ranges()->AddFromA1Ref(QStringLiteral("A1:B2"));
    const struct {
        const char *what;
        std::function<void(const QString &)> set;
        std::function<QString()> get;
        int most;
    } cases[] = {
        // "&C" before the centre part: 253 characters of it fit.
        {"header", [&](const QString &t) { ps->HeaderText = t; }, [&] { return QString(ps->HeaderText); },
         253},
        {"comment text", [&](const QString &t) { note->SetText(t); }, [&] { return note->Text(); },
         XLSCellComment::MaxCommentText},
        {"comment author", [&](const QString &t) { note->SetAuthor(t); }, [&] { return note->Author(); },
         XLSCellComment::MaxCommentAuthor},
        {"defined name", [&](const QString &t) { range->SetName(t); }, [&] { return range->Name(); },
         XLSBase::MaxDefinedName},
    };
    for (const auto &c : cases) {
        c.set(QStringLiteral("old"));
        try {
            c.set(QString(c.most + 1, u'n'));
            ADD_FAILURE() << c.what;
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_VALUETOOLONG) << c.what;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nnnn"))) << e.Message().toStdString();
        }
        EXPECT_EQ(c.get(), QStringLiteral("old")) << c.what;
        c.set(QString(c.most, u'm'));
    }
    // The parts of a footer share its 255 characters: a right part that
    // fits alone is refused beside a long left part.
    ps->FooterTextLeft = QString(200, u'l');
    EXPECT_EQ(errorOf([&] { ps->FooterTextRight = QString(60, u'r'); }), XLSBase::EXLS_VALUETOOLONG);
    EXPECT_TRUE(QString(ps->FooterTextRight).isEmpty());
    ps->FooterTextRight = QString(51, u'r');

    cellsOf(f)->GetCell(0, 0)->SetValue(1);
    const QString path = scratch(QStringLiteral("longest-texts.xls"));
    f.SaveAs(path);
    QString out;
    const QJsonObject got = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
s = b.sheet_by_index(0)
print(json.dumps({'names': [n.name for n in b.name_obj_list],
                  'notes': [[n.author, len(n.text)] for n in s.cell_note_map.values()]}))
)"),
                                                     {path}, &out)
                                .object();
    ASSERT_FALSE(got.isEmpty()) << out.toStdString();
    EXPECT_EQ(got[QStringLiteral("names")].toArray()[0].toString(), QString(XLSBase::MaxDefinedName, u'm'));
    const QJsonArray notes = got[QStringLiteral("notes")].toArray();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].toArray()[0].toString(), QString(XLSCellComment::MaxCommentAuthor, u'm'));
    EXPECT_EQ(notes[0].toArray()[1].toInt(), XLSCellComment::MaxCommentText);
}

TEST(WriterFaults, LibreOfficeComputesBuiltInFunctionsAndReadsPrintTitles)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    XLSFile::TXLSFile f;
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    TCells *c = s->Cells();
    c->GetCell(0, 0)->SetValue(3);
    c->GetCell(1, 0)->SetValue(1);
    const struct {
        const char *formula;
        double value;
    } cases[] = {{"COUNTIF(A1:A2,\">2\")", 1}, {"ROUND(PI(),4)", 3.1416},  {"SUMIF(A1:A2,\"<2\")", 1},
                 {"MEDIAN(A1:A2,5)", 3},       {"POWER(2,10)", 1024},      {"ISNA(NA())*1", 1},
                 {"DEGREES(PI())", 180},       {"FACT(3)", 6}, {"LARGE(A1:A2,2)", 1}};
    for (size_t i = 0; i < std::size(cases); ++i)
        c->GetCell(int(i), 1)->SetFormula(QString::fromLatin1(cases[i].formula));
    s->PageSetup()->PrintTitleRows(0, 1);
    s->PageSetup()->PrintTitleColumns(0, 0);

    const QString dir = scratch(QStringLiteral("lo-functions"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("functions.xls"));
    f.SaveAs(path);
    QString out;
    ASSERT_TRUE(qvtest::LibreOfficeConvert({path}, dir, QStringLiteral("xlsx"), &out)) << out.toStdString();
    const QJsonObject got = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, zipfile
import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
values = {}
for c in sheet.iter('{%s}c' % ns['m']):
    v = c.find('m:v', ns)
    if c.get('r').startswith('B') and v is not None:
        values[c.get('r')] = v.text
book = ET.fromstring(z.read('xl/workbook.xml'))
names = [[n.get('name'), n.text] for n in book.iter('{%s}definedName' % ns['m'])]
print(json.dumps({'values': values, 'names': names}))
)"),
                                                     {QDir(dir).filePath(QStringLiteral("functions.xlsx"))}, &out)
                                .object();
    ASSERT_FALSE(got.isEmpty()) << out.toStdString();
    const QJsonObject values = got[QStringLiteral("values")].toObject();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(values[QStringLiteral("B%1").arg(i + 1)].toString().toDouble(), cases[i].value, 1e-9)
            << cases[i].formula;
    const QJsonArray names = got[QStringLiteral("names")].toArray();
    ASSERT_EQ(names.size(), 1) << QJsonDocument(names).toJson().toStdString();
    EXPECT_EQ(names[0].toArray()[0].toString(), QStringLiteral("_xlnm.Print_Titles"));
}

// Arguments take the token class their function's parameter asks for
// (reference, value or array), so that functions over areas compute as the
// format means them: LibreOffice recalculates the saved formulas and saves
// the workbook again, and xlrd reads the values it computed.
TEST(WriterFaults, FunctionArgumentsComputeWithTheirClasses)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    TCells *c = cellsOf(f);
    const double numbers[3][2] = {{1, 10}, {2, 20}, {3, 30}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 2; ++k)
            c->GetCell(r, k)->SetValue(numbers[r][k]);
    const struct {
        const char *formula;
        double value;
    } cases[] = {
        {"SUM(A1:A3)", 6},
        {"INDEX(A1:B2,1,2)", 10},
        {"SUMPRODUCT(A1:A3,B1:B3)", 140},
        {"SUMPRODUCT((A1:A3>1)*B1:B3)", 50},
        {"COUNTIF(A1:A3,\">2\")", 1},
        {"VLOOKUP(2,A1:B3,2,FALSE)", 20},
        {"SUM(INDEX(A1:B3,0,2))", 60},
        {"IF(A3>2,B3,B1)+ROWS(A1:B3)", 33},
        {"SUMIF(A1:A3,\">1\",B1:B3)", 50},
        {"MATCH(20,B1:B3,0)", 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        c->GetCell(int(i), 3)->SetFormula(QString::fromLatin1(cases[i].formula));

    const QString dir = scratch(QStringLiteral("lo-classes"));
    const QString again = QDir(dir).filePath(QStringLiteral("again"));
    QDir().mkpath(again);
    const QString path = QDir(dir).filePath(QStringLiteral("classes.xls"));
    f.SaveAs(path);
    QString out;
    ASSERT_TRUE(qvtest::LibreOfficeConvert({path}, again, QStringLiteral("xls"), &out)) << out.toStdString();
    const QJsonDocument rows = xlrdRows(QDir(again).filePath(QStringLiteral("classes.xls")), &out);
    ASSERT_TRUE(rows.isArray()) << out.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_DOUBLE_EQ(rows.array()[qsizetype(i)].toArray()[3].toDouble(), cases[i].value) << cases[i].formula;
}

// Workbooks other programs write, read as xlrd reads them: the small files
// under tests/data/spreadsheet (made by the scripts beside them with
// Spreadsheet::WriteExcel, xlwt, gnumeric and LibreOffice) hold times of
// day under time formats, data validations with empty texts, comments
// longer than one record, 8-bit texts, rich text, notes in the first row,
// the 1904 date system, links with text marks, descriptions or tooltips and
// notes in the last columns and rows, whose boxes run past the sheet (past
// its last row, where their rows wrap to the first). Every sheet name, cell
// (type and value), comment and link must come back as xlrd gives it,
// whatever the workbook's code page, and again from the workbook saved;
// every fixture opens without a word but those damaged to be so,
// gnumeric's, one of whose data validation records breaks the format, and
// those holding what the library does not keep (charts, shapes,
// conditional formats, chart sheets), which are told of it once.
// A link over an area and a file link into parent folders, which xlrd
// reads otherwise, are judged on their own, and so are autofilters and
// print titles, which xlrd does not read, and shown notes and very hidden
// sheets, whose flags xlrd gives beside.

#include "XLSCellComment.h"
#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSRichString.h"
#include "XLSWorkbook.h"

#include "LeBytes.h"
#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace XLSWorkbook;

namespace {

QString fixture(const QString &name)
{
    return QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet/") + name);
}

// xlrd's view of a file: its date system, sheet names, per sheet its rows
// of [ctype, value], its notes as [row, column, text, author] and its links
// as [row, column, path or URL, text mark, description, tooltip] by their
// first cells.
QJsonObject xlrdBook(const QString &path, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
print(json.dumps({
    'datemode': b.datemode,
    'names': b.sheet_names(),
    'sheets': [[[[c.ctype, c.value] for c in s.row(r)] for r in range(s.nrows)] for s in b.sheets()],
    'notes': [[[k[0], k[1], n.text, n.author] for k, n in sorted(s.cell_note_map.items())]
              for s in b.sheets()],
    'links': [sorted([h.frowx, h.fcolx, h.url_or_path or '', h.textmark or '', h.desc or '',
                      h.quicktip or ''] for h in s.hyperlink_list)
              for s in b.sheets()]}))
)"),
                               {path}, out)
        .object();
}

// Per rich text cell of a file's first sheet ("row,column"), the font of
// each character as xlrd reads it: [colour index, struck out, weight].
QJsonObject xlrdCharacterFonts(const QString &path, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=open(os.devnull, 'w'))
s = b.sheet_by_index(0)
cells = {}
for (r, c), runs in s.rich_text_runlist_map.items():
    font = b.xf_list[s.cell_xf_index(r, c)].font_index
    starts = dict(runs)
    chars = []
    for i in range(len(s.cell_value(r, c))):
        font = starts.get(i, font)
        f = b.font_list[font]
        chars.append([f.colour_index, f.struck_out, f.weight])
    cells['%d,%d' % (r, c)] = chars
print(json.dumps(cells))
)"),
                              {path}, out)
        .object();
}

// A value of ours as a serial number of the workbook's date system.
double serialOf(const QVariant &v, bool date1904)
{
    if (v.typeId() != QMetaType::QDate && v.typeId() != QMetaType::QDateTime)
        return v.toDouble();
    const QDateTime at = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                        : v.toDateTime();
    const double time = at.time().msecsSinceStartOfDay() / 86400000.0;
    if (date1904)
        return double(QDate(1904, 1, 1).daysTo(at.date())) + time;
    double days = double(QDate(1899, 12, 30).daysTo(at.date()));
    if (at.date() < QDate(1900, 3, 1))
        days -= 1;  // the format counts a 29 February 1900
    return days + time;
}

// Whether we read a number under a date format as a date: every calendar
// day of the system (not the times and durations below day 1 of the 1900
// system, nor its 29 February 1900).
bool readAsDate(double serial, bool date1904)
{
    return date1904 ? serial >= 0 : serial >= 1 && !(serial >= 60 && serial < 61);
}

// Where our cell differs from xlrd's [ctype, value], what differs.
QString difference(const TCell *cell, const QJsonArray &expected, bool date1904)
{
    const int type = expected[0].toInt();
    const QJsonValue want = expected[1];
    const TValueKind kind = cell ? ValueKind(cell->Value()) : TValueKind::Empty;
    const QVariant got = cell ? cell->Value() : QVariant();
    switch (type) {
    case 0:  // empty
    case 5:  // an error value makes no cell
    case 6:  // blank
        return kind == TValueKind::Empty ? QString() : QStringLiteral("a value where none is");
    case 1:
        return kind == TValueKind::String && got.toString() == want.toString()
                   ? QString()
                   : QStringLiteral("text \"%1\", not \"%2\"").arg(got.toString(), want.toString());
    case 2:
    case 3: {
        const bool date = type == 3 && readAsDate(want.toDouble(), date1904);
        if (kind != (date ? TValueKind::Date : TValueKind::Number))
            return QStringLiteral("%1 (%2)").arg(date ? QStringLiteral("no date") : QStringLiteral("no number"),
                                                 got.toString());
        return std::abs(serialOf(got, date1904) - want.toDouble()) < 1e-7
                   ? QString()
                   : QStringLiteral("%1, not %2")
                         .arg(QString::number(serialOf(got, date1904), 'g', 17),
                              QString::number(want.toDouble(), 'g', 17));
    }
    case 4:
        return kind == TValueKind::Boolean && got.toBool() == (want.toInt() != 0)
                   ? QString()
                   : QStringLiteral("no Boolean %1").arg(want.toInt());
    default:
        return QStringLiteral("xlrd type %1").arg(type);
    }
}

// Expects the workbook read to hold what xlrd read from book.
void expectAsXlrd(XLSFile::TXLSFile &f, const QJsonObject &book)
{
    const bool date1904 = book[QStringLiteral("datemode")].toInt() == 1;
    TSheets *sheets = f.Workbook()->Sheets();
    const QJsonArray names = book[QStringLiteral("names")].toArray();
    ASSERT_EQ(sheets->Count(), names.size());
    for (int s = 0; s < sheets->Count(); ++s) {
        TSheet *sheet = sheets->GetSheet(s);
        EXPECT_EQ(sheet->Name(), names[s].toString());
        const QJsonArray rows = book[QStringLiteral("sheets")].toArray()[s].toArray();
        int wrong = 0;
        for (int r = 0; r < rows.size() && wrong < 5; ++r) {
            const QJsonArray row = rows[r].toArray();
            for (int c = 0; c < row.size(); ++c) {
                const QString d = difference(sheet->Cells()->FindCell(r, c), row[c].toArray(), date1904);
                if (!d.isEmpty()) {
                    ++wrong;
                    ADD_FAILURE() << "sheet " << s << " row " << r << " column " << c << ": "
                                  << d.toStdString();
                }
            }
        }
        const QJsonArray notes = book[QStringLiteral("notes")].toArray()[s].toArray();
        XLSCellComment::TCellComments *comments = sheet->CellComments();
        EXPECT_EQ(comments->Count(), notes.size()) << "sheet " << s;
        for (const QJsonValue &note : notes) {
            const QJsonArray want = note.toArray();
            const XLSCellComment::TCellCommentRef got = comments->GetComment(want[0].toInt(), want[1].toInt());
            EXPECT_EQ(got->Text(), want[2].toString());
            EXPECT_EQ(got->Author(), want[3].toString());
        }
        // A link to another document keeps its text mark after a "#".
        for (const QJsonValue &link : book[QStringLiteral("links")].toArray()[s].toArray()) {
            const QJsonArray want = link.toArray();
            const QString path = want[2].toString(), mark = want[3].toString();
            const TCellRef cell = sheet->Cells()->GetCell(want[0].toInt(), want[1].toInt());
            const QString whole = path.isEmpty() || mark.isEmpty() ? QString(path + mark)
                                                                   : QString(path + QLatin1Char('#') + mark);
            EXPECT_EQ(cell->Hyperlink(), whole);
            EXPECT_EQ(cell->HyperlinkDescription(), want[4].toString());
            EXPECT_EQ(cell->HyperlinkTooltip(), want[5].toString());
        }
    }
}

// Where two of xlrd's views of a workbook hold different cells, what
// differs (an error value, which makes no cell, counts as empty; numbers
// may differ in their last bits, as times kept to the millisecond do).
QString sameCells(const QJsonObject &a, const QJsonObject &b)
{
    const QJsonArray sa = a[QStringLiteral("sheets")].toArray(), sb = b[QStringLiteral("sheets")].toArray();
    if (sa.size() != sb.size())
        return QStringLiteral("%1 sheets, not %2").arg(QString::number(sa.size()), QString::number(sb.size()));
    auto cellAt = [](const QJsonArray &rows, int r, int c) {
        const QJsonArray cell = rows[r].toArray()[c].toArray();
        const int type = cell.isEmpty() ? 0 : cell[0].toInt();
        return type == 5 || type == 6 ? QJsonArray{0, QString()} : cell.isEmpty() ? QJsonArray{0, QString()} : cell;
    };
    for (qsizetype s = 0; s < sa.size(); ++s) {
        const QJsonArray ra = sa[s].toArray(), rb = sb[s].toArray();
        for (int r = 0; r < std::max(ra.size(), rb.size()); ++r)
            for (int c = 0; c < std::max(ra[r].toArray().size(), rb[r].toArray().size()); ++c) {
                const QJsonArray x = cellAt(ra, r, c), y = cellAt(rb, r, c);
                const bool same = x[0] == y[0] && (x[1].isDouble() && y[1].isDouble()
                                                       ? std::abs(x[1].toDouble() - y[1].toDouble()) < 1e-7
                                                       : x[1] == y[1]);
                if (!same)
                    return QStringLiteral("sheet %1 row %2 column %3: %4 against %5")
                        .arg(QString::number(s), QString::number(r), QString::number(c),
                             QString::fromUtf8(QJsonDocument(x).toJson(QJsonDocument::Compact)),
                             QString::fromUtf8(QJsonDocument(y).toJson(QJsonDocument::Compact)));
            }
    }
    return QString();
}

// A fixture as read, and as read back after our save of it.
struct TReadAndResaved {
    XLSFile::TXLSFile read, back;
    explicit TReadAndResaved(const QString &name)
    {
        read.OpenFile(fixture(name));
        const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("resaved-") + name);
        read.SaveAs(saved);
        back.OpenFile(saved);
    }
};

// The workbook a Spreadsheet::WriteExcel script writes into $wb (a new
// workbook at the scratch path of name), or an empty path.
QString writeExcelBook(const QString &name, const QString &body)
{
    const QString path = QDir(qvtest::scratchDir()).filePath(name);
    const QString script = path + QStringLiteral(".pl");
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write((QStringLiteral("use strict; use warnings; use Spreadsheet::WriteExcel;\n"
                                  "my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;\n") +
                   body + QStringLiteral("\n$wb->close();\n"))
                      .toUtf8()) < 0)
        return QString();
    out.close();
    QString log;
    if (qvtest::runProgram(QStringLiteral("perl"), {script, path}, &log) != 0) {
        ADD_FAILURE() << log.toStdString();
        return QString();
    }
    return path;
}

// What opening or saving f tells the user goes into told.
void listenTo(XLSFile::TXLSFile &f, QStringList &told)
{
    f.OnMessage = [&told](const QString &text, const QString &, unsigned) {
        told << text;
        return int(Mykpsmall::mrOK);
    };
}

// The notice of what a workbook read from path holds that a save leaves
// out, one line per sheet.
QString notHeldNotice(const QString &path, const QStringList &lines)
{
    return QStringLiteral("\"%1\" holds what this library does not keep; a save leaves it out:\n").arg(path) +
           lines.join(u'\n');
}

// Opens a whole fixture into f: it reads as xlrd reads it, and nothing is
// told but, when given, the notice of what a save leaves out.
void openAsXlrdWithoutAWord(XLSFile::TXLSFile &f, const QString &path, const QStringList &notHeld = {})
{
    QString out;
    const QJsonObject book = xlrdBook(path, &out);
    ASSERT_FALSE(book.isEmpty()) << out.toStdString();
    QStringList told;
    listenTo(f, told);
    EXPECT_NO_THROW(f.OpenFile(path));
    f.OnMessage = nullptr;
    if (notHeld.isEmpty())
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    else
        EXPECT_EQ(told.join(QStringLiteral("\n--\n")).toStdString(), notHeldNotice(path, notHeld).toStdString());
    expectAsXlrd(f, book);
}

// The areas of a sheet's HLINK records in a saved file: first and last row,
// first and last column.
QList<QList<int>> savedLinkAreas(const QString &path, int sheet)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QList<QList<int>> areas;
    int substream = -1;  // the globals, then each sheet
    for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(in.readAll()))) {
        if (r.Num == 0x0809)
            ++substream;
        else if (r.Num == 0x01B8 && substream == sheet + 1)
            areas.append({xlstest::Word(r.Body, 0), xlstest::Word(r.Body, 2),
                          xlstest::Word(r.Body, 4), xlstest::Word(r.Body, 6)});
    }
    return areas;
}

// gnumeric.xls as it is read: gnumeric writes its rule of a list of
// values (yes, no, café over B1:B4) with the values as an array constant
// whose data follows the tokens, where a DV record has no place for it
// (the format allows no array constant in a validation formula): read as
// the format lays the record out, its areas would run far past its end.
// That record alone is left out and told; the sheet keeps its other rule,
// whole numbers from 1 to 10 over A1:A4.
void expectGnumericValidations(XLSFile::TXLSFile &f, const QStringList &told)
{
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("1 record(s) ")) &&
                told[0].endsWith(QStringLiteral("\nDV (0x01BE) at offset 2305: Invalid data validation record.")))
        << told[0].toStdString();
    const XLSCellValidation::TCellValidations *rules = f.Workbook()->Sheets()->GetSheet(0)->CellValidations();
    ASSERT_EQ(rules->Count(), 1);
    const XLSCellValidation::TCellValidation *v = rules->Item(0);
    EXPECT_EQ(v->ValidationType(), XLSCellValidation::cvtIsInteger);
    EXPECT_EQ(v->ValidationOperation(), XLSCellValidation::cvoBetween);
    EXPECT_EQ(v->Expression1(), QStringLiteral("1"));
    EXPECT_EQ(v->Expression2(), QStringLiteral("10"));
    ASSERT_EQ(v->Rects().RectsCount(), 1);
    const XLSRects::TRangeRect area = v->Rects().GetRect(0);
    EXPECT_EQ(QList<int>({area.RowFrom, area.RowTo, area.ColumnFrom, area.ColumnTo}), QList<int>({0, 3, 0, 0}));
}

// Per sheet of a file, each cell xlrd gives a link, "row,column": [path or
// URL (or the text mark of a link into the workbook), tooltip].
QJsonArray xlrdCellLinks(const QString &path, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
print(json.dumps([{'%d,%d' % k: [h.url_or_path or h.textmark or '', h.quicktip or '']
                   for k, h in s.hyperlink_map.items()} for s in b.sheets()]))
)"),
                              {path}, out)
        .array();
}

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

}  // namespace

// Every fixture but those damaged to be so opens without a word (gnumeric.xls
// is told of its one malformed record, gnumeric-print-titles.xls of its titles
// that name no cells, those with charts of what a save leaves out, as
// WhatASaveLeavesOutIsToldOnce judges), and those listed read as xlrd reads
// them, also when saved again.
TEST(ReaderForeignTest, EveryFixtureReadsAsXlrdReadsIt)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    // test_reader.cpp opens these.
    const QStringList damaged = {QStringLiteral("xlwt-cut.xls"),
                                 QStringLiteral("libreoffice-local-names-cell-lost.xls")};
    const QStringList asXlrd = {"writeexcel.xls", "writeexcel-1904.xls", "xlwt.xls", "gnumeric.xls",
                                "gnumeric-rich.xls", "libreoffice.xls", "libreoffice-notes.xls",
                                "libreoffice-link.xls", "gnumeric-last-rows.xls", "libreoffice-chart.xls",
                                "gnumeric-chart.xls", "libreoffice-local-names-reordered.xls",
                                "gnumeric-tooltips.xls", "writeexcel-names.xls",
                                "libreoffice-other-sheet-name.xls", "libreoffice-autofilter.xls",
                                "gnumeric-print-titles.xls", "writeexcel-shown.xls", "libreoffice-dropped.xls",
                                "gnumeric-dropped.xls", "libreoffice-new-functions.xls",
                                "gnumeric-new-functions.xls", "libreoffice-external.xls",
                                "gnumeric-relative-link.xls"};
    const QStringList notHeld = {"libreoffice-chart.xls", "gnumeric-chart.xls", "writeexcel-charts.xls",
                                 "libreoffice-dropped.xls", "gnumeric-dropped.xls"};
    const QStringList files = QDir(fixture(QString())).entryList({QStringLiteral("*.xls")}, QDir::Files);
    for (const QString &name : asXlrd + damaged + notHeld)
        ASSERT_TRUE(files.contains(name)) << name.toStdString();
    for (const QString &name : files) {
        if (damaged.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QString path = fixture(name);
        XLSFile::TXLSFile f;
        // 8-bit texts of the format are Latin-1 under any code page.
        f.SetCodePage(1251);
        QStringList told;
        listenTo(f, told);
        try {
            f.OpenFile(path);
        } catch (const XLSBase::EXLSError &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        f.OnMessage = nullptr;
        if (name == QStringLiteral("gnumeric.xls")) {
            expectGnumericValidations(f, told);
        } else if (name == QStringLiteral("libreoffice-addin-name-damaged.xls") ||
                   name == QStringLiteral("gnumeric-external-sheet.xls")) {
            // Told what they keep otherwise (FunctionsCalledThroughNames...,
            // CachedCellsOfAnotherWorkbook...).
            EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
        } else if (name == QStringLiteral("gnumeric-print-titles.xls")) {
            // gnumeric wrote the titles of rows and columns together as a
            // missing argument: told (AutofiltersAndPrintTitlesAreKeptOrTold).
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].endsWith(QStringLiteral("\nNAME Print_Titles of the sheet \"Both\": its formula names "
                                                        "no cells of a sheet")))
                << told[0].toStdString();
        } else if (notHeld.contains(name)) {
            EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
            EXPECT_TRUE(told.value(0).startsWith(notHeldNotice(path, {}))) << told.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        }
        if (!asXlrd.contains(name))
            continue;
        QString out;
        const QJsonObject book = xlrdBook(path, &out);
        ASSERT_FALSE(book.isEmpty()) << out.toStdString();
        expectAsXlrd(f, book);
        // Saved again, the workbook holds the same for xlrd.
        const QString saved = QDir(qvtest::scratchDir()).filePath(name);
        ASSERT_NO_THROW(f.SaveAs(saved));
        const QJsonObject again = xlrdBook(saved, &out);
        ASSERT_FALSE(again.isEmpty()) << out.toStdString();
        EXPECT_EQ(again[QStringLiteral("datemode")], book[QStringLiteral("datemode")]);
        XLSFile::TXLSFile r;
        r.OpenFile(saved);
        expectAsXlrd(r, again);
        EXPECT_EQ(again[QStringLiteral("notes")], book[QStringLiteral("notes")]);
        EXPECT_EQ(again[QStringLiteral("links")], book[QStringLiteral("links")]);
        EXPECT_EQ(sameCells(again, book), QString());
    }
}

// A chart, as LibreOffice and gnumeric write it into a sheet, is a
// substream of chart records nested in the sheet's (its print size among
// them): the workbook opens without a word but that the chart is not kept,
// and reads as xlrd reads it, and
// our save of it computes in LibreOffice as the original does, the sum
// over the charted cells and the formula of the sheet after the chart
// included.
TEST(ReaderForeignTest, ChartWorkbooksOpenWithoutAWordAndComputeAsBefore)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("charts"));
    QDir().mkpath(dir);
    QStringList originals, saved;
    for (const char *name : {"libreoffice-chart.xls", "gnumeric-chart.xls"}) {
        SCOPED_TRACE(name);
        const QString path = fixture(QLatin1String(name));
        XLSFile::TXLSFile f;
        openAsXlrdWithoutAWord(f, path, {QStringLiteral("sheet \"Data\": 1 chart")});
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

// Per sheet of a file, xlrd's [name, visibility] and its notes as [row,
// column, text, shown], the shown flag from the NOTE record; chart sheets,
// which xlrd does not read, as ["chart", name].
QJsonArray xlrdSheetsAndNotes(const QString &path, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
print(json.dumps([[s.name, s.visibility, [[k[0], k[1], n.text, n.show] for k, n in sorted(s.cell_note_map.items())]]
                  for s in b.sheets()]))
)"),
                              {path}, out)
        .array();
}

// WriteExcel's note shown on the sheet beside one shown only when its cell
// is pointed at, and its hidden and very hidden sheets
// (writeexcel-shown.xls), stay as they were through our save: read back by
// us and by xlrd.
TEST(ReaderForeignTest, ShownNotesAndVeryHiddenSheetsStayAsRead)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString path = fixture(QStringLiteral("writeexcel-shown.xls"));
    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("saved-writeexcel-shown.xls"));
    XLSFile::TXLSFile f;
    openAsXlrdWithoutAWord(f, path);
    ASSERT_NO_THROW(f.SaveAs(saved));
    XLSFile::TXLSFile again;
    again.OpenFile(saved);

    const struct {
        const char *name;
        TSheetVisibility visibility;
    } sheets[] = {{"Notes", svVisible}, {"Hidden", svHidden}, {"Secret", svVeryHidden}};
    const struct {
        int row, column;
        bool shown;
    } notes[] = {{1, 1, true}, {3, 1, false}};
    for (XLSFile::TXLSFile *book : {&f, &again}) {
        SCOPED_TRACE(book == &f ? "read" : "saved and read again");
        ASSERT_EQ(book->Workbook()->Sheets()->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TSheet *sheet = book->Workbook()->Sheets()->GetSheet(i);
            EXPECT_EQ(sheet->Name(), QLatin1String(sheets[i].name));
            EXPECT_EQ(int(sheet->Visibility()), int(sheets[i].visibility)) << sheets[i].name;
        }
        for (const auto &n : notes)
            EXPECT_EQ(book->Workbook()->Sheets()->GetSheet(0)->CellComments()->GetComment(n.row, n.column)->Shown(),
                      n.shown)
                << n.row;
    }

    QString out;
    const QJsonArray original = xlrdSheetsAndNotes(path, &out);
    ASSERT_EQ(original.size(), 3) << out.toStdString();
    EXPECT_EQ(QJsonDocument(xlrdSheetsAndNotes(saved, &out)).toJson(QJsonDocument::Compact),
              QJsonDocument(original).toJson(QJsonDocument::Compact))
        << out.toStdString();
    EXPECT_EQ(original[2].toArray()[1].toInt(), 2) << "the fixture's very hidden sheet";
    EXPECT_EQ(original[0].toArray()[2].toArray()[0].toArray()[3].toInt(), 1) << "the fixture's shown note";
}

// What a workbook holds that this library does not keep is told once, a
// line per sheet naming each thing, and no word of damage: WriteExcel's
// chart in a sheet, chart sheet and macro sheet; LibreOffice's chart,
// rectangle and conditional formats over 11 cells of another sheet;
// gnumeric's conditional formats over 20 cells and its chart sheet, which
// it opens with a second BOF and closes with one EOF. A chart sheet is left
// out, not saved as an empty worksheet, and the sheets after it keep their
// own cells; gnumeric's pictures, which the drawing layer holds, are kept
// through a save. The saved workbook holds nothing more to tell.
TEST(ReaderForeignTest, WhatASaveLeavesOutIsToldOnce)
{
    const struct {
        const char *file;
        QStringList notice;  // its lines after the first
        QStringList sheets;
        int pictures;  // on the first sheet
    } books[] = {
        {"writeexcel-charts.xls",
         {"sheet \"Data\": 1 chart", "sheet \"Chart1\": a chart sheet, left out",
          "sheet \"Macro1\": a macro sheet, kept as a worksheet"},
         {"Data", "Macro1", "After"},
         0},
        {"libreoffice-dropped.xls",
         {"sheet \"Data\": 1 chart, 1 shape", "sheet \"Later\": conditional formats on 11 cells"},
         {"Data", "Later"},
         0},
        {"gnumeric-dropped.xls",
         {"sheet \"Pictures\": conditional formats on 20 cells", "sheet \"Chart1\": a chart sheet, left out"},
         {"Pictures", "After"},
         4},
    };
    for (const auto &b : books) {
        SCOPED_TRACE(b.file);
        const QString path = fixture(QLatin1String(b.file));
        const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("saved-") + QLatin1String(b.file));
        XLSFile::TXLSFile f;
        QStringList told;
        listenTo(f, told);
        ASSERT_NO_THROW(f.OpenFile(path));
        EXPECT_EQ(told.join(QStringLiteral("\n--\n")).toStdString(), notHeldNotice(path, b.notice).toStdString());
        ASSERT_NO_THROW(f.SaveAs(saved));

        XLSFile::TXLSFile again;
        QStringList toldAgain;
        listenTo(again, toldAgain);
        ASSERT_NO_THROW(again.OpenFile(saved));
        EXPECT_TRUE(toldAgain.isEmpty()) << toldAgain.join(u'\n').toStdString();
        for (XLSFile::TXLSFile *book : {&f, &again}) {
            const TSheets *sheets = book->Workbook()->Sheets();
            QStringList names;
            for (int i = 0; i < sheets->Count(); ++i)
                names << sheets->GetSheet(i)->Name();
            EXPECT_EQ(names.join(u',').toStdString(), b.sheets.join(u',').toStdString());
            EXPECT_EQ(sheets->GetSheet(0)->Images()->Count(), b.pictures);
            // The sheet after a chart sheet holds its own cells.
            if (TSheet *after = sheets->FindByName(QStringLiteral("After"))) {
                EXPECT_EQ(after->Cells()->GetCell(0, 0)->Value().toString(), QStringLiteral("after the chart sheet"));
            }
        }
    }
}

// The values xlrd reads in the first sheet's column of a workbook that
// LibreOffice recalculated and saved: [ctype, value] per row.
QJsonArray columnAfterLibreOffice(const QString &original, const QString &dir, int column, QString *out)
{
    if (!qvtest::LibreOfficeConvert({original}, dir, QStringLiteral("xls"), out))
        return {};
    const QJsonObject book = xlrdBook(QDir(dir).filePath(QFileInfo(original).fileName()), out);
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

// Functions newer than the format's function table, which LibreOffice and
// gnumeric call through hidden names of the workbook (_xlfn.IFERROR), and
// add-in functions, called through the add-in's names (NETWORKDAYS): the
// workbook opens without a word, every formula kept, and saves them, so
// that LibreOffice computes our save as it computes the original (the
// cached #N/A of IFERROR(NA(),NA()) too). An add-in name damaged so that no
// formula could name it is told at open: its formula keeps its value alone,
// and the workbook saves.
TEST(ReaderForeignTest, FunctionsCalledThroughNamesKeepTheirFormulas)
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
        listenTo(f, told);
        ASSERT_NO_THROW(f.OpenFile(fixture(QLatin1String(c.file))));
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
        const QJsonArray want = columnAfterLibreOffice(fixture(QLatin1String(cases[i].file)), computed, 1, &out);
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
// the user is told.
TEST(ReaderForeignTest, CachedCellsOfAnotherWorkbookSurviveASave)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("external-cache"));
    QDir().mkpath(dir);
    const QString original = fixture(QStringLiteral("libreoffice-external.xls"));
    const QString saved = QDir(dir).filePath(QStringLiteral("saved-external.xls"));
    const QString savedAgain = QDir(dir).filePath(QStringLiteral("saved-again-external.xls"));
    {
        XLSFile::TXLSFile f;
        QStringList told;
        listenTo(f, told);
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
    listenTo(g, told);
    ASSERT_NO_THROW(g.OpenFile(fixture(QStringLiteral("gnumeric-external-sheet.xls"))));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("'file:///data/other.xls'#Data"))) << told[0].toStdString();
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

// Sheets whose substreams are stored in another order than their
// BOUNDSHEET records (LibreOffice's P, Q and S2 stored as Q, S2, P) are
// each read at the offset their record gives: every sheet holds its own
// cells, as xlrd reads them, and nothing is told.
TEST(ReaderForeignTest, SheetsStoredInAnotherOrderAreReadWhereTheirRecordsSay)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    openAsXlrdWithoutAWord(f, fixture(QStringLiteral("libreoffice-local-names-reordered.xls")));
}

// One damaged drawing record costs at most the note it belongs to, and the
// owner is told. In LibreOffice's four notes (libreoffice-notes.xls): the
// OBJ record of the second note box naming an object type that is none
// loses that note (IU5) alone; the first box (B2's) ending above its start
// loses only its size, and every note reads as xlrd reads it.
TEST(ReaderForeignTest, ADamagedNoteRecordCostsAtMostItsNote)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString path = fixture(QStringLiteral("libreoffice-notes.xls"));
    QString out;
    const QJsonObject book = xlrdBook(path, &out);
    ASSERT_EQ(book[QStringLiteral("notes")].toArray()[0].toArray().size(), 4) << out.toStdString();
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray stream = xlstest::WorkbookStream(in.readAll());
    // The body offset of the n-th record of a kind (n from 1), or -1.
    auto bodyOf = [&](quint16 num, int n) -> qint64 {
        for (const xlstest::TRecord &r : xlstest::Records(stream))
            if (r.Num == num && --n == 0)
                return r.Offset + 4;
        return -1;
    };
    // Opens the damaged stream, gathering what the owner is told.
    auto open = [](XLSFile::TXLSFile &f, const QByteArray &damaged, const QString &name,
                   QString &told) {
        const QString file = QDir(qvtest::scratchDir()).filePath(name);
        ASSERT_TRUE(xlstest::WriteCompoundFile(file, damaged));
        f.OnMessage = [&told](const QString &text, const QString &, unsigned) {
            told += text;
            return 0;
        };
        ASSERT_NO_THROW(f.OpenFile(file));
    };

    {
        SCOPED_TRACE("an OBJ of no known object type");
        QByteArray damaged = stream;
        const qint64 obj = bodyOf(0x005D, 2);
        ASSERT_GE(obj, 0);
        ASSERT_EQ(xlstest::Word(damaged, obj + 4), 25);  // a note
        LeBytes::TLeWriter(damaged).U16At(obj + 4, 0x7777);
        XLSFile::TXLSFile f;
        QString told;
        open(f, damaged, QStringLiteral("notes-unknown-object.xls"), told);
        QJsonObject without = book;
        QJsonArray notes = without[QStringLiteral("notes")].toArray();
        QJsonArray first = notes[0].toArray();
        for (qsizetype i = 0; i < first.size(); ++i)
            if (first[i].toArray()[0].toInt() == 4 && first[i].toArray()[1].toInt() == 254)
                first.removeAt(i--);
        ASSERT_EQ(first.size(), 3);
        notes[0] = first;
        without[QStringLiteral("notes")] = notes;
        expectAsXlrd(f, without);
        EXPECT_TRUE(told.contains(QStringLiteral("NOTE (0x001C)")) &&
                    told.contains(QStringLiteral("IU5")))
            << told.toStdString();
    }
    {
        SCOPED_TRACE("a note box ending above its start");
        QByteArray damaged = stream;
        // The client anchor after its 8-byte header: flags, then column,
        // offset, row and offset of each corner.
        const qint64 drawing = bodyOf(0x00EC, 1);
        ASSERT_GE(drawing, 0);
        const qint64 anchor = damaged.indexOf(QByteArray::fromHex("000010f012000000"), drawing) + 8;
        ASSERT_GE(anchor, 8);
        ASSERT_EQ(xlstest::Word(damaged, anchor + 2), 2);   // B2's box starts in column C
        LeBytes::TLeWriter(damaged).U16At(anchor + 6, 3);   // from row 4
        LeBytes::TLeWriter(damaged).U16At(anchor + 14, 1);  // to row 2
        XLSFile::TXLSFile f;
        QString told;
        open(f, damaged, QStringLiteral("notes-box-upside-down.xls"), told);
        expectAsXlrd(f, book);
        const XLSCellComment::TCellCommentRef b2 =
            f.Workbook()->Sheets()->GetSheet(0)->CellComments()->GetComment(1, 1);
        EXPECT_EQ(b2->WidthPx(), XLSCellComment::DefaultCommentWidthPx);
        EXPECT_EQ(b2->HeightPx(), XLSCellComment::DefaultCommentHeightPx);
        EXPECT_TRUE(told.contains(QStringLiteral("B2"))) << told.toStdString();
    }
}

TEST(ReaderForeignTest, RichTextKeepsItsRunsThroughASave)
{
    // gnumeric writes a cell of several fonts as RSTRING, LibreOffice as a
    // shared string with runs: "bold" bold, "red" red. Read, the runs are
    // the cell's rich format; saved, xlrd finds them in the shared string.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    for (const char *name : {"gnumeric-rich.xls", "libreoffice-rich.xls"}) {
        SCOPED_TRACE(name);
        XLSFile::TXLSFile f;
        f.OpenFile(fixture(QLatin1String(name)));
        const TCell *cell = f.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Value().toString(), QStringLiteral("bold and red"));
        const QList<XLSRichString::TRichRun> runs = XLSRichString::ParseRichRuns(cell->RichFormat());
        ASSERT_EQ(runs.size(), 2) << cell->RichFormat().toStdString();
        EXPECT_EQ(std::pair(runs[0].First, runs[0].Last), std::pair(qint64(1), qint64(4)));
        EXPECT_TRUE(runs[0].Attributes.contains("style:b;"));
        EXPECT_EQ(std::pair(runs[1].First, runs[1].Last), std::pair(qint64(10), qint64(12)));
        EXPECT_TRUE(runs[1].Attributes.contains("color:0000FF;")) << runs[1].Attributes.toStdString();

        const QString saved = QDir(qvtest::scratchDir()).filePath(QLatin1String(name));
        f.SaveAs(saved);
        QString out;
        const QJsonDocument doc = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=open(os.devnull, 'w'))
s = b.sheet_by_index(0)
runs = s.rich_text_runlist_map.get((0, 0), [])
print(json.dumps([[at, b.font_list[font].weight, b.colour_map.get(b.font_list[font].colour_index)]
                  for at, font in runs]))
)"),
                                                     {saved}, &out);
        const QJsonArray got = doc.array();
        ASSERT_FALSE(got.isEmpty()) << out.toStdString();
        // From character 0 bold, from 9 red; black and not bold in between.
        QJsonArray boldAt0, redAt9;
        for (const QJsonValue &run : got) {
            const QJsonArray r = run.toArray();
            if (r[0].toInt() == 0)
                boldAt0 = r;
            if (r[0].toInt() == 9)
                redAt9 = r;
        }
        ASSERT_FALSE(boldAt0.isEmpty()) << out.toStdString();
        ASSERT_FALSE(redAt9.isEmpty()) << out.toStdString();
        EXPECT_EQ(boldAt0[1].toInt(), 700) << doc.toJson().toStdString();
        EXPECT_EQ(redAt9[1].toInt(), 400);
        EXPECT_EQ(redAt9[2].toArray(), (QJsonArray{255, 0, 0}));
        // Every character of every rich text keeps the colour (the
        // automatic one too), strike-out and weight it had.
        const QJsonObject original = xlrdCharacterFonts(fixture(QLatin1String(name)), &out);
        ASSERT_FALSE(original.isEmpty()) << out.toStdString();
        EXPECT_EQ(xlrdCharacterFonts(saved, &out), original);
    }
}

// A link over an area (WriteExcel's link over A18:B19, whose other cells
// hold nothing) reaches every cell of it, and is saved as one link over
// that area again: xlrd finds the one link with its four cells.
TEST(ReaderForeignTest, LinkOverAnAreaReachesEveryCell)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    f.OpenFile(fixture(QStringLiteral("writeexcel-links.xls")));
    const QString url = QStringLiteral("http://example.com/area");
    TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    for (int r = 17; r <= 18; ++r)
        for (int c = 0; c <= 1; ++c) {
            const TCellRef cell = cells->GetCell(r, c);
            EXPECT_EQ(cell->Hyperlink(), url) << r << "," << c;
            // The link makes no cell: those without a value stay empty.
            EXPECT_EQ(cell->Value().isValid(), r == 17 && c == 0) << r << "," << c;
            EXPECT_EQ(cell->Stored(), r == 17 && c == 0) << r << "," << c;
        }

    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("link-area.xls"));
    f.SaveAs(saved);
    QString out;
    const QJsonDocument links = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
s = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w')).sheet_by_index(0)
print(json.dumps([[h.frowx, h.lrowx, h.fcolx, h.lcolx, h.url_or_path] for h in s.hyperlink_list
                  if h.type == 'url']))
)"),
                                                   {saved}, &out);
    // One link over the rectangle (rows 17-18, columns 0-1).
    ASSERT_EQ(links.array().size(), 1) << out.toStdString();
    EXPECT_EQ(links.array()[0].toArray(), (QJsonArray{17, 18, 0, 1, url})) << out.toStdString();
}

// Links over large areas are each kept whole, however many cells the
// others cover: a link over a whole column leaves the next one, over ten
// cells, all ten, and of two links over 40,000 cells the second keeps all
// of them. Nothing is told on reading, nor on reading our save, which
// writes each link over its area again.
TEST(ReaderForeignTest, LinksOverLargeAreasAreEachKeptWhole)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PerlWriteExcel));
    const struct {
        int lastRow, column;
        QString url;
    } links[] = {{65535, 0, QStringLiteral("http://example.org/column")},
                 {9, 2, QStringLiteral("http://example.org/ten")},
                 {39999, 4, QStringLiteral("http://example.org/e")},
                 {39999, 5, QStringLiteral("http://example.org/f")}};
    QString script = QStringLiteral("my $s = $wb->add_worksheet('Links');\n");
    for (const auto &l : links)
        script += QStringLiteral("$s->write_url_range(0, %2, %1, %2, '%3');\n")
                      .arg(QString::number(l.lastRow), QString::number(l.column), l.url);
    const QString source = writeExcelBook(QStringLiteral("large-link-areas.xls"), script);
    ASSERT_FALSE(source.isEmpty());

    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("large-link-areas-saved.xls"));
    for (const QString &path : {source, saved}) {
        SCOPED_TRACE(path.toStdString());
        XLSFile::TXLSFile f;
        QStringList told;
        listenTo(f, told);
        f.OpenFile(path);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
        for (const auto &l : links)
            for (int row : {0, l.lastRow / 2, l.lastRow})
                EXPECT_EQ(cells->GetCell(row, l.column)->Hyperlink().toStdString(),
                          l.url.toStdString())
                    << row << "," << l.column;
        for (const auto &[row, col] : {std::pair(5, 1), std::pair(10, 2), std::pair(40000, 4)})
            EXPECT_EQ(cells->GetCell(row, col)->Hyperlink().toStdString(), "") << row << "," << col;
        if (path == source)
            f.SaveAs(saved);
    }
    QList<QList<int>> want;
    for (const auto &l : links)
        want.append({0, l.lastRow, l.column, l.column});
    EXPECT_EQ(savedLinkAreas(saved, 0), want);
}

// 70,000 links of one cell each are read whole, and nothing is told.
TEST(ReaderForeignTest, SeventyThousandOneCellLinksAreReadWithoutAWord)
{
    constexpr int Links = 70000;
    const auto url = [](int i) { return QStringLiteral("http://example.org/%1").arg(i); };
    const QString path = QDir(qvtest::scratchDir()).filePath(QStringLiteral("many-links.xls"));
    {
        XLSFile::TXLSFile f;
        TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
        for (int i = 0; i < Links; ++i)
            cells->GetCell(i / 2, i % 2)->SetHyperlink(url(i));
        f.SaveAs(path);
    }
    XLSFile::TXLSFile f;
    QStringList told;
    listenTo(f, told);
    f.OpenFile(path);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    int linked = 0;
    for (int i = 0; i < Links; ++i)
        linked += cells->GetCell(i / 2, i % 2)->Hyperlink() == url(i);
    EXPECT_EQ(linked, Links);
}

// A link over the whole sheet is one link: it makes no cells, reaches
// every cell, empty or not, and is saved as one record over the sheet.
TEST(ReaderForeignTest, ALinkOverTheWholeSheetIsKeptOnce)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PerlWriteExcel));
    const QString url = QStringLiteral("http://example.org/whole");
    const QString source = writeExcelBook(QStringLiteral("whole-sheet-link.xls"), QStringLiteral(R"(
my $s = $wb->add_worksheet('Whole');
$s->write_number(1, 1, 2.5);
$s->write_number(99, 25, 7);
$s->write_number(65535, 255, 9);
$s->write_url_range(0, 0, 65535, 255, 'http://example.org/whole', 'everywhere');
)"));
    ASSERT_FALSE(source.isEmpty());
    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("whole-sheet-link-saved.xls"));
    for (const QString &path : {source, saved}) {
        SCOPED_TRACE(path.toStdString());
        XLSFile::TXLSFile f;
        QStringList told;
        listenTo(f, told);
        f.OpenFile(path);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
        EXPECT_EQ(cells->Count(), 4);  // the link's text in A1 and the three numbers
        for (const auto &[row, col] : {std::pair(0, 0), std::pair(99, 25), std::pair(65535, 255),
                                       std::pair(65535, 0), std::pair(300, 100)})
            EXPECT_EQ(cells->GetCell(row, col)->Hyperlink().toStdString(), url.toStdString())
                << row << "," << col;
        EXPECT_EQ(cells->GetCell(99, 25)->Value().toDouble(), 7);
        if (path == source)
            f.SaveAs(saved);
    }
    EXPECT_EQ(savedLinkAreas(saved, 0), (QList<QList<int>>{{0, 65535, 0, 255}}));
}

// Where links cover one cell, the later record holds, as xlrd reads it:
// a link over three whole columns, one over B2:D4 after it, a link of
// C3 alone before both and one of D4 alone after them. Saved, the
// sheet reads back the same.
TEST(ReaderForeignTest, TheLaterOfTwoLinksOverACellHolds)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PerlWriteExcel));
    const QString source = writeExcelBook(QStringLiteral("overlapping-links.xls"), QStringLiteral(R"(
my $s = $wb->add_worksheet('Overlaps');
$s->write_url(2, 2, 'http://example.org/cell');
$s->write_url_range(0, 0, 65535, 2, 'http://example.org/wide');
$s->write_url_range(1, 1, 3, 3, 'http://example.org/late');
$s->write_url(3, 3, 'http://example.org/last');
)"));
    ASSERT_FALSE(source.isEmpty());
    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("overlapping-links-saved.xls"));
    const struct {
        int row, col;
        const char *link;
    } want[] = {{0, 0, "wide"}, {0, 2, "wide"}, {1, 1, "late"}, {2, 2, "late"}, {3, 3, "last"},
                {2, 3, "late"}, {4, 2, "wide"}, {4, 3, ""},     {0, 3, ""},     {65535, 1, "wide"}};
    for (const QString &path : {source, saved}) {
        SCOPED_TRACE(path.toStdString());
        XLSFile::TXLSFile f;
        f.OpenFile(path);
        TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
        for (const auto &w : want)
            EXPECT_EQ(cells->GetCell(w.row, w.col)->Hyperlink().toStdString(),
                      *w.link ? std::string("http://example.org/") + w.link : std::string())
                << w.row << "," << w.col;
        if (path == source)
            f.SaveAs(saved);
    }
}

// A link over an area goes where its cells go, and leaves a cell that
// changes or loses its link, as a link given to every cell would: rows
// inserted and deleted, cells cleared, moved and copied, one cell's link
// set, removed or described. Saved, the sheet reads back the same.
TEST(ReaderForeignTest, ALinkOverAnAreaFollowsItsCells)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PerlWriteExcel));
    const QString url = QStringLiteral("http://example.org/two-columns");
    const QString own = QStringLiteral("http://example.org/own");
    const QString source = writeExcelBook(QStringLiteral("link-edits.xls"), QStringLiteral(R"(
my $s = $wb->add_worksheet('Edits');
$s->write_url_range(0, 0, 65535, 1, 'http://example.org/two-columns');
)"));
    ASSERT_FALSE(source.isEmpty());
    XLSFile::TXLSFile f;
    f.OpenFile(source);
    TSheet *sheet = f.Workbook()->Sheets()->GetSheet(0);
    TCells *cells = sheet->Cells();
    sheet->Rows()->InsertRows(9, 2);  // rows 10 and 11 come without the link
    sheet->Rows()->DeleteRows(0, 0);  // now rows 9 and 10; the last row goes empty
    cells->ClearCellsRange(50, 59, 1, 1);
    cells->MoveCellsRange(100, 101, 0, 0, 100, 5);
    cells->CopyCellsRange(200, 200, 1, 1, 200, 7);
    cells->GetCell(20, 0)->SetHyperlink(own);
    cells->GetCell(30, 0)->SetHyperlink(QString());
    cells->GetCell(40, 1)->SetHyperlinkDescription(QStringLiteral("described"));
    const struct {
        int row, col;
        QString link;
    } want[] = {{8, 0, url},     {9, 0, {}},       {10, 1, {}},    {11, 1, url},    {65534, 0, url},
                {65535, 0, {}},  {50, 1, {}},      {59, 1, {}},    {60, 1, url},    {50, 0, url},
                {100, 0, {}},    {100, 5, url},    {101, 5, url},  {102, 5, {}},    {200, 1, url},
                {200, 7, url},   {201, 7, {}},     {20, 0, own},   {19, 0, url},    {21, 0, url},
                {30, 0, {}},     {31, 0, url},     {40, 1, url},   {41, 1, url}};
    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("link-edits-saved.xls"));
    f.SaveAs(saved);
    XLSFile::TXLSFile back;
    QStringList told;
    listenTo(back, told);
    back.OpenFile(saved);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    for (XLSFile::TXLSFile *book : {&f, &back}) {
        TCells *c = book->Workbook()->Sheets()->GetSheet(0)->Cells();
        for (const auto &w : want)
            EXPECT_EQ(c->GetCell(w.row, w.col)->Hyperlink().toStdString(), w.link.toStdString())
                << w.row << "," << w.col << (book == &f ? " edited" : " read back");
        EXPECT_EQ(c->GetCell(40, 1)->HyperlinkDescription(), QStringLiteral("described"));
        EXPECT_EQ(c->GetCell(41, 1)->HyperlinkDescription(), QString());
    }
}

// Cells inside 2,000 links over two cells each (WriteExcel's, the link's
// text in the first cell) given links of their own and cleared, one at a
// time: each such cell has its own link, a cleared one none, and the other
// cell of each cut area keeps the area's link. The run makes the index of
// the areas once, not once a call. Saved, xlrd finds the same in every cell.
TEST(ReaderForeignTest, CellsInsideManyLinkAreasTakeLinksOfTheirOwn)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PerlWriteExcel));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    constexpr int Areas = 2000;
    const QString source = writeExcelBook(QStringLiteral("many-link-areas.xls"), QStringLiteral(R"(
my $s = $wb->add_worksheet('Areas');
$s->write_url_range($_, 0, $_, 1, "http://example.org/area/$_", "link $_") for 0..1999;
)"));
    ASSERT_FALSE(source.isEmpty());
    XLSFile::TXLSFile f;
    f.OpenFile(source);
    TSheet *sheet = f.Workbook()->Sheets()->GetSheet(0);
    TCells *cells = sheet->Cells();
    ASSERT_EQ(sheet->HyperlinkAreas()->Count(), Areas);
    std::vector<std::array<QString, 2>> want(Areas);
    for (int i = 0; i < Areas; ++i)
        want[size_t(i)].fill(QStringLiteral("http://example.org/area/%1").arg(i));
    const qint64 builds = sheet->HyperlinkAreas()->IndexBuilds();
    for (int i = 0; i < Areas; ++i) {
        if (i % 3 == 0) {
            const QString own = QStringLiteral("http://example.org/own/%1").arg(i);
            cells->GetCell(i, i % 2)->SetHyperlink(own);
            want[size_t(i)][size_t(i % 2)] = own;
        }
        if (i % 5 == 0) {  // the cell holding the link's text, whatever its link
            cells->GetCell(i, 0)->Clear();
            want[size_t(i)][0].clear();
        }
    }
    EXPECT_LE(sheet->HyperlinkAreas()->IndexBuilds() - builds, 1);

    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("many-link-areas-saved.xls"));
    f.SaveAs(saved);
    XLSFile::TXLSFile back;
    back.OpenFile(saved);
    QString out;
    const QJsonObject xlrd = xlrdCellLinks(saved, &out)[0].toObject();
    ASSERT_FALSE(xlrd.isEmpty()) << out.toStdString();
    int wrong = 0;
    for (int i = 0; i < Areas && wrong < 5; ++i)
        for (int c = 0; c < 2; ++c) {
            const QString &w = want[size_t(i)][size_t(c)];
            const QString got = cells->GetCell(i, c)->Hyperlink();
            const QString read =
                back.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(i, c)->Hyperlink();
            const QJsonValue judge = xlrd[QStringLiteral("%1,%2").arg(i).arg(c)];
            const QString judged = judge.toArray().at(0).toString();
            if (got != w || read != w || judged != w) {
                ++wrong;
                ADD_FAILURE() << i << "," << c << ": " << got.toStdString() << ", read back "
                              << read.toStdString() << ", xlrd " << judged.toStdString() << "; not "
                              << w.toStdString();
            }
        }
}

// Link tooltips (gnumeric's: on a link of one cell, on a link over four
// cells, on a link into the workbook, with text beyond Latin-1, on two
// sheets) stay with their links through a save, and through the edits
// that move links: a row inserted below the first, a cell moved, an area's
// cells copied. A tooltip record over other cells than the link before it is
// left out, and the owner is told.
TEST(ReaderForeignTest, LinkTooltipsStayWithTheirLinks)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString path = fixture(QStringLiteral("gnumeric-tooltips.xls"));
    QString out;
    const QJsonArray original = xlrdCellLinks(path, &out);
    ASSERT_EQ(original.size(), 2) << out.toStdString();
    const QJsonObject tips = original[0].toObject();
    ASSERT_EQ(tips[QStringLiteral("0,0")],
              (QJsonArray{QStringLiteral("http://example.org/one"), QStringLiteral("First tip")}));
    ASSERT_EQ(tips[QStringLiteral("3,1")].toArray().at(1), QStringLiteral("Over four cells"));
    ASSERT_EQ(tips[QStringLiteral("7,0")].toArray().at(1), QString());

    XLSFile::TXLSFile f;
    f.OpenFile(path);
    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("tooltips-saved.xls"));
    f.SaveAs(saved);
    EXPECT_EQ(xlrdCellLinks(saved, &out), original) << out.toStdString();

    TSheet *sheet = f.Workbook()->Sheets()->GetSheet(0);
    sheet->Rows()->InsertRows(0, 1);                    // a new row 2
    sheet->Cells()->MoveCellsRange(0, 0, 0, 0, 0, 5);   // A1's link to F1
    sheet->Cells()->CopyCellsRange(3, 4, 0, 1, 20, 0);  // the area's cells to A21:B22
    QJsonObject moved;
    for (auto it = tips.begin(); it != tips.end(); ++it) {
        const QStringList at = it.key().split(u',');
        const int row = at[0].toInt();
        moved[QStringLiteral("%1,%2").arg(row > 0 ? row + 1 : row).arg(at[1])] = it.value();
    }
    moved[QStringLiteral("0,5")] = moved.take(QStringLiteral("0,0"));
    for (int r = 20; r <= 21; ++r)
        for (int c = 0; c <= 1; ++c)
            moved[QStringLiteral("%1,%2").arg(r).arg(c)] = tips[QStringLiteral("2,0")];
    const QString edited = QDir(qvtest::scratchDir()).filePath(QStringLiteral("tooltips-edited.xls"));
    f.SaveAs(edited);
    EXPECT_EQ(xlrdCellLinks(edited, &out), (QJsonArray{moved, original[1]})) << out.toStdString();

    // The first tooltip moved to another row than its link's.
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray stream = xlstest::WorkbookStream(in.readAll());
    qint64 first = -1;
    for (const xlstest::TRecord &r : xlstest::Records(stream))
        if (r.Num == 0x0800 && first < 0)
            first = r.Offset + 4;
    ASSERT_GE(first, 0);
    ASSERT_EQ(xlstest::Word(stream, first + 2), 0);
    LeBytes::TLeWriter(stream).U16At(first + 2, 7);
    const QString damaged = QDir(qvtest::scratchDir()).filePath(QStringLiteral("tooltips-elsewhere.xls"));
    ASSERT_TRUE(xlstest::WriteCompoundFile(damaged, stream));
    XLSFile::TXLSFile g;
    QStringList told;
    listenTo(g, told);
    g.OpenFile(damaged);
    const QString message = told.join(u'\n');
    EXPECT_TRUE(message.contains(QStringLiteral("HLINKTOOLTIP (0x0800)"))) << message.toStdString();
    TCells *cells = g.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(cells->GetCell(0, 0)->Hyperlink(), QStringLiteral("http://example.org/one"));
    EXPECT_EQ(cells->GetCell(0, 0)->HyperlinkTooltip(), QString());
    EXPECT_EQ(cells->GetCell(3, 1)->HyperlinkTooltip(), QStringLiteral("Over four cells"));
}

// A file link into a parent folder keeps its count of parent folders: read
// as "..\..\up\book.xls", and saved so that LibreOffice finds the same file
// through it as through WriteExcel's own.
TEST(ReaderForeignTest, FileLinkIntoParentFoldersKeepsThem)
{
    const QString source = fixture(QStringLiteral("writeexcel-links.xls"));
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

// A relative file link keeps its path and the way its file moniker holds
// the parent folders it climbs: gnumeric writes them into the path
// (..\rel\other.xls with a count of 0, in UTF-16 alone), LibreOffice counts
// them apart and writes the rest of the path in 8 bits as well as in UTF-16
// (1 and rel/other.xls). Our save writes each moniker as read
// (LibreOffice's records byte for byte), so that xlrd reads the same paths
// from it, and our reader the same links.
TEST(ReaderForeignTest, RelativeFileLinksKeepTheirPathsAsWritten)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    using XLSHyperlink::hltFile;
    using XLSHyperlink::hltFileParentsInPath;
    const struct {
        const char *file;
        const char *up, *down;  // the links of A1 and A2
        XLSHyperlink::TCellHyperlinkType upType;
        bool sameRecords;  // else the flags and 8-bit paths differ
    } cases[] = {
        {"gnumeric-relative-link.xls", "..\\rel\\other.xls", "rel\\here.xls", hltFileParentsInPath, false},
        {"libreoffice-relative-link.xls", "..\\rel/other.xls", "rel/here.xls", hltFile, true},
    };
    // The file monikers of a file's HLINK records: the count of parent
    // folders and the UTF-16 path, as "count path" in hex (the 8-bit path
    // between them, which gnumeric leaves empty, is left out).
    const auto monikers = [](const QString &path, bool whole = false) {
        QFile in(path);
        std::vector<std::string> found;
        if (!in.open(QIODevice::ReadOnly))
            return found;
        const QByteArray fileMoniker = QByteArray::fromHex("0303000000000000c000000000000046");
        for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(in.readAll()))) {
            if (r.Num != 0x01B8)
                continue;
            if (whole) {
                found.push_back(r.Body.toHex().toStdString());
                continue;
            }
            const qint64 at = r.Body.indexOf(fileMoniker) + 16;
            const qint64 wide = at + 2 + 4 + xlstest::DWord(r.Body, at + 2) + 24 + 4;
            found.push_back(r.Body.mid(at, 2).toHex().toStdString() + ' ' +
                            r.Body.mid(wide + 6, xlstest::DWord(r.Body, wide)).toHex().toStdString());
        }
        return found;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString original = fixture(QLatin1String(c.file));
        const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("saved-") + QLatin1String(c.file));
        {
            XLSFile::TXLSFile f;
            f.OpenFile(original);
            f.SaveAs(saved);
        }
        XLSFile::TXLSFile back;
        back.OpenFile(saved);
        const TCells *cells = back.Workbook()->Sheets()->GetSheet(0)->Cells();
        EXPECT_EQ(cells->FindCell(0, 0)->Hyperlink(), QString::fromLatin1(c.up));
        EXPECT_EQ(cells->FindCell(0, 0)->HyperlinkType(), c.upType);
        EXPECT_EQ(cells->FindCell(1, 0)->Hyperlink(), QString::fromLatin1(c.down));
        EXPECT_EQ(cells->FindCell(1, 0)->HyperlinkType(), hltFile);
        const std::vector<std::string> want = monikers(original);
        ASSERT_EQ(want.size(), 2u);
        EXPECT_EQ(monikers(saved), want);
        if (c.sameRecords) {
            EXPECT_EQ(monikers(saved, true), monikers(original, true));
        }
        QString out;
        const QJsonObject before = xlrdBook(original, &out), after = xlrdBook(saved, &out);
        ASSERT_FALSE(after.isEmpty()) << out.toStdString();
        EXPECT_EQ(after[QStringLiteral("links")], before[QStringLiteral("links")]);
    }
}

// A sheet gnumeric protects without a password stays protected through a
// save, and opens with no password; the sheet beside it stays open.
TEST(ReaderForeignTest, SheetProtectedWithoutPasswordStaysProtected)
{
    TReadAndResaved books(QStringLiteral("gnumeric-protected.xls"));
    XLSFile::TXLSFile &back = books.back;
    for (XLSFile::TXLSFile *book : {&books.read, &back}) {
        TSheets *sheets = book->Workbook()->Sheets();
        ASSERT_EQ(sheets->Count(), 2);
        EXPECT_TRUE(sheets->GetSheet(0)->IsProtected());
        EXPECT_EQ(sheets->GetSheet(0)->ProtectPasswordHash(), 0);
        EXPECT_FALSE(sheets->GetSheet(1)->IsProtected());
    }
    EXPECT_TRUE(back.Workbook()->Sheets()->GetSheet(0)->UnProtect(QByteArray()));
    EXPECT_FALSE(back.Workbook()->Sheets()->GetSheet(0)->IsProtected());
}

// A workbook whose structure LibreOffice protects without a password
// (PROTECT 1 beside PASSWORD 0 in its globals) stays protected through a
// save, and opens with no password.
TEST(ReaderForeignTest, WorkbookProtectedWithoutPasswordStaysProtected)
{
    TReadAndResaved books(QStringLiteral("libreoffice-protected-book.xls"));
    XLSFile::TXLSFile &back = books.back;
    for (XLSFile::TXLSFile *book : {&books.read, &back}) {
        EXPECT_TRUE(book->Workbook()->IsProtected());
        EXPECT_EQ(book->Workbook()->ProtectPasswordHash(), 0);
        EXPECT_EQ(book->Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(0, 0)->Value().toDouble(), 1);
    }
    EXPECT_TRUE(back.Workbook()->UnProtect(QByteArray()));
    EXPECT_FALSE(back.Workbook()->IsProtected());
}

// LibreOffice's autofilter over Data!A1:B3, filtering its second column,
// stays with its sheet through a save, and comes along with a copy of the
// sheet: its built-in name _FilterDatabase (hidden, the sheet's own) and its
// FILTERMODE, AUTOFILTERINFO and AUTOFILTER records as read, so that
// LibreOffice finds the filter where it was. Print titles gnumeric writes
// as an argument left out (rows and columns joined without parentheses)
// name no cells: the user is told, where they were once dropped without a
// word; its titles over rows alone are kept.
TEST(ReaderForeignTest, AutofiltersAndPrintTitlesAreKeptOrTold)
{
    const QList<quint16> filterRecords = {0x009B, 0x009D, 0x009E};
    const auto original = substreamRecords(fixture(QStringLiteral("libreoffice-autofilter.xls")), filterRecords);
    ASSERT_EQ(original.size(), 3);
    ASSERT_EQ(original[1].size(), 3);
    XLSFile::TXLSFile f;
    QStringList told;
    listenTo(f, told);
    f.OpenFile(fixture(QStringLiteral("libreoffice-autofilter.xls")));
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
    listenTo(g, titles);
    g.OpenFile(fixture(QStringLiteral("gnumeric-print-titles.xls")));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles[0].contains(QStringLiteral("Print_Titles of the sheet \"Both\""))) << titles[0].toStdString();
    const TPageSetup *rows = g.Workbook()->Sheets()->GetSheet(1)->PageSetup();
    EXPECT_EQ(rows->PrintRowsOnEachPageFrom(), 0);
    EXPECT_EQ(rows->PrintRowsOnEachPageTo(), 1);
}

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
// A link over an area, which xlrd reads otherwise, is judged on its own,
// and so are shown notes and very hidden sheets, whose flags xlrd gives
// beside. What LibreOffice judges stands in test_reader_foreign_office.cpp.
#include "XLSCellComment.h"
#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSRichString.h"
#include "XLSWorkbook.h"

#include "LeBytes.h"
#include "helper_xlrd.h"
#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace XLSWorkbook;
using xlstest::BookOf;
using xlstest::ExpectAsXlrd;
using xlstest::Fixture;
using xlstest::ListenTo;
using xlstest::NotHeldNotice;
using xlstest::OpenAsXlrdWithoutAWord;
using xlstest::XlrdBook;
using xlstest::XlrdBooks;

namespace {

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
        read.OpenFile(Fixture(name));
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
    const QStringList files = QDir(Fixture(QString())).entryList({QStringLiteral("*.xls")}, QDir::Files);
    for (const QString &name : asXlrd + damaged + notHeld)
        ASSERT_TRUE(files.contains(name)) << name.toStdString();
    // Each fixture read, and those judged by xlrd saved; then xlrd judges
    // them all, and all the saves, in one run.
    struct TJudged {
        QString name, path, saved;
        std::unique_ptr<XLSFile::TXLSFile> read;
    };
    std::vector<TJudged> judged;
    for (const QString &name : files) {
        if (damaged.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QString path = Fixture(name);
        auto f = std::make_unique<XLSFile::TXLSFile>();
        // 8-bit texts of the format are Latin-1 under any code page.
        f->SetCodePage(1251);
        QStringList told;
        ListenTo(*f, told);
        try {
            f->OpenFile(path);
        } catch (const XLSBase::EXLSError &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        f->OnMessage = nullptr;
        if (name == QStringLiteral("gnumeric.xls")) {
            expectGnumericValidations(*f, told);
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
            EXPECT_TRUE(told.value(0).startsWith(NotHeldNotice(path, {}))) << told.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        }
        if (!asXlrd.contains(name))
            continue;
        // Saved again, the workbook holds the same for xlrd.
        const QString saved = QDir(qvtest::scratchDir()).filePath(name);
        ASSERT_NO_THROW(f->SaveAs(saved));
        judged.push_back({name, path, saved, std::move(f)});
    }
    QStringList paths;
    for (const TJudged &j : judged)
        paths << j.path << j.saved;
    QString out;
    const QJsonArray books = XlrdBooks(paths, &out);
    ASSERT_EQ(books.size(), paths.size()) << out.toStdString();
    for (size_t i = 0; i < judged.size(); ++i) {
        const TJudged &j = judged[i];
        SCOPED_TRACE(j.name.toStdString());
        QString why;
        const QJsonObject book = BookOf(books, qsizetype(2 * i), &why);
        const QJsonObject again = BookOf(books, qsizetype(2 * i + 1), &why);
        ASSERT_FALSE(book.isEmpty() || again.isEmpty()) << why.toStdString();
        ExpectAsXlrd(*j.read, book);
        EXPECT_EQ(again[QStringLiteral("datemode")], book[QStringLiteral("datemode")]);
        XLSFile::TXLSFile r;
        r.OpenFile(j.saved);
        ExpectAsXlrd(r, again);
        EXPECT_EQ(again[QStringLiteral("notes")], book[QStringLiteral("notes")]);
        EXPECT_EQ(again[QStringLiteral("links")], book[QStringLiteral("links")]);
        EXPECT_EQ(sameCells(again, book), QString());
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
    const QString path = Fixture(QStringLiteral("writeexcel-shown.xls"));
    const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("saved-writeexcel-shown.xls"));
    XLSFile::TXLSFile f;
    OpenAsXlrdWithoutAWord(f, path);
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
        const QString path = Fixture(QLatin1String(b.file));
        const QString saved = QDir(qvtest::scratchDir()).filePath(QStringLiteral("saved-") + QLatin1String(b.file));
        XLSFile::TXLSFile f;
        QStringList told;
        ListenTo(f, told);
        ASSERT_NO_THROW(f.OpenFile(path));
        EXPECT_EQ(told.join(QStringLiteral("\n--\n")).toStdString(), NotHeldNotice(path, b.notice).toStdString());
        ASSERT_NO_THROW(f.SaveAs(saved));

        XLSFile::TXLSFile again;
        QStringList toldAgain;
        ListenTo(again, toldAgain);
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

// Sheets whose substreams are stored in another order than their
// BOUNDSHEET records (LibreOffice's P, Q and S2 stored as Q, S2, P) are
// each read at the offset their record gives: every sheet holds its own
// cells, as xlrd reads them, and nothing is told.
TEST(ReaderForeignTest, SheetsStoredInAnotherOrderAreReadWhereTheirRecordsSay)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    OpenAsXlrdWithoutAWord(f, Fixture(QStringLiteral("libreoffice-local-names-reordered.xls")));
}

// One damaged drawing record costs at most the note it belongs to, and the
// owner is told. In LibreOffice's four notes (libreoffice-notes.xls): the
// OBJ record of the second note box naming an object type that is none
// loses that note (IU5) alone; the first box (B2's) ending above its start
// loses only its size, and every note reads as xlrd reads it.
TEST(ReaderForeignTest, ADamagedNoteRecordCostsAtMostItsNote)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const QString path = Fixture(QStringLiteral("libreoffice-notes.xls"));
    QString out;
    const QJsonObject book = XlrdBook(path, &out);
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
        ExpectAsXlrd(f, without);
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
        ExpectAsXlrd(f, book);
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
        f.OpenFile(Fixture(QLatin1String(name)));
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
        const QJsonObject original = xlrdCharacterFonts(Fixture(QLatin1String(name)), &out);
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
    f.OpenFile(Fixture(QStringLiteral("writeexcel-links.xls")));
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
        ListenTo(f, told);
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
// WriteExcel writes them (in a second, where our model took several under
// the sanitizers, and many more on a busy machine, for what this does not
// judge).
TEST(ReaderForeignTest, SeventyThousandOneCellLinksAreReadWithoutAWord)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PerlWriteExcel));
    constexpr int Links = 70000;
    const auto url = [](int i) { return QStringLiteral("http://example.org/%1").arg(i); };
    const QString path = writeExcelBook(QStringLiteral("many-links.xls"), QStringLiteral(R"(
my $ws = $wb->add_worksheet();
$ws->write_url(int($_ / 2), $_ % 2, "http://example.org/$_") for 0 .. %1 - 1;
)")
                                                                               .arg(Links));
    ASSERT_FALSE(path.isEmpty());
    XLSFile::TXLSFile f;
    QStringList told;
    ListenTo(f, told);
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
        ListenTo(f, told);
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
    ListenTo(back, told);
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
    const QString path = Fixture(QStringLiteral("gnumeric-tooltips.xls"));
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
    ListenTo(g, told);
    g.OpenFile(damaged);
    const QString message = told.join(u'\n');
    EXPECT_TRUE(message.contains(QStringLiteral("HLINKTOOLTIP (0x0800)"))) << message.toStdString();
    TCells *cells = g.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(cells->GetCell(0, 0)->Hyperlink(), QStringLiteral("http://example.org/one"));
    EXPECT_EQ(cells->GetCell(0, 0)->HyperlinkTooltip(), QString());
    EXPECT_EQ(cells->GetCell(3, 1)->HyperlinkTooltip(), QStringLiteral("Over four cells"));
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
        const QString original = Fixture(QLatin1String(c.file));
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
        const QJsonArray books = XlrdBooks({original, saved}, &out);
        const QJsonObject before = BookOf(books, 0, &out), after = BookOf(books, 1, &out);
        ASSERT_FALSE(before.isEmpty() || after.isEmpty()) << out.toStdString();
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

// Workbooks written by independent programs read back with what they put
// in: Perl's Spreadsheet::WriteExcel (fonts, formats, formulas, merges,
// comments, hyperlinks, validations, names, panes, a hidden sheet, dates),
// LibreOffice from a flat ODF spreadsheet (also encrypted with a password)
// and Gnumeric's ssconvert.

#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSFormat.h"
#include "XLSWorkbook.h"

#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace XLSWorkbook;

namespace {

QString scratch(const QString &name)
{
    return QDir(qvtest::scratchDir()).filePath(name);
}

// Writes the text as UTF-8. It returns false if the file cannot be opened or the write reports an
// error.
bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// A null QVariant for a cell never created, so a missing cell fails the comparisons instead of
// crashing.
QVariant value(const XLSFile::TXLSFile &f, int sheet, int row, int col)
{
    const TCell *cell = f.Workbook()->Sheets()->GetSheet(sheet)->Cells()->FindCell(quint16(row), quint16(col));
    return cell ? cell->Value() : QVariant();
}

// The cell's text as formatted by ValueAsString, or an empty string when the cell does not exist.
QString text(const XLSFile::TXLSFile &f, int sheet, int row, int col)
{
    const TCell *cell = f.Workbook()->Sheets()->GetSheet(sheet)->Cells()->FindCell(quint16(row), quint16(col));
    return cell ? cell->ValueAsString() : QString();
}

}  // namespace

TEST(ReaderOutsideTest, WriteExcelWorkbook)
{
    // The Perl script is written to the scratch folder, then run with the output path as its only
    // argument.
    const QString script = scratch(QStringLiteral("we.pl"));
    ASSERT_TRUE(writeText(script, QStringLiteral(R"(
use strict; use warnings; use utf8;
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die "cannot create $ARGV[0]";
my $ws = $wb->add_worksheet('Data');
my $bold = $wb->add_format(bold => 1, color => 'red', font => 'Courier New', size => 14);
my $date = $wb->add_format(num_format => 'yyyy-mm-dd');
my $money = $wb->add_format(num_format => '#,##0.00', align => 'right');
my $boxed = $wb->add_format(align => 'center', border => 1);
$ws->write_string(0, 0, 'Heading', $bold);
$ws->write_number(1, 0, 3.25);
$ws->write_number(2, 0, 42);
$ws->write_number(3, 0, 1234.5, $money);
$ws->write_formula(4, 0, '=SUM(A2:A4)');
$ws->write_date_time(5, 0, '2021-07-15T', $date);
$ws->write_string(6, 0, "Grüße Ω ελληνικά");
$ws->write_url(7, 0, 'http://example.org/page', 'link');
$ws->write_formula(8, 0, '="a"&"b"', undef, 'ab');
$ws->merge_range('C1:E2', 'merged', $boxed);
$ws->write_comment(1, 1, 'a comment', author => 'Ann');
$ws->data_validation('B10', { validate => 'integer', criteria => 'between', minimum => 1, maximum => 10 });
$wb->define_name('MyRange', '=Data!$A$1:$A$5');
$ws->freeze_panes(1, 0);
$ws->set_column(3, 3, 25);
$ws->set_column(5, 5, undef, undef, 1);
$ws->set_row(9, 30);
$ws->set_landscape();
$ws->set_header('&CPage header');
$ws->print_area('A1:E10');
my $h = $wb->add_worksheet('Hidden');
$h->write_string(0, 0, 'secret');
$h->hide();
$wb->close();
)")));
    const QString path = scratch(QStringLiteral("writeexcel.xls"));
    QString log;
    // A nonzero exit, most often from a missing Perl module, stops the test and shows the log.
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("perl"), {script, path}, &log), 0)
        << "Spreadsheet::WriteExcel is needed: sudo apt-get install libspreadsheet-writeexcel-perl\n"
        << log.toStdString();

    XLSFile::TXLSFile f;
    f.OpenFile(path);
    ASSERT_EQ(f.Workbook()->Sheets()->Count(), 2);
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    EXPECT_EQ(s->Name(), QStringLiteral("Data"));
    EXPECT_EQ(text(f, 0, 0, 0), QStringLiteral("Heading"));
    TCellRef heading = s->Cells()->GetCell(0, 0);
    EXPECT_TRUE(heading->FontBold());
    EXPECT_EQ(heading->FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(heading->FontHeight(), 14);
    // Colour indexes are compared through their RGB value: red, as WriteExcel's 'red' is asked
    // for.
    EXPECT_EQ(XLSFormat::XLColorToRGB(heading->FontColorIndex()), XLSFormat::MakeRGBValue(255, 0, 0));
    EXPECT_EQ(value(f, 0, 1, 0).toDouble(), 3.25);
    EXPECT_EQ(value(f, 0, 2, 0).toDouble(), 42);
    EXPECT_EQ(value(f, 0, 3, 0).toDouble(), 1234.5);
    // The '#,##0.00' format set in Perl gives the text "1,234.50" for 1234.5.
    EXPECT_EQ(text(f, 0, 3, 0), QStringLiteral("1,234.50"));
    EXPECT_EQ(s->Cells()->GetCell(3, 0)->HAlign(), XLSFormat::xlHAlignRight);
    // Formulas read back without their leading '='.
    EXPECT_EQ(s->Cells()->GetCell(4, 0)->Formula(), QStringLiteral("SUM(A2:A4)"));
    // A number under the yyyy-mm-dd format reads as a QDate value, not as a double.
    EXPECT_EQ(value(f, 0, 5, 0), QVariant(QDate(2021, 7, 15)));
    EXPECT_EQ(text(f, 0, 6, 0), QStringLiteral("Grüße Ω ελληνικά"));
    EXPECT_EQ(s->Cells()->GetCell(7, 0)->Hyperlink(), QStringLiteral("http://example.org/page"));
    EXPECT_EQ(text(f, 0, 7, 0), QStringLiteral("link"));
    EXPECT_EQ(s->Cells()->GetCell(8, 0)->Formula(), QStringLiteral("\"a\"&\"b\""));
    // The cached result 'ab' that the script supplies to write_formula is what the cell shows.
    EXPECT_EQ(text(f, 0, 8, 0), QStringLiteral("ab"));
    TRangeRect merged;
    // E2 (row 1, column 4) lies inside C1:E2, so the merge is found, with rows 0 to 1 and columns
    // 2 to 4.
    ASSERT_TRUE(s->FindMergedRectContainingCellCoord(1, 4, merged));
    EXPECT_EQ(merged.RowFrom, 0);
    EXPECT_EQ(merged.RowTo, 1);
    EXPECT_EQ(merged.ColumnFrom, 2);
    EXPECT_EQ(merged.ColumnTo, 4);
    EXPECT_EQ(text(f, 0, 0, 2), QStringLiteral("merged"));
    // The border of the boxed format given to merge_range sits on the top-left cell C1.
    EXPECT_EQ(s->Cells()->GetCell(0, 2)->GetBorderStyle(XLSFormat::xlBorderLeft), XLSFormat::bsThin);
    ASSERT_EQ(s->CellComments()->Count(), 1);
    EXPECT_EQ(s->CellComments()->GetCommentByIndex(0)->Text(), QStringLiteral("a comment"));
    EXPECT_EQ(s->CellComments()->GetCommentByIndex(0)->Author(), QStringLiteral("Ann"));
    // write_comment(1, 1, ...) puts the comment on B2, row 1.
    EXPECT_EQ(s->CellComments()->GetCommentByIndex(0)->Row(), 1);
    ASSERT_EQ(s->CellValidations()->Count(), 1);
    EXPECT_EQ(s->CellValidations()->Item(0)->ValidationType(), XLSCellValidation::cvtIsInteger);
    EXPECT_EQ(s->CellValidations()->Item(0)->Expression1(), QStringLiteral("1"));
    EXPECT_EQ(s->CellValidations()->Item(0)->Expression2(), QStringLiteral("10"));
    bool named = false;
    // The workbook name MyRange is searched among the sheet's ranges by its name.
    for (int i = 0; i < s->Ranges()->RangesCount(); ++i)
        named = named || s->Ranges()->GetItem(i)->Name() == QStringLiteral("MyRange");
    EXPECT_TRUE(named);
    // freeze_panes(1, 0) freezes above row 1 and no columns.
    EXPECT_EQ(s->WindowOptions.FreezePoint.Row, 1);
    EXPECT_EQ(s->WindowOptions.FreezePoint.Column, 0);
    // The tolerance allows for the rounding when a width goes to and from the file.
    EXPECT_NEAR(s->Columns()->GetColumn(3)->Width(), 25, 0.5);
    // The fifth argument of set_column hides column F.
    EXPECT_TRUE(s->Columns()->GetColumn(5)->Hidden());
    EXPECT_EQ(s->Rows()->GetRow(9)->Height(), 30);
    EXPECT_EQ(s->PageSetup()->Orientation, XLSFormat::xlLandscape);
    // The header's &C section code is not part of the text read back.
    EXPECT_EQ(s->PageSetup()->HeaderText, QStringLiteral("Page header"));
    ASSERT_EQ(s->PageSetup()->PrintArea().RectsCount(), 1);
    // Print area A1:E10 has rows 0 to 9 and columns 0 to 4.
    EXPECT_EQ(s->PageSetup()->PrintArea().GetRect(0).RowTo, 9);
    EXPECT_EQ(s->PageSetup()->PrintArea().GetRect(0).ColumnTo, 4);
    // The hidden sheet is still read, with its cell, and only its visibility is off.
    EXPECT_FALSE(f.Workbook()->Sheets()->GetSheet(1)->Visible());
    EXPECT_EQ(text(f, 1, 0, 0), QStringLiteral("secret"));
}

TEST(ReaderOutsideTest, LibreOfficeWorkbookPlainAndEncrypted)
{
    // A flat ODF spreadsheet: texts, a number, a date, formulas, a bold
    // cell, a merged area and a second sheet.
    const QString fods = scratch(QStringLiteral("book.fods"));
    // Sheet Erste has a bold heading, 2.5 in B1, C1:D2 merged, a date, B2 = B1*4 cached as 10, and
    // a text formula. Sheet Zweite holds -7.
    ASSERT_TRUE(writeText(fods, QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
  <style:style style:name="bold" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="date" style:family="table-cell" style:data-style-name="N1"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Erste">
   <table:table-row>
    <table:table-cell office:value-type="string" table:style-name="bold"><text:p>Überschrift</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="2.5"><text:p>2.5</text:p></table:table-cell>
    <table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2" office:value-type="string"><text:p>zusammen</text:p></table:table-cell>
    <table:covered-table-cell/>
   </table:table-row>
   <table:table-row>
    <table:table-cell office:value-type="date" office:date-value="2020-02-29" table:style-name="date"><text:p>2020-02-29</text:p></table:table-cell>
    <table:table-cell table:formula="of:=[.B1]*4" office:value-type="float" office:value="10"><text:p>10</text:p></table:table-cell>
    <table:covered-table-cell table:number-columns-repeated="2"/>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:formula="of:=&quot;x&quot;&amp;&quot;y&quot;" office:value-type="string" office:string-value="xy"><text:p>xy</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>日本語のテキスト</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <table:table table:name="Zweite">
   <table:table-row><table:table-cell office:value-type="float" office:value="-7"><text:p>-7</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
)")));
    const QString plain = scratch(QStringLiteral("lo-plain.xls"));
    const QString locked = scratch(QStringLiteral("lo-locked.xls"));
    QString log;
    const char *install = "LibreOffice with its Python bridge is needed: "
                          "sudo apt-get install libreoffice-calc-nogui python3-uno";
    // LibreOffice saves the same document twice: plain, and encrypted with the password "geheim".
    ASSERT_EQ(xlstest::LibreOfficeSaveXls(fods, {{plain, QString()}, {locked, QStringLiteral("geheim")}}, &log), 0)
        << install << "\n" << log.toStdString();

    // The same checks run on the plain file and on the decrypted one, so encryption must change
    // nothing that is read.
    auto check = [](const XLSFile::TXLSFile &f) {
        ASSERT_EQ(f.Workbook()->Sheets()->Count(), 2);
        TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
        EXPECT_EQ(s->Name(), QStringLiteral("Erste"));
        EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(1)->Name(), QStringLiteral("Zweite"));
        EXPECT_EQ(text(f, 0, 0, 0), QStringLiteral("Überschrift"));
        EXPECT_TRUE(s->Cells()->GetCell(0, 0)->FontBold());
        EXPECT_FALSE(s->Cells()->GetCell(0, 1)->FontBold());
        EXPECT_EQ(value(f, 0, 0, 1).toDouble(), 2.5);
        // 29 February 2020, a leap day, must come back as that exact date.
        EXPECT_EQ(value(f, 0, 1, 0), QVariant(QDate(2020, 2, 29)));
        EXPECT_EQ(value(f, 0, 1, 1).toDouble(), 10);
        // The ODF reference [.B1] reads back as the plain B1 of an XLS formula.
        EXPECT_EQ(s->Cells()->GetCell(1, 1)->Formula(), QStringLiteral("B1*4"));
        EXPECT_EQ(s->Cells()->GetCell(2, 0)->Formula(), QStringLiteral("\"x\"&\"y\""));
        EXPECT_EQ(text(f, 0, 2, 1), QStringLiteral("日本語のテキスト"));
        TRangeRect merged;
        // D2 (row 1, column 3) lies inside the spanned C1:D2.
        ASSERT_TRUE(s->FindMergedRectContainingCellCoord(1, 3, merged));
        EXPECT_EQ(merged.RowFrom, 0);
        EXPECT_EQ(merged.ColumnFrom, 2);
        EXPECT_EQ(merged.RowTo, 1);
        EXPECT_EQ(merged.ColumnTo, 3);
        EXPECT_EQ(text(f, 0, 0, 2), QStringLiteral("zusammen"));
        EXPECT_EQ(value(f, 1, 0, 0).toDouble(), -7);
    };
    XLSFile::TXLSFile f;
    f.OpenFile(plain);
    check(f);
    XLSFile::TXLSFile g;
    // Opening the encrypted file without a password throws; the same object then opens it with the
    // password.
    EXPECT_THROW(g.OpenFile(locked), XLSBase::EXLSError);
    g.OpenProtectedFile(locked, QStringLiteral("geheim"));
    check(g);
}

TEST(ReaderOutsideTest, GnumericWorkbook)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    ASSERT_FALSE(ssconvert.isEmpty()) << "Gnumeric's ssconvert is needed: sudo apt-get install gnumeric";
    const QString csv = scratch(QStringLiteral("gnumeric.csv"));
    QString rows;
    // 300 data rows after a header: a number, a quoted text with a comma and an umlaut, and i *
    // 0.25.
    for (int i = 0; i < 300; ++i)
        rows += QStringLiteral("%1,\"Zeile %1, ü\",%2\n").arg(QString::number(i), QString::number(i * 0.25));
    ASSERT_TRUE(writeText(csv, QStringLiteral("Nummer,Text,Wert\n") + rows));
    const QString xls = scratch(QStringLiteral("gnumeric.xls"));
    QString log;
    ASSERT_EQ(qvtest::runProgram(ssconvert,
                                 {QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"), csv, xls},
                                 &log, 120000),
              0)
        << log.toStdString();

    XLSFile::TXLSFile f;
    f.OpenFile(xls);
    ASSERT_GE(f.Workbook()->Sheets()->Count(), 1);
    EXPECT_EQ(text(f, 0, 0, 1), QStringLiteral("Text"));
    // Samples every 37th row, from 0 to 296; row i + 1 of the sheet, since row 0 is the header.
    for (int i = 0; i < 300; i += 37) {
        EXPECT_EQ(value(f, 0, i + 1, 0).toDouble(), i);
        EXPECT_EQ(text(f, 0, i + 1, 1), QStringLiteral("Zeile %1, ü").arg(i));
        EXPECT_EQ(value(f, 0, i + 1, 2).toDouble(), i * 0.25);
    }
}

// The workbook reader on our own files and on crafted record streams: a
// saved workbook reads back as it was, encrypted files need their password,
// record-level rules (dates, continued text, nested substreams, empty
// labels, error values) hold, and damaged or hostile streams cost only
// what the damage hides, told, or end in an EXLSError, never a crash or a
// hang.

#include "CFile.h"
#include "LeBytes.h"
#include "XLSCellComment.h"
#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSFormat.h"
#include "XLSHyperlink.h"
#include "XLSReader.h"
#include "XLSWorkbook.h"

#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>

#include <functional>
#include <iterator>

using namespace XLSWorkbook;
using XLSBase::EXLSError;

namespace {

QString scratch(const QString &name)
{
    return QDir(qvtest::scratchDir()).filePath(name);
}

// Record bodies built little-endian.
struct TBody {
    QByteArray b;
    TBody &w(quint16 v) { LeBytes::TLeWriter(b).U16(v); return *this; }
    TBody &d(quint32 v) { LeBytes::TLeWriter(b).U32(v); return *this; }
    TBody &y(quint8 v) { LeBytes::TLeWriter(b).U8(v); return *this; }
    TBody &f(double v) { LeBytes::TLeWriter(b).F64(v); return *this; }
    TBody &s(const QByteArray &v) { b.append(v); return *this; }
};

QByteArray record(quint16 num, const QByteArray &body)
{
    return TBody().w(num).w(quint16(body.size())).s(body).b;
}

QByteArray bof(quint16 kind) { return record(0x0809, TBody().w(0x0600).w(kind).d(0).d(0).d(0).b); }
QByteArray eof() { return record(0x000A, {}); }
QByteArray boundSheet(const QByteArray &name, quint8 options = 0)
{
    return record(0x0085, TBody().d(0).y(options).y(0).y(quint8(name.size())).y(0).s(name).b);
}

// A workbook stream of a globals substream (extra records before its EOF)
// and one sheet substream per entry of sheets.
QByteArray workbookStream(const QByteArray &globals, const QList<QByteArray> &sheets)
{
    QByteArray s = bof(0x0005) + globals;
    for (int i = 0; i < sheets.size(); ++i)
        s += boundSheet("S" + QByteArray::number(i));
    s += eof();
    for (const QByteArray &sheet : sheets)
        s += bof(0x0010) + sheet + eof();
    return s;
}

// A compound file holding stream as "Workbook".
QByteArray compoundFile(const QByteArray &stream)
{
    return xlstest::CompoundFile(stream);
}

void openBytes(XLSFile::TXLSFile &f, const QByteArray &file, const QString &password = QString())
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    f.OpenProtectedStream(&buffer, password);
}

// Opens file into f: each message it tells its owner, in order.
QStringList openTelling(XLSFile::TXLSFile &f, const QByteArray &file)
{
    QStringList told;
    f.OnMessage = [&told](const QString &text, const QString &, unsigned) {
        told << text;
        return int(Mykpsmall::mrOK);
    };
    openBytes(f, file);
    f.OnMessage = nullptr;
    return told;
}

QByteArray saveBytes(XLSFile::TXLSFile &f, const QString &password = QString())
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    f.SaveToStreamProtected(&buffer, password);
    return buffer.data();
}

QByteArray number(quint16 row, quint16 col, quint16 xf, double v)
{
    return record(0x0203, TBody().w(row).w(col).w(xf).f(v).b);
}

// The 21 XFs every file holds first, then one date XF (format 14) as 21.
QByteArray standardXFs()
{
    QByteArray out;
    for (int i = 0; i < 22; ++i)
        out += record(0x00E0, TBody().w(0).w(i == 21 ? 14 : 0).w(i < 16 && i != 15 ? 0xFFF5 : 0x0001)
                                  .w(0x20).w(0).d(0).d(0).w(0x20C0).b);
    return out;
}

}  // namespace

TEST(ReaderTest, SavedWorkbookReadsBackAsItWas)
{
    XLSFile::TXLSFile f;
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    s->SetName(QStringLiteral("Données"));
    TCells *c = s->Cells();
    c->GetCell(0, 0)->SetValue(2.5);
    c->GetCell(0, 1)->SetValue(-123456789.0);
    c->GetCell(1, 0)->SetValue(QStringLiteral("Ελληνικά"));
    c->GetCell(1, 1)->SetValue(QStringLiteral("plain"));
    c->GetCell(2, 0)->SetValue(true);
    c->GetCell(2, 1)->SetValue(QDate(2024, 2, 29));
    c->GetCell(3, 0)->SetFormula(QStringLiteral("SUM(A1:B1)"));
    c->GetCell(3, 1)->SetValue(QDateTime(QDate(1999, 12, 31), QTime(18, 30)));
    c->GetCell(3, 1)->SetFormatStringIndex(int(f.Workbook()->FormatStrings()->IndexOfIfmt(22)));
    c->GetCell(4, 0)->SetValue(QStringLiteral("bold red"));
    c->GetCell(4, 0)->SetFontBold(true);
    c->GetCell(4, 0)->SetFontColorIndex(3);
    c->GetCell(4, 0)->SetFontName(QStringLiteral("Courier New"));
    c->GetCell(4, 0)->SetHAlign(XLSFormat::xlHAlignCenter);
    c->GetCell(4, 0)->SetBorderStyle(XLSFormat::xlBorderTop, XLSFormat::bsDouble);
    c->GetCell(5, 0)->SetValue(QStringLiteral("link"));
    c->GetCell(5, 0)->SetHyperlink(QStringLiteral("https://example.org/a?b=c"));
    s->Ranges()->AddFromA1Ref(QStringLiteral("C1:D2"))->MergeCells();
    s->Columns()->GetColumn(3)->SetWidth(20);
    s->Columns()->GetColumn(4)->SetHidden(true);
    s->Rows()->GetRow(7)->SetHeight(30);
    s->Freeze(1, 2);
    s->WindowOptions.ZoomPercent = 150;
    TPageSetup *ps = s->PageSetup();
    ps->Orientation = XLSFormat::xlLandscape;
    ps->LeftMargin = 1.25;
    ps->HeaderText = QStringLiteral("Mitte");
    ps->FooterTextRight = QStringLiteral("Seite &P");
    ps->PrintArea().AddRect(0, 9, 0, 3);
    s->CellValidations()->AddValidation(
        XLSCellValidation::cvtIsInteger, XLSCellValidation::cvoBetween, QStringLiteral("1"),
        QStringLiteral("10"), true, true, true, XLSCellValidation::cveStop, QString(), QString(),
        QString(), QString(), 0, 4, 6, 6);
    s->CellComments()->GetComment(6, 1)->Assign(QStringLiteral("a note"), QStringLiteral("Ann"),
                                                QByteArray(), false);
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    picture.save(&pngBuffer, "PNG");
    s->Images()->AddFromStream(XLSStream::TEasyStream(png), 0, 0, 5, 2);
    TSheet *hidden = f.Workbook()->Sheets()->Add(QStringLiteral("Hidden"));
    hidden->SetVisible(false);
    hidden->Cells()->GetCell(65535, 255)->SetValue(QStringLiteral("corner"));
    hidden->Ranges()->AddFromA1Ref(QStringLiteral("A1:B3"))->SetName(QStringLiteral("Block"));

    XLSFile::TXLSFile r;
    openBytes(r, saveBytes(f));
    EXPECT_TRUE(r.DataFromFile());
    ASSERT_EQ(r.Workbook()->Sheets()->Count(), 2);
    TSheet *rs = r.Workbook()->Sheets()->GetSheet(0);
    EXPECT_EQ(rs->Name(), QStringLiteral("Données"));
    TCells *rc = rs->Cells();
    EXPECT_EQ(rc->GetCell(0, 0)->Value().toDouble(), 2.5);
    EXPECT_EQ(rc->GetCell(0, 1)->Value().toDouble(), -123456789.0);
    EXPECT_EQ(rc->GetCell(1, 0)->Value().toString(), QStringLiteral("Ελληνικά"));
    EXPECT_EQ(rc->GetCell(1, 1)->ValueAsString(), QStringLiteral("plain"));
    EXPECT_EQ(rc->GetCell(2, 0)->Value(), QVariant(true));
    EXPECT_EQ(rc->GetCell(2, 1)->Value(), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(rc->GetCell(3, 0)->Formula(), QStringLiteral("SUM(A1:B1)"));
    EXPECT_EQ(rc->GetCell(3, 1)->Value().toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(18, 30)));
    TCellRef styled = rc->GetCell(4, 0);
    EXPECT_TRUE(styled->FontBold());
    EXPECT_EQ(styled->FontColorIndex(), 3);
    EXPECT_EQ(styled->FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(styled->HAlign(), XLSFormat::xlHAlignCenter);
    EXPECT_EQ(styled->GetBorderStyle(XLSFormat::xlBorderTop), XLSFormat::bsDouble);
    EXPECT_FALSE(rc->GetCell(0, 0)->FontBold());
    EXPECT_EQ(rc->GetCell(5, 0)->Hyperlink(), QStringLiteral("https://example.org/a?b=c"));
    TRangeRect merged;
    ASSERT_TRUE(rs->FindMergedRectContainingCellCoord(1, 3, merged));
    EXPECT_EQ(merged.RowFrom, 0);
    EXPECT_EQ(merged.ColumnFrom, 2);
    EXPECT_EQ(merged.RowTo, 1);
    EXPECT_EQ(merged.ColumnTo, 3);
    EXPECT_NEAR(rs->Columns()->GetColumn(3)->Width(), 20, 0.01);
    EXPECT_TRUE(rs->Columns()->GetColumn(4)->Hidden());
    EXPECT_EQ(rs->Rows()->GetRow(7)->Height(), 30);
    EXPECT_EQ(rs->WindowOptions.FreezePoint.Row, 1);
    EXPECT_EQ(rs->WindowOptions.FreezePoint.Column, 2);
    EXPECT_EQ(rs->WindowOptions.ZoomPercent, 150);
    EXPECT_EQ(rs->PageSetup()->Orientation, XLSFormat::xlLandscape);
    EXPECT_EQ(rs->PageSetup()->LeftMargin, 1.25);
    EXPECT_EQ(rs->PageSetup()->HeaderText, QStringLiteral("Mitte"));
    EXPECT_EQ(rs->PageSetup()->FooterTextRight, QStringLiteral("Seite &P"));
    ASSERT_EQ(rs->PageSetup()->PrintArea().RectsCount(), 1);
    EXPECT_EQ(rs->PageSetup()->PrintArea().GetRect(0).RowTo, 9);
    ASSERT_EQ(rs->CellValidations()->Count(), 1);
    EXPECT_EQ(rs->CellValidations()->Item(0)->Expression2(), QStringLiteral("10"));
    ASSERT_EQ(rs->CellComments()->Count(), 1);
    EXPECT_EQ(rs->CellComments()->GetCommentByIndex(0)->Text(), QStringLiteral("a note"));
    EXPECT_EQ(rs->CellComments()->GetCommentByIndex(0)->Author(), QStringLiteral("Ann"));
    ASSERT_EQ(rs->Images()->Count(), 1);
    EXPECT_EQ(rs->Images()->GetItem(0)->ImageData()->Data(), png);
    EXPECT_EQ(rs->Images()->GetItem(0)->LeftColumn(), 5);
    EXPECT_EQ(rs->Images()->GetItem(0)->TopRow(), 2);
    TSheet *rh = r.Workbook()->Sheets()->GetSheet(1);
    EXPECT_FALSE(rh->Visible());
    EXPECT_EQ(rh->Cells()->GetCell(65535, 255)->Value().toString(), QStringLiteral("corner"));
    ASSERT_EQ(rh->Ranges()->RangesCount(), 1);
    EXPECT_EQ(rh->Ranges()->GetItem(0)->Name(), QStringLiteral("Block"));

    // Saved again, the read workbook keeps its own format table and reads
    // back the same.
    const QByteArray again = saveBytes(r);
    XLSFile::TXLSFile r2;
    openBytes(r2, again);
    TCells *c2 = r2.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(c2->Count(), rc->Count());
    EXPECT_TRUE(c2->GetCell(4, 0)->FontBold());
    EXPECT_EQ(c2->GetCell(2, 1)->Value(), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(r2.Workbook()->XFTable()->Count(), r.Workbook()->XFTable()->Count());
}

TEST(ReaderTest, EncryptedWorkbooksNeedTheirPassword)
{
    XLSFile::TXLSFile f;
    f.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0)->SetValue(QStringLiteral("secret"));
    const QByteArray locked = saveBytes(f, QStringLiteral("pa55word"));

    XLSFile::TXLSFile r;
    openBytes(r, locked, QStringLiteral("pa55word"));
    EXPECT_EQ(r.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0)->Value().toString(),
              QStringLiteral("secret"));
    try {
        openBytes(r, locked, QStringLiteral("wrong"));
        FAIL() << "a wrong password opened the file";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error: file is protected, and password is invalid!"));
    }
    // A failed open leaves no half-read workbook.
    EXPECT_EQ(r.Workbook()->Sheets()->Count(), 0);
    EXPECT_FALSE(r.DataFromFile());

    // The format's default password opens without asking; the protection
    // method tells the two apart.
    const QString plain = scratch(QStringLiteral("plain.xls"));
    const QString user = scratch(QStringLiteral("user.xls"));
    const QString wp = scratch(QStringLiteral("writeprotected.xls"));
    f.SaveAs(plain);
    f.SaveAsProtected(user, QStringLiteral("pa55word"));
    f.Workbook()->Protect("book");
    f.SaveAs(wp);
    XLSFile::TXLSFile d;
    d.OpenFile(wp);
    EXPECT_TRUE(d.Workbook()->IsProtected());
    EXPECT_EQ(XLSReader::TXLSReader::GetFileProtectionMethod(plain), 0);
    EXPECT_EQ(XLSReader::TXLSReader::GetFileProtectionMethod(wp), 0);
    EXPECT_EQ(XLSReader::TXLSReader::GetFileProtectionMethod(user), 10);
    EXPECT_EQ(XLSReader::TXLSReader::GetFileVersion(user), 8);
    EXPECT_EQ(XLSReader::TXLSReader::GetFileVersion(scratch(QStringLiteral("missing.xls"))), 0);
}

TEST(ReaderTest, FilesWithoutAWorkbookStream)
{
    // A compound file with another stream, and no compound file at all.
    CFile::TCFile other(CFile::cfCreateNewInMemory, QString());
    other.Root()->AddNewStream("Book")->Write("x", 1);
    other.Root()->Commit();
    XLSFile::TXLSFile f;
    try {
        openBytes(f, other.LockBytes());
        FAIL();
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_STREAMNOTFOUND);
    }
    EXPECT_EQ(f.Workbook()->Sheets()->Count(), 0);
    EXPECT_FALSE(f.DataFromFile());
    EXPECT_THROW(openBytes(f, "not a compound file at all"), EXLSError);
    EXPECT_THROW(f.OpenFile(scratch(QStringLiteral("missing.xls"))), EXLSError);

    // No stream at all: nothing is read and the workbook stays as it was.
    XLSFile::TXLSFile g;
    g.OpenStream(nullptr);
    EXPECT_EQ(g.Workbook()->Sheets()->Count(), 1);
    EXPECT_FALSE(g.DataFromFile());
}

TEST(ReaderTest, RecordRules)
{
    // Format 14 (a date) on XF 21; NUMBER 61 reads as 1900-03-01 with it and
    // stays a number in General; 60 (the 29 February 1900 no calendar has)
    // stays a number under the date format too.
    const QByteArray xfs = standardXFs();
    // An SST whose one string starts 8-bit and continues as UTF-16.
    const QByteArray sst = record(0x00FC, TBody().d(1).d(1).w(4).y(0).s("ab").b) +
                           record(0x003C, TBody().y(1).w(0x3B1).w(0x3B2).b);
    const QByteArray chart = bof(0x0020) + number(9, 9, 0, 1) + eof();
    const QByteArray first =
        number(0, 0, 21, 61) + number(0, 1, 0, 61) + number(0, 2, 21, 60) +
        record(0x00FD, TBody().w(1).w(0).w(0).d(0).b) +
        chart + number(2, 0, 0, 7) +                                  // after the chart: still sheet 0
        record(0x0204, TBody().w(3).w(0).w(0).w(0).b) +               // LABEL of length 0
        record(0x0205, TBody().w(4).w(0).w(0).y(7).y(1).b) +          // BOOLERR #DIV/0!
        record(0x0205, TBody().w(4).w(1).w(0).y(1).y(0).b) +          // BOOLERR TRUE
        record(0x027E, TBody().w(5).w(0).w(0).d((1234 << 2) | 3).b) + // RK 12.34
        record(0x023E, TBody().w(0x0006).w(0).w(0).d(0).b) +          // WINDOW2: split, not frozen
        record(0x0041, TBody().w(2).w(3).w(3).w(2).w(0).b);
    XLSFile::TXLSFile f;
    openBytes(f, compoundFile(workbookStream(xfs + sst, {first, number(0, 0, 0, 1)})));
    ASSERT_EQ(f.Workbook()->Sheets()->Count(), 2);
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    TCells *c = s->Cells();
    EXPECT_EQ(c->GetCell(0, 0)->Value(), QVariant(QDate(1900, 3, 1)));
    EXPECT_EQ(c->GetCell(0, 1)->Value().toDouble(), 61);
    EXPECT_EQ(c->GetCell(0, 2)->Value(), QVariant(60.0));
    EXPECT_EQ(c->GetCell(1, 0)->Value().toString(), QStringLiteral("abαβ"));
    EXPECT_EQ(c->GetCell(2, 0)->Value().toDouble(), 7);
    EXPECT_EQ(c->FindCell(9, 9), nullptr);  // the chart's cells are its own
    ASSERT_NE(c->FindCell(3, 0), nullptr);
    EXPECT_EQ(c->FindCell(3, 0)->Value().typeId(), QMetaType::QString);
    EXPECT_EQ(c->FindCell(4, 0), nullptr);
    EXPECT_EQ(c->GetCell(4, 1)->Value(), QVariant(true));
    EXPECT_DOUBLE_EQ(c->GetCell(5, 0)->Value().toDouble(), 12.34);
    EXPECT_EQ(s->WindowOptions.FreezePoint.Row, 0);
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(1)->Cells()->GetCell(0, 0)->Value().toDouble(), 1);

    // The file's palette belongs to the workbook read: its colours change,
    // another workbook's do not. 8-bit texts of the format are Latin-1
    // whatever the workbook's code page.
    XLSFile::TXLSFile cyrillic;
    cyrillic.SetCodePage(1251);
    const QByteArray palette = record(0x0092, TBody().w(1).d(0x00123456).b);
    openBytes(cyrillic, compoundFile(bof(5) + palette + boundSheet("\xE9\xEC\xFF\x80") + eof() + bof(0x10) + eof()));
    EXPECT_EQ(cyrillic.Workbook()->Sheets()->GetSheet(0)->Name(), QStringLiteral("éìÿ\u0080"));
    EXPECT_EQ(cyrillic.Workbook()->Settings().Palette[0], 0x00123456u);
    EXPECT_EQ(f.Workbook()->Settings().Palette[0], XLSFormat::DefaultPalette()[0]);
    // Read again without a PALETTE, the workbook has the default colours.
    openBytes(cyrillic, compoundFile(workbookStream(QByteArray(), {QByteArray()})));
    EXPECT_EQ(cyrillic.Workbook()->Settings().Palette[0], XLSFormat::DefaultPalette()[0]);

    // The 1904 date system counts from 1904-01-01.
    const QByteArray dateMode = record(0x0022, TBody().w(1).b);
    openBytes(f, compoundFile(workbookStream(dateMode + xfs, {number(0, 0, 21, 366)})));
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0)->Value(),
              QVariant(QDate(1905, 1, 1)));

    // Empty cells: with ReadEmptyCells a BLANK with a format makes a cell,
    // one with the default format does not; without it neither does.
    const QByteArray blanks = record(0x0201, TBody().w(0).w(0).w(21).b) +
                              record(0x0201, TBody().w(1).w(0).w(15).b) +
                              record(0x00BE, TBody().w(2).w(0).w(21).w(21).w(1).b);
    const QByteArray book = compoundFile(workbookStream(xfs, {blanks}));
    openBytes(f, book);
    TCells *bc = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(bc->Count(), 3);
    EXPECT_NE(bc->FindCell(2, 1), nullptr);
    f.SetReadEmptyCells(false);
    openBytes(f, book);
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(0)->Cells()->Count(), 0);
}

TEST(ReaderTest, NumbersUnderTimeFormatsStayNumbers)
{
    // A time of day, a duration, the zero date: numbers below 1 are no
    // calendar day, whatever their format; from 1 on a date format gives
    // a date.
    struct TCase {
        double value;
        quint16 ifmt;  // built-in number formats
        QVariant expected;
    } cases[] = {
        {0.5, 20, 0.5},                                               // h:mm
        {0.0001, 45, 0.0001},                                         // mm:ss
        {0.0, 14, 0.0},                                               // the zero date
        {0.75, 22, 0.75},                                             // m/d/yy h:mm
        {1.75, 46, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},       // [h]:mm:ss
        {45000.25, 22, QDateTime(QDate(2023, 3, 15), QTime(6, 0))},
        {-2, 14, -2.0},
    };
    XLSFile::TXLSFile f;
    TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    TFormatStrings *formats = f.Workbook()->FormatStrings();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        TCellRef cell = cells->GetCell(i, 0);
        cell->SetValue(cases[i].value);
        cell->SetFormatStringIndex(int(formats->IndexOfIfmt(cases[i].ifmt)));
    }
    XLSFile::TXLSFile r;
    openBytes(r, saveBytes(f));
    TCells *read = r.Workbook()->Sheets()->GetSheet(0)->Cells();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TCell *cell = read->FindCell(i, 0);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(cell->Value(), cases[i].expected) << i;
        EXPECT_EQ(cell->FormatStringIndex(), formats->IndexOfIfmt(cases[i].ifmt)) << i;
    }
}

// The NUMBER records of a saved workbook by (row, column), and its DATEMODE.
struct TSavedNumbers {
    QMap<QPair<int, int>, double> Numbers;
    int DateMode = -1;
};
TSavedNumbers savedNumbers(const QByteArray &file)
{
    TSavedNumbers out;
    for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(file))) {
        if (r.Num == 0x0022)
            out.DateMode = xlstest::Word(r.Body, 0);
        if (r.Num == 0x0203)
            out.Numbers[{xlstest::Word(r.Body, 0), xlstest::Word(r.Body, 2)}] =
                LeBytes::TLeReader(r.Body, 6).F64();
    }
    return out;
}

TEST(ReaderTest, DateSystemsKeepTheirDaysThroughASave)
{
    // A workbook of the 1904 system: 0 and 0.5 under a date format are its
    // first day and that day's noon; a save keeps the system and the
    // serials, and a day before its first is refused.
    const QByteArray dateMode1904 = record(0x0022, TBody().w(1).b);
    XLSFile::TXLSFile f;
    openBytes(f, compoundFile(workbookStream(
                     dateMode1904 + standardXFs(),
                     {number(0, 0, 21, 0) + number(1, 0, 21, 0.5) + number(2, 0, 21, 45000.25) +
                      number(3, 0, 0, 0.5)})));
    TCells *c = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(c->FindCell(0, 0)->Value(), QVariant(QDate(1904, 1, 1)));
    EXPECT_EQ(c->FindCell(1, 0)->Value(), QVariant(QDateTime(QDate(1904, 1, 1), QTime(12, 0))));
    EXPECT_EQ(c->FindCell(2, 0)->Value(), QVariant(QDateTime(QDate(2027, 3, 16), QTime(6, 0))));
    EXPECT_EQ(c->FindCell(3, 0)->Value(), QVariant(0.5));
    try {
        c->GetCell(4, 0)->SetValue(QDate(1903, 12, 31));
        ADD_FAILURE() << "a day before 1904 taken";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADDATE);
    }
    c->GetCell(4, 0)->SetValue(QDate(1904, 1, 3));
    TSavedNumbers saved = savedNumbers(saveBytes(f));
    EXPECT_EQ(saved.DateMode, 1);
    EXPECT_EQ(saved.Numbers.value({0, 0}, -1), 0);
    EXPECT_EQ(saved.Numbers.value({1, 0}, -1), 0.5);
    EXPECT_DOUBLE_EQ(saved.Numbers.value({2, 0}, -1), 45000.25);
    EXPECT_EQ(saved.Numbers.value({4, 0}, -1), 2);

    // The 1900 system: its 29 February 1900 (60) stays 60, and a workbook
    // read afterwards is of the 1900 system again. A date is saved with the
    // number it was read from, bit for bit, though it holds whole
    // milliseconds; one given a new value is saved with that value's.
    const double exact[] = {60, 61, 45351.123456, 45000.0000001, 1.0000000001};
    QByteArray cells;
    for (int r = 0; r < int(std::size(exact)); ++r)
        cells += number(quint16(r), 0, 21, exact[r]);
    cells += number(quint16(std::size(exact)), 0, 21, 45351.123456);
    openBytes(f, compoundFile(workbookStream(standardXFs(), {cells})));
    c = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(c->FindCell(2, 0)->Value(), QVariant(QDateTime(QDate(2024, 2, 29), QTime(2, 57, 46, 598))));
    c->GetCell(int(std::size(exact)), 0)->SetValue(QDate(2024, 2, 28));
    saved = savedNumbers(saveBytes(f));
    EXPECT_EQ(saved.DateMode, 0);
    for (int r = 0; r < int(std::size(exact)); ++r)
        EXPECT_EQ(saved.Numbers.value({r, 0}, -1), exact[r]) << r;
    EXPECT_EQ(saved.Numbers.value({int(std::size(exact)), 0}, -1), 45350);
}

TEST(ReaderTest, LoneSurrogatesReadAsReplacementCharacters)
{
    // A text no setter takes is kept as far as it can be: the lone half of
    // a surrogate pair becomes U+FFFD, and the workbook can be saved.
    const QByteArray label = record(0x0204, TBody().w(0).w(0).w(0).w(3).y(1).w('a').w(0xD83D).w('b').b);
    const QByteArray sst = record(0x00FC, TBody().d(1).d(1).w(2).y(1).w(0xDE00).w(0xD83D).b);
    XLSFile::TXLSFile f;
    openBytes(f, compoundFile(workbookStream(standardXFs() + sst,
                                             {label + record(0x00FD, TBody().w(1).w(0).w(0).d(0).b)})));
    TCells *c = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(c->FindCell(0, 0)->Value().toString(), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(c->FindCell(1, 0)->Value().toString(), QStringLiteral("\uFFFD\uFFFD"));
    EXPECT_NO_THROW(saveBytes(f));
}

TEST(ReaderTest, RecordsNotUnderstoodAreLeftOutWithAWarning)
{
    // A DV record with empty texts (a count of 0 and its flags byte) reads;
    // one cut short, an HLINK that does not parse and one whose link is
    // longer than a link can be are left out, the cells around them stay,
    // and the owner is told once.
    auto dv = [](bool whole) {
        TBody b;
        b.d(0x00000001 | 0x100);                          // whole numbers, blanks allowed
        b.w(0).y(0).w(0).y(0).w(0).y(0).w(0).y(0);        // four empty texts
        b.w(3).w(0).y(0x1E).w(1).w(3).w(0).y(0x1E).w(10); // formulas 1 and 10
        b.w(1).w(0).w(4).w(0).w(0);                       // A1:A5
        return record(0x01BE, whole ? b.b : b.b.left(12));
    };
    const QByteArray dval = record(0x01B2, TBody().w(0).d(0).d(0).d(0xFFFFFFFF).d(2).b);
    const QByteArray badLink = record(0x01B8, TBody().w(0).w(0).w(0).w(0).s(QByteArray(40, '\xFF')).b);
    // A file link on A1 whose count of parent folders (the word after the
    // moniker's id) says 65,535.
    QByteArray climbing = XLSHyperlink::BuildHyperlinkData(QStringLiteral("..\\book.xls"), XLSHyperlink::hltFile);
    ASSERT_EQ(xlstest::Word(climbing, 40), 1);
    LeBytes::TLeWriter(climbing).U16At(40, 0xFFFF);
    const QByteArray longLink = record(0x01B8, TBody().w(0).w(0).w(0).w(0).s(climbing).b);
    XLSFile::TXLSFile f;
    QStringList told;
    f.OnMessage = [&](const QString &text, const QString &, unsigned) {
        told << text;
        return int(Mykpsmall::mrOK);
    };
    const QByteArray sheet =
        number(0, 0, 0, 1) + dval + dv(true) + dv(false) + badLink + longLink + number(1, 0, 0, 2);
    openBytes(f, compoundFile(workbookStream(standardXFs(), {sheet})));
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    EXPECT_EQ(s->Cells()->Count(), 2);
    EXPECT_EQ(s->Cells()->FindCell(0, 0)->Hyperlink(), QString());
    ASSERT_EQ(s->CellValidations()->Count(), 1);
    const XLSCellValidation::TCellValidation *v = s->CellValidations()->Item(0);
    EXPECT_EQ(v->ValidationType(), XLSCellValidation::cvtIsInteger);
    EXPECT_EQ(v->Expression1(), QStringLiteral("1"));
    EXPECT_EQ(v->Expression2(), QStringLiteral("10"));
    EXPECT_TRUE(v->InputTitle().isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("3 record(s)"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("DV (0x01BE)"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("HLINK (0x01B8)"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("link of 196613 characters is longer than a link can be")))
        << told[0].toStdString();
}

TEST(ReaderTest, TextsLongerThanTheSettersTakeAreKept)
{
    // A header of 300 characters (no section mark: centred), a footer with
    // three parts, and a validation whose titles and messages are past
    // their limits, as other programs write them.
    const QString header(300, u'h');
    const QString footer = QStringLiteral("&L") + QString(120, u'l') + QStringLiteral("&C") +
                           QString(120, u'c') + QStringLiteral("&R") + QString(120, u'r');
    auto text16 = [](const QString &t) {
        TBody b;
        b.w(quint16(t.size())).y(0).s(t.toLatin1());
        return b.b;
    };
    const QString title(40, u't'), input(300, u'i'), error(300, u'e');
    const QByteArray dv = record(0x01BE, TBody().d(0x00000001 | 0x40000 | 0x80000).s(text16(title))
                                             .s(text16(title)).s(text16(input)).s(text16(error))
                                             .w(3).w(0).y(0x1E).w(1).w(0).w(0)
                                             .w(1).w(0).w(0).w(0).w(0).b);
    const QByteArray sheet = record(0x0014, text16(header)) + record(0x0015, text16(footer)) +
                             record(0x01B2, TBody().w(0).d(0).d(0).d(0xFFFFFFFF).d(1).b) + dv;
    XLSFile::TXLSFile f;
    openBytes(f, compoundFile(workbookStream(standardXFs(), {sheet})));
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    EXPECT_EQ(s->PageSetup()->HeaderText.Text(), header);
    EXPECT_EQ(s->PageSetup()->FooterTextLeft.Text(), QString(120, u'l'));
    EXPECT_EQ(s->PageSetup()->FooterTextRight.Text(), QString(120, u'r'));
    ASSERT_EQ(s->CellValidations()->Count(), 1);
    EXPECT_EQ(s->CellValidations()->Item(0)->InputTitle(), title);
    EXPECT_EQ(s->CellValidations()->Item(0)->InputMessage(), input);
    EXPECT_EQ(s->CellValidations()->Item(0)->ErrorMessage(), error);
}

TEST(ReaderTest, LongCommentsReadWhole)
{
    // Texts that take more than one CONTINUE record, up to the longest a
    // comment holds, in 8-bit and in UTF-16 characters.
    for (const QString &text : {QString(12000, u'x'), QString(XLSCellComment::MaxCommentText, u'y'),
                                QString(9000, QChar(0x416))}) {
        XLSFile::TXLSFile f;
        f.Workbook()->Sheets()->GetSheet(0)->CellComments()->GetComment(2, 3)->Assign(
            text, QStringLiteral("me"), QByteArray(), false);
        XLSFile::TXLSFile r;
        openBytes(r, saveBytes(f));
        XLSCellComment::TCellComments *comments = r.Workbook()->Sheets()->GetSheet(0)->CellComments();
        ASSERT_EQ(comments->Count(), 1);
        EXPECT_EQ(comments->GetCommentByIndex(0)->Text().size(), text.size());
        EXPECT_EQ(comments->GetCommentByIndex(0)->Text(), text);
        EXPECT_EQ(comments->GetCommentByIndex(0)->Author(), QStringLiteral("me"));
    }
}

TEST(ReaderTest, ManySheets)
{
    // Sheets up to the format's limit read (each costs little until used,
    // names are checked by hash); one more is refused naming the limit.
    auto book = [](int count) {
        QByteArray s = bof(5);
        for (int i = 0; i < count; ++i)
            s += boundSheet("S" + QByteArray::number(i));
        s += eof();
        for (int i = 0; i < count; ++i)
            s += bof(0x10) + eof();
        return compoundFile(s);
    };
    XLSFile::TXLSFile f;
    openBytes(f, book(XLSBase::MaxSheets));
    EXPECT_EQ(f.Workbook()->Sheets()->Count(), XLSBase::MaxSheets);
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(XLSBase::MaxSheets - 1)->Name(),
              QStringLiteral("S%1").arg(XLSBase::MaxSheets - 1));
    EXPECT_THROW(f.Workbook()->Sheets()->Add(QStringLiteral("one more")), EXLSError);
    try {
        openBytes(f, book(XLSBase::MaxSheets + 1));
        FAIL() << "a workbook past the sheet limit opened";
    } catch (const EXLSError &e) {
        EXPECT_TRUE(e.Message().contains(QString::number(XLSBase::MaxSheets))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("BOUNDSHEET"))) << e.what();
    }
    EXPECT_EQ(f.Workbook()->Sheets()->Count(), 0);
}

TEST(ReaderTest, SharedStringsOverManyContinueRecords)
{
    // A shared-string table cut into hundreds of small CONTINUE records:
    // entry headers, characters (each piece with its own flags byte, 8-bit
    // and UTF-16 in turn) and formatting runs all cross record ends. Every
    // text must read back whole and in its place.
    constexpr int Count = 400;
    constexpr qsizetype Piece = 29;
    QList<QByteArray> pieces = {TBody().d(Count).d(Count).b};
    bool wide = false;
    auto room = [&] {
        if (pieces.last().size() < Piece)
            return false;
        pieces.append(QByteArray());
        return true;
    };
    auto put = [&](const QByteArray &bytes) {
        for (char ch : bytes) {
            room();
            pieces.last().append(ch);
        }
    };
    QStringList texts;
    for (int i = 0; i < Count; ++i) {
        const QByteArray text = "text " + QByteArray::number(i) + QByteArray(i % 23, char('a' + i % 26));
        texts << QString::fromLatin1(text);
        const bool runs = i % 3 == 0;
        put(TBody().w(quint16(text.size())).y(runs ? 0x08 : 0x00).b);
        if (runs)
            put(TBody().w(2).b);
        wide = false;
        for (char ch : text) {
            if (room()) {
                wide = !wide;
                pieces.last().append(char(wide ? 1 : 0));
            }
            pieces.last().append(ch);
            if (wide)
                pieces.last().append('\0');
        }
        if (runs)
            put(TBody().w(0).w(0).w(1).w(0).b);
    }
    QByteArray sst = record(0x00FC, pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i)
        sst += record(0x003C, pieces[i]);
    ASSERT_GT(pieces.size(), 200);
    QByteArray cells;
    for (int i = 0; i < Count; ++i)
        cells += record(0x00FD, TBody().w(quint16(i)).w(0).w(0).d(quint32(Count - 1 - i)).b);
    XLSFile::TXLSFile f;
    openBytes(f, compoundFile(workbookStream(standardXFs() + sst, {cells})));
    TCells *c = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    ASSERT_EQ(c->Count(), Count);
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(c->GetCell(i, 0)->Value().toString(), texts[Count - 1 - i]) << "row " << i;
}

TEST(ReaderTest, FormulaWithStringResult)
{
    // FORMULA ="a"&"b" with a string result, then its STRING continued in a
    // CONTINUE record.
    const QByteArray tokens = TBody().y(0x17).y(1).y(0).s("a").y(0x17).y(1).y(0).s("b").y(0x08).b;
    const QByteArray formula = record(0x0006, TBody().w(0).w(0).w(0).y(0).y(0).y(0).y(0).y(0).y(0)
                                                  .w(0xFFFF).w(0).d(0).w(quint16(tokens.size())).s(tokens).b);
    const QByteArray string = record(0x0207, TBody().w(4).y(0).s("ab").b) +
                              record(0x003C, TBody().y(1).w('c').w(0x20AC).b);
    XLSFile::TXLSFile f;
    openBytes(f, compoundFile(workbookStream(standardXFs(), {formula + string})));
    TCellRef cell = f.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0);
    EXPECT_EQ(cell->Value().toString(), QStringLiteral("abc€"));
    EXPECT_EQ(cell->Formula(), QStringLiteral("\"a\"&\"b\""));
}

TEST(ReaderTest, DamagedStreamsEndInAnError)
{
    const QByteArray xfs = standardXFs();
    auto sheetOf = [&](const QByteArray &records) {
        return compoundFile(workbookStream(xfs, {records}));
    };
    const QByteArray good = workbookStream(xfs, {number(0, 0, 0, 1)});
    struct TCase {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"an SST string running past its records",
         compoundFile(workbookStream(xfs + record(0x00FC, TBody().d(1).d(1).w(50).y(0).s("abc").b), {}))},
        {"an SST with a huge extension size",
         compoundFile(workbookStream(xfs + record(0x00FC, TBody().d(1).d(1).w(1).y(4).d(0xFFFFFFFF).s("a").b), {}))},
        {"a CONTINUE switching to UTF-16 with an odd byte",
         compoundFile(workbookStream(xfs + record(0x00FC, TBody().d(1).d(1).w(3).y(0).s("a").b) +
                                             record(0x003C, TBody().y(1).y(0x41).b), {}))},
        {"more substreams than sheets", compoundFile(good + bof(0x0010) + eof())},
        {"a record cut by the end of the stream", compoundFile(good.left(good.size() - 10) + record(0x0203, "xx").left(3))},
        {"a body cut by the end of the stream", compoundFile(good.left(good.size() - 4) + record(0x0203, QByteArray(14, 'x')).left(8))},
        {"no EOF for the last sheet", compoundFile(good.left(good.size() - 4))},
        {"a stream that is no workbook", compoundFile(number(0, 0, 0, 1))},
        {"a BIFF5 stream", compoundFile(record(0x0809, TBody().w(0x0500).w(5).b) + eof())},
        {"a FILEPASS of another kind", compoundFile(workbookStream(record(0x002F, TBody().w(0).w(1).w(1).b), {}))},
        {"a FILEPASS of strong encryption",
         compoundFile(workbookStream(record(0x002F, TBody().w(1).w(2).w(2).s(QByteArray(48, 'x')).b), {}))},
        {"an empty sheet name", compoundFile(bof(5) + boundSheet("") + eof() + bof(0x10) + eof())},
        {"two sheets of one name", compoundFile(bof(5) + boundSheet("a") + boundSheet("a") + eof())},
    };
    for (const TCase &c : cases) {
        XLSFile::TXLSFile f;
        try {
            openBytes(f, c.file);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const EXLSError &e) {
            EXPECT_FALSE(e.Message().isEmpty()) << c.what;
        }
        EXPECT_EQ(f.Workbook()->Sheets()->Count(), 0) << c.what;
    }

    // An unknown formula token stops the read only when asked to.
    const QByteArray unknown = sheetOf(record(0x0006, TBody().w(0).w(0).w(0).f(1).w(0).d(0).w(1).y(0xFF).b));
    XLSFile::TXLSFile f;
    openBytes(f, unknown);
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0)->Formula(), QString());
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0)->Value().toDouble(), 1);
    f.SetRaiseErrorOnReadUnknownFormula(true);
    EXPECT_THROW(openBytes(f, unknown), EXLSError);
    // A formula whose operators find no operands (stack underflow).
    EXPECT_THROW(openBytes(f, sheetOf(record(0x0006, TBody().w(0).w(0).w(0).f(1).w(0).d(0).w(1).y(0x03).b))),
                 EXLSError);
    // An unknown token in a validation of a sheet that has another after
    // it stops the read as well when asked to: an error the options ask
    // for is no damage to read past.
    XLSFile::TXLSFile two;
    two.Workbook()->Sheets()->GetSheet(0)->CellValidations()->AddValidation(
        XLSCellValidation::cvtIsInteger, XLSCellValidation::cvoBetween, QStringLiteral("12345"),
        QStringLiteral("12346"), true, true, true, XLSCellValidation::cveStop, QString(), QString(),
        QString(), QString(), 0, 0, 0, 0);
    two.Workbook()->Sheets()->Add(QStringLiteral("Next"))->Cells()->GetCell(0, 0)->SetValue(1);
    QByteArray stream = xlstest::WorkbookStream(saveBytes(two));
    for (const xlstest::TRecord &r : xlstest::Records(stream))
        if (r.Num == 0x01BE) {
            // The number token of 12345 becomes one nothing knows.
            const qsizetype token = r.Body.indexOf(QByteArray::fromHex("1f00000000801cc840"));
            ASSERT_GE(token, 0) << r.Body.toHex().toStdString();
            stream[r.Offset + 4 + token] = char(0xFF);
        }
    const QByteArray unknownRule = compoundFile(stream);
    XLSFile::TXLSFile g;
    openBytes(g, unknownRule);
    ASSERT_EQ(g.Workbook()->Sheets()->GetSheet(0)->CellValidations()->Count(), 1);
    EXPECT_EQ(g.Workbook()->Sheets()->GetSheet(0)->CellValidations()->Item(0)->Expression1(), QString());
    EXPECT_EQ(g.Workbook()->Sheets()->GetSheet(0)->CellValidations()->Item(0)->Expression2(), QStringLiteral("12346"));
    EXPECT_EQ(g.Workbook()->Sheets()->GetSheet(1)->Cells()->GetCell(0, 0)->Value().toDouble(), 1);
    g.SetRaiseErrorOnReadUnknownFormula(true);
    try {
        openBytes(g, unknownRule);
        ADD_FAILURE() << "opened";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_UNKNOWNFORMULA);
    }
    EXPECT_EQ(g.Workbook()->Sheets()->Count(), 0);

    // A hyperlink over the whole sheet reaches the cells that exist and
    // makes none.
    XLSFile::TXLSFile links;
    XLSFile::TXLSFile src;
    TCells *sc = src.Workbook()->Sheets()->GetSheet(0)->Cells();
    sc->GetCell(0, 0)->SetValue(1);
    sc->GetCell(100, 7)->SetValue(2);
    sc->GetCell(0, 0)->SetHyperlink(QStringLiteral("https://example.org/"));
    QByteArray saved = saveBytes(src);
    // Widen the written HLINK record's area to A1:IV65536 in place.
    const QByteArray head = TBody().w(0x01B8).b;
    for (qsizetype at = saved.indexOf(head); at >= 0; at = saved.indexOf(head, at + 1)) {
        LeBytes::TLeReader fields(saved);
        if (fields.U16At(at + 4) == 0 && fields.U16At(at + 6) == 0) {
            LeBytes::TLeWriter patch(saved);
            patch.U16At(at + 6, 65535);
            patch.U16At(at + 10, 255);
            break;
        }
    }
    openBytes(links, saved);
    TCells *lc = links.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(lc->Count(), 2);
    EXPECT_EQ(lc->GetCell(100, 7)->Hyperlink(), QStringLiteral("https://example.org/"));
}

// A record that cannot be read in the last sheet, as in any other, costs
// only itself: its length is in step with the records after it, so the
// reading goes on after it, and it is told.
TEST(ReaderTest, ADamagedRecordInTheLastSheetCostsOnlyItself)
{
    const struct {
        const char *what;
        QByteArray record;
        const char *told;
    } cases[] = {
        {"an SST index past the table", record(0x00FD, TBody().w(0).w(0).w(0).d(5).b), "LABELSST"},
        {"a MULRK past column 255", record(0x00BD, TBody().w(0).w(250).s(QByteArray(6 * 10, '\2')).w(259).b), "MULRK"},
        {"a NUMBER cut short", record(0x0203, TBody().w(0).w(0).w(0).d(0).b), "NUMBER"},
        {"a column past 255", number(0, 256, 0, 1), "NUMBER"},
        {"a LABEL longer than its record", record(0x0204, TBody().w(0).w(0).w(0).w(9).y(0).s("ab").b), "LABEL"},
        {"overlapping merged areas", record(0x00E5, TBody().w(2).w(0).w(3).w(0).w(3).w(2).w(5).w(2).w(5).b), "MERGEDCELLS"},
        {"a merged area over the whole sheet", record(0x00E5, TBody().w(1).w(0).w(65535).w(0).w(255).b), "MERGEDCELLS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        XLSFile::TXLSFile f;
        QString told;
        f.OnMessage = [&](const QString &text, const QString &, unsigned) {
            told += text;
            return 0;
        };
        const QByteArray sheet = number(7, 0, 0, 1) + c.record + number(8, 0, 0, 2);
        ASSERT_NO_THROW(openBytes(f, compoundFile(workbookStream(standardXFs(), {sheet}))));
        EXPECT_TRUE(told.contains(QLatin1String(c.told))) << told.toStdString();
        TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
        ASSERT_NE(cells->FindCell(7, 0), nullptr);
        ASSERT_NE(cells->FindCell(8, 0), nullptr) << told.toStdString();
        EXPECT_EQ(cells->FindCell(8, 0)->Value().toDouble(), 2);
    }
}

// One record whose length or count lies costs only what it hides, as
// other readers take such files, in the last sheet as in any other: a
// FORMULA whose tokens run past it keeps its cell's value; after an EOF
// one byte long, a DBCELL whose length is 0 while its body follows, or a
// LABELSST whose length says 2 bytes more or less than its fields take,
// the reading picks up where the records run in step again. What is left
// out is told, and the notes and links of the sheet stay.
TEST(ReaderTest, ALyingRecordCostsOnlyWhatItHides)
{
    constexpr int Last = -1;
    const struct {
        const char *fixture;
        int sheet;  // from 0, or Last
        quint16 record;
        int field;  // the offset of the 16-bit field in the record
        quint16 value;
        const char *told;  // in the message, or nullptr for none
        int lost;  // cells the damage may cost
    } cases[] = {
        {"libreoffice-whole-row.xls", 0, 0x0006, 4 + 20, 200, "FORMULA", 0},
        {"libreoffice-whole-row.xls", 0, 0x000A, 2, 1, nullptr, 0},
        {"libreoffice-whole-row.xls", Last, 0x000A, 2, 1, nullptr, 0},
        {"gnumeric-protected.xls", 0, 0x00D7, 2, 0, "the records of sheet \"Locked\"", 0},
        {"gnumeric-protected.xls", Last, 0x00D7, 2, 0, "the records of sheet \"Open\"", 0},
        {"writeexcel.xls", 0, 0x00FD, 2, 12, "sheet \"Times\"", 0},
        {"writeexcel.xls", 0, 0x00FD, 2, 8, "LABELSST", 1},
        {"writeexcel.xls", Last, 0x00FD, 2, 12, "sheet \"Grün\"", 0},
        {"writeexcel-1904.xls", Last, 0x00FD, 2, 12, "sheet \"Marks\"", 0},
        {"writeexcel-1904.xls", Last, 0x00FD, 2, 8, "LABELSST", 1},
        {"libreoffice-notes.xls", Last, 0x00FD, 2, 12, "sheet \"Notes\"", 0},
        {"libreoffice-notes.xls", Last, 0x00FD, 2, 8, "LABELSST", 1},
        {"xlwt.xls", Last, 0x00FD, 2, 12, "sheet \"Grün été\"", 0},
        {"libreoffice-whole-row.xls", Last, 0x027E, 2, 0xFFFF, "sheet \"Data\"", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " sheet " + std::to_string(c.sheet) + " record " +
                     std::to_string(c.record) + " value " + std::to_string(c.value));
        QFile in(QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet/") + QLatin1String(c.fixture)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray file = in.readAll();
        XLSFile::TXLSFile whole;
        openBytes(whole, file);
        TSheets *was = whole.Workbook()->Sheets();
        const int damaged = c.sheet == Last ? was->Count() - 1 : c.sheet;
        // The first such record of the sheet lies.
        QByteArray stream = xlstest::WorkbookStream(file);
        int bofs = 0;
        for (const xlstest::TRecord &r : xlstest::Records(stream)) {
            bofs += r.Num == 0x0809;
            if (r.Num == c.record && bofs == damaged + 2) {
                LeBytes::TLeWriter(stream).U16At(r.Offset + c.field, c.value);
                break;
            }
        }
        ASSERT_NE(stream, xlstest::WorkbookStream(file));
        XLSFile::TXLSFile f;
        QString told;
        f.OnMessage = [&](const QString &text, const QString &, unsigned) {
            told += text;
            return 0;
        };
        ASSERT_NO_THROW(openBytes(f, compoundFile(stream)));
        if (c.told)
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        else
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        // Every sheet is read whole but for what the damage costs, and every
        // cell read is as it was.
        TSheets *sheets = f.Workbook()->Sheets();
        ASSERT_EQ(sheets->Count(), was->Count());
        for (int s = 0; s < sheets->Count(); ++s) {
            TSheet *sheet = sheets->GetSheet(s);
            const qint64 cells = was->GetSheet(s)->Cells()->Count();
            EXPECT_GE(sheet->Cells()->Count(), s == damaged ? cells - c.lost : cells) << s;
            EXPECT_EQ(sheet->CellComments()->Count(), was->GetSheet(s)->CellComments()->Count()) << s;
            int links = 0, linksWere = 0;
            sheet->Cells()->ForEachStoredCell([&](const TCell &cell) {
                links += !cell.Hyperlink().isEmpty();
                const TCell *before = was->GetSheet(s)->Cells()->FindCell(cell.Row(), cell.Col());
                ASSERT_NE(before, nullptr);
                EXPECT_EQ(cell.Value(), before->Value()) << s << ":" << cell.Row() << "," << cell.Col();
            });
            was->GetSheet(s)->Cells()->ForEachStoredCell([&](const TCell &cell) { linksWere += !cell.Hyperlink().isEmpty(); });
            EXPECT_EQ(links, linksWere) << s;
        }
    }
}

// A note's box whose end row lies before its start runs past the last row
// only when it starts in the last rows, within a note box's reach (the
// anchor's 16-bit end row wrapped); any other such box is damage, which
// costs the note only its box's size, and is told. Measuring a box makes
// no rows or columns either way.
TEST(ReaderTest, ANoteBoxEndingBeforeItStartsWrapsOnlyPastTheLastRow)
{
    XLSFile::TXLSFile src;
    src.Workbook()->Sheets()->GetSheet(0)->CellComments()->GetComment(1, 1)->Assign(
        QStringLiteral("a note"), QStringLiteral("Ann"), QByteArray(), false);
    const QByteArray stream = xlstest::WorkbookStream(saveBytes(src));
    const struct {
        quint16 rowFrom, rowTo;
        bool wraps;
    } cases[] = {
        {65533, 1, true},  // as gnumeric anchors a note beside the last rows
        {65535 - 255, 0, true},
        {1, 0, false},
        {65535 - 256, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rowFrom) + ".." + std::to_string(c.rowTo));
        QByteArray patched = stream;
        // The note's client anchor: flags, then column, offset and row of
        // each corner, after its 8-byte header.
        const QByteArray anchorHeader = QByteArray::fromHex("000010f012000000");
        int anchors = 0;
        for (const xlstest::TRecord &r : xlstest::Records(stream)) {
            const qsizetype at = r.Num == 0x00EC ? r.Body.indexOf(anchorHeader) : -1;
            if (at < 0)
                continue;
            ++anchors;
            LeBytes::TLeWriter w(patched);
            w.U16At(r.Offset + 4 + at + 8 + 6, c.rowFrom);
            w.U16At(r.Offset + 4 + at + 8 + 8, 0);
            w.U16At(r.Offset + 4 + at + 8 + 14, c.rowTo);
            w.U16At(r.Offset + 4 + at + 8 + 16, 0);
        }
        ASSERT_EQ(anchors, 1);
        XLSFile::TXLSFile f;
        QString told;
        f.OnMessage = [&](const QString &text, const QString &, unsigned) {
            told += text;
            return 0;
        };
        ASSERT_NO_THROW(openBytes(f, compoundFile(patched)));
        TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
        ASSERT_EQ(s->CellComments()->Count(), 1);
        const XLSCellComment::TCellCommentRef note = s->CellComments()->GetComment(1, 1);
        EXPECT_EQ(note->Text(), QStringLiteral("a note"));
        // Wrapped, the box runs from the top of its first row to the top
        // of a row past the sheet, 17 pixels a row.
        EXPECT_EQ(note->HeightPx(), c.wraps ? (c.rowTo + 0x10000 - c.rowFrom) * 17
                                            : XLSCellComment::DefaultCommentHeightPx);
        EXPECT_EQ(told.contains(QStringLiteral("the box of the note on B2")), !c.wraps)
            << told.toStdString();
        EXPECT_EQ(s->Rows()->Count(), 0);
        EXPECT_EQ(s->Columns()->Count(), 0);
        int rowRecords = 0;
        for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(saveBytes(f))))
            rowRecords += r.Num == 0x0208;
        EXPECT_EQ(rowRecords, 0);
    }
}

// A note box is as large as the rows and columns it spans as shown (hidden
// ones take no room), however many it spans and wherever they lie: past
// the sheet's last row and column each counts at the default size.
TEST(ReaderTest, ANoteBoxMeasuresTheRowsAndColumnsItSpans)
{
    XLSFile::TXLSFile src;
    TSheet *sheet = src.Workbook()->Sheets()->GetSheet(0);
    sheet->CellComments()->GetComment(1, 1)->Assign(QStringLiteral("a note"), QStringLiteral("Ann"),
                                                    QByteArray(), false);
    sheet->Rows()->GetRow(3)->SetHeightPx(40);
    sheet->Rows()->GetRow(5)->SetHidden(true);
    sheet->Rows()->GetRow(40000)->SetHeightPx(100);
    sheet->Rows()->GetRow(65535)->SetHeightPx(30);
    sheet->Columns()->GetColumn(2)->SetWidthPx(150);
    sheet->Columns()->GetColumn(3)->SetHidden(true);
    sheet->Columns()->GetColumn(255)->SetWidthPx(10);
    const QByteArray stream = xlstest::WorkbookStream(saveBytes(src));
    const struct {
        quint16 columnFrom, columnTo, rowFrom, rowTo, rowToOffset;  // in 1/256 of the row
        int width, height;
    } cases[] = {
        // Columns B..D, rows 2..3 and half of row 4.
        {1, 4, 1, 3, 128, 64 + 150 + 0, 17 + 17 + 40 / 2},
        // Every column, rows 39001..41000.
        {0, 255, 39000, 41000, 0, 253 * 64 + 150 + 0, 1999 * 17 + 100},
        // Columns IQ..IX and rows 65531..65538, past the sheet.
        {250, 258, 65530, 2, 0, 7 * 64 + 10, 7 * 17 + 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.columnFrom) + ".." + std::to_string(c.columnTo) + ", " +
                     std::to_string(c.rowFrom) + ".." + std::to_string(c.rowTo));
        QByteArray patched = stream;
        for (const xlstest::TRecord &r : xlstest::Records(stream)) {
            const qsizetype at =
                r.Num == 0x00EC ? r.Body.indexOf(QByteArray::fromHex("000010f012000000")) : -1;
            if (at < 0)
                continue;
            // Flags, then column, offset, row and offset of each corner.
            const quint16 words[] = {2,       c.columnFrom, 0, c.rowFrom, 0, c.columnTo, 0,
                                     c.rowTo, c.rowToOffset};
            for (int i = 0; i < 9; ++i)
                LeBytes::TLeWriter(patched).U16At(r.Offset + 4 + at + 8 + 2 * i, words[i]);
        }
        XLSFile::TXLSFile f;
        ASSERT_NO_THROW(openBytes(f, compoundFile(patched)));
        const XLSCellComment::TCellCommentRef note =
            f.Workbook()->Sheets()->GetSheet(0)->CellComments()->GetComment(1, 1);
        EXPECT_EQ(note->WidthPx(), c.width);
        EXPECT_EQ(note->HeightPx(), c.height);
    }
}

TEST(ReaderTest, AWorkbookCutBeforeASheetIsRefused)
{
    // xlwt's six sheets, the stream cut where the sixth sheet's BOF would
    // begin (tests/data/spreadsheet/make_xlwt_cut.py): the compound file is
    // valid and the first five sheets are whole, but the workbook is not.
    XLSFile::TXLSFile f;
    try {
        f.OpenFile(QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet/xlwt-cut.xls")));
        ADD_FAILURE() << "opened with " << f.Workbook()->Sheets()->Count() << " sheets";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INVALIDRECORD);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Region 6\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(f.Workbook()->Sheets()->Count(), 0);
}

// A cell record gone from the sheet stored first of three, the stream
// shorter by its 14 bytes and the BOUNDSHEET offsets left as they were: the
// offsets of the sheets stored after it point 14 bytes past their BOFs.
// Whether the sheets are stored in the order of their BOUNDSHEET records
// (P, Q, S2: tests/data/spreadsheet/make_local_names_damaged.py) or not
// (Q, S2, P, the record taken here from Q), each sheet is found where its
// offset shifted by those 14 bytes puts it: every sheet keeps its own
// cells, and the owner is told once, with the true offsets, that the
// sheet stored first lost bytes.
TEST(ReaderTest, ASheetShortOfARecordIsTold)
{
    const QDir dir(QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet")));
    auto read = [&](const QString &name) {
        QFile in(dir.filePath(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    struct TCase {
        const char *whole;
        QByteArray damaged;
        int lostFrom;  // the sheet whose first RK goes
        const char *first, *second;  // the sheets stored first and second
    };
    // Q's first RK (A1 = 100) goes from the reordered workbook.
    QByteArray reordered = xlstest::WorkbookStream(read(QStringLiteral("libreoffice-local-names-reordered.xls")));
    qint64 qStart = -1, rk = -1;
    for (const xlstest::TRecord &r : xlstest::Records(reordered)) {
        if (r.Num == 0x0085 && r.Body.mid(8) == QByteArray("Q"))
            qStart = xlstest::DWord(r.Body, 0);
        if (r.Num == 0x027E && qStart >= 0 && r.Offset > qStart && rk < 0)
            rk = r.Offset;
    }
    ASSERT_GT(rk, 0);
    ASSERT_EQ(xlstest::DWord(reordered, rk + 4), 0u);  // row 0, column 0
    const TCase cases[] = {
        {"libreoffice-local-names.xls", read(QStringLiteral("libreoffice-local-names-cell-lost.xls")), 0, "P", "Q"},
        {"libreoffice-local-names-reordered.xls",
         xlstest::CompoundFile(reordered.left(rk) + reordered.mid(rk + 14)), 1, "Q", "S2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.whole);
        // Where the second stored sheet's BOUNDSHEET puts it, and where
        // its BOF is (the second sheet BOF of the stream).
        const QByteArray stream = xlstest::WorkbookStream(c.damaged);
        qint64 said = -1;
        std::vector<qint64> bofs;
        for (const xlstest::TRecord &r : xlstest::Records(stream)) {
            if (r.Num == 0x0085 && r.Body.mid(8) == QByteArray(c.second))
                said = xlstest::DWord(r.Body, 0);
            if (r.Num == 0x0809 && r.Offset > 0)
                bofs.push_back(r.Offset);
        }
        ASSERT_EQ(bofs.size(), 3u);
        ASSERT_EQ(said - bofs[1], 14);
        XLSFile::TXLSFile whole;
        whole.OpenFile(dir.filePath(QLatin1String(c.whole)));
        XLSFile::TXLSFile f;
        QStringList told;
        f.OnMessage = [&](const QString &text, const QString &, unsigned) {
            told << text;
            return int(Mykpsmall::mrOK);
        };
        ASSERT_NO_THROW(openBytes(f, c.damaged));
        ASSERT_EQ(told.size(), 1);
        // One line: the sheets after the second, shifted alike, are not
        // told again.
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("Read from the workbook otherwise than its records say, and "
                                                      "kept:\n")) &&
                    told[0].count(u'\n') == 1)
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("sheet \"%1\" begins at offset %2, 14 bytes before offset %3")
                                         .arg(QLatin1String(c.second), QString::number(bofs[1]),
                                              QString::number(said))) &&
                    told[0].contains(QStringLiteral("the records of sheet \"%1\", stored before it, are 14 bytes "
                                                    "shorter")
                                         .arg(QLatin1String(c.first))))
            << told[0].toStdString();
        TSheets *sheets = f.Workbook()->Sheets();
        ASSERT_EQ(sheets->Count(), 3);
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            TCells *was = whole.Workbook()->Sheets()->GetSheet(s)->Cells();
            TCells *cells = sheets->GetSheet(s)->Cells();
            EXPECT_EQ(sheets->GetSheet(s)->Name(), whole.Workbook()->Sheets()->GetSheet(s)->Name());
            EXPECT_EQ(cells->Count(), was->Count() - (s == c.lostFrom ? 1 : 0));
            cells->ForEachStoredCell([&](const TCell &cell) {
                const TCell *before = was->FindCell(cell.Row(), cell.Col());
                ASSERT_NE(before, nullptr);
                EXPECT_EQ(cell.Value(), before->Value());
            });
        }
        EXPECT_EQ(sheets->GetSheet(c.lostFrom)->Cells()->FindCell(0, 0), nullptr);
    }
}

// A workbook of ours of three sheets, First, VeryHid (very hidden) and
// Last, each with numbers and texts in two columns, saved.
QByteArray threeSheets()
{
    XLSFile::TXLSFile f;
    TSheets *sheets = f.Workbook()->Sheets();
    sheets->GetSheet(0)->SetName(QStringLiteral("First"));
    sheets->Add(QStringLiteral("VeryHid"))->SetVisibility(svVeryHidden);
    sheets->Add(QStringLiteral("Last"));
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 12; ++r) {
            TCells *cells = sheets->GetSheet(s)->Cells();
            cells->GetCell(r, 0)->SetValue(s * 100 + r + 0.5);
            cells->GetCell(r, 1)->SetValue(QStringLiteral("s%1 r%2").arg(s).arg(r));
        }
    return saveBytes(f);
}

// Every cell of whole but the row-0 cell of lostFrom's column 0 (when
// lostFrom is a sheet) holds the same value in f, and f holds no other.
void expectCellsOf(XLSFile::TXLSFile &f, XLSFile::TXLSFile &whole, int lostFrom = -1)
{
    TSheets *sheets = f.Workbook()->Sheets();
    ASSERT_EQ(sheets->Count(), whole.Workbook()->Sheets()->Count());
    for (int s = 0; s < sheets->Count(); ++s) {
        SCOPED_TRACE(s);
        TSheet *was = whole.Workbook()->Sheets()->GetSheet(s);
        EXPECT_EQ(sheets->GetSheet(s)->Visibility(), was->Visibility());
        TCells *cells = sheets->GetSheet(s)->Cells();
        EXPECT_EQ(cells->Count(), was->Cells()->Count() - (s == lostFrom ? 1 : 0));
        was->Cells()->ForEachStoredCell([&](const TCell &before) {
            const TCell *cell = cells->FindCell(before.Row(), before.Col());
            if (s == lostFrom && before.Row() == 0 && before.Col() == 0)
                EXPECT_EQ(cell, nullptr);
            else if (cell == nullptr)
                ADD_FAILURE() << "no cell at " << before.Row() << "," << before.Col();
            else
                EXPECT_EQ(cell->Value(), before.Value());
        });
    }
}

// Sheets found away from where their BOUNDSHEET records put them, in
// damaged copies of a workbook of ours: every cell comes back, and the
// owner is told once, truly, of the sheet that moved and how, and of no
// other. The globals longer than the offsets say (a record of them
// written twice): the first sheet's offset lies inside them, and it is the
// substream after them. The first sheet's offset past the end of the
// stream: it is the substream after the globals. A cell record lost from
// the first sheet, the last sheet's offset set right and the second's
// not: only the second moved, and nothing said of a record left out. The
// second sheet's offset alone wrong, nothing lost: the sheet before it
// is shorter than the offsets say, and no more. A sheet named with a line
// break is shown escaped.
TEST(ReaderTest, SheetsFoundAwayFromTheirOffsetsKeepEveryCellAndAreToldTruly)
{
    const QByteArray stream = xlstest::WorkbookStream(threeSheets());
    qint64 window1 = -1, window1Size = 0;
    std::vector<qint64> boundSheets, bofs;  // record offsets
    for (const xlstest::TRecord &r : xlstest::Records(stream)) {
        if (r.Num == 0x003D && window1 < 0) {
            window1 = r.Offset;
            window1Size = 4 + r.Body.size();
        }
        if (r.Num == 0x0085)
            boundSheets.push_back(r.Offset);
        if (r.Num == 0x0809 && r.Offset > 0)
            bofs.push_back(r.Offset);
    }
    ASSERT_GT(window1, 0);
    ASSERT_EQ(boundSheets.size(), 3u);
    ASSERT_EQ(bofs.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        ASSERT_EQ(xlstest::DWord(stream, boundSheets[i] + 4), quint32(bofs[i]));
    const auto setOffset = [&](QByteArray &s, int sheet, quint32 offset) {
        LeBytes::TLeWriter(s).U32At(boundSheets[size_t(sheet)] + 4, offset);
    };
    // First's first cell record (A1, a NUMBER of 18 bytes).
    qint64 firstCell = -1;
    for (const xlstest::TRecord &r : xlstest::Records(stream))
        if (r.Num == 0x0203 && r.Offset > bofs[0] && firstCell < 0)
            firstCell = r.Offset;
    ASSERT_GT(firstCell, 0);
    ASSERT_EQ(xlstest::DWord(stream, firstCell + 4), 0u);
    const qint64 cellSize = 18;

    XLSFile::TXLSFile whole;
    openBytes(whole, compoundFile(stream));
    struct TCase {
        const char *what;
        QByteArray damaged;
        int lostFrom;
        QString told;
    };
    std::vector<TCase> cases;
    {
        QByteArray s = stream.left(window1 + window1Size) + stream.mid(window1, window1Size) +
                       stream.mid(window1 + window1Size);
        cases.push_back({"globals longer", s, -1,
                         QStringLiteral("sheet \"First\" begins at offset %1, %2 bytes after offset %3 where its "
                                        "BOUNDSHEET record puts it: the globals, stored before it, are %2 bytes "
                                        "longer than the BOUNDSHEET records say")
                             .arg(QString::number(bofs[0] + window1Size), QString::number(window1Size),
                                  QString::number(bofs[0]))});
    }
    {
        QByteArray s = stream;
        setOffset(s, 0, quint32(bofs[0] + 0x40000000));
        cases.push_back({"first offset past the end", s, -1,
                         QStringLiteral("sheet \"First\" begins at offset %1, the first substream after the "
                                        "globals; its BOUNDSHEET record puts it at offset %2, past the end of the "
                                        "stream (%3 bytes)")
                             .arg(QString::number(bofs[0]), QString::number(bofs[0] + 0x40000000),
                                  QString::number(stream.size()))});
    }
    {
        QByteArray s = stream.left(firstCell) + stream.mid(firstCell + cellSize);
        setOffset(s, 2, quint32(bofs[2] - cellSize));
        cases.push_back({"a cell lost, the last offset set right", s, 0,
                         QStringLiteral("sheet \"VeryHid\" begins at offset %1, 18 bytes before offset %2 where "
                                        "its BOUNDSHEET record puts it: the records of sheet \"First\", stored "
                                        "before it, are 18 bytes shorter than the BOUNDSHEET records say")
                             .arg(QString::number(bofs[1] - cellSize), QString::number(bofs[1]))});
    }
    {
        QByteArray s = stream;
        setOffset(s, 1, quint32(bofs[1] + 53));
        // First's name with a line break: shown escaped.
        const qint64 name = boundSheets[0] + 4 + 8;
        ASSERT_EQ(quint8(s[name - 1]), 1);  // UTF-16 characters
        ASSERT_EQ(s.mid(name, 10), QByteArray("F\0i\0r\0s\0t\0", 10));
        s[name + 4] = '\n';
        cases.push_back({"an offset wrong, nothing lost", s, -1,
                         QStringLiteral("sheet \"VeryHid\" begins at offset %1, 53 bytes before offset %2 where "
                                        "its BOUNDSHEET record puts it: the records of sheet \"Fi\\nst\", stored "
                                        "before it, are 53 bytes shorter than the BOUNDSHEET records say")
                             .arg(QString::number(bofs[1]), QString::number(bofs[1] + 53))});
    }
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        XLSFile::TXLSFile f;
        QStringList told;
        try {
            told = openTelling(f, compoundFile(c.damaged));
        } catch (const EXLSError &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        expectCellsOf(f, whole, c.lostFrom);
        EXPECT_EQ(told.join(QStringLiteral("\n--\n")).toStdString(),
                  QString(QStringLiteral("Read from the workbook otherwise than its records say, and kept:\n") +
                          c.told)
                      .toStdString());
    }
}

// Names from a damaged file are shown escaped in what the owner is told,
// so that none breaks the message into lines of its own: a sheet named
// "Da\ra", two names of it made "Alpha" (the second left out: the sheet
// has it already) and a name made "Ga\nma" (left out: no name holds a
// line break).
TEST(ReaderTest, NamesFromADamagedFileAreShownEscaped)
{
    XLSFile::TXLSFile f;
    TSheet *data = f.Workbook()->Sheets()->GetSheet(0);
    data->SetName(QStringLiteral("Data"));
    for (int r = 0; r < 3; ++r)
        data->Cells()->GetCell(r, 0)->SetValue(r + 1);
    for (const char *name : {"Alpha", "Alphb", "Gamma"}) {
        TRange *range = data->Ranges()->Add();
        range->AddRect(0, 2, 0, 0);
        range->SetLocal(true);
        range->SetName(QLatin1String(name));
    }
    QByteArray stream = xlstest::WorkbookStream(saveBytes(f));
    const auto replace = [&](const QByteArray &from, const QByteArray &to) {
        ASSERT_EQ(stream.count(from), 1) << from.toStdString();
        stream.replace(from, to);
    };
    const auto utf16 = [](const char *text) {
        return QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(text).utf16()),
                          qsizetype(2 * qstrlen(text)));
    };
    replace(QByteArray("\x04\x01", 2) + utf16("Data"), QByteArray("\x04\x01", 2) + utf16("Da\ra"));
    replace(utf16("Alphb"), utf16("Alpha"));
    replace(utf16("Gamma"), utf16("Ga\nma"));
    XLSFile::TXLSFile g;
    QStringList told;
    ASSERT_NO_THROW(told = openTelling(g, compoundFile(stream)));
    ASSERT_EQ(told.size(), 1);
    const QStringList lines = told[0].split(u'\n');
    ASSERT_EQ(lines.size(), 3) << told[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("NAME Alpha: the sheet \"Da\\ra\" has this name already"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("NAME Ga\\nma: "))) << lines[2].toStdString();
    EXPECT_EQ(g.Workbook()->Sheets()->GetSheet(0)->Name(), QStringLiteral("Da\ra"));
}

// LibreOffice writes a link it was given no address for as an HLINK
// record with its shown text alone ("rel" over A1 here, its record as
// LibreOffice writes it), which no cell link can hold: a save leaves it
// out, and opening the workbook names it among what a save leaves out.
// The link beside it (A2) is kept.
TEST(ReaderTest, ALinkWithoutATargetIsNamedAmongWhatASaveLeavesOut)
{
    XLSFile::TXLSFile f;
    TSheet *links = f.Workbook()->Sheets()->GetSheet(0);
    links->SetName(QStringLiteral("Links"));
    links->Cells()->GetCell(0, 0)->SetValue(QStringLiteral("rel"));
    links->Cells()->GetCell(1, 0)->SetValue(QStringLiteral("site"));
    links->Cells()->GetCell(1, 0)->SetHyperlink(QStringLiteral("http://example.com/"));
    QByteArray stream = xlstest::WorkbookStream(saveBytes(f));
    qint64 link = -1;
    for (const xlstest::TRecord &r : xlstest::Records(stream))
        if (r.Num == 0x01B8)
            link = r.Offset;
    ASSERT_GT(link, 0);
    stream.insert(link, record(0x01B8, QByteArray::fromHex("0000000000000000d0c9ea79f9bace118c8200aa004ba90b"
                                                           "020000001400000004000000720065006c000000")));
    XLSFile::TXLSFile g;
    QStringList told;
    ASSERT_NO_THROW(told = openTelling(g, compoundFile(stream)));
    EXPECT_EQ(told.join(QStringLiteral("\n--\n")).toStdString(),
              "The workbook holds what this library does not keep; a save leaves it out:\n"
              "sheet \"Links\": 1 link without a target (its shown text alone)");
    TCells *cells = g.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(cells->GetCell(0, 0)->Value().toString(), QStringLiteral("rel"));
    EXPECT_TRUE(cells->GetCell(0, 0)->Hyperlink().isEmpty());
    EXPECT_EQ(cells->GetCell(1, 0)->Hyperlink(), QStringLiteral("http://example.com/"));
}

// A sheet stored before those read already is read where its BOUNDSHEET
// record puts it, but going on in order the reading never goes over what
// it has read again. Here the offsets of S0 and S2 name two substreams
// hidden in the body of one record, and those of S1 and S3 name no BOF:
// S1 takes the one substream after that record, and S3 is not given it
// again (as it was: a hostile file so had a long run of records read once
// per sheet). The stream holds fewer substreams than sheets, and the
// workbook is refused naming S3.
TEST(ReaderTest, TheReadingGoesOverWhatItHasReadOnlyOnce)
{
    QByteArray stream = bof(5) + standardXFs();
    for (int i = 0; i < 4; ++i)
        stream += boundSheet("S" + QByteArray::number(i));
    stream += eof();
    // A BOF, an EOF and the head of a record whose body runs over the next
    // 32 - 28 + rest bytes: 32 bytes apart, each reaches the record's end.
    const auto hidden = [](quint16 rest) -> QByteArray {
        return bof(0x10) + eof() + TBody().w(0x0896).w(rest).b;
    };
    const qint64 holder = stream.size();
    stream += record(0x0896, hidden(36) + QByteArray(4, 0) + hidden(4) + QByteArray(4, 0));
    const qint64 nowhere = stream.size();
    stream += record(0x0896, {}) + record(0x0896, {}) + bof(0x10) + number(0, 0, 0, 1) + eof();
    const qint64 offsets[] = {holder + 4, nowhere, holder + 36, nowhere};
    int sheet = 0;
    for (const xlstest::TRecord &r : xlstest::Records(stream))
        if (r.Num == 0x0085)
            LeBytes::TLeWriter(stream).U32At(r.Offset + 4, quint32(offsets[sheet++]));
    ASSERT_EQ(sheet, 4);
    XLSFile::TXLSFile f;
    try {
        openBytes(f, compoundFile(stream));
        ADD_FAILURE() << "opened; S3 holds "
                      << f.Workbook()->Sheets()->GetSheet(3)->Cells()->Count() << " cell(s)";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INVALIDRECORD);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"S3\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(f.Workbook()->Sheets()->Count(), 0);
}

TEST(ReaderTest, MutatedFilesNeverCrash)
{
    XLSFile::TXLSFile f;
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    for (int r = 0; r < 30; ++r) {
        s->Cells()->GetCell(quint16(r), 0)->SetValue(r * 1.5);
        s->Cells()->GetCell(quint16(r), 1)->SetValue(QStringLiteral("text %1 ü").arg(r));
    }
    s->Cells()->GetCell(0, 2)->SetFormula(QStringLiteral("SUM(A1:A30)*2"));
    s->Cells()->GetCell(1, 2)->SetHyperlink(QStringLiteral("https://example.org/"));
    s->CellComments()->GetComment(2, 2)->Assign(QStringLiteral("note"), QStringLiteral("me"),
                                                QByteArray(), false);
    s->Ranges()->AddFromA1Ref(QStringLiteral("D1:E2"))->MergeCells();
    const QByteArray valid = saveBytes(f);

    // Deterministic mutations: single bytes set to edge values, and runs of
    // bytes overwritten, over the whole file.
    quint32 seed = 12345;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    int opened = 0, refused = 0;
    for (int i = 0; i < 600; ++i) {
        QByteArray mutated = valid;
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(next() % quint32(mutated.size()));
            static const char values[] = {'\0', '\x01', '\x7F', '\x80', '\xFF'};
            mutated[at] = (next() % 2) ? values[next() % 5] : char(next());
        }
        XLSFile::TXLSFile r;
        try {
            openBytes(r, mutated);
            ++opened;
        } catch (const EXLSError &) {
            ++refused;
        }
    }
    EXPECT_EQ(opened + refused, 600);
    EXPECT_GT(opened, 0);
}

// Colour indexes 0 to 7 of a file (xlwt writes them) are the fixed colours
// black, white, red, green, blue, yellow, magenta and cyan, which entries
// 8 to 15 of the palette repeat: red text on a green fill stays so.
TEST(ReaderTest, ColoursZeroToSevenAreTheFixedColours)
{
    XLSFile::TXLSFile src;
    const TCellRef cell = src.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0);
    cell->SetValue(QStringLiteral("red on green"));
    cell->SetFontColorIndex(3);  // file index 10, red
    cell->SetFillPattern(XLSFormat::xlPatternSolid);
    cell->SetFillPatternFGColorIndex(4);  // file index 11, green
    QByteArray stream = xlstest::WorkbookStream(saveBytes(src));
    int fonts = 0, fills = 0;
    for (const xlstest::TRecord &r : xlstest::Records(stream)) {
        LeBytes::TLeWriter w(stream);
        if (r.Num == 0x0031 && xlstest::Word(r.Body, 4) == 10) {
            w.U16At(r.Offset + 4 + 4, 2);
            ++fonts;
        }
        // The fill's two colours, 7 bits each.
        const quint16 fill = r.Num == 0x00E0 ? xlstest::Word(r.Body, 18) : 0;
        for (int shift : {0, 7})
            if (r.Num == 0x00E0 && ((fill >> shift) & 0x7F) == 11) {
                w.U16At(r.Offset + 4 + 18, quint16((fill & ~(0x7F << shift)) | (3 << shift)));
                ++fills;
            }
    }
    ASSERT_EQ(fonts, 1);
    ASSERT_EQ(fills, 1);
    XLSFile::TXLSFile f;
    openBytes(f, compoundFile(stream));
    const TCell *read = f.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(0, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FontColorIndex(), 3);
    EXPECT_EQ(read->FillPatternFGColorIndex(), 4);
    EXPECT_EQ(read->FontColorRGB(), cell->FontColorRGB());
    EXPECT_EQ(read->FillPatternFGColorRGB(), cell->FillPatternFGColorRGB());
}

// A NUMBER or RK holding no number (NaN, an infinity) makes no cell, as an
// error value does not, and the read says so: no later save can drop it
// unsaid.
TEST(ReaderTest, ANumberThatIsNoNumberIsLeftOutAndTold)
{
    const QByteArray sheet = number(0, 0, 0, 1) +
                             record(0x0203, TBody().w(1).w(0).w(0).f(std::numeric_limits<double>::quiet_NaN()).b) +
                             record(0x027E, TBody().w(2).w(0).w(0).d(0x7FF00000).b) +  // +infinity
                             number(3, 0, 0, 4);
    XLSFile::TXLSFile f;
    QString told;
    f.OnMessage = [&](const QString &text, const QString &, unsigned) {
        told += text;
        return 0;
    };
    openBytes(f, compoundFile(workbookStream(standardXFs(), {sheet})));
    TCells *cells = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    EXPECT_EQ(cells->Count(), 2);
    EXPECT_EQ(cells->FindCell(1, 0), nullptr);
    EXPECT_EQ(cells->FindCell(2, 0), nullptr);
    EXPECT_TRUE(told.contains(QStringLiteral("NUMBER (0x0203)"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("row 2, column 1"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("row 3, column 1"))) << told.toStdString();
}

// A length of 0xFFFF runs past the end of the stream: the message names the
// record's own offset.
TEST(ReaderTest, ALengthPastTheStreamIsToldAtItsOwnOffset)
{
    QFile in(QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet/libreoffice-whole-row.xls")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray stream = xlstest::WorkbookStream(in.readAll());
    qint64 at = -1;
    int bofs = 0;
    for (const xlstest::TRecord &r : xlstest::Records(stream)) {
        bofs += r.Num == 0x0809;
        if (bofs == 2 && r.Num == 0x0006) {
            at = r.Offset;
            break;
        }
    }
    ASSERT_GE(at, 0);
    LeBytes::TLeWriter(stream).U16At(at + 2, 0xFFFF);
    XLSFile::TXLSFile f;
    QString told;
    f.OnMessage = [&](const QString &text, const QString &, unsigned) {
        told += text;
        return 0;
    };
    ASSERT_NO_THROW(openBytes(f, compoundFile(stream)));
    EXPECT_TRUE(told.contains(QStringLiteral("at offset %1:").arg(at))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("offset -"))) << told.toStdString();
}

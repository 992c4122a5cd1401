// The workbook writer: record layout of the saved stream, shared strings
// over CONTINUE records, cell values, and an independent reader (xlrd with
// formatting) and container checker (olefile, defects fatal) judging it.

#include "XLSFile.h"
#include "XLSProtect.h"
#include "XLSWorkbook.h"
#include "XLSWriter.h"

#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <limits>

using namespace XLSWorkbook;
using xlstest::TRecord;

namespace {

// Record numbers of the records these tests look for, compared against TRecord::Num.
enum : quint16 {
    rnBOF = 0x0809, rnEOF = 0x000A, rnXF = 0x00E0, rnSTYLE = 0x0293, rnFONT = 0x0031,
    rnBOUNDSHEET = 0x0085, rnDIMENSIONS = 0x0200, rnNUMBER = 0x0203, rnLABELSST = 0x00FD,
    rnSST = 0x00FC, rnCONTINUE = 0x003C, rnFORMULA = 0x0006, rnSTRING = 0x0207,
    rnBOOLERR = 0x0205, rnMERGEDCELLS = 0x00E5, rnSCL = 0x00A0, rnFILEPASS = 0x002F,
    rnHPAGEBREAKS = 0x001B, rnVPAGEBREAKS = 0x001A, rnPANE = 0x0041, rnHLINK = 0x01B8,
};

// saveToBytes writes the whole saved file into memory through a QBuffer, with no file on disk.
QByteArray saveToBytes(XLSFile::TXLSFile &f)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    f.SaveToStream(&buf);
    return bytes;
}

// recordsOf saves the file, takes the workbook stream out of the saved bytes, and splits it into
// records in stream order, using the xlstest helpers.
std::vector<TRecord> recordsOf(XLSFile::TXLSFile &f)
{
    return xlstest::Records(xlstest::WorkbookStream(saveToBytes(f)));
}

// only keeps stream order, so index 0 is the first record of that number in the stream.
std::vector<TRecord> only(const std::vector<TRecord> &recs, quint16 num)
{
    std::vector<TRecord> out;
    for (const TRecord &r : recs)
        if (r.Num == num)
            out.push_back(r);
    return out;
}

TSheet *firstSheet(XLSFile::TXLSFile &f)
{
    return f.Workbook()->Sheets()->GetSheet(0);
}

// scratch places output files in the qvtest scratch directory.
QString scratch(const QString &name)
{
    return QDir(qvtest::scratchDir()).filePath(name);
}

}  // namespace

TEST(WriterTest, FreshWorkbookLayout)
{
    XLSFile::TXLSFile f;
    const QByteArray stream = xlstest::WorkbookStream(saveToBytes(f));
    EXPECT_EQ(stream.size() % 512, 0);
    const auto recs = xlstest::Records(stream);
    EXPECT_EQ(only(recs, rnXF).size(), 21u) << "21 fixed formats; no cell uses the table's";
    EXPECT_EQ(only(recs, rnSTYLE).size(), 6u);
    EXPECT_EQ(only(recs, rnDIMENSIONS).size(), 0u);

    // This counts FONT records up to the first XF record. The loop stops there, so fonts written
    // later do not count.
    qint64 fontsBeforeXF = 0;
    for (const TRecord &r : recs) {
        if (r.Num == rnXF)
            break;
        fontsBeforeXF += r.Num == rnFONT;
    }
    EXPECT_GE(fontsBeforeXF, 4);

    const auto bofs = only(recs, rnBOF);
    const auto sheets = only(recs, rnBOUNDSHEET);
    ASSERT_EQ(bofs.size(), 2u);
    ASSERT_EQ(sheets.size(), 1u);
    // The first BOF opens the workbook globals and the second opens the sheet. BOUNDSHEET's first
    // four bytes must hold that second BOF's offset in the stream.
    EXPECT_EQ(xlstest::DWord(sheets[0].Body, 0), quint32(bofs[1].Offset));
    EXPECT_EQ(XLSBase::BytesToWide(sheets[0].Body.mid(8)), QStringLiteral("Sheet1"));
}

TEST(WriterTest, CellAndSheetRecords)
{
    XLSFile::TXLSFile f;
    TSheet *s = firstSheet(f);
    // The name is MaxSheetName copies of U+0416, none of them 8-bit. So the BOUNDSHEET body is 6
    // bytes, plus a 2-byte header, plus 2 bytes per character.
    s->SetName(QString(XLSWorkbook::MaxSheetName, QChar(0x0416)));
    TCells *c = s->Cells();
    // 1 March 1900 is serial 61, the only NUMBER record expected.
    c->GetCell(0, 0)->SetValue(QDate(1900, 3, 1));
    // NaN and negative infinity get no NUMBER record; they must come out as BOOLERR records.
    c->GetCell(0, 1)->SetValue(std::numeric_limits<double>::quiet_NaN());
    c->GetCell(0, 2)->SetValue(-std::numeric_limits<double>::infinity());
    TCellRef withText = c->GetCell(1, 0);
    // A string constant outside the ANSI code page keeps its character.
    withText->SetFormula(QStringLiteral("\"\u0416\""));
    withText->SetValue(QStringLiteral("\u0416"));
    c->GetCell(1, 1)->SetFormula("1+1");
    TCellRef longText = c->GetCell(1, 2);
    longText->SetFormula("A1");
    longText->SetValue(QString(6000, QChar(0x4E2D)));
    for (int i = 0; i < 1500; ++i)
        s->Ranges()->AddFromA1Ref(QStringLiteral("A%1:B%1").arg(i + 10))->MergeCells();
    s->WindowOptions.ZoomPercent = 150;
    // Breaks per direction: sorted, once each, none before the first row
    // or column.
    for (auto [row, col] : {std::pair{20, 7}, {5, 0}, {20, 3}, {0, 2}})
        s->PageBreaks().Add(quint16(row), quint8(col));
    s->Freeze(1, 0);

    const auto recs = recordsOf(f);
    EXPECT_EQ(only(recs, rnBOUNDSHEET)[0].Body.size(), 6 + 2 + 2 * XLSWorkbook::MaxSheetName);

    std::vector<double> numbers;
    for (const TRecord &r : only(recs, rnNUMBER)) {
        double d;
        // The double sits in body bytes 6 to 13. The two words are joined little-endian and copied
        // bit for bit into d.
        const quint64 bits = quint64(xlstest::DWord(r.Body, 6)) | quint64(xlstest::DWord(r.Body, 10)) << 32;
        std::memcpy(&d, &bits, 8);
        numbers.push_back(d);
    }
    EXPECT_EQ(numbers, std::vector<double>{61});
    const auto errors = only(recs, rnBOOLERR);
    ASSERT_EQ(errors.size(), 2u) << "NaN and infinity become error cells";
    for (const TRecord &r : errors)
        EXPECT_EQ(r.Body[7], 1);

    // Formula results: a text is followed by STRING, an empty one is not;
    // a long text continues with a flag byte.
    int strings = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].Num != rnFORMULA)
            continue;
        const TRecord &next = recs[i + 1];
        const quint16 col = xlstest::Word(recs[i].Body, 2);
        // Column 1 holds 1+1 with no text result, so no STRING record follows it.
        if (col == 1) {
            EXPECT_EQ(quint8(recs[i].Body[6]), 3);
            EXPECT_NE(next.Num, rnSTRING);
        } else {
            ASSERT_EQ(next.Num, rnSTRING);
            ++strings;
            if (col == 0) {
                EXPECT_EQ(xlstest::Word(next.Body, 0), 1);
                // tStr, one unit, wide flag, U+0416
                EXPECT_TRUE(recs[i].Body.contains(QByteArray("\x17\x01\x01\x16\x04", 5)));
            } else {
                // 6000 wide characters take 12000 bytes. The STRING body carries part of them
                // after its 3-byte header and the CONTINUE carries the rest after its 1-byte flag;
                // the two parts must add up to exactly 12000.
                EXPECT_EQ(xlstest::Word(next.Body, 0), 6000);
                ASSERT_EQ(recs[i + 2].Num, rnCONTINUE);
                EXPECT_EQ(recs[i + 2].Body[0], 1);
                EXPECT_EQ((next.Body.size() - 3) + (recs[i + 2].Body.size() - 1), 12000);
            }
        }
    }
    EXPECT_EQ(strings, 2);

    const auto merged = only(recs, rnMERGEDCELLS);
    ASSERT_EQ(merged.size(), 2u);
    // The 1500 merged areas are split 1024 and 476 over two MERGEDCELLS records.
    EXPECT_EQ(xlstest::Word(merged[0].Body, 0), 1024);
    EXPECT_EQ(xlstest::Word(merged[1].Body, 0), 476);
    ASSERT_EQ(only(recs, rnSCL).size(), 1u);
    EXPECT_EQ(xlstest::Word(only(recs, rnSCL)[0].Body, 0), 150);
    // breaksOf returns an empty list unless exactly one record of that number exists, so a missing
    // or doubled record fails the comparison. Each break takes 6 bytes after a 2-byte count.
    auto breaksOf = [&](quint16 num) {
        const auto found = only(recs, num);
        std::vector<int> at;
        if (found.size() != 1)
            return at;
        const QByteArray &b = found[0].Body;
        for (int i = 0; i < xlstest::Word(b, 0); ++i)
            at.push_back(xlstest::Word(b, 2 + 6 * i));
        EXPECT_EQ(b.size(), 2 + 6 * qsizetype(at.size()));
        return at;
    };
    // Rows 20, 5, 20 and 0 give 5 and 20: the list is sorted, the duplicate is dropped and row 0
    // is dropped. Columns 7, 0, 3 and 2 give 2, 3 and 7.
    EXPECT_EQ(breaksOf(rnHPAGEBREAKS), (std::vector<int>{5, 20}));
    EXPECT_EQ(breaksOf(rnVPAGEBREAKS), (std::vector<int>{2, 3, 7}));
    ASSERT_EQ(only(recs, rnPANE).size(), 1u);
    EXPECT_EQ(xlstest::Word(only(recs, rnPANE)[0].Body, 8), 2);

    // Back at 100 percent, the SCL record is left out altogether.
    s->WindowOptions.ZoomPercent = 100;
    EXPECT_TRUE(only(recordsOf(f), rnSCL).empty());
}

TEST(WriterTest, ProtectionRecords)
{
    enum : quint16 { rnPROTECT = 0x0012, rnPASSWORD = 0x0013, rnWINDOWPROTECT = 0x0019,
                     rnFEATHEADR = 0x0867 };
    // numbers lists the four protection record numbers found within [from, to), in stream order,
    // and ignores all other records.
    auto numbers = [](const std::vector<TRecord> &recs, qsizetype from, qsizetype to) {
        std::vector<quint16> out;
        for (qsizetype i = from; i < to; ++i)
            if (recs[i].Num == rnPROTECT || recs[i].Num == rnPASSWORD ||
                recs[i].Num == rnWINDOWPROTECT || recs[i].Num == rnFEATHEADR)
                out.push_back(recs[i].Num);
        return out;
    };
    XLSFile::TXLSFile f;
    auto recs = recordsOf(f);
    // The search starts after the first record so that it finds the sheet's BOF, not the globals'
    // own. Everything before that BOF belongs to the globals.
    const qsizetype sheetStart = std::find_if(recs.begin() + 1, recs.end(), [](const TRecord &r) {
        return r.Num == rnBOF;
    }) - recs.begin();
    // An unprotected workbook still writes WINDOWPROTECT and PROTECT in its globals, with PROTECT
    // set to 0. The sheet writes none of the four records.
    EXPECT_EQ(numbers(recs, 0, sheetStart), (std::vector<quint16>{rnWINDOWPROTECT, rnPROTECT}));
    EXPECT_EQ(xlstest::Word(only(recs, rnPROTECT)[0].Body, 0), 0);
    EXPECT_TRUE(numbers(recs, sheetStart, qsizetype(recs.size())).empty());

    f.Workbook()->Protect("book");
    firstSheet(f)->ProtectWithMode("sheet", 0x1234);
    recs = recordsOf(f);
    // After protecting, two PASSWORD records appear, the workbook's first and the sheet's second.
    // Each holds the verifier of its own password.
    const auto passwords = only(recs, rnPASSWORD);
    ASSERT_EQ(passwords.size(), 2u);
    EXPECT_EQ(xlstest::Word(passwords[0].Body, 0), XLSProtect::LegacyPasswordVerifier("book"));
    EXPECT_EQ(xlstest::Word(passwords[1].Body, 0), XLSProtect::LegacyPasswordVerifier("sheet"));
    EXPECT_EQ(xlstest::Word(only(recs, rnPROTECT)[0].Body, 0), 1);
    const auto feature = only(recs, rnFEATHEADR);
    ASSERT_EQ(feature.size(), 1u);
    ASSERT_EQ(feature[0].Body.size(), 23);
    // The FEATHEADR body is 23 bytes and carries the mode passed to ProtectWithMode at byte 19.
    EXPECT_EQ(xlstest::Word(feature[0].Body, 19), 0x1234) << "the protection mode";
    EXPECT_TRUE(only(recs, rnFILEPASS).empty()) << "a stream is never encrypted by default";
}

TEST(WriterTest, PictureAnchorsFollowRowAndColumnSizes)
{
    XLSFile::TXLSFile f;
    TSheet *s = firstSheet(f);
    QImage img(100, 40, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // Row 2 is hidden and column 2 is narrowed to 32 pixels, so the anchor of a picture that
    // crosses them shows both sizes.
    s->Rows()->GetRow(2)->SetHidden(true);
    s->Columns()->GetColumn(2)->SetWidthPx(32);
    s->Images()->AddFromStreamPx(TEasyStream(png), 0, 0, 1, 1, 10, 5);
    s->Images()->AddStretchFromStream(TEasyStream(png), 0, 0, 4, 6, 5, 8);

    std::vector<std::vector<int>> anchors;
    for (const TRecord &r : recordsOf(f)) {
        if (r.Num != 0x00EC)
            continue;
        // The eight anchor words are read starting 10 bytes past this marker. Records without the
        // marker are skipped.
        const qint64 at = r.Body.indexOf(QByteArray("\x00\x00\x10\xF0\x12\x00\x00\x00", 8));
        if (at < 0)
            continue;
        std::vector<int> a;
        for (int i = 0; i < 8; ++i)
            a.push_back(xlstest::Word(r.Body, at + 10 + 2 * i));
        anchors.push_back(a);
    }
    // Column, offset in 1/1024, row, offset in 1/256, for both corners. The
    // first picture is 100 by 40 pixels from 10 and 5 pixels into B2: the
    // hidden row 3 takes no room, the narrow column C only 32 pixels. The
    // second fills E7:F9 and ends where G10 begins.
    const std::vector<std::vector<int>> expected = {
        {1, 160, 1, 75, 3, 224, 4, 166},
        {4, 0, 6, 0, 6, 0, 9, 0},
    };
    // The first picture worked through: its left edge is 10 of column B's 64 pixels, so 10/64 of
    // 1024 = 160. The right edge, 110 pixels from B's start, passes B (64) and C (32) and ends 14
    // into D, so 224. The bottom edge, 45 pixels below row 2's top, passes row 2 (17), the hidden
    // row 3 (0) and row 4 (17), ending 11 into row 5: 11/17 of 256, rounded to 166.
    EXPECT_EQ(anchors, expected);
}

// Serial 60 is never produced: 28 February 1900 is 59 and 1 March is 61. The time part is a
// fraction of a day, so 18:00 adds 0.75.
TEST(WriterTest, DateSerials)
{
    const struct {
        QVariant date;
        double serial;
    } dates[] = {
        {QDate(1900, 1, 1), 1},
        {QDate(1900, 2, 28), 59},
        {QDate(1900, 3, 1), 61},
        {QDateTime(QDate(2020, 5, 17), QTime(18, 0)), 43968.75},
    };
    for (const auto &d : dates)
        EXPECT_DOUBLE_EQ(XLSWriter::DateToSerial(d.date), d.serial) << d.date.toString().toStdString();
}

TEST(WriterTest, SharedStringsAreSharedAndCutAtCharacters)
{
    XLSFile::TXLSFile f;
    TCells *c = firstSheet(f)->Cells();
    c->GetCell(0, 0)->SetValue(QStringLiteral("abc"));
    c->GetCell(1, 0)->SetValue(QStringLiteral("abc"));
    auto sst = only(recordsOf(f), rnSST);
    ASSERT_EQ(sst.size(), 1u);
    // Two cells with the same text make one entry, and both counts in the SST header are 1.
    EXPECT_EQ(xlstest::DWord(sst[0].Body, 0), 1u);
    EXPECT_EQ(xlstest::DWord(sst[0].Body, 4), 1u);
    // A rich format makes the second cell's text a separate entry, so the second count becomes 2.
    c->GetCell(1, 0)->SetRichFormat("1-1(style:b;);");
    EXPECT_EQ(xlstest::DWord(only(recordsOf(f), rnSST)[0].Body, 4), 2u);

    // A wide text over the record limit: the first record holds whole
    // characters, the CONTINUE starts with the flag byte.
    XLSFile::TXLSFile g;
    // 5000 characters of U+05D0 take 2 bytes each, 10000 bytes in all. After 8 count bytes and a
    // 3-byte header, 8213 bytes would fit, an odd number. So only 4106 characters (8212 bytes) go
    // in the SST, and the remaining 10000 - 8212 bytes follow the CONTINUE's flag byte.
    firstSheet(g)->Cells()->GetCell(0, 0)->SetValue(QString(5000, QChar(0x05D0)));
    const auto recs = recordsOf(g);
    auto it = std::find_if(recs.begin(), recs.end(), [](const TRecord &r) { return r.Num == rnSST; });
    ASSERT_NE(it, recs.end());
    EXPECT_EQ(it->Body.size(), 8223) << "8 counts, 3 header bytes, 4106 whole characters";
    ASSERT_EQ((it + 1)->Num, rnCONTINUE);
    EXPECT_EQ((it + 1)->Body[0], 1);
    EXPECT_EQ((it + 1)->Body.size(), 1 + 10000 - 8212);

    // Two bytes left after a text: the next entry's header starts the
    // CONTINUE, with no flag byte before it.
    XLSFile::TXLSFile h;
    TCells *hc = firstSheet(h)->Cells();
    // 8211 8-bit bytes after the 8 count bytes and a 3-byte header fill 8222 bytes, two short of
    // the limit seen above. The 3-byte header of "abc" cannot fit, so it opens the CONTINUE.
    hc->GetCell(0, 0)->SetValue(QByteArray(8211, 'x'));
    hc->GetCell(1, 0)->SetValue(QByteArray("abc"));
    const auto hr = recordsOf(h);
    auto sstAt = std::find_if(hr.begin(), hr.end(), [](const TRecord &r) { return r.Num == rnSST; });
    ASSERT_NE(sstAt, hr.end());
    EXPECT_EQ(sstAt->Body.size(), 8222);
    ASSERT_EQ((sstAt + 1)->Num, rnCONTINUE);
    EXPECT_EQ((sstAt + 1)->Body, QByteArray("\x03\x00\x00" "abc", 6));
}

TEST(WriterTest, XlrdReadsValuesAndFormats)
{
    // The test stops here when requireJudge reports that either Python judge is unavailable.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonOlefile));
    XLSFile::TXLSFile f;
    TWorkbook *wb = f.Workbook();
    TSheet *s = firstSheet(f);
    TCells *c = s->Cells();
    const QStringList texts = {QStringLiteral("café"), QStringLiteral("Ελληνικά"),
                               QStringLiteral("العربية"), QStringLiteral("中文字符"),
                               QString(300, QLatin1Char('z'))};
    for (int i = 0; i < texts.size(); ++i)
        c->GetCell(quint16(i), 0)->SetValue(texts[i]);
    // Enough distinct texts to spread the table over CONTINUE records.
    for (int i = 0; i < 3000; ++i)
        c->GetCell(quint16(10 + i), 5)->SetValue(QStringLiteral("τ%1").arg(i).repeated(1 + i % 7));
    c->GetCell(0, 1)->SetValue(2.5);
    c->GetCell(1, 1)->SetValue(true);
    // xlrd reads 30 June 2021 back as the serial 44377.
    c->GetCell(2, 1)->SetValue(QDate(2021, 6, 30));
    TCellRef styled = c->GetCell(3, 1);
    styled->SetValue(12.3456);
    styled->SetFontBold(true);
    styled->SetFontItalic(true);
    styled->SetFontHeight(14);
    styled->SetFontName(QStringLiteral("Courier New"));
    styled->SetFontColorIndex(3);
    styled->SetFillPattern(XLSFormat::xlPatternSolid);
    styled->SetFillPatternBGColorIndex(6);
    styled->SetBorderStyle(XLSFormat::xlBorderTop, XLSFormat::bsThick);
    styled->SetBorderColorIndex(XLSFormat::xlBorderTop, 2);
    // AddFormat returns the new format string's index, and the cell takes that index as its
    // format.
    styled->SetFormatStringIndex(int(wb->FormatStrings()->AddFormat(QStringLiteral("0.000"))));
    s->Columns()->GetColumn(0)->SetWidth(20);
    s->Rows()->GetRow(4)->SetHidden(true);
    s->GroupColumns(2, 2);
    s->Columns()->GetColumn(3)->SetHidden(true);
    s->GroupRows(7, 8);
    s->Rows()->GetRow(8)->SetHeight(30);
    s->Ranges()->AddFromA1Ref(QStringLiteral("D1:E2"))->MergeCells();
    s->Ranges()->AddFromA1Ref(QStringLiteral("B1:B3"))->SetName(QStringLiteral("Numbers"));
    c->GetCell(6, 0)->SetHyperlink(QStringLiteral("https://example.org/ä"));
    s->CellComments()->GetComment(6, 1)->Assign(QStringLiteral("Note ü"), QStringLiteral("Ann"),
                                                 QByteArray(), true);
    wb->Sheets()->Add(QStringLiteral("Δεύτερο"))->Cells()->GetCell(0, 0)->SetValue(7);

    const QString path = scratch(QStringLiteral("formats.xls"));
    f.SaveAs(path);
    QString out;
    // The script first opens the file with olefile, treating incorrect structures as errors. A
    // faulty container therefore ends the script without JSON and fails the isObject check. xlrd
    // then reads the cells with their formatting.
    const QJsonDocument doc = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd, olefile
path = sys.argv[1]
olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT).close()
b = xlrd.open_workbook(path, formatting_info=True, logfile=open(os.devnull, 'w'))
sh = b.sheet_by_index(0)
def fmt(r, c):
    xf = b.xf_list[sh.cell_xf_index(r, c)]
    f = b.font_list[xf.font_index]
    return {'weight': f.weight, 'italic': f.italic, 'height': f.height, 'name': f.name,
            'colour': f.colour_index, 'pattern': xf.background.fill_pattern,
            'fill': xf.background.pattern_colour_index, 'top': xf.border.top_line_style,
            'topColour': xf.border.top_colour_index, 'format': b.format_map[xf.format_key].format_str}
print(json.dumps({
  'sheets': b.sheet_names(),
  'texts': [sh.cell_value(r, 0) for r in range(5)],
  'many': [sh.cell_value(10 + i, 5) for i in range(3000)],
  'types': [sh.cell_type(r, 1) for r in range(4)],
  'values': [sh.cell_value(0, 1), sh.cell_value(2, 1), sh.cell_value(3, 1)],
  'styled': fmt(3, 1),
  'link': fmt(6, 0)['colour'],
  'width': sh.colinfo_map[0].width,
  'hidden': bool(sh.rowinfo_map[4].hidden),
  'columns': [[c.outline_level, c.hidden] for c in (sh.colinfo_map[2], sh.colinfo_map[3])],
  'rows': [[r.outline_level, r.height, r.height_mismatch] for r in (sh.rowinfo_map[7], sh.rowinfo_map[8])],
  'merged': [list(m) for m in sh.merged_cells],
  'names': [n.name for n in b.name_obj_list],
  'hyperlinks': [[h.frowx, h.fcolx, h.url_or_path] for h in sh.hyperlink_list],
  'notes': [[k[0], k[1], n.text, n.author] for k, n in sh.cell_note_map.items()],
  'second': b.sheet_by_index(1).cell_value(0, 0)}))
)"), {path}, &out);
    ASSERT_TRUE(doc.isObject()) << out.toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["sheets"].toArray(), (QJsonArray{QStringLiteral("Sheet1"), QStringLiteral("Δεύτερο")}));
    EXPECT_EQ(o["texts"].toArray(), QJsonArray::fromStringList(texts));
    const QJsonArray many = o["many"].toArray();
    ASSERT_EQ(many.size(), 3000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(many[i].toString(), QStringLiteral("τ%1").arg(i).repeated(1 + i % 7)) << i;
    // In xlrd's cell types, 2 is number, 4 is boolean and 3 is date. The formatted 12.3456 stays a
    // number.
    EXPECT_EQ(o["types"].toArray(), (QJsonArray{2, 4, 3, 2}));
    EXPECT_EQ(o["values"].toArray(), (QJsonArray{2.5, 44377.0, 12.3456}));
    const QJsonObject st = o["styled"].toObject();
    EXPECT_EQ(st["weight"].toInt(), 700);
    EXPECT_EQ(st["italic"].toInt(), 1);
    // xlrd gives the font height in twentieths of a point, so 14 points read as 280.
    EXPECT_EQ(st["height"].toInt(), 280);
    EXPECT_EQ(st["name"].toString(), QStringLiteral("Courier New"));
    // Colour indexes come back 7 higher than those passed to the setters: 3 reads as 10, 6 as 13
    // and 2 as 9. The hyperlink cell's font reads 12.
    EXPECT_EQ(st["colour"].toInt(), 3 + 7);
    EXPECT_EQ(st["pattern"].toInt(), 1);
    EXPECT_EQ(st["fill"].toInt(), 6 + 7);
    EXPECT_EQ(st["top"].toInt(), 5);
    EXPECT_EQ(st["topColour"].toInt(), 2 + 7);
    EXPECT_EQ(st["format"].toString(), QStringLiteral("0.000"));
    EXPECT_EQ(o["link"].toInt(), 5 + 7);
    EXPECT_EQ(o["width"].toInt(), XLSFormat::ColumnWidthToBIFF(20));
    EXPECT_TRUE(o["hidden"].toBool());
    // Column 2 is grouped at level 1 and visible; column 3 is hidden at level 0.
    EXPECT_EQ(o["columns"].toArray(), (QJsonArray{QJsonArray{1, 0}, QJsonArray{0, 1}}));
    // Row 7 keeps the default 255 twips (12.75 points) with no explicit height. Row 8's 30 points
    // are 600 twips and flagged as set.
    EXPECT_EQ(o["rows"].toArray(), (QJsonArray{QJsonArray{1, 255, 0}, QJsonArray{1, 600, 1}}))
        << "outline levels, heights in twips, explicit height";
    // D1:E2 comes back as rows 0 up to 2 and columns 3 up to 5, with end-exclusive bounds.
    EXPECT_EQ(o["merged"].toArray(), (QJsonArray{QJsonValue(QJsonArray{0, 2, 3, 5})}));
    EXPECT_EQ(o["names"].toArray(), (QJsonArray{QStringLiteral("Numbers")}));
    EXPECT_EQ(o["hyperlinks"].toArray(),
              (QJsonArray{QJsonValue(QJsonArray{6, 0, QStringLiteral("https://example.org/ä")})}));
    // The note text comes back with its author's name, a colon and a line break in front of it.
    EXPECT_EQ(o["notes"].toArray(),
              (QJsonArray{QJsonValue(QJsonArray{6, 1, QStringLiteral("Ann:\nNote ü"), QStringLiteral("Ann")})}));
    EXPECT_EQ(o["second"].toDouble(), 7.0);
}

TEST(WriterTest, LargeWorkbookPassesTheContainerCheck)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonOlefile));
    // Over 7 MB: the container needs sector tables beyond its header.
    XLSFile::TXLSFile f;
    TCells *c = firstSheet(f)->Cells();
    // Ten columns across all 65536 rows make 655360 number cells, which push the file past 7 MB.
    for (int r = 0; r < 65536; ++r)
        for (int k = 0; k < 10; ++k)
            c->GetCell(quint16(r), quint16(k))->SetValue(r + k * 0.5);
    const QString path = scratch(QStringLiteral("large.xls"));
    f.SaveAs(path);
    EXPECT_GT(QFileInfo(path).size(), 7 * 1024 * 1024);
    QString out;
    const QJsonDocument doc = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, olefile, xlrd
olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT).close()
sh = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w')).sheet_by_index(0)
print(json.dumps([sh.nrows, sh.ncols, sh.cell_value(65535, 9)]))
)"), {path}, &out);
    // The last cell holds 65535 + 9 × 0.5 = 65539.5.
    EXPECT_EQ(doc.array(), (QJsonArray{65536, 10, 65535 + 4.5})) << out.toStdString();
}

// Only the formats cells, rows and columns use are written, with the fonts
// they and rich text runs use: the formats each setter passed through once
// went out too, so that 1,000 real formats reached the limit spreadsheet
// programs accept. xlrd reads every cell's format as it was set.
TEST(WriterTest, OnlyFormatsAndFontsInUseAreWritten)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    TSheet *s = firstSheet(f);
    TCells *c = s->Cells();
    const int fmt = int(f.Workbook()->FormatStrings()->AddFormat(QStringLiteral("0.000")));
    constexpr int Cells = 1000;
    // Font heights cycle through 8 to 57 with r % 50, and fill colours step through 8 to 27 with r
    // / 50. The pair differs for each of the 1000 rows, so every cell needs its own format.
    for (int r = 0; r < Cells; ++r) {
        TCellRef cell = c->GetCell(r, 0);
        cell->SetValue(r + 0.25);
        // Every setter stores a format: the first three are passed through.
        cell->SetFontHeight(quint16(8 + r % 50));
        cell->SetFillPattern(XLSFormat::xlPatternSolid);
        cell->SetFillPatternFGColorIndex(TXLColorIndex(8 + r / 50));
        cell->SetFormatStringIndex(fmt);
    }
    // Row 1001's bold, column 3's italic and the rich run on row 1002 supply the three extra
    // formats and fonts.
    s->Rows()->GetRow(Cells + 1)->SetFontBold(true);
    s->Columns()->GetColumn(3)->SetFontItalic(true);
    c->GetCell(Cells + 2, 1)->SetValue(QStringLiteral("rich"));
    c->GetCell(Cells + 2, 1)->SetRichFormat("1-2(style:u;);");
    // Before saving, the table holds more than two formats per cell, counting those the setters
    // passed through.
    ASSERT_GT(f.Workbook()->XFTable()->Count(), 2 * Cells);

    const QString path = QDir(qvtest::scratchDir()).filePath(QStringLiteral("formats.xls"));
    f.SaveAs(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto recs = xlstest::Records(xlstest::WorkbookStream(file.readAll()));
    // 21 fixed formats, the cells', the row's, the column's and the rich
    // cell's (the default format); four fixed fonts, 49 sizes besides the
    // default one, bold, italic and underlined.
    EXPECT_EQ(only(recs, rnXF).size(), size_t(21 + Cells + 3));
    // One of the 50 heights equals the default font's, which leaves 49 new size fonts.
    EXPECT_EQ(only(recs, rnFONT).size(), size_t(4 + 49 + 3));

    QString out;
    const QJsonDocument got = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=open(os.devnull, 'w'))
s = b.sheet_by_index(0)
cells = []
for r in range(1000):
    xf = b.xf_list[s.cell_xf_index(r, 0)]
    colours = [xf.background.pattern_colour_index, xf.background.background_colour_index]
    cells.append([b.font_list[xf.font_index].height // 20, xf.background.fill_pattern, colours,
                  b.format_map[xf.format_key].format_str])
runs = s.rich_text_runlist_map.get((1002, 1), [])
print(json.dumps({'cells': cells, 'row': b.font_list[b.xf_list[s.rowinfo_map[1001].xf_index].font_index].weight,
                  'column': b.font_list[b.xf_list[s.colinfo_map[3].xf_index].font_index].italic,
                  'runs': [[o, b.font_list[k].underline_type] for o, k in runs]}))
)"),
                                                {path}, &out);
    ASSERT_TRUE(got.isObject()) << out.toStdString();
    const QJsonArray cells = got[QStringLiteral("cells")].toArray();
    ASSERT_EQ(cells.size(), Cells);
    // Cells of one colour share the colours xlrd reads, and the 20 colours
    // differ.
    QSet<QByteArray> colours;
    for (int r = 0; r < Cells; ++r) {
        const QJsonArray cell = cells[r].toArray();
        EXPECT_EQ(cell[0].toInt(), 8 + r % 50) << r;
        EXPECT_EQ(cell[1].toInt(), 1) << r;
        const QByteArray colour = QJsonDocument(cell[2].toArray()).toJson(QJsonDocument::Compact);
        // Rows r and r - r % 50 share the same r / 50, and so the same fill colour.
        EXPECT_EQ(colour, QJsonDocument(cells[r - r % 50].toArray()[2].toArray()).toJson(QJsonDocument::Compact)) << r;
        colours.insert(colour);
        EXPECT_EQ(cell[3].toString(), QStringLiteral("0.000")) << r;
    }
    // 1000 / 50 gives 20 distinct colour pairs.
    EXPECT_EQ(colours.size(), Cells / 50);
    EXPECT_EQ(got[QStringLiteral("row")].toInt(), 700);
    EXPECT_EQ(got[QStringLiteral("column")].toInt(), 1);
    // xlrd reports underlining from offset 0 and none from offset 2, so the run "1-2" covers the
    // first two characters.
    EXPECT_EQ(QJsonDocument(got[QStringLiteral("runs")].toArray()).toJson(QJsonDocument::Compact),
              QByteArray("[[0,1],[2,0]]"));
}

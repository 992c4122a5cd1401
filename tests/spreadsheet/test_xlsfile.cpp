// The file front's saving: defaults, failures that keep the old file, the
// library-wide code page, RC4 encryption judged by msoffcrypto, and
// LibreOffice reading formulas, merges, validations, panes and hidden rows.

#include "CFile.h"
#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSWorkbook.h"

#include "helper_xlsrecords.h"
#include "qvcodepages.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace XLSWorkbook;

namespace {

// Builds a path inside the shared scratch directory without creating anything, so tests that reuse
// a name overwrite the previous run's file.
QString scratch(const QString &name)
{
    return QDir(qvtest::scratchDir()).filePath(name);
}

// An unreadable or missing file yields an empty array, so tests that compare bytes first assert
// that the baseline is non-empty; otherwise two missing files would compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// xlrd's view of a workbook (file path, or "-" and a password to decrypt
// with msoffcrypto first) as one JSON array of sheets of cell rows.
QJsonDocument dump(const QString &path, const QString &password = QString(), QString *out = nullptr)
{
    // EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in functions
    // returning void, and this helper returns a document.
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonMsoffcrypto));
    // The password goes through as an empty argument when none is given, and the script decrypts
    // only when it is non-empty. Each sheet becomes an array whose first element is the sheet
    // name, followed by one list per row, so an empty sheet comes out as just [name].
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, io, json, os, xlrd, msoffcrypto
path, password = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
if password:
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    office.load_key(password=password)
    plain = io.BytesIO()
    office.decrypt(plain)
    data = plain.getvalue()
b = xlrd.open_workbook(file_contents=data, logfile=open(os.devnull, 'w'))
print(json.dumps([[s.name] + [s.row_values(r) for r in range(s.nrows)] for s in b.sheets()]))
)"),
                               {path, password.isEmpty() ? QString() : password}, out);
}

void fill(XLSFile::TXLSFile &f)
{
    TCells *c = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    for (int r = 0; r < 400; ++r) {
        c->GetCell(quint16(r), 0)->SetValue(QStringLiteral("row %1 ü").arg(r));
        c->GetCell(quint16(r), 1)->SetValue(r * 0.5);
    }
    f.Workbook()->Sheets()->Add(QStringLiteral("Other"))->Cells()->GetCell(0, 0)->SetValue(
        QStringLiteral("中"));
}

}  // namespace

TEST(XLSFileTest, FreshFrontSavesOneEmptySheet)
{
    XLSFile::TXLSFile f;
    // Checks the defaults of a front that has never read a file.
    EXPECT_FALSE(f.DataFromFile());
    EXPECT_TRUE(f.ReadEmptyCells());
    EXPECT_FALSE(f.RaiseErrorOnReadUnknownFormula());
    const QString path = scratch(QStringLiteral("fresh.xls"));
    QList<double> rates;
    // Collects every progress rate reported during the save to check its start, end and ordering.
    f.OnProgress = [&rates](QObject *, double rate) { rates.append(rate); };
    f.SaveAs(path);
    ASSERT_GE(rates.size(), 2);
    EXPECT_EQ(rates.first(), 0.0);
    EXPECT_EQ(rates.last(), 1.0);
    // std::is_sorted only demands non-decreasing rates, so repeated values pass.
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    QString out;
    // A fresh front must yield exactly one sheet, named Sheet1, with no rows.
    EXPECT_EQ(dump(path, QString(), &out).array(), (QJsonArray{QJsonValue(QJsonArray{QStringLiteral("Sheet1")})}))
        << out.toStdString();
}

TEST(XLSFileTest, FailedSavesKeepTheOldFile)
{
    const QString path = scratch(QStringLiteral("keep.xls"));
    XLSFile::TXLSFile f;
    fill(f);
    // The successful save whose bytes every later failure must leave untouched.
    f.SaveAs(path);
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());

    f.Workbook()->Sheets()->GetSheet(0)->Ranges()->AddFromA1Ref(QStringLiteral("A1:A3"))->SetName(
        QStringLiteral("Named"));
    // A formula name no save writes (the setters refuse a bad formula).
    f.Workbook()->FormulaNames().push_back({QStringLiteral("A1"), QStringLiteral("1"), -1});
    // The bad name makes the save throw, and the file on disk must still match the earlier bytes
    // byte for byte.
    EXPECT_THROW(f.SaveAs(path), XLSBase::EXLSError);
    EXPECT_EQ(fileBytes(path), before);
    // The encrypted path must also leave the old file intact; any std::exception is accepted here,
    // not only EXLSError.
    EXPECT_THROW(f.SaveAsProtected(path, QString(16, QLatin1Char('p'))), std::exception);
    EXPECT_EQ(fileBytes(path), before);
    // Even after two aborted saves, the document's name table must hold no leftover entries.
    EXPECT_EQ(f.Workbook()->LinkTable()->LocalDocument()->NamesCount(), 0)
        << "the writer leaves no names behind";

    XLSFile::TXLSFile g;
    // A failed save names the path and the system's reason, under a code of
    // its own.
    const struct {
        QString path;
        const char *reason;
    } failures[] = {{scratch(QStringLiteral("missing/dir/x.xls")), "No such file or directory"},
                    {qvtest::scratchDir(), "it is a folder"}};
    // ADD_FAILURE rather than FAIL keeps the loop running, so both targets are checked even if one
    // unexpectedly saves.
    for (const auto &c : failures) {
        try {
            g.SaveAs(c.path);
            ADD_FAILURE() << "saved to " << c.path.toStdString();
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_FILEIO);
            EXPECT_NE(e.ErrorCode(), XLSBase::EXLS_NOERROR);
            EXPECT_TRUE(e.Message().contains(c.path)) << e.what();
            EXPECT_TRUE(e.Message().endsWith(QString::fromUtf8(c.reason))) << e.what();
        }
    }
    // After Clear the workbook has no sheets, so saving fails with its own code. Because the
    // target is keep.xls again, the final check shows this failure also preserves the old file.
    g.Clear();
    try {
        g.SaveAs(path);
        FAIL();
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_NOSHEETS);
    }
    EXPECT_EQ(fileBytes(path), before);
}

TEST(XLSFileTest, EachWorkbookKeepsItsOwnSettings)
{
    // Two workbooks in one program, each with its own code page: the same
    // 8-bit byte is written as the letter of each one's code page, whatever
    // the other was set to in between.
    XLSFile::TXLSFile cyrillic;
    XLSFile::TXLSFile greek;
    // The code pages are set before the saves, which then run in the opposite order. A single
    // shared setting would therefore give one of the two files the wrong letter.
    cyrillic.SetCodePage(1251);
    greek.SetCodePage(1253);
    for (XLSFile::TXLSFile *f : {&cyrillic, &greek})
        f->Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(0, 0)->SetValue(QByteArray("\xC4"));
    const QString a = scratch(QStringLiteral("cp1251.xls"));
    const QString b = scratch(QStringLiteral("cp1253.xls"));
    greek.SaveAs(b);
    cyrillic.SaveAs(a);
    // The index path is first sheet, then element 1 (the first row, since element 0 is the sheet
    // name), then its first cell. The test expects U+0414 under 1251 and U+0394 under 1253.
    EXPECT_EQ(dump(a).array()[0].toArray()[1].toArray()[0].toString(), QString(QChar(0x0414)));
    EXPECT_EQ(dump(b).array()[0].toArray()[1].toArray()[0].toString(), QString(QChar(0x0394)));
    EXPECT_EQ(cyrillic.CodePage(), 1251);
    // A new file front starts with the system's ANSI code page.
    EXPECT_EQ(XLSFile::TXLSFile().CodePage(), qvcodepages::AnsiCodePage());
    // Changing the library-wide ANSI code page affects only fronts created afterwards. It is reset
    // below so later tests see the default.
    ASSERT_TRUE(qvcodepages::SetAnsiCodePage(1250));
    EXPECT_EQ(XLSFile::TXLSFile().CodePage(), 1250);
    qvcodepages::SetAnsiCodePage(XLSBase::DefaultCodePage);

    // The list separator and the palette are the workbook's own too.
    cyrillic.SetListSeparator(u';');
    greek.SetListSeparator(u',');
    EXPECT_EQ(cyrillic.Workbook()->Sheets()->GetSheet(0)->Ranges()->AddFromA1Ref(
                  QStringLiteral("A1;B2"))->RectsCount(), 2);
    EXPECT_EQ(greek.Workbook()->Sheets()->GetSheet(0)->Ranges()->AddFromA1Ref(
                  QStringLiteral("A1,B2"))->RectsCount(), 2);
    // The test expects font colour index 3 to read palette slot 2, so only the greek workbook sees
    // the changed colour. The cyrillic one keeps its default red.
    greek.Workbook()->Settings().Palette[2] = XLSFormat::MakeRGBValue(1, 2, 3);
    TCellRef greekCell = greek.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(1, 1);
    TCellRef cyrillicCell = cyrillic.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(1, 1);
    greekCell->SetFontColorIndex(3);
    cyrillicCell->SetFontColorIndex(3);
    EXPECT_EQ(greekCell->FontColorRGB(), qint32(XLSFormat::MakeRGBValue(1, 2, 3)));
    EXPECT_EQ(cyrillicCell->FontColorRGB(), qint32(XLSFormat::MakeRGBValue(255, 0, 0)));
}

TEST(XLSFileTest, EncryptedWorkbooksDecryptToThePlainOne)
{
    XLSFile::TXLSFile f;
    fill(f);
    const QString plain = scratch(QStringLiteral("plain.xls"));
    const QString secret = scratch(QStringLiteral("secret.xls"));
    const QString again = scratch(QStringLiteral("again.xls"));
    f.SaveAs(plain);
    // Two protected saves of identical content with the same password must produce different
    // bytes.
    f.SaveAsProtected(secret, QStringLiteral("fifteen chars!!"));
    f.SaveAsProtected(again, QStringLiteral("fifteen chars!!"));
    EXPECT_NE(fileBytes(secret), fileBytes(again)) << "a new salt for every save";

    QString out;
    const QJsonDocument expected = dump(plain, QString(), &out);
    ASSERT_FALSE(expected.isNull()) << out.toStdString();
    EXPECT_EQ(dump(secret, QStringLiteral("fifteen chars!!"), &out), expected) << out.toStdString();
    // With a wrong key the decryption script raises, prints no JSON, and the parsed document is
    // null.
    EXPECT_TRUE(dump(secret, QStringLiteral("wrong")).isNull());

    // A protected workbook is encrypted with the format's default password
    // when saved to a file, and not when saved to a stream.
    f.Workbook()->Protect("book");
    const QString wp = scratch(QStringLiteral("writeprotected.xls"));
    f.SaveAs(wp);
    // Decrypting with the format's default password must reproduce exactly the plain workbook's
    // contents.
    EXPECT_EQ(dump(wp, QStringLiteral("VelvetSweatshop"), &out), expected) << out.toStdString();
    QFile stream(scratch(QStringLiteral("stream.xls")));
    ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
    f.SaveToStream(&stream);
    stream.close();
    // The stream copy reads back with no password at all.
    EXPECT_EQ(dump(stream.fileName()), expected);
}

TEST(XLSFileTest, LibreOfficeReadsWhatWasWritten)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));

    XLSFile::TXLSFile f;
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    TCells *c = s->Cells();
    // GetCell takes row then column, so A1=2 and A2=3. The formulas below should evaluate to 6 and
    // 5.
    c->GetCell(0, 0)->SetValue(2);
    c->GetCell(1, 0)->SetValue(3);
    c->GetCell(2, 0)->SetFormula("A1*A2");
    c->GetCell(3, 0)->SetFormula("SUM(A1:A2)");
    c->GetCell(0, 1)->SetValue(QStringLiteral("café"));
    s->Ranges()->AddFromA1Ref(QStringLiteral("C1:D2"))->MergeCells();
    // The trailing zero-based bounds 0, 4, 4, 4 must come back as E1:E5, that is rows 1 to 5 of
    // column E.
    s->CellValidations()->AddValidation(
        XLSCellValidation::cvtIsInteger, XLSCellValidation::cvoBetween, QStringLiteral("1"),
        QStringLiteral("10"), true, true, true, XLSCellValidation::cveStop, QString(), QString(),
        QString(), QString(), 0, 4, 4, 4);
    // One frozen row should appear in xlsx as ySplit 1 with pane state "frozen".
    s->Freeze(1, 0);
    TPageSetup *ps = s->PageSetup();
    ps->Orientation = XLSFormat::xlLandscape;
    ps->LeftMargin = 1.5;
    ps->HeaderTextLeft = QStringLiteral("Links");
    ps->HeaderText = QStringLiteral("Mitte");
    ps->FooterTextRight = QStringLiteral("Rechts");
    // Zero-based rows 0–9 and columns 0–3 become the defined name Sheet1!$A$1:$D$10.
    // PrintTitleRows(0, 0) becomes Sheet1!$1:$1.
    ps->PrintArea().AddRect(0, 9, 0, 3);
    ps->PrintTitleRows(0, 0);
    // One break is placed before row index 5 and one before column index 2, checked below as ids 5
    // and 2.
    s->PageBreaks().Add(5, 0);
    s->PageBreaks().Add(0, 2);
    s->Protect("sheet");
    // Row index 6 is hidden, which is row "7" in xlsx's one-based numbering.
    s->Rows()->GetRow(6)->SetHidden(true);
    c->GetCell(6, 0)->SetValue(QStringLiteral("hidden"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    picture.save(&pngBuffer, "PNG");
    // The test expects the drawing's top-left anchor at column index 2, row index 4.
    s->Images()->AddFromStream(TEasyStream(png), 0, 0, 2, 4);
    // Long enough to continue over several records.
    const QString note = QStringLiteral("Σχόλιο ").repeated(1500);
    s->CellComments()->GetComment(9, 1)->Assign(note, QStringLiteral("Ann"), QByteArray(), false);

    const QString dir = scratch(QStringLiteral("lo"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("book.xls"));
    f.SaveAs(path);
    // A protected workbook, encrypted with the format's default password,
    // opens without asking.
    const QString protectedPath = QDir(dir).filePath(QStringLiteral("protected.xls"));
    f.Workbook()->Protect("book");
    f.SaveAs(protectedPath);
    QString out;
    // LibreOffice converts both files to xlsx in the same directory, and the XML of the converted
    // files is then inspected.
    ASSERT_TRUE(qvtest::LibreOfficeConvert({path, protectedPath}, dir, QStringLiteral("xlsx"), &out))
        << out.toStdString();

    // Shared-string cells are resolved to their text, and every cell maps to [formula text, value
    // text]. A missing validation operator is reported as "between", since xlsx omits that
    // default.
    const QString extract = QStringLiteral(R"(
import sys, json, zipfile, re
import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = [''.join(t.itertext()) for t in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)]
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
cells = {}
for c in sheet.iter('{%s}c' % ns['m']):
    f, v = c.find('m:f', ns), c.find('m:v', ns)
    value = None if v is None else (shared[int(v.text)] if c.get('t') == 's' else v.text)
    cells[c.get('r')] = [None if f is None else f.text, value]
pane = sheet.find('.//m:pane', ns)
setup = sheet.find('m:pageSetup', ns)
header = sheet.find('m:headerFooter', ns)
book = ET.fromstring(z.read('xl/workbook.xml'))
print(json.dumps({
  'cells': cells,
  'merges': [m.get('ref') for m in sheet.iter('{%s}mergeCell' % ns['m'])],
  'validations': [[d.get('type'), d.get('operator') or 'between', d.get('sqref'),
                   d.find('m:formula1', ns).text, d.find('m:formula2', ns).text]
                  for d in sheet.iter('{%s}dataValidation' % ns['m'])],
  'pane': None if pane is None else [pane.get('ySplit'), pane.get('state')],
  'hidden': [r.get('r') for r in sheet.iter('{%s}row' % ns['m']) if r.get('hidden') in ('1', 'true')],
  'protected': sheet.find('m:sheetProtection', ns) is not None,
  'orientation': setup.get('orientation'),
  'left': float(sheet.find('m:pageMargins', ns).get('left')),
  'header': [header.find('m:oddHeader', ns).text, header.find('m:oddFooter', ns).text],
  'names': sorted([n.get('name'), n.text] for n in book.iter('{%s}definedName' % ns['m'])),
  'breaks': [[b.get('id') for b in sheet.findall(kind + '/m:brk', ns)]
             for kind in ('m:rowBreaks', 'm:colBreaks')],
  'media': [n for n in z.namelist() if n.startswith('xl/media/')],
  'anchor': re.findall(r'<xdr:from><xdr:col>(\d+)</xdr:col><xdr:colOff>\d+</xdr:colOff><xdr:row>(\d+)</xdr:row>',
                       z.read('xl/drawings/drawing1.xml').decode())[:1],
  'comments': [''.join(t.itertext()) for n in z.namelist() if n.startswith('xl/comments')
               for t in ET.fromstring(z.read(n)).iter('{%s}text' % ns['m'])]}))
)");
    const QJsonDocument doc =
        qvtest::PythonJson(extract, {QDir(dir).filePath(QStringLiteral("book.xlsx"))}, &out);
    ASSERT_TRUE(doc.isObject()) << out.toStdString();
    // The workbook-protected copy must convert to exactly the same extracted content as the plain
    // one.
    EXPECT_EQ(qvtest::PythonJson(extract, {QDir(dir).filePath(QStringLiteral("protected.xlsx"))}),
              doc);
    const QJsonObject o = doc.object();
    const QJsonObject cells = o["cells"].toObject();
    // Values are compared as strings because they are taken from XML text.
    EXPECT_EQ(cells["A3"].toArray(), (QJsonArray{QStringLiteral("A1*A2"), QStringLiteral("6")}));
    EXPECT_EQ(cells["A4"].toArray(), (QJsonArray{QStringLiteral("SUM(A1:A2)"), QStringLiteral("5")}));
    EXPECT_EQ(cells["B1"].toArray()[1].toString(), QStringLiteral("café"));
    EXPECT_EQ(o["merges"].toArray(), (QJsonArray{QStringLiteral("C1:D2")}));
    EXPECT_EQ(o["validations"].toArray(),
              (QJsonArray{QJsonValue(QJsonArray{QStringLiteral("whole"), QStringLiteral("between"),
                                     QStringLiteral("E1:E5"), QStringLiteral("1"),
                                     QStringLiteral("10")})}));
    EXPECT_EQ(o["pane"].toArray(), (QJsonArray{QStringLiteral("1"), QStringLiteral("frozen")}));
    EXPECT_EQ(o["hidden"].toArray(), (QJsonArray{QStringLiteral("7")}));
    EXPECT_TRUE(o["protected"].toBool());
    EXPECT_EQ(o["orientation"].toString(), QStringLiteral("landscape"));
    EXPECT_DOUBLE_EQ(o["left"].toDouble(), 1.5);
    const QJsonArray header = o["header"].toArray();
    // LibreOffice writes the header sections with &L, &C and &R codes, so the test checks for
    // containment rather than exact equality.
    EXPECT_TRUE(header[0].toString().contains(QStringLiteral("&LLinks")) &&
                header[0].toString().contains(QStringLiteral("&CMitte")))
        << header[0].toString().toStdString();
    EXPECT_TRUE(header[1].toString().contains(QStringLiteral("&RRechts")))
        << header[1].toString().toStdString();
    EXPECT_EQ(o["names"].toArray(),
              (QJsonArray{QJsonArray{QStringLiteral("_xlnm.Print_Area"), QStringLiteral("Sheet1!$A$1:$D$10")},
                          QJsonArray{QStringLiteral("_xlnm.Print_Titles"), QStringLiteral("Sheet1!$1:$1")}}));
    EXPECT_EQ(o["breaks"].toArray(), (QJsonArray{QJsonArray{QStringLiteral("5")},
                                                 QJsonArray{QStringLiteral("2")}}));
    EXPECT_EQ(o["media"].toArray().size(), 1);
    EXPECT_EQ(o["anchor"].toArray(), (QJsonArray{QJsonValue(QJsonArray{QStringLiteral("2"), QStringLiteral("4")})}));
    EXPECT_EQ(o["comments"].toArray(), (QJsonArray{note}));
}

// Formulas read back in the workbook's own list separator, so that a
// workbook read under ";" saves again; error constants and whole columns
// and rows read back as they were typed.
TEST(XLSFileTest, FormulasReadBackInTheWorkbooksListSeparator)
{
    // Covers arguments split by ';', an error constant, and whole-column and whole-row references.
    const QString formulas[] = {QStringLiteral("SUM(A1;A2)"), QStringLiteral("IF(ISERROR(#N/A);$A:$A;1:1)")};
    XLSFile::TXLSFile f;
    // The separator is set before SetFormula so that ';' is parsed as the argument separator.
    f.SetListSeparator(u';');
    for (int i = 0; i < int(std::size(formulas)); ++i)
        f.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(i, 2)->SetFormula(formulas[i]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // ReadWrite lets the same buffer be reopened for reading after the save.
    buffer.open(QIODevice::ReadWrite);
    f.SaveToStream(&buffer);

    XLSFile::TXLSFile back;
    back.SetListSeparator(u';');
    // The reading front uses the same separator and has formula reading switched on before the
    // stream is opened.
    back.SetReadFormulas(true);
    // Writing leaves the position at the end of the buffer, so it must be rewound before reading.
    buffer.seek(0);
    back.OpenStream(&buffer);
    for (int i = 0; i < int(std::size(formulas)); ++i) {
        // FindCell returns null for an absent cell, which the ASSERT catches before it is
        // dereferenced.
        const TCell *cell = back.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(i, 2);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Formula(), formulas[i]);
    }
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    // Saving again shows that the read-back formula text parses under ';' once more.
    EXPECT_NO_THROW(back.SaveToStream(&again));
}

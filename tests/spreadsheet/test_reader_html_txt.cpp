// A sheet written as CSV, TAB text and HTML, read back by python3's csv
// module and html.parser: the same cells come back, quoting and escaping
// hold, merged areas span, looks share classes, and an empty sheet writes
// no file.

#include "XLSFile.h"
#include "XLSFormat.h"
#include "XLSWorkbook.h"

#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QBuffer>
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

// Builds a rectangle from inclusive bounds: rect(0, 1, 0, 1) is A1:B2. Rows are cast to quint16
// and columns to quint8, so a column above 255 wraps modulo 256.
TRangeRect rect(int rowFrom, int rowTo, int colFrom, int colTo)
{
    TRangeRect r;
    r.RowFrom = quint16(rowFrom);
    r.RowTo = quint16(rowTo);
    r.ColumnFrom = quint8(colFrom);
    r.ColumnTo = quint8(colTo);
    return r;
}

// Writes the rectangle into an in-memory QBuffer through SaveRectToStreamAsTXT and returns the
// bytes, so no file is made. This lets the exact quoting and line ends be compared byte for byte.
QByteArray csvOf(const TSheet &sheet, XLSBase::TTXTFileType type, const TRangeRect &r)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    sheet.SaveRectToStreamAsTXT(&buffer, type, r);
    return buffer.data();
}

// Shown when PythonJson gives back no JSON document, which is how a missing python3 shows up in
// these tests.
const char *const needPython = "python3 is needed: sudo apt-get install python3";

}  // namespace

TEST(TextWriterTest, CsvAndTabLines)
{
    XLSFile::TXLSFile f;
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    TCells *c = s->Cells();
    c->GetCell(0, 0)->SetValue(QStringLiteral("a"));
    c->GetCell(0, 1)->SetValue(QStringLiteral("b"));
    c->GetCell(1, 0)->SetValue(QStringLiteral("c"));
    c->GetCell(1, 1)->SetValue(QStringLiteral("d"));
    // In CSV every field is quoted and every line ends in CR LF, the last line too. Tab text
    // writes the same cells unquoted.
    EXPECT_EQ(csvOf(*s, XLSBase::txtCSV, rect(0, 1, 0, 1)), QByteArray("\"a\",\"b\"\r\n\"c\",\"d\"\r\n"));
    EXPECT_EQ(csvOf(*s, XLSBase::txtTab, rect(0, 1, 0, 1)), QByteArray("a\tb\r\nc\td\r\n"));
    // A rectangle without rows writes nothing.
    EXPECT_EQ(csvOf(*s, XLSBase::txtCSV, rect(1, 0, 0, 1)), QByteArray());

    // Texts that need quoting, numbers through their format, a date, empty
    // positions: python's csv module reads back the same cells.
    c->GetCell(2, 0)->SetValue(QStringLiteral("say \"hi\", then\r\nleave"));
    // A tab inside a text, plus non-ASCII letters, must survive the tab dialect as well as CSV.
    c->GetCell(2, 1)->SetValue(QStringLiteral("tab\there ünï ελ"));
    c->GetCell(3, 0)->SetValue(1234.5);
    // Number format by built-in index 4; the check after the loop shows it renders 1234.5 as
    // "1,234.50", and that text is what the file holds.
    c->GetCell(3, 0)->SetFormatStringIndex(int(f.Workbook()->FormatStrings()->IndexOfIfmt(4)));
    // Putting the date in column 2 leaves row 3 column 1 empty, so that row has an empty field in
    // the middle.
    c->GetCell(3, 2)->SetValue(QDate(2024, 5, 17));
    // newline='' keeps the CR LF inside the quoted field of row 2 as part of the cell. Without it,
    // csv would split or change that line end.
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    rows = list(csv.reader(f, dialect=sys.argv[2]))\n"
        "print(json.dumps(rows))\n");
    // Both formats go through SaveAsTXT to a real file, unlike csvOf, which writes to memory.
    for (const auto type : {XLSBase::txtCSV, XLSBase::txtTab}) {
        const QString path = scratch(type == XLSBase::txtCSV ? QStringLiteral("out.csv") : QStringLiteral("out.txt"));
        s->SaveAsTXT(path, type);
        QString out;
        const QJsonDocument doc = qvtest::PythonJson(
            script, {path, type == XLSBase::txtCSV ? QStringLiteral("excel") : QStringLiteral("excel-tab")}, &out);
        ASSERT_TRUE(doc.isArray()) << needPython << "\n" << out.toStdString();
        const QJsonArray rows = doc.array();
        // Rows 0 to 3 are used and columns 0 to 2, so each row must come back with three fields,
        // empty positions included.
        ASSERT_EQ(rows.size(), 4);
        for (int r = 0; r < 4; ++r) {
            ASSERT_EQ(rows[r].toArray().size(), 3);
            for (int col = 0; col < 3; ++col) {
                // FindCell gives null for a position never set; such a position must read back as
                // an empty string.
                const TCell *cell = c->FindCell(quint16(r), quint16(col));
                EXPECT_EQ(rows[r].toArray()[col].toString(), cell ? cell->ValueAsString() : QString())
                    << r << "," << col;
            }
        }
    }
    // The formatted text is what both files carry, not the raw 1234.5.
    EXPECT_EQ(c->GetCell(3, 0)->ValueAsString(), QStringLiteral("1,234.50"));

    // An empty sheet writes no file.
    TSheet *empty = f.Workbook()->Sheets()->Add(QStringLiteral("Empty"));
    const QString none = scratch(QStringLiteral("none.csv"));
    empty->SaveAsTXT(none, XLSBase::txtCSV);
    empty->SaveAsHTML(scratch(QStringLiteral("none.html")));
    // Neither the CSV nor the HTML of the empty sheet may exist afterwards.
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_FALSE(QFile::exists(scratch(QStringLiteral("none.html"))));
    // A file that cannot be made is an error of the library.
    EXPECT_THROW(s->SaveAsTXT(scratch(QStringLiteral("missing/folder/x.csv")), XLSBase::txtCSV),
                 XLSBase::EXLSError);
}

TEST(HtmlWriterTest, PageReadBackByHtmlParser)
{
    XLSFile::TXLSFile f;
    TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    TCells *c = s->Cells();
    // Leading and trailing spaces plus markup characters, which the page must escape; the parser
    // gets the text back trimmed.
    c->GetCell(0, 0)->SetValue(QStringLiteral("  <b>bold</b> & \"quoted\"  "));
    c->GetCell(0, 1)->SetValue(QStringLiteral("same look"));
    c->GetCell(0, 2)->SetValue(QStringLiteral("Ελληνικά"));
    c->GetCell(0, 2)->SetFontBold(true);
    // A font name with a quote and a closing style tag must stay inside its CSS string and must
    // not end the style block.
    c->GetCell(0, 2)->SetFontName(QStringLiteral("Evil\"; } </style><script>"));
    c->GetCell(0, 2)->SetVAlign(XLSFormat::xlVAlignCenter);
    c->GetCell(0, 2)->SetBorderStyle(XLSFormat::xlBorderTop, XLSFormat::bsDashed);
    c->GetCell(0, 2)->SetFillPattern(XLSFormat::xlPatternSolid);
    // Fill colour index 6 is expected in the style as background-color #FFFF00.
    c->GetCell(0, 2)->SetFillPatternBGColorIndex(6);
    c->GetCell(1, 0)->SetValue(QStringLiteral("link"));
    // The & and the quotes must be escaped in the href attribute and come back unchanged through
    // the parser.
    c->GetCell(1, 0)->SetHyperlink(QStringLiteral("https://example.org/?a=1&b=\"2\""));
    c->GetCell(1, 1)->SetValue(QStringLiteral("script link"));
    // A javascript: target must not become an href; the cell keeps its text only.
    c->GetCell(1, 1)->SetHyperlink(QStringLiteral("javascript:alert(1)"));
    // The value goes to B3 after the merge, as the top-left cell of B3:D4.
    s->Ranges()->AddFromA1Ref(QStringLiteral("B3:D4"))->MergeCells();
    c->GetCell(2, 1)->SetValue(QStringLiteral("merged"));
    // Column E is hidden, yet a value in E5 still widens the used rectangle to five columns and
    // five rows.
    s->Columns()->GetColumn(4)->SetHidden(true);
    c->GetCell(4, 4)->SetValue(QStringLiteral("hidden column"));
    // 100 px for column A; the table width check expects 101, one pixel more per column, as for
    // the others.
    s->Columns()->GetColumn(0)->SetWidthPx(100);
    const QString path = scratch(QStringLiteral("sheet.html"));
    s->SaveAsHTML(path);

    // Collects each tr as a list of td dicts with attributes, text and any link, plus the style
    // text, the table attributes and the meta charset. Any script element adds an extra 'SCRIPT'
    // row, so it would change the row count.
    const QString script = QStringLiteral(R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.td, self.href, self.style, self.in_style, self.table, self.meta = [], None, None, '', False, None, None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'meta': self.meta = a.get('charset')
        if tag == 'style': self.in_style = True
        if tag == 'table': self.table = a
        if tag == 'tr': self.rows.append([])
        if tag == 'td': self.td = {'attrs': a, 'text': '', 'href': None}
        if tag == 'a': self.td['href'] = a.get('href')
        if tag == 'script': self.rows.append(['SCRIPT'])
    def handle_endtag(self, tag):
        if tag == 'style': self.in_style = False
        if tag == 'td': self.rows[-1].append(self.td); self.td = None
    def handle_data(self, data):
        if self.in_style: self.style += data
        elif self.td is not None: self.td['text'] += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps({'rows': p.rows, 'style': p.style, 'table': p.table, 'meta': p.meta}))
)");
    QString out;
    const QJsonDocument doc = qvtest::PythonJson(script, {path}, &out);
    ASSERT_TRUE(doc.isObject()) << needPython << "\n" << out.toStdString();
    const QJsonObject page = doc.object();
    EXPECT_EQ(page[QStringLiteral("meta")].toString(), QStringLiteral("utf-8"));
    const QJsonArray rows = page[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 5);  // the used rectangle A1:E5, and no script
    // Helpers that read the i-th td of row r, one of its attributes or its text.
    auto td = [&rows](int r, int i) { return rows[r].toArray()[i].toObject(); };
    auto attr = [&](int r, int i, const char *name) {
        return td(r, i)[QStringLiteral("attrs")].toObject()[QLatin1String(name)].toString();
    };
    auto cellText = [&](int r, int i) { return td(r, i)[QStringLiteral("text")].toString(); };

    // Texts come back unescaped (trimmed); an empty cell is a no-break space.
    EXPECT_EQ(cellText(0, 0), QStringLiteral("<b>bold</b> & \"quoted\""));
    EXPECT_EQ(cellText(0, 2), QStringLiteral("Ελληνικά"));
    // D1 lies inside the used rectangle but is empty, so its td holds a single no-break space.
    EXPECT_EQ(cellText(0, 3), QString(QChar(0xA0)));
    EXPECT_EQ(td(1, 0)[QStringLiteral("href")].toString(), QStringLiteral("https://example.org/?a=1&b=\"2\""));
    // The javascript link gives no a href at all, while its text stays.
    EXPECT_TRUE(td(1, 1)[QStringLiteral("href")].isNull());
    EXPECT_EQ(cellText(1, 1), QStringLiteral("script link"));

    // Looks: two plain text cells share a class, classes count from 0 and
    // each is listed once (python reads line ends as LF); the odd font
    // name stays inside its string.
    EXPECT_EQ(attr(0, 0, "class"), QStringLiteral("xl0"));
    EXPECT_EQ(attr(0, 1, "class"), QStringLiteral("xl0"));
    EXPECT_NE(attr(0, 2, "class"), QStringLiteral("xl0"));
    const QString style = page[QStringLiteral("style")].toString();
    // The plain text cells A1 and B1 share xl0, so its rule appears exactly once.
    EXPECT_EQ(style.count(QStringLiteral(".xl0\n")), 1);
    // Cell C1 carries the odd font name; the default Arial is what appears quoted here.
    EXPECT_TRUE(style.contains(QStringLiteral("font-family: \"Arial\";")));
    EXPECT_TRUE(style.contains(QStringLiteral("vertical-align:middle;")));
    EXPECT_TRUE(style.contains(QStringLiteral("border-top-style: dashed;")));
    EXPECT_TRUE(style.contains(QStringLiteral("background-color: #FFFF00;")));
    EXPECT_FALSE(style.contains(QStringLiteral("</style>")));

    // The merged area B3:D4: one cell spanning 3 columns and 2 rows, none
    // for the other five.
    ASSERT_EQ(rows[2].toArray().size(), 3);  // A3, B3 (spanning), E3
    ASSERT_EQ(rows[3].toArray().size(), 2);  // A4, E4
    EXPECT_EQ(attr(2, 1, "colspan"), QStringLiteral("3"));
    EXPECT_EQ(attr(2, 1, "rowspan"), QStringLiteral("2"));
    EXPECT_EQ(cellText(2, 1), QStringLiteral("merged"));
    // The spanning td is as wide as its three columns, each at the default width plus one pixel.
    EXPECT_EQ(attr(2, 1, "width"), QString::number(3 * (XLSFormat::DefaultColumnWidthPx + 1)));

    // Table width: 101 for column A, 65 for B to D, 1 for the hidden E.
    EXPECT_EQ(page[QStringLiteral("table")].toObject()[QStringLiteral("width")].toString(),
              QString::number(101 + 3 * 65 + 1));
    // The hidden column E is written one pixel wide, yet its text is still present.
    EXPECT_EQ(attr(4, 4, "width"), QStringLiteral("1"));
    EXPECT_EQ(cellText(4, 4), QStringLiteral("hidden column"));
}

// Saving a list as text, as XML with its browser page, and copying it to
// the clipboard, judged by programs of their own (file, iconv, xmllint,
// a headless browser).

#include "helper_owner.h"

#include "Mykpsmall.h"
#include "helper_boxes.h"
#include "Savasdlg.h"
#include "qvane_messages.h"
#include "qvtest.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QUrl>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

TSaveAsChoice MakeChoice(TMultiOutputGrid &grid, save_as_format_type format, const QString &name,
                         const QList<int> &rows, const QList<int> &cols, bool numbers)
{
    TSaveAsChoice c;
    c.format = format;
    c.filename = name;
    c.rows_wanted = QList<bool>(grid.RowCount(), false);
    c.cols_wanted = QList<bool>(grid.ColCount(), false);
    for (int r : rows)
        c.rows_wanted[r] = true;
    for (int col : cols)
        c.cols_wanted[col] = true;
    c.with_numbers = numbers;
    c.cols_wanted[0] = numbers;
    c.top_xml = TopXMLFor(grid._ListType(), grid.DataIsInUnicode);
    c.bottom_xml = BottomXMLFor(grid._ListType());
    return c;
}

QString Scratch(const QString &name) { return qvtest::scratchDir() + u'/' + name; }

QByteArray Bytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a file as iconv reads them from the given encoding.
QStringList LinesByIconv(const QString &name, const QString &encoding)
{
    QString out;
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::Iconv));
    EXPECT_EQ(qvtest::runProgram(QStringLiteral("iconv"),
                                 {QStringLiteral("-f"), encoding, QStringLiteral("-t"), QStringLiteral("UTF-8"), name},
                                 &out),
              0)
        << out.toStdString();
    out.remove(QChar(0xFEFF));
    QStringList lines = out.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString Hostile(int row)
{
    static const QString texts[] = {
        QStringLiteral("a<b & \"q\" 'x' > c"), QStringLiteral("caf\u00e9"),
        QString::fromUtf8("smile \xF0\x9F\x98\x80 end"),
        QStringLiteral("ctl") + QChar(1) + QChar(0x1F) + QStringLiteral("ok"),
        QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 KEY"),
    };
    return texts[row % 5];
}

}  // namespace

TEST(SaveText, RowsColumnsNumbersAndSeparator)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 30);
    ShowGrid(grid);
    TBoxes boxes;
    const struct {
        bool numbers;
        QString separator;
        QString firstData;  // start of the line of row 2
    } cases[] = {
        {true, QStringLiteral("\t"), QStringLiteral("2\tword2\t")},
        {false, QStringLiteral("\t"), QStringLiteral("word2\t")},
        {true, QStringLiteral(";"), QStringLiteral("2;word2;")},
    };
    for (const auto &c : cases) {
        txt_column_separator = c.separator;
        const QString name = Scratch(QStringLiteral("rows.txt"));
        // Rows 2 and 5 wanted: 3 and 4 are written too.
        TSaveAsChoice choice = MakeChoice(grid, 0, name, {2, 5}, {1, 2}, c.numbers);
        grid.SaveAsChosen(choice);
        const QStringList lines = LinesByIconv(name, QStringLiteral("UTF-16"));
        ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines[0], (c.numbers ? QStringLiteral("N") + c.separator : QString()) +
                                QStringLiteral("Word") + c.separator + QStringLiteral("Freq.") + c.separator);
        EXPECT_TRUE(lines[1].startsWith(c.firstData)) << lines[1].toStdString();
        for (int i = 1; i <= 4; ++i) {
            EXPECT_TRUE(lines[i].contains(QStringLiteral("word%1").arg(i + 1))) << i;
            EXPECT_TRUE(lines[i].endsWith(c.separator)) << "every line ends with the separator";
            EXPECT_TRUE(lines[i].contains(QStringLiteral(",00"))) << "thousands separated";
        }
    }
    txt_column_separator = QStringLiteral("\t");
    EXPECT_EQ(grid.Output(), ot_screen);
    EXPECT_TRUE(grid.SeparateThousands());
}

TEST(SaveText, UnicodeOrAnsiBytes)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 5);
    owner.lineOf = [](int) { return QStringLiteral("caf\u00e9 KEY"); };
    ShowGrid(grid);
    TBoxes boxes;
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::File));
    for (bool unicode : {true, false}) {
        grid.DataIsInUnicode = unicode;
        const QString name = Scratch(unicode ? QStringLiteral("u.txt") : QStringLiteral("a.txt"));
        grid.SaveAsChosen(MakeChoice(grid, 0, name, {1, 2}, {1, 3}, true));
        const QByteArray bytes = Bytes(name);
        QString kind;
        qvtest::runProgram(QStringLiteral("file"), {QStringLiteral("-b"), name}, &kind);
        if (unicode) {
            EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "byte-order mark";
            EXPECT_TRUE(kind.contains(QStringLiteral("UTF-16, little-endian"))) << kind.toStdString();
        } else {
            EXPECT_TRUE(bytes.contains("caf\xE9")) << "windows-1252";
        }
        const QStringList lines =
            LinesByIconv(name, unicode ? QStringLiteral("UTF-16") : QStringLiteral("WINDOWS-1252"));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1], QStringLiteral("1\tword1\tcaf\u00e9 KEY\t"));
        EXPECT_TRUE(bytes.contains(unicode ? QByteArray("\r\0\n\0", 4) : QByteArray("\r\n")));
    }
}

TEST(SaveText, BackupKeepsTheWholeNameAndFailuresAreReported)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 3);
    ShowGrid(grid);
    TBoxes boxes;
    const QString dir = Scratch(QStringLiteral("bak"));
    QDir().mkpath(dir);
    const QString txt = dir + QStringLiteral("/list.txt");
    auto write = [](const QString &n, const QByteArray &b) {
        QFile f(n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    };
    write(txt, "old text");
    write(dir + QStringLiteral("/list.xml.BAK"), "xml backup");
    write(txt + QStringLiteral(".BAK"), "older backup");
    grid.SaveAsChosen(MakeChoice(grid, 0, txt, {1}, {1}, true));
    EXPECT_EQ(Bytes(txt + QStringLiteral(".BAK")), QByteArray("old text"));
    EXPECT_EQ(Bytes(dir + QStringLiteral("/list.xml.BAK")), QByteArray("xml backup"));

    // A backup that cannot be made: nothing is written, the user is told.
    QFile::remove(txt + QStringLiteral(".BAK"));
    QDir().mkpath(txt + QStringLiteral(".BAK/inside"));
    const QByteArray before = Bytes(txt);
    boxes.texts.clear();
    grid.SaveAsChosen(MakeChoice(grid, 0, txt, {1, 2, 3}, {1}, true));
    EXPECT_EQ(Bytes(txt), before);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("backup")));

    // The spreadsheet choice writes the workbook and says where.
    boxes.texts.clear();
    grid.SaveAsChosen(MakeChoice(grid, 2, dir + QStringLiteral("/list.xls"), {1}, {1}, true));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("list.xls")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/list.xls")));

    // Through the menu command: a file that cannot be written is reported,
    // and the grid takes commands again afterwards.
    boxes.texts.clear();
    saveas_filename = Scratch(QStringLiteral("no/such/folder/list"));
    QTimer::singleShot(0, [] {
        auto *dlg = dynamic_cast<TSaveAsTxtDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->BtnOKClick();
    });
    qvplatform::TMessage m{qvane_messages::WM_GRID_COMMAND, 5002, 0, 0};
    grid.WMUser(m);
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Failed to save")));
    EXPECT_FALSE(grid.Handling_Message);
    EXPECT_EQ(grid.Output(), ot_screen);
}

// Esc pressed earlier (to stop something else) does not stop a Save As
// begun afterwards; while the box about the saved file is open, the grid
// draws as before the save (numbers keep their thousands separators).
TEST(SaveAsDialog, AfterEscSaveAsWritesAndTheGridDrawsAsBeforeWhileTheBoxIsOpen)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 3);
    ShowGrid(grid);
    grid.SetSeparateThousands(true);
    const QImage before = grid.RenderToImage();
    for (const auto &[command, name] : {std::pair{5002, "after_esc.txt"}, {5028, "after_esc.xls"}}) {
        const QString file = Scratch(QString::fromLatin1(name));
        QTest::keyClick(&grid, Qt::Key_Escape);
        QTest::keyClick(&grid, Qt::Key_Escape);
        ASSERT_GE(Mykpsmall::panic_mode, Mykpsmall::pmStopAsap);
        QStringList texts;
        QImage during;
        Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned) {
            texts.append(text);
            during = grid.RenderToImage();
            return int(Mykpsmall::mrNo);
        };
        QTimer::singleShot(0, [&] {
            auto *dlg = dynamic_cast<TSaveAsTxtDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->ElFileNameEdit1->setText(file);
            dlg->BtnOKClick();
        });
        qvplatform::TMessage m{qvane_messages::WM_GRID_COMMAND, command, 0, 0};
        grid.WMUser(m);
        Mykpsmall::MsgDlgHook = nullptr;
        EXPECT_TRUE(QFile::exists(file)) << name;
        ASSERT_EQ(texts.size(), 1) << name;
        EXPECT_TRUE(texts[0].contains(QStringLiteral("saved OK"))) << texts[0].toStdString();
        EXPECT_EQ(during, before) << name;
    }
}

TEST(SaveAsDialog, RangesAreOneBasedOnScreen)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 30);
    ShowGrid(grid);
    TBoxes boxes;
    saveas_filename = Scratch(QStringLiteral("dlg.txt"));
    TSaveAsTxtDlg dlg(&grid, 160, TGridRect{1, 1, 1, 1}, grid.RowCount(), grid.ColCount(), 2,
                      grid._ListType(), QString());
    EXPECT_EQ(dlg.EditColsToSave->text(), QStringLiteral("1-5"));
    dlg.RadioSpecifyRows->setChecked(true);
    dlg.EditRowsToSave->setText(QStringLiteral("3 - 4"));
    dlg.RadioSpecifyCols->setChecked(true);
    dlg.EditColsToSave->setText(QStringLiteral("2-3,99"));  // screen columns 2 and 3
    dlg.BtnOKClick();
    const TSaveAsChoice c = dlg.Choice();
    EXPECT_EQ(c.rows_wanted.indexOf(true), 3);
    EXPECT_EQ(c.rows_wanted.lastIndexOf(true), 4);
    ASSERT_EQ(c.cols_wanted.size(), 5);
    EXPECT_EQ(c.cols_wanted, (QList<bool>{true, true, true, false, false}));
    EXPECT_EQ(c.filename, Scratch(QStringLiteral("dlg.txt")));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    TSaveAsTxtDlg empty(&grid, 160, TGridRect{1, 1, 1, 1}, grid.RowCount(), grid.ColCount(), 24,
                        grid._ListType(), QString());
    empty.ElFileNameEdit1->clear();
    empty.BtnOKClick();
    EXPECT_NE(empty.result(), QDialog::Accepted) << "an empty name keeps the dialog open";
    EXPECT_EQ(empty.chosen_format, 1) << "XML offered for command 5024";
}

TEST(SaveXml, WellFormedWhateverTheDataAndItsPageShowsTheRows)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 30);
    owner.lineOf = &Hostile;
    ShowGrid(grid);
    TBoxes boxes;
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Xmllint));
    const QString xmllint = QStringLiteral("xmllint");
    for (bool unicode : {true, false}) {
        grid.DataIsInUnicode = unicode;
        const QString dir = Scratch(unicode ? QStringLiteral("xu") : QStringLiteral("xa"));
        QDir().mkpath(dir);
        const QString xml = dir + QStringLiteral("/list.xml");
        QList<int> all;
        for (int r = 1; r <= 30; ++r)
            all.append(r);
        TSaveAsChoice choice = MakeChoice(grid, 1, xml, all, {1, 2, 3}, true);
        choice.header = QStringLiteral("Tom & Jerry <list>");
        grid.SaveAsChosen(choice);
        QString out;
        EXPECT_EQ(qvtest::runProgram(xmllint, {QStringLiteral("--noout"), xml}, &out), 0) << out.toStdString();
        EXPECT_EQ(qvtest::runProgram(xmllint, {QStringLiteral("--xpath"), QStringLiteral("count(//C3)"), xml}, &out), 0);
        EXPECT_EQ(out.trimmed(), QStringLiteral("30"));
        const QString text = LinesByIconv(xml, unicode ? QStringLiteral("UTF-16") : QStringLiteral("ASCII"))
                                 .join(u'\n');
        for (const char *s : {"a&#60;b &#38; &#34;q&#34; &#39;x&#39; &#62; c", "caf&#233;",
                              "smile &#128512; end", "ctlok", "Tom &#38; Jerry &#60;list&#62;"})
            EXPECT_TRUE(text.contains(QLatin1String(s))) << s;

        const QString page = dir + QStringLiteral("/list.htm");
        ASSERT_TRUE(QFile::exists(page)) << "the page is list.htm beside list.xml";
        EXPECT_EQ(qvtest::runProgram(xmllint, {QStringLiteral("--html"), QStringLiteral("--noout"), page}, &out), 0)
            << out.toStdString();
        EXPECT_TRUE(boxes.texts.last().startsWith(page)) << "the page is offered to open";
    }

    // The browser runs the page's script: the first 20 rows show.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Chromium));
    const QString browser = QStringLiteral("chromium");
    constexpr int BrowserMs = 120000;
    const QString page = Scratch(QStringLiteral("xu/list.htm"));
    const QStringList common = {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                QStringLiteral("--disable-gpu"),
                                QStringLiteral("--user-data-dir=") + Scratch(QStringLiteral("chrome"))};
    QString dom;
    ASSERT_EQ(qvtest::runProgram(browser,
                                 common + QStringList{QStringLiteral("--dump-dom"), QUrl::fromLocalFile(page).toString()},
                                 &dom, BrowserMs),
              0)
        << dom.toStdString();
    const int shown = int(dom.count(QStringLiteral("<tr><td>")) + dom.count(QStringLiteral("<tr style=\"\"><td>")));
    const int hidden = int(dom.count(QStringLiteral("<tr style=\"display: none;\"><td>")));
    EXPECT_EQ(shown, 20) << dom.left(2000).toStdString();
    EXPECT_EQ(hidden, 10);
    EXPECT_TRUE(dom.contains(QStringLiteral("a&lt;b &amp; \"q\" 'x' &gt; c")));
    EXPECT_TRUE(dom.contains(QStringLiteral("<th>Word</th>")));
    const QString shot = Scratch(QStringLiteral("page.png"));
    qvtest::runProgram(browser,
                       common + QStringList{QStringLiteral("--screenshot=") + shot,
                                            QStringLiteral("--window-size=800,600"),
                                            QUrl::fromLocalFile(page).toString()},
                       nullptr, BrowserMs);
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    int dark = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50) << "the page shows text";
}

// A long list: the viewer page holds only the first MaxViewerPageRows rows
// and says so; a browser that lets the page read the XML beside it pages
// through the whole list from there, one that does not through the rows
// the page holds.
TEST(SaveXml, ViewerPageOfALongListStaysBounded)
{
    const int rows = TMultiOutputGrid::MaxViewerPageRows + 50;
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, rows);
    ShowGrid(grid);
    TBoxes boxes;
    grid.DataIsInUnicode = false;
    const QString dir = Scratch(QStringLiteral("long"));
    QDir().mkpath(dir);
    QList<int> all;
    for (int r = 1; r <= rows; ++r)
        all.append(r);
    grid.SaveAsChosen(MakeChoice(grid, 1, dir + QStringLiteral("/list.xml"), all, {1, 2}, true));
    const QString page = dir + QStringLiteral("/list.htm");
    const QString html = QString::fromLatin1(Bytes(page));
    EXPECT_EQ(html.count(QStringLiteral("<tr><td>")), TMultiOutputGrid::MaxViewerPageRows);
    EXPECT_TRUE(html.contains(QStringLiteral("Rows 1 to %1 of %2 are on this page")
                                  .arg(QString::number(TMultiOutputGrid::MaxViewerPageRows),
                                       QString::number(rows))));
    EXPECT_EQ(QString::fromLatin1(Bytes(dir + QStringLiteral("/list.xml"))).count(QStringLiteral("<C1>")), rows);

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Chromium));
    const QStringList common = {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                QStringLiteral("--disable-gpu"), QStringLiteral("--dump-dom"),
                                QStringLiteral("--user-data-dir=") + Scratch(QStringLiteral("chrome-long"))};
    const QString url = QUrl::fromLocalFile(page).toString();
    QString dom;
    // Allowed to read the XML: pages of the whole list, 20 rows made for
    // the page shown, the note hidden.
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("chromium"),
                                 common + QStringList{QStringLiteral("--allow-file-access-from-files"), url},
                                 &dom, 120000),
              0);
    EXPECT_TRUE(dom.contains(QStringLiteral("1 / %1").arg((rows + 19) / 20))) << dom.left(3000).toStdString();
    EXPECT_EQ(dom.count(QStringLiteral("<tr><td>")), 20);
    EXPECT_TRUE(dom.contains(QStringLiteral("id=\"partial\" style=\"display: none;\"")));
    // Not allowed: the rows of the page itself.
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("chromium"), common + QStringList{url}, &dom, 120000), 0);
    EXPECT_TRUE(dom.contains(QStringLiteral("1 / %1").arg(TMultiOutputGrid::MaxViewerPageRows / 20)));
    EXPECT_TRUE(dom.contains(QStringLiteral("Rows 1 to")));
}

TEST(Clipboard, SelectionOrMarkedRowsAsTextAndPicture)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 20);
    owner.lineOf = [](int row) { return QStringLiteral("line%1\t").arg(row); };
    ShowGrid(grid);
    TBoxes boxes;
    grid.SetSelection(TGridRect{1, 2, 3, 4});
    grid.SaveToClipboard();
    QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5) << "heading, rows 2 to 4, and the end of the last line";
    EXPECT_EQ(lines[0], QStringLiteral("N\tWord\tFreq.\tConcordance"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2\tword2\t")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tline2\t"))) << "only the final TAB goes";
    EXPECT_FALSE(grid.WindowsMetaFile().isNull());
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("text and as a picture")));

    // Marked rows: only they go, from the first to the last marked.
    grid.MArkARow(7);
    grid.MArkARow(5);
    grid.ClipboardFormat = 1;
    grid.SaveToClipboard();
    lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("5\t")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("7\t")));
    EXPECT_EQ(grid.Output(), ot_screen);

    // Ctrl+Insert copies too.
    grid.UnMarkAllRows();
    grid.SetSelection(TGridRect{1, 9, 1, 9});
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Insert, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &key);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("9\tword9")));
}

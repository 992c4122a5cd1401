// Pages of a list: division, headers and footers, printing to a PDF file
// judged by pdfinfo and pdftotext, and the page preview.

#include "helper_owner.h"

#include "NewPrintPreview.h"
#include "Printutilities.h"
#include "qvane_messages.h"
#include "qvtest.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

QString PdfText(const QString &pdf, int page)
{
    QString out;
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::Pdftotext));
    EXPECT_EQ(qvtest::runProgram(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")},
                                 &out),
              0);
    return out;
}

int PdfPages(const QString &pdf)
{
    QString out;
    EXPECT_TRUE(qvtest::requireJudge(qvtest::Judge::Pdfinfo));
    qvtest::runProgram(QStringLiteral("pdfinfo"), {pdf}, &out);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Prints into a PDF file of the scratch folder.
QString ToPdf(const QString &name)
{
    const QString pdf = qvtest::scratchDir() + u'/' + name;
    QPrinter &printer = Printutilities::CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return pdf;
}

void PageSetup(const QString &header, const QString &footer)
{
    Printutilities::SetHeader(header);
    Printutilities::SetHeaderWanted(!header.isEmpty());
    Printutilities::SetFooter(footer);
    Printutilities::SetFooterWanted(!footer.isEmpty());
}

}  // namespace

TEST(Pages, HeaderAndFooterTexts)
{
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    const struct {
        const char *text;
        int page, pages;
        QString expected;
    } cases[] = {
        {"Page <page number>", 2, 5, QStringLiteral("Page 2 / 5")},
        {"Page <page number>", 0, 5, QStringLiteral("Page <page number>")},  // text file
        {"Tool <date>", 1, 1, QStringLiteral("Tool ") + today},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMultiOutputGrid::FormattedHeaderOrFooter(QString::fromLatin1(c.text), c.page, c.pages),
                  c.expected)
            << c.text;
}

TEST(Pages, ShortListIsOnePage)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 10);
    ShowGrid(grid);
    PageSetup(QStringLiteral("H"), QStringLiteral("F"));
    grid.ComputePageSizes();
    EXPECT_EQ(grid.total_pages, 1);
    EXPECT_EQ(grid.page_starts_at_line.Values(), (QList<qint32>{0, grid.RowCount()}));
}

TEST(Print, PdfHoldsEveryRowOnceWithHeadersAndFooters)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 150);
    ShowGrid(grid);
    PageSetup(QStringLiteral("Page <page number>"), QStringLiteral("end of <page number>"));
    const QString pdf = ToPdf(QStringLiteral("all.pdf"));
    grid.ComputePageSizes();
    const int pages = grid.total_pages;
    ASSERT_GT(pages, 2);
    ASSERT_TRUE(grid.PrintPages(0, pages - 1, false));
    ASSERT_EQ(PdfPages(pdf), pages);
    QString all;
    for (int p = 1; p <= pages; ++p) {
        const QString text = PdfText(pdf, p);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / %2").arg(p).arg(pages))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("end of %1 / %2").arg(p).arg(pages))) << p;
        // The footer is the last line: no row below it.
        const QStringList lines = text.trimmed().split(u'\n');
        EXPECT_TRUE(lines.last().contains(QStringLiteral("end of"))) << p;
        all += text;
    }
    for (int r = 1; r <= 150; ++r)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("word%1(?!\\d)").arg(r))), 1) << r;
    EXPECT_EQ(grid.Output(), ot_screen);
}

TEST(Print, SelectionPrintsOnlyItsRows)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 150);
    ShowGrid(grid);
    PageSetup(QString(), QString());
    const QString pdf = ToPdf(QStringLiteral("selection.pdf"));
    grid.SetSelection(TGridRect{1, 10, 2, 20});
    grid.ComputePageSizes();
    ASSERT_TRUE(grid.PrintPages(grid.select_top_page, grid.select_bottom_page, true));
    QString all;
    for (int p = 1; p <= PdfPages(pdf); ++p)
        all += PdfText(pdf, p);
    for (int r = 1; r <= 150; ++r)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("word%1(?!\\d)").arg(r))),
                  r >= 10 && r <= 20 ? 1 : 0)
            << r;
}

TEST(Preview, PagesAndZoom)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 150);
    ShowGrid(grid);
    PageSetup(QStringLiteral("Page <page number>"), QString());
    int previews = 0;
    grid.OnPrintPreview = [&](TMultiOutputGrid *) { ++previews; };
    qvplatform::TMessage m{qvane_messages::WM_GRID_COMMAND, 5005, 0, 0};
    grid.WMUser(m);
    EXPECT_EQ(previews, 1);
    NewPrintPreview::TFormPrintPreview *preview = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = dynamic_cast<NewPrintPreview::TFormPrintPreview *>(w))
            preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->AnythingToShow());

    // Next page: its first row becomes the top and current row.
    qvplatform::TMessage next{qvane_messages::WM_GRID_PRINT_PREVIEW, 256, 0, 0};
    grid.WMUserPrintPreview(next);
    EXPECT_EQ(grid.current_page, 1);
    EXPECT_EQ(grid.TopRow(), grid.page_starts_at_line.Items(1));
    EXPECT_EQ(grid.Row(), grid.TopRow());
    qvplatform::TMessage back{qvane_messages::WM_GRID_PRINT_PREVIEW, 257, 0, 0};
    grid.WMUserPrintPreview(back);
    grid.WMUserPrintPreview(back);
    EXPECT_EQ(grid.current_page, 0) << "no page before the first";
    EXPECT_EQ(grid.Row(), 1);

    // Landscape: the paper turns, fewer rows fit on a page, the page is shown again.
    const int portraitPages = grid.total_pages;
    preview->ToolButtonLandscape->click();
    EXPECT_EQ(Printutilities::GlobalPrinterSettings.orientation, 1);
    EXPECT_GT(Printutilities::GlobalPrintInfo.paper_mm.width(),
              Printutilities::GlobalPrintInfo.paper_mm.height());
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_GT(grid.total_pages, portraitPages);
    preview->ToolButtonPortrait->click();
    EXPECT_EQ(Printutilities::GlobalPrinterSettings.orientation, 0);

    preview->ZoomTyped(QStringLiteral("7 5 %"));
    EXPECT_EQ(NewPrintPreview::print_preview_zoom_percent, 75);
    const int at = preview->ComboBoxZoom->findText(QStringLiteral("75%"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(preview->ComboBoxZoom->itemText(at - 1), QStringLiteral("70%"));
    EXPECT_EQ(preview->ComboBoxZoom->itemText(at + 1), QStringLiteral("80%"));
    preview->ZoomTyped(QStringLiteral("999"));
    EXPECT_EQ(preview->ComboBoxZoom->findText(QStringLiteral("999%")), -1)
        << "a number above every entry is not added";
}

// Another printer chosen in the print dialog: its pages are shown in the
// preview and nothing is printed; the same printer prints.
TEST(Preview, AnotherPrinterChosenInTheDialogPrintsNothing)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 150);
    ShowGrid(grid);
    int previews = 0;
    grid.OnPrintPreview = [&](TMultiOutputGrid *) { ++previews; };
    grid.PrintPreview();
    ASSERT_EQ(previews, 1);
    const QString printer = Printutilities::CurrentPrinter().printerName();
    EXPECT_FALSE(grid.KeepPrintingAfterDialog(printer + QStringLiteral(" before")));
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(grid.KeepPrintingAfterDialog(printer));
    EXPECT_EQ(previews, 2);
}

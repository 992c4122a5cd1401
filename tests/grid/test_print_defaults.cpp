// The page setup reaches the printer from the first print on: the defaults
// of a fresh start, and a setup assigned whole as the shared settings are.
// (Its own program: the first print of the process is the one that counts.)

#include "helper_owner.h"
#include "helper_pdf.h"

#include "Printutilities.h"
#include "qvtest.h"

#include <QPrinter>

#include <gtest/gtest.h>

using namespace MultiPurposeDrawgridU;

TEST(PrintDefaults, MarginsReachThePrintedPage)
{
    TMultiOutputGrid grid;
    TSyntheticOwner owner(grid, 20);
    ShowGrid(grid);
    Printer_units::print_settings_rec assigned = Printer_units::DefaultPrintSettings();
    assigned.units = 1;  // centimetres
    assigned.left_margin = 4.0f;
    assigned.top_margin = 5.0f;
    const struct {
        const char *name;
        Printer_units::print_settings_rec settings;
        double left, top;  // points
    } cases[] = {
        {"fresh", Printutilities::GlobalPrinterSettings, 72.0, 72.0},
        {"assigned", assigned, 4 / 2.54 * 72, 5 / 2.54 * 72},
    };
    for (const auto &c : cases) {
        Printutilities::GlobalPrinterSettings = c.settings;
        Printutilities::SetHeader(QStringLiteral("Heading"));
        const QString pdf = qvtest::scratchDir() + u'/' + QLatin1String(c.name) + QStringLiteral(".pdf");
        QPrinter &printer = Printutilities::CurrentPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        grid.ComputePageSizes();
        ASSERT_TRUE(grid.PrintPages(Printutilities::PageSpan(0, 0), false)) << c.name;
        const QList<TPdfWord> words = PdfWords(pdf);
        ASSERT_FALSE(words.isEmpty()) << c.name;
        EXPECT_EQ(words[0].text, QStringLiteral("Heading")) << c.name;
        EXPECT_NEAR(words[0].xMin, c.left, 2.0) << c.name;
        EXPECT_NEAR(words[0].yMin, c.top, 4.0) << c.name;
    }
}

// The print settings dialog: unit changes convert from the values as
// loaded, a margin of nothing becomes one inch, the preview follows the
// orientation, and what the dialog leaves in effect reaches a printed page
// (a PDF judged by pdfinfo and pdftotext).

#include "PrintSettingsU.h"
#include "Printutilities.h"
#include "VEDRIX5.h"
#include "fixed_text.h"
#include "qvtest.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using PrintSettingsU::TFormPrintSettings;

namespace {

// Each test starts from known print settings: defaults first, then inches, one-inch margins on all
// four sides, portrait, no header, and heading widths 100, 101 and 102 for the three columns.
// Every later conversion therefore has fixed inputs.
class PrintSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared state must be set up before any default is applied; if setup fails, the test
        // stops with LastError's text.
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
        VEDRIX5::SetAllDefaults();
        // The record is read, changed and written back, so only the listed fields differ from the
        // defaults just set.
        Printer_units::print_settings_rec rec = VEDRIX5::GetPrinterSettings();
        rec.units = 0;  // inches
        rec.left_margin = rec.right_margin = rec.top_margin = rec.bottom_margin = 1.0f;
        rec.orientation = 0;
        rec.header_wanted = 0;
        VEDRIX5::SetPrinterSettings(rec);
        for (int i = 0; i < 3; ++i)
            VEDRIX5::SetBaseHeadingsWidth(i, 100 + i);
    }
};

void choose(QButtonGroup *group, int id)
{
    // The button is clicked rather than set checked, so the group's click handlers run as they do
    // for a user.
    group->button(id)->click();
}

}  // namespace

TEST_F(PrintSettings, UnitChangesConvertFromTheValuesAsLoaded)
{
    TFormPrintSettings dialog;
    // Centimetres: the one-inch margin as loaded becomes 1 × 2.54 = 2.54, both in the spin box and
    // in the record Settings() returns.
    choose(dialog.UnitButtons, 1);  // centimetres
    EXPECT_NEAR(dialog.ElFloatSpinEditMarginLeft->value(), 2.54, 1e-9);
    EXPECT_FLOAT_EQ(dialog.Settings().top_margin, 2.54f);
    // The heading widths are not converted by a unit change; they stay 100 until the dialog
    // closes.
    EXPECT_EQ(VEDRIX5::GetBaseHeadingsWidth(0), 100) << "the heading widths follow on closing";
    // Through pixels (whole numbers on screen) and back: nothing lost.
    choose(dialog.UnitButtons, 2);
    // In pixels, the 1 inch as loaded shows as 96, so 96 pixels are expected per inch.
    EXPECT_NEAR(dialog.ElFloatSpinEditMarginLeft->value(), 96.0, 1e-9);
    choose(dialog.UnitButtons, 0);
    // Going back to inches gives exactly 1.0 again, not a figure rounded through the whole-number
    // pixel value.
    EXPECT_FLOAT_EQ(dialog.Settings().left_margin, 1.0f);

    // A margin of nothing is one inch in the current units.
    choose(dialog.UnitButtons, 1);
    // Zero typed while in centimetres becomes 2.54. The next check shows it is already in the
    // shared settings before the dialog closes.
    dialog.ElFloatSpinEditMarginBottom->setValue(0);
    EXPECT_NEAR(dialog.ElFloatSpinEditMarginBottom->value(), 2.54, 1e-9);
    EXPECT_FLOAT_EQ(VEDRIX5::GetPrinterSettings().bottom_margin, 2.54f);

    // Closed in centimetres: the widths as loaded, converted once.
    dialog.accept();
    // Each width times 2.54, rounded: 100 gives 254, 101 gives 256.54 and so 257, and 102 gives
    // 259.08 and so 259.
    const int widths[] = {254, 257, 259};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VEDRIX5::GetBaseHeadingsWidth(i), widths[i]) << i;
}

TEST_F(PrintSettings, PreviewFollowsTheOrientationOnlyWhenItChanges)
{
    TFormPrintSettings dialog;
    // A fixed size is given and the dialog is shown, so the outline's size comes from a real
    // layout.
    dialog.resize(700, 500);
    dialog.show();
    const QSize portrait = dialog.ElPanelPageOutline->size();
    EXPECT_GT(portrait.height(), portrait.width());
    // Choosing portrait again, when portrait is already in effect, must leave this count
    // unchanged.
    const int layouts = dialog.PreviewLayouts();
    choose(dialog.OrientationButtons, 0);  // already portrait
    EXPECT_EQ(dialog.PreviewLayouts(), layouts);
    choose(dialog.OrientationButtons, 1);
    const QSize landscape = dialog.ElPanelPageOutline->size();
    EXPECT_GT(landscape.width(), landscape.height());
    // The outline's width-to-height ratio must be within 0.02 of the reciprocal of PageAspect.
    EXPECT_NEAR(double(landscape.width()) / landscape.height(), 1.0 / TFormPrintSettings::PageAspect(), 0.02);
    dialog.close();
}

TEST_F(PrintSettings, SettingsInEffectReachAPrintedPage)
{
    // Both poppler programs must be present; without them the test fails here rather than part way
    // through.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Pdfinfo));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Pdftotext));
    {
        TFormPrintSettings dialog;
        dialog.ElEditPrintHeader->setText(QStringLiteral("Zorblax header"));
        dialog.CheckBoxPrintShowHeader->click();
        choose(dialog.OrientationButtons, 1);
        choose(dialog.ColourButtons, 1);
        dialog.ElFloatSpinEditMarginLeft->setValue(1.5);
        dialog.reject();  // closing in any way applies
    }
    const Printer_units::print_settings_rec rec = VEDRIX5::GetPrinterSettings();
    EXPECT_EQ(rec.orientation, 1);
    EXPECT_EQ(rec.monochrome, 1);
    EXPECT_EQ(rec.header_wanted, 1);
    // header_text is a fixed-length field, read here with a length of 81.
    EXPECT_EQ(fixed_text::Read(rec.header_text, 81), QStringLiteral("Zorblax header"));
    EXPECT_TRUE(VEDRIX5::GetDefaultNumbering());

    // A test page on the printer as the dialog left it.
    const QString pdf = qvtest::scratchDir() + QStringLiteral("/print-settings.pdf");
    // The output goes to a PDF file, on the same printer object that the dialog's settings were
    // applied to.
    QPrinter &printer = Printutilities::CurrentPrinter();
    printer.setOutputFileName(pdf);
    {
        // The painter's scope ends before pdfinfo runs, because destroying the painter ends the
        // page and finishes the file.
        QPainter painter(&printer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        // The text is drawn at x 0, so any left offset in the PDF comes from the printer's margin.
        painter.drawText(QPointF(0, 20), Printutilities::Header());
    }
    QString info;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("pdfinfo"), {pdf}, &info), 0);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
    const QSizeF page = Printutilities::LocaleDefaultPageSize().size(QPageSize::Point);
    // The long side must match the longer side of the locale's default page size, within one
    // point.
    EXPECT_NEAR(size.captured(1).toDouble(), std::max(page.width(), page.height()), 1.0);

    QString layout;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &layout), 0);
    EXPECT_TRUE(layout.contains(QStringLiteral("Zorblax header"))) << layout.toStdString();
    // The text starts at the left margin: 1.5 inches, 108 points.
    QString boxes;
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &boxes), 0);
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>Zorblax</word>")).match(boxes);
    ASSERT_TRUE(word.hasMatch()) << boxes.toStdString();
    // 1.5 inches × 72 = 108 points, with 3 points allowed either way.
    EXPECT_NEAR(word.captured(1).toDouble(), 108.0, 3.0);
}

#include "Printutilities.h"

#include "fixed_text.h"

#include <QDate>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <memory>

namespace Printutilities {

namespace {

print_settings_rec DefaultSettings()
{
    print_settings_rec s{};
    s.header_wanted = 1;
    s.footer_wanted = 1;
    fixed_text::Write(s.footer_text, 81, QStringLiteral("<page number>"));
    s.left_margin = s.right_margin = s.top_margin = s.bottom_margin = 2.0f;
    s.units = 1;
    return s;
}

double ToMillimetres(float value, quint8 units)
{
    switch (units) {
    case 0: return value * 25.4;
    case 1: return value * 10.0;
    default: return value * 25.4 / ScreenPixelsPerInch;
    }
}

void ApplyToPrinter()
{
    QPrinter &p = CurrentPrinter();
    const print_settings_rec &s = GlobalPrinterSettings;
    p.setPageOrientation(s.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QMarginsF wanted(ToMillimetres(s.left_margin, s.units), ToMillimetres(s.top_margin, s.units),
                           ToMillimetres(s.right_margin, s.units),
                           ToMillimetres(s.bottom_margin, s.units));
    // Margins below what the printer can reach are raised to its minimum.
    QPageLayout layout = p.pageLayout();
    layout.setMode(QPageLayout::StandardMode);
    const QMarginsF least = layout.minimumMargins();
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMargins(QMarginsF(std::max(wanted.left(), least.left()),
                                std::max(wanted.top(), least.top()),
                                std::max(wanted.right(), least.right()),
                                std::max(wanted.bottom(), least.bottom())));
    p.setPageLayout(layout);
    ReadCurrentPrinterInfo(GlobalPrintInfo);
}

}  // namespace

print_settings_rec GlobalPrinterSettings = DefaultSettings();
TPrintInfo GlobalPrintInfo;
double PrintToScreenRatioX = 1;
double PrintToScreenRatioY = 1;

QPageSize LocaleDefaultPageSize()
{
    // Letter where the locale measures in inches the American way, else A4.
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                               : QPageSize::A4);
}

bool PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QPrinter &CurrentPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!PrinterInstalled()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setPageSize(LocaleDefaultPageSize());
        }
    }
    return *printer;
}

QString FormattedWithDateStr(const QString &text)
{
    QString s = text;
    return s.replace(QStringLiteral("<date>"),
                     QLocale().toString(QDate::currentDate(), QLocale::ShortFormat),
                     Qt::CaseInsensitive);
}

void ReadCurrentPrinterInfo(TPrintInfo &info)
{
    QPrinter &p = CurrentPrinter();
    info.printer_name = p.outputFormat() == QPrinter::PdfFormat ? QString() : p.printerName();
    info.pixels_per_inch_x = p.logicalDpiX();
    info.pixels_per_inch_y = p.logicalDpiY();
    const QPageLayout layout = p.pageLayout();
    info.paper_px = layout.fullRectPixels(p.resolution());
    info.printable_px = layout.paintRectPixels(p.resolution());
    info.paper_mm = layout.fullRect(QPageLayout::Millimeter);
    info.printable_mm = layout.paintRect(QPageLayout::Millimeter);
    PrintToScreenRatioX = double(info.pixels_per_inch_x) / ScreenPixelsPerInch;
    PrintToScreenRatioY = double(info.pixels_per_inch_y) / ScreenPixelsPerInch;
}

void SetPrinterMargins(float left, float right, float top, float bottom, quint8 units)
{
    GlobalPrinterSettings.units = units;
    SetMargins(left, right, top, bottom);
}

void SetOrientation(quint8 orientation)
{
    GlobalPrinterSettings.orientation = orientation ? 1 : 0;
    ApplyToPrinter();
}

void SetHeader(const QString &text) { fixed_text::Write(GlobalPrinterSettings.header_text, 81, text.left(80)); }
void SetFooter(const QString &text) { fixed_text::Write(GlobalPrinterSettings.footer_text, 81, text.left(80)); }
void SetHeaderWanted(bool wanted) { GlobalPrinterSettings.header_wanted = wanted; }
void SetFooterWanted(bool wanted) { GlobalPrinterSettings.footer_wanted = wanted; }
QString Header() { return fixed_text::Read(GlobalPrinterSettings.header_text, 81); }
QString Footer() { return fixed_text::Read(GlobalPrinterSettings.footer_text, 81); }

void SetMargins(float left, float right, float top, float bottom)
{
    GlobalPrinterSettings.left_margin = left;
    GlobalPrinterSettings.right_margin = right;
    GlobalPrinterSettings.top_margin = top;
    GlobalPrinterSettings.bottom_margin = bottom;
    ApplyToPrinter();
}

void InvertTheRect(QPainter *dc, const QRect &rect)
{
    dc->save();
    dc->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    dc->fillRect(rect, Qt::white);
    dc->restore();
}

}  // namespace Printutilities

#pragma once
// The "Print Settings" dialog: header and footer, colour or monochrome,
// margin units, orientation and the four margins of the page setup every
// tool prints with, with a small preview of the page. Closing it in any way
// applies its settings to the shared state and the printer.

#include <QDialog>

#include <array>

#include "Printer_units.h"

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace PrintSettingsU {

class TFormPrintSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrintSettings(QWidget *parent = nullptr);

    QLineEdit *ElEditPrintHeader = nullptr, *ElEditPrintFooter = nullptr;
    QCheckBox *CheckBoxPrintShowHeader = nullptr, *CheckBoxPrintShowFooter = nullptr;
    QGroupBox *ElRadioGroupColourPrinting = nullptr, *RadioGroupPrinterUnits = nullptr,
              *RadioGroupOrientation = nullptr;
    QButtonGroup *ColourButtons = nullptr, *UnitButtons = nullptr, *OrientationButtons = nullptr;
    QFrame *PanelPageOrientation = nullptr, *ElPanelPageOutline = nullptr;
    QLabel *PanelPageOrientationInner = nullptr;
    QDoubleSpinBox *ELFloatSpinEditMarginTop = nullptr, *ElFloatSpinEditMarginBottom = nullptr,
                   *ElFloatSpinEditMarginLeft = nullptr, *ELFloatSpinEditMarginRight = nullptr;

    // The page setup being edited.
    const Printer_units::print_settings_rec &Settings() const { return rec; }
    // How many times the preview was laid out (it is redrawn only on change).
    int PreviewLayouts() const { return layouts; }

    void RadioGroupOrientationClick();
    void RadioGroupPrinterUnitsClick();
    void ElFloatSpinEditMarginClick(QDoubleSpinBox *spin);
    void CheckBoxPrintShowHeaderClick(QCheckBox *box);
    void ElRadioGroupColourPrintingClick();
    void FormClose();

    // Width over height of the page: the printer's page, or the locale's
    // default page size when the printer tells none.
    static double PageAspect();

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadSettings();
    void layoutPreview();
    void showMargins();
    Printer_units::print_settings_rec rec{};
    // Margins (left, right, top, bottom) in the current units, unrounded:
    // unit changes convert these, never the spins' rounded values.
    std::array<double, 4> exact{};
    // The base heading widths as loaded and the units they were in.
    std::array<double, 3> headingWidths{};
    quint8 headingUnits = 0;
    bool loading = false;
    bool closed = false;
    int layouts = 0;
};

extern TFormPrintSettings *FormPrintSettings;

}  // namespace PrintSettingsU

/*
 * Lets the user edit the page setup shared by every tool and previews it live. The constructor
 * builds the controls, then loadSettings copies the printer's details and the stored settings into
 * rec, the unrounded margins in exact and the base heading widths. The handlers update rec, and
 * layoutPreview redraws the page and places the margin spins around it. A margin edit is stored at
 * once; everything else is stored by FormClose, which done runs however the dialog closes. The
 * loading flag keeps margin spins that are set by code from being treated as user edits.
 */
#include "PrintSettingsU.h"

#include "Mykpsmall.h"
#include "Printutilities.h"
#include "VEDRIX5.h"
#include "control_texts.h"
#include "fixed_text.h"
#include "qvlocalizer.h"
#include "qvresourcestrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace PrintSettingsU {

TFormPrintSettings *FormPrintSettings = nullptr;

using Printutilities::ScreenPixelsPerInch;

namespace {

// Pixels between a margin spin and the page outline or the panel's edge.
constexpr int SpinGap = 5;
// Smallest page preview side, in pixels, that the panel's minimum size leaves room for.
constexpr int MinimumPagePreview = 180;

// Stacks one radio button per item in the box. Each button's id is its index in items, so
// checkedId() gives that position (-1 when none is checked). The group is a child of the box and
// is freed with it.
QButtonGroup *radioGroup(QGroupBox *box, const QStringList &items)
{
    auto *group = new QButtonGroup(box);
    auto *l = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        l->addWidget(b);
    }
    return group;
}

// The wide range lets pixel margins fit as well as inch and centimetre ones. Each spin starts at
// 1.0 until loadSettings fills it.
QDoubleSpinBox *marginSpin(QWidget *parent, const char *name)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 100000);
    s->setSingleStep(0.1);
    s->setDecimals(2);
    s->setValue(1.0);
    return s;
}

// An id with no button in the group is ignored, because button() then returns null.
void check(QButtonGroup *g, int id)
{
    if (QAbstractButton *b = g->button(id))
        b->setChecked(true);
}

}  // namespace

// For example, a locale default of 210 by 297 mm gives about 0.707. The printer's size in pixels
// is used only when both sides are positive.
double TFormPrintSettings::PageAspect()
{
    const QRect page = Printutilities::GlobalPrintInfo.paper_px;
    if (page.width() > 0 && page.height() > 0)
        return double(page.width()) / page.height();
    const QSizeF size = Printutilities::LocaleDefaultPageSize().size(QPageSize::Millimeter);
    return size.width() / size.height();
}

TFormPrintSettings::TFormPrintSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPrintSettings"));
    setWindowTitle(QStringLiteral("Print Settings"));
    auto *outer = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *texts = new QGridLayout;
    ElEditPrintHeader = new QLineEdit(this);
    ElEditPrintHeader->setObjectName(QStringLiteral("ElEditPrintHeader"));
    // Header and footer are capped at 80 characters, and loadSettings reads them from fixed fields
    // 81 wide.
    ElEditPrintHeader->setMaxLength(80);
    CheckBoxPrintShowHeader = new QCheckBox(QStringLiteral("Show"), this);
    CheckBoxPrintShowHeader->setObjectName(QStringLiteral("CheckBoxPrintShowHeader"));
    ElEditPrintFooter = new QLineEdit(this);
    ElEditPrintFooter->setObjectName(QStringLiteral("ElEditPrintFooter"));
    ElEditPrintFooter->setMaxLength(80);
    CheckBoxPrintShowFooter = new QCheckBox(QStringLiteral("Show"), this);
    CheckBoxPrintShowFooter->setObjectName(QStringLiteral("CheckBoxPrintShowFooter"));
    texts->addWidget(new QLabel(QStringLiteral("header:"), this), 0, 0);
    texts->addWidget(ElEditPrintHeader, 0, 1);
    texts->addWidget(CheckBoxPrintShowHeader, 0, 2);
    texts->addWidget(new QLabel(QStringLiteral("footer:"), this), 1, 0);
    texts->addWidget(ElEditPrintFooter, 1, 1);
    texts->addWidget(CheckBoxPrintShowFooter, 1, 2);
    left->addLayout(texts);
    ElRadioGroupColourPrinting = new QGroupBox(this);
    ElRadioGroupColourPrinting->setObjectName(QStringLiteral("ElRadioGroupColourPrinting"));
    control_texts::SetHint(ElRadioGroupColourPrinting,
                           qvresourcestrings::_QVHintMonochromeWillPrintItalicsForHighlightedWords);
    // Id 1 means monochrome, which layoutPreview and FormClose both test for.
    ColourButtons = radioGroup(ElRadioGroupColourPrinting, {QStringLiteral("colour"), QStringLiteral("monochrome")});
    RadioGroupPrinterUnits = new QGroupBox(QStringLiteral("Units"), this);
    RadioGroupPrinterUnits->setObjectName(QStringLiteral("RadioGroupPrinterUnits"));
    // The checked id is stored as rec.units: 0 inches, 1 centimetres, 2 pixels.
    UnitButtons = radioGroup(RadioGroupPrinterUnits,
                             {QStringLiteral("inches"), QStringLiteral("centimetres"), QStringLiteral("pixels")});
    left->addWidget(ElRadioGroupColourPrinting);
    left->addWidget(RadioGroupPrinterUnits);
    left->addStretch(1);
    outer->addLayout(left);

    auto *right = new QVBoxLayout;
    RadioGroupOrientation = new QGroupBox(QStringLiteral("Orientation"), this);
    RadioGroupOrientation->setObjectName(QStringLiteral("RadioGroupOrientation"));
    OrientationButtons = radioGroup(RadioGroupOrientation,
                                    {QStringLiteral("portrait"), QStringLiteral("landscape")});
    right->addWidget(RadioGroupOrientation);
    // The panel has no layout. layoutPreview places its children by hand on every resize.
    PanelPageOrientation = new QFrame(this);
    PanelPageOrientation->setObjectName(QStringLiteral("PanelPageOrientation"));
    ElPanelPageOutline = new QFrame(PanelPageOrientation);
    ElPanelPageOutline->setObjectName(QStringLiteral("ElPanelPageOutline"));
    ElPanelPageOutline->setFrameShape(QFrame::Box);
    // The page is paper: white, whatever the desktop's window colour.
    {
        QPalette paper = ElPanelPageOutline->palette();
        paper.setColor(QPalette::Window, Qt::white);
        paper.setColor(QPalette::WindowText, Qt::black);
        ElPanelPageOutline->setPalette(paper);
    }
    ElPanelPageOutline->setAutoFillBackground(true);
    PanelPageOrientationInner = new QLabel(ElPanelPageOutline);
    PanelPageOrientationInner->setObjectName(QStringLiteral("PanelPageOrientationInner"));
    PanelPageOrientationInner->setWordWrap(true);
    PanelPageOrientationInner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = PanelPageOrientationInner->font();
    // Half the label's font, but never below 4 points. This also covers a pixel-sized font, whose
    // pointSizeF() is negative.
    small.setPointSizeF(std::max(4.0, small.pointSizeF() / 2));
    PanelPageOrientationInner->setFont(small);
    QString sample;
    // Enough repeats of the sample word to fill the miniature page.
    for (int i = 0; i < 61; ++i)
        sample += Text(RS::_QVForegroundText) + u' ';
    PanelPageOrientationInner->setText(sample);
    ELFloatSpinEditMarginTop = marginSpin(PanelPageOrientation, "ELFloatSpinEditMarginTop");
    ElFloatSpinEditMarginBottom = marginSpin(PanelPageOrientation, "ElFloatSpinEditMarginBottom");
    ElFloatSpinEditMarginLeft = marginSpin(PanelPageOrientation, "ElFloatSpinEditMarginLeft");
    ELFloatSpinEditMarginRight = marginSpin(PanelPageOrientation, "ELFloatSpinEditMarginRight");
    // Room for a page of at least MinimumPagePreview pixels between the spins.
    const QSize spin = ElFloatSpinEditMarginLeft->sizeHint();
    // With a spin hint of 80 by 24, this gives 2*(80+10)+180 = 360 wide and 2*(24+5)+180 = 238
    // high.
    PanelPageOrientation->setMinimumSize(2 * (spin.width() + 2 * SpinGap) + MinimumPagePreview,
                                         2 * (spin.height() + SpinGap) + MinimumPagePreview);
    right->addWidget(PanelPageOrientation, 1);
    outer->addLayout(right, 1);

    // Loaded before any signal is connected, so filling the controls runs no handler.
    loadSettings();

    // idClicked comes only from user clicks, not from the setChecked calls in loadSettings.
    connect(OrientationButtons, &QButtonGroup::idClicked, this, [this] { RadioGroupOrientationClick(); });
    connect(UnitButtons, &QButtonGroup::idClicked, this, [this] { RadioGroupPrinterUnitsClick(); });
    connect(ColourButtons, &QButtonGroup::idClicked, this, [this] { ElRadioGroupColourPrintingClick(); });
    // One slot serves both boxes and tells them apart by pointer.
    for (QCheckBox *box : {CheckBoxPrintShowHeader, CheckBoxPrintShowFooter})
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxPrintShowHeaderClick(box); });
    for (QDoubleSpinBox *spin : {ELFloatSpinEditMarginTop, ElFloatSpinEditMarginBottom,
                                 ElFloatSpinEditMarginLeft, ELFloatSpinEditMarginRight})
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin] {
            // showMargins and the zero-margin reset set values by code. Without this guard those
            // values would be handled as edits and written back through SetPrinterSettings.
            if (!loading)
                ElFloatSpinEditMarginClick(spin);
        });
}

// Reads the printer first, so that PageAspect and the window title reflect the current printer. A
// units value above 2 is shown as inches, while rec.units keeps the stored value.
void TFormPrintSettings::loadSettings()
{
    loading = true;
    Printutilities::ReadCurrentPrinterInfo(Printutilities::GlobalPrintInfo);
    if (!Printutilities::GlobalPrintInfo.printer_name.isEmpty())
        setWindowTitle(Printutilities::GlobalPrintInfo.printer_name.left(80));
    rec = VEDRIX5::GetPrinterSettings();
    check(ColourButtons, rec.monochrome ? 1 : 0);
    Printutilities::GlobalPrinterSettings = rec;
    ElEditPrintHeader->setText(fixed_text::Read(rec.header_text, 81));
    ElEditPrintFooter->setText(fixed_text::Read(rec.footer_text, 81));
    check(UnitButtons, rec.units <= 2 ? rec.units : 0);
    check(OrientationButtons, rec.orientation ? 1 : 0);
    CheckBoxPrintShowHeader->setChecked(rec.header_wanted);
    CheckBoxPrintShowFooter->setChecked(rec.footer_wanted);
    // The stored floats are widened and kept in the order left, right, top, bottom, which every
    // index into exact uses.
    exact = {rec.left_margin, rec.right_margin, rec.top_margin, rec.bottom_margin};
    headingUnits = rec.units;
    // The heading widths are remembered together with the units they are in, so that FormClose
    // converts from these values and not from earlier conversions.
    for (int i = 0; i < 3; ++i)
        headingWidths[size_t(i)] = VEDRIX5::GetBaseHeadingsWidth(quint8(i));
    showMargins();
    loading = false;
    layoutPreview();
}

// Saves and restores loading so it can run both inside loadSettings, where the flag is already
// set, and from the units handler.
void TFormPrintSettings::showMargins()
{
    const bool was = loading;
    loading = true;
    ElFloatSpinEditMarginLeft->setValue(exact[0]);
    ELFloatSpinEditMarginRight->setValue(exact[1]);
    ELFloatSpinEditMarginTop->setValue(exact[2]);
    ElFloatSpinEditMarginBottom->setValue(exact[3]);
    loading = was;
}

// Also recolours the sample text: black for monochrome, red for colour.
void TFormPrintSettings::layoutPreview()
{
    ++layouts;
    rec.monochrome = ColourButtons->checkedId() == 1;
    QPalette p = PanelPageOrientationInner->palette();
    p.setColor(QPalette::WindowText, rec.monochrome ? Qt::black : Qt::red);
    PanelPageOrientationInner->setPalette(p);

    const double aspect = PageAspect();
    const QRect area = PanelPageOrientation->contentsRect();
    const QSize spin = ElFloatSpinEditMarginLeft->sizeHint();
    // The page stands in the room the margin spins leave: the left and
    // right ones beside it, the top and bottom ones above and below it, so
    // none covers the outline or the sample text.
    const QRect room = area.adjusted(spin.width() + 2 * SpinGap, spin.height() + SpinGap,
                                     -(spin.width() + 2 * SpinGap), -(spin.height() + SpinGap));
    // The page takes 95% of the smaller side of the room. The floor of 0 covers a panel smaller
    // than the spins need.
    const int s = std::max(0, std::min(room.width(), room.height()) * 19 / 20);
    // The page's long side is s (or less when the page is wider than high).
    const int high = int(std::lround(aspect > 1 ? s / aspect : s));
    const int wide = int(std::lround(high * aspect));
    QSize size = rec.orientation == 1 ? QSize(high, wide) : QSize(wide, high);
    // The expandedTo call keeps a negative room from giving the outline a negative size.
    size = size.boundedTo(room.size().expandedTo(QSize(0, 0)));
    QRect outline(QPoint(0, 0), size);
    outline.moveCenter(room.center());
    ElPanelPageOutline->setGeometry(outline);
    PanelPageOrientationInner->setGeometry(5, 5, std::max(0, size.width() - 10),
                                           std::max(0, size.height() - 10));
    for (QDoubleSpinBox *b : {ELFloatSpinEditMarginTop, ElFloatSpinEditMarginBottom,
                              ElFloatSpinEditMarginLeft, ELFloatSpinEditMarginRight})
        b->resize(spin);
    // The top and bottom spins are centred on the page and clamped inside the panel. The side
    // spins sit halfway between them, at the panel's edges.
    const int centreX = outline.center().x() - spin.width() / 2;
    ELFloatSpinEditMarginTop->move(centreX, std::max(area.top(), outline.top() - SpinGap - spin.height()));
    ElFloatSpinEditMarginBottom->move(centreX, std::min(area.bottom() + 1 - spin.height(), outline.bottom() + 1 + SpinGap));
    const int middle = (ELFloatSpinEditMarginTop->y() + ElFloatSpinEditMarginBottom->y()) / 2;
    ElFloatSpinEditMarginLeft->move(area.left() + SpinGap, middle);
    ELFloatSpinEditMarginRight->move(area.right() + 1 - SpinGap - spin.width(), middle);
    // Keeps the outline below the spins, so a spin stays visible if they overlap.
    ElPanelPageOutline->lower();
}

void TFormPrintSettings::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutPreview();
}

// Reloads on every show, because the shared settings or the printer may have changed while the
// dialog was hidden.
void TFormPrintSettings::showEvent(QShowEvent *event)
{
    // Shown again: what the shared state holds now.
    loadSettings();
    QDialog::showEvent(event);
}

// The preview is laid out again only when the orientation actually changes.
void TFormPrintSettings::RadioGroupOrientationClick()
{
    const quint8 chosen = quint8(OrientationButtons->checkedId() == 1 ? 1 : 0);
    if (chosen == rec.orientation)
        return;
    rec.orientation = chosen;
    layoutPreview();
}

// The new units are written to the shared settings only by the next margin edit or by FormClose.
void TFormPrintSettings::RadioGroupPrinterUnitsClick()
{
    const quint8 old = rec.units;
    // No checked button (-1) counts as inches.
    const quint8 units = quint8(std::max(0, UnitButtons->checkedId()));
    if (units == old)
        return;
    rec.units = units;
    // Converts the unrounded margins from the old units to the new ones, using the screen's pixels
    // per inch for the pixel unit.
    for (double &m : exact)
        m = Printer_units::PrintMarginValue(old, units, m, ScreenPixelsPerInch);
    rec.left_margin = float(exact[0]);
    rec.right_margin = float(exact[1]);
    rec.top_margin = float(exact[2]);
    rec.bottom_margin = float(exact[3]);
    showMargins();
    layoutPreview();
}

void TFormPrintSettings::ElFloatSpinEditMarginClick(QDoubleSpinBox *spin)
{
    // Maps the spin to its slot in exact and rec. Any spin that is not left, right or top is taken
    // as bottom.
    const int i = spin == ElFloatSpinEditMarginLeft     ? 0
                  : spin == ELFloatSpinEditMarginRight  ? 1
                  : spin == ELFloatSpinEditMarginTop    ? 2
                                                         : 3;
    double value = spin->value();
    // A margin below 0.001 becomes one inch converted to the current units. It is set back into
    // the spin under the guard, so this handler is not entered again.
    if (value < 0.001) {
        // No margin at all: one inch in the current units.
        value = Printer_units::PrintMarginValue(0, rec.units, 1.0, ScreenPixelsPerInch);
        const bool was = loading;
        loading = true;
        spin->setValue(value);
        loading = was;
    }
    exact[size_t(i)] = value;
    float *fields[] = {&rec.left_margin, &rec.right_margin, &rec.top_margin, &rec.bottom_margin};
    *fields[i] = float(value);
    // Stores the whole rec on each margin edit, including units and orientation as edited so far.
    VEDRIX5::SetPrinterSettings(rec);
    layoutPreview();
}

// Only rec changes here; the choice is stored when the dialog closes.
void TFormPrintSettings::CheckBoxPrintShowHeaderClick(QCheckBox *box)
{
    if (box == CheckBoxPrintShowHeader)
        rec.header_wanted = box->isChecked();
    else
        rec.footer_wanted = box->isChecked();
}

// layoutPreview reads the checked colour button and recolours the sample.
void TFormPrintSettings::ElRadioGroupColourPrintingClick()
{
    layoutPreview();
}

// rec goes into the shared settings before SetHeader and SetFooter change them. Reading it back
// then picks up the new texts before the whole record is stored.
void TFormPrintSettings::FormClose()
{
    rec.monochrome = ColourButtons->checkedId() == 1;
    Printutilities::GlobalPrinterSettings = rec;
    Printutilities::SetHeader(ElEditPrintHeader->text());
    Printutilities::SetFooter(ElEditPrintFooter->text());
    rec = Printutilities::GlobalPrinterSettings;
    VEDRIX5::SetDefaultNumbering(true);
    VEDRIX5::SetPrinterSettings(rec);
    // The base heading widths follow the units, converted from the values
    // as loaded, so that going back and forth loses nothing.
    if (rec.units != headingUnits)
        for (int i = 0; i < 3; ++i)
            VEDRIX5::SetBaseHeadingsWidth(
                quint8(i), qint16(std::clamp<long>(std::lround(Printer_units::PrintMarginValue(
                                                       headingUnits, rec.units, headingWidths[size_t(i)],
                                                       ScreenPixelsPerInch)),
                                                   0, 32767)));
    // The printer follows: orientation and margins.
    Printutilities::SetOrientation(rec.orientation);
}

// done runs for accept, reject and closing the window alike, so the settings are applied in every
// case.
void TFormPrintSettings::done(int result)
{
    FormClose();
    QDialog::done(result);
}

}  // namespace PrintSettingsU

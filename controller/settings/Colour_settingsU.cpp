/*
 * The colour page of the Settings window. For each colour element it sets a foreground colour, a
 * background colour and a typeface style, and it sets the two colours of the gradient on the
 * tools' main windows. LoadSpecial copies the shared values into colours and gradient_colours. The
 * click handlers change only those copies, and StoreSpecial writes them back. A ruler-and-plot
 * reset is only marked (rulerReset) and applied on store, whereas colours accepted in the ruler
 * dialog take effect at once. The main list is owner-drawn, and each row is painted from the
 * page's copy.
 */
#include "Colour_settingsU.h"

#include "ColourListbox.h"
#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "colour_consts.h"
#include "colour_utils.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "inifile_Consts.h"
#include "owner_draw_delegate.h"
#include "qvresourcestrings.h"
#include "ruler_choicesU.h"
#include "settings_dialog_parts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Colour_settingsU {

TFormColourSettings *FormColourSettings = nullptr;

namespace {

constexpr int HelpContext = 1260;

// Black or white, whichever reads better on a background.
QColor TextColourOn(const QColor &background)
{
    // Luma from weighted channels. Pure blue gives 0.114 × 255 ≈ 29, so the text is white; yellow
    // gives (0.299 + 0.587) × 255 ≈ 226, so the text is black.
    const double luminance =
        0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    return luminance >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

// The sample panel of the tools' main-window gradient. Its caption is
// written in the colour that reads on the gradient, not in the desktop
// palette's text colour (light on a near-white gradient in a dark palette).
class GradientPanel : public QFrame {
public:
    explicit GradientPanel(TFormColourSettings *page) : QFrame(page), page(page)
    {
        label = new QLabel(QStringLiteral("Siftline"), this);
        label->setObjectName(QStringLiteral("ElPanel2Caption"));
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(label);
        setMinimumHeight(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor start = Wdef_mini::MyColourToQColor(page->gradient_colours[1]);
        const QColor end = Wdef_mini::MyColourToQColor(page->gradient_colours[0]);
        // The caption stands at the left, on the start colour mostly.
        const QColor under((3 * start.red() + end.red()) / 4, (3 * start.green() + end.green()) / 4,
                           (3 * start.blue() + end.blue()) / 4);
        const QColor text = TextColourOn(under);
        // The palette is set only when the colour differs, so an unchanged paint does not restyle
        // the label or trigger its repaint.
        if (label->palette().color(QPalette::WindowText) != text) {
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, text);
            label->setPalette(pal);
        }
        QPainter p(this);
        // A horizontal gradient from gradient_colours[1] at the left edge to gradient_colours[0]
        // at the right.
        QLinearGradient g(rect().topLeft(), rect().topRight());
        g.setColorAt(0, start);
        g.setColorAt(1, end);
        p.fillRect(rect(), g);
    }

private:
    TFormColourSettings *page;
    QLabel *label;
};

QToolButton *styleButton(QWidget *parent, const char *name, const QString &text, bool bold,
                         bool italic, bool underline, bool strike)
{
    // A checkable button whose own font shows the style it toggles.
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setCheckable(true);
    QFont f = b->font();
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    b->setFont(f);
    return b;
}

}  // namespace

QString ColourElementName(int index)
{
    // An index outside colour_entry_names gives an empty name instead of reading past the table.
    if (index < 0 || index >= int(inifile_Consts::colour_entry_names.size()))
        return {};
    return QString::fromUtf16(inifile_Consts::colour_entry_names[size_t(index)]);
}

TFormColourSettings::TFormColourSettings(QWidget *parent) : SettingsPage(parent)
{
    FormColourSettings = this;
    setObjectName(QStringLiteral("FormColourSettings"));
    setProperty("HelpContext", HelpContext);

    auto *data = new QGroupBox(QStringLiteral("Data"), this);
    ColourListboxMain = new QListWidget(data);
    ColourListboxMain->setObjectName(QStringLiteral("ColourListboxMain"));
    control_texts::SetHint(ColourListboxMain,
                           qvresourcestrings::_QVHintTheVariousListFeauresCanBeIn);
    // Row height is the font height plus 2. The delegate hands each row to
    // ColourListboxMainDrawItem with its row number and whether it has focus.
    ColourListboxMain->setItemDelegate(new owner_draw_delegate::TOwnerDrawDelegate(
        ColourListboxMain, ColourListboxMain->fontMetrics().height() + 2,
        [this](QPainter *p, int row, const QRect &r, bool focused) {
            ColourListboxMainDrawItem(p, row, r, focused);
        }));
    // One row per colour element, in order, so a row number is an element index; selectedElement
    // and the draw routine depend on this.
    for (int i = 0; i < Wdef_mini::ColourElementCount; ++i)
        ColourListboxMain->addItem(ColourElementName(i));
    ForeRadioButton = new QRadioButton(QStringLiteral("Foreground"), data);
    ForeRadioButton->setObjectName(QStringLiteral("ForeRadioButton"));
    control_texts::SetHint(ForeRadioButton,
                           qvresourcestrings::_QVHintWhetherChoiceAffectsTheTextForeground);
    // Checked at start to match TColourListBox's default of foreground.
    ForeRadioButton->setChecked(true);
    BackRadioButton = new QRadioButton(QStringLiteral("Background"), data);
    BackRadioButton->setObjectName(QStringLiteral("BackRadioButton"));
    control_texts::SetHint(BackRadioButton,
                           qvresourcestrings::_QVHintClickToChangeTheBackgroundColour);
    ColourListBox1 = new ColourListbox::TColourListBox(data);
    ColourListBox1->setObjectName(QStringLiteral("ColourListBox1"));
    SpeedButtonBold = styleButton(data, "SpeedButtonBold", QStringLiteral("B"), true, false, false, false);
    SpeedButtonItalics =
        styleButton(data, "SpeedButtonItalics", QStringLiteral("I"), false, true, false, false);
    SpeedButtonUnderline =
        styleButton(data, "SpeedButtonUnderline", QStringLiteral("U"), false, false, true, false);
    SpeedButtonStrikeout =
        styleButton(data, "SpeedButtonStrikeout", QStringLiteral("S"), false, false, false, true);
    ButtonResetColour = new QPushButton(QStringLiteral("Reset"), data);
    ButtonResetColour->setObjectName(QStringLiteral("ButtonResetColour"));
    control_texts::SetHint(ButtonResetColour, qvresourcestrings::_QVHintResetToDefaultColours);
    ButtonRulerAndPlotColours = new QPushButton(QStringLiteral("Ruler && Plot"), data);
    ButtonRulerAndPlotColours->setObjectName(QStringLiteral("ButtonRulerAndPlotColours"));

    auto *styles = new QHBoxLayout;
    for (QToolButton *b :
         {SpeedButtonBold, SpeedButtonItalics, SpeedButtonUnderline, SpeedButtonStrikeout})
        styles->addWidget(b);
    styles->addStretch();
    auto *dataLayout = new QGridLayout(data);
    dataLayout->addWidget(ColourListboxMain, 0, 0, 4, 1);
    auto *radios = new QHBoxLayout;
    radios->addWidget(ForeRadioButton);
    radios->addWidget(BackRadioButton);
    dataLayout->addLayout(radios, 0, 1);
    dataLayout->addWidget(ColourListBox1, 1, 1);
    dataLayout->addLayout(styles, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonResetColour);
    buttons->addWidget(ButtonRulerAndPlotColours);
    dataLayout->addLayout(buttons, 3, 1);

    auto *tools = new QGroupBox(QStringLiteral("Tool main windows"), this);
    RadioButtonLeftColour = new QRadioButton(QStringLiteral("left"), tools);
    RadioButtonLeftColour->setObjectName(QStringLiteral("RadioButtonLeftColour"));
    RadioButtonRightColour = new QRadioButton(QStringLiteral("right"), tools);
    RadioButtonRightColour->setObjectName(QStringLiteral("RadioButtonRightColour"));
    // Made with the page as owner so paintEvent can read gradient_colours, then moved into the
    // tool group for layout.
    ElPanel2 = new GradientPanel(this);
    ElPanel2->setParent(tools);
    ElPanel2->setObjectName(QStringLiteral("ElPanel2"));
    ColourListBox2 = new ColourListbox::TColourListBox(tools);
    ColourListBox2->setObjectName(QStringLiteral("ColourListBox2"));
    auto *toolsLayout = new QGridLayout(tools);
    toolsLayout->addWidget(RadioButtonLeftColour, 0, 0);
    toolsLayout->addWidget(RadioButtonRightColour, 0, 1);
    toolsLayout->addWidget(ElPanel2, 1, 0, 1, 2);
    toolsLayout->addWidget(ColourListBox2, 2, 0, 1, 2);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(data, 2);
    layout->addWidget(tools, 1);

    // Follows the current row rather than clicks, so keyboard moves also update the style buttons
    // and colour list.
    connect(ColourListboxMain, &QListWidget::currentRowChanged, this,
            &TFormColourSettings::MainColourListboxClick);
    // itemClicked fires only on user clicks. The setCurrentRow call in MainColourListboxClick
    // therefore never writes a colour back into the copy.
    connect(ColourListBox1, &QListWidget::itemClicked, this,
            [this] { SetOfColourListBoxClick(ColourListBox1); });
    connect(ColourListBox2, &QListWidget::itemClicked, this,
            [this] { SetOfColourListBoxClick(ColourListBox2); });
    for (QToolButton *b :
         {SpeedButtonBold, SpeedButtonItalics, SpeedButtonUnderline, SpeedButtonStrikeout})
        connect(b, &QToolButton::clicked, this, [this, b] { SpeedButtonClick(b); });
    // Radio exclusivity toggles ForeRadioButton off when Background is chosen, so this one
    // connection handles both sides.
    connect(ForeRadioButton, &QRadioButton::toggled, this,
            &TFormColourSettings::ColourRadioButtonClick);
    connect(ButtonResetColour, &QPushButton::clicked, this,
            &TFormColourSettings::ButtonResetColourClick);
    connect(ButtonRulerAndPlotColours, &QPushButton::clicked, this,
            &TFormColourSettings::ButtonRulerAndPlotColoursClick);
    FormCreate();
}

TFormColourSettings::~TFormColourSettings()
{
    // Logs the page's name on destruction and clears the shared pointer.
    Logging_utilities::LogIfKeeping(objectName() + QStringLiteral(", "));
    FormColourSettings = nullptr;
}

void TFormColourSettings::FormCreate()
{
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
}

void TFormColourSettings::loadColours()
{
    // The page edits its own copy. GetToolFormColours fills [0] then [1], and the panel paints [1]
    // as the left, start colour.
    colours = VEDRIX5::GetDefaultColoursAndTypefaces();
    Wdef::EnsureAllColoursAreOK(colours);
    VEDRIX5::GetToolFormColours(gradient_colours[0], gradient_colours[1]);
    showGradient();
}

void TFormColourSettings::factoryColours()
{
    colours = VEDRIX5::FactoryColoursAndTypefaces();
    const Wdef::tool_form_colours_rec gradient = VEDRIX5::FactoryToolFormColours();
    // The factory record is unpacked in the same layout: end into [0] and start into [1].
    gradient_colours[0] = gradient.end_colour;
    gradient_colours[1] = gradient.start_colour;
    showGradient();
}

void TFormColourSettings::showGradient() { ElPanel2->update(); }

void TFormColourSettings::LoadSpecial()
{
    // Setting row 0 may already fire MainColourListboxClick with the old copy. The explicit call
    // after loadColours syncs the buttons and colour list with the new one.
    ColourListboxMain->setCurrentRow(0);
    RadioButtonRightColour->setChecked(true);
    rulerReset = false;
    loadColours();
    current_colour_num = 0;
    MainColourListboxClick();
    ColourListboxMain->viewport()->update();
}

void TFormColourSettings::StoreSpecial()
{
    // The marked reset reaches the shared ruler-and-plot colours only here, as a
    // default-constructed record, and the mark is cleared either way.
    if (rulerReset)
        VEDRIX5::SetRulerAndPlotColours(Wdef::TRulerAndPlotColoursRec());
    rulerReset = false;
    // The colours go both to Wdef_mini's global copy and through VEDRIX5.
    Wdef_mini::colours_and_typefaces = colours;
    VEDRIX5::SetDefaultColoursAndTypefaces(colours);
    VEDRIX5::SetToolFormColours(gradient_colours[0], gradient_colours[1]);
}

int TFormColourSettings::selectedElement() const
{
    const int row = ColourListboxMain->currentRow();
    // -1 when nothing is selected or the row is not an element.
    return row >= 0 && row < Wdef_mini::ColourElementCount ? row : -1;
}

void TFormColourSettings::ColourListboxMainDrawItem(QPainter *painter, int index,
                                                    const QRect &rect, bool focused)
{
    if (index < 0 || index >= Wdef_mini::ColourElementCount)
        return;
    const Wdef_mini::colour_and_typeface_rec &rec = colours;
    painter->save();
    // A 10-pixel strip at the left shows focus. The rest of the row is filled with the element's
    // background colour ([1]) and carries a silver sample line.
    painter->fillRect(rect, palette().color(focused ? QPalette::Highlight : QPalette::Button));
    const QRect inner = rect.adjusted(10, 0, 0, 0);
    painter->fillRect(inner, Wdef_mini::MyColourToQColor(rec.colours[index][1]));
    QFont font = ColourListboxMain->font();
    painter->setFont(font);
    painter->setPen(Wdef_mini::MyColourToQColor(
        colour_consts::Standard_Colours[colour_consts::Silver].colour));
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("............... words words words words words"));
    // The element's style bits are applied to the font before the name is measured and drawn.
    const quint8 styles = rec.typefaces[index];
    font.setBold(styles & colour_utils::tfBold);
    font.setUnderline(styles & colour_utils::tfUnderline);
    font.setItalic(styles & colour_utils::tfItalics);
    font.setStrikeOut(styles & colour_utils::tfStrikeout);
    painter->setFont(font);
    // The name stands on its own background, over the sample line.
    const QString name = u' ' + ColourElementName(index) + u' ';
    const QRect nameRect = inner.adjusted(20, 0, 0, 0);
    // Measured with the styled font, so the box fits bold or italic text. The box covers the
    // sample line behind the name and is filled with the background colour, and the name is drawn
    // in the foreground colour ([0]).
    const QRect box = painter->boundingRect(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->fillRect(QRect(box.left(), inner.top(), box.width(), inner.height()),
                      Wdef_mini::MyColourToQColor(rec.colours[index][1]));
    painter->setPen(Wdef_mini::MyColourToQColor(rec.colours[index][0]));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

void TFormColourSettings::MainColourListboxClick()
{
    const int i = selectedElement();
    if (i < 0)
        return;
    current_colour_num = i;
    const Wdef_mini::colour_and_typeface_rec &rec = colours;
    const quint8 styles = rec.typefaces[i];
    SpeedButtonBold->setChecked(styles & colour_utils::tfBold);
    SpeedButtonItalics->setChecked(styles & colour_utils::tfItalics);
    SpeedButtonUnderline->setChecked(styles & colour_utils::tfUnderline);
    SpeedButtonStrikeout->setChecked(styles & colour_utils::tfStrikeout);
    // The colour shown is the side the radio buttons pick. A colour not among the standard ones
    // (IndexOfColour returns -1) leaves the list selection as it was.
    const quint32 colour = rec.colours[i][ColourListBox1->IsForeground() ? 0 : 1];
    if (const int row = ColourListBox1->IndexOfColour(colour); row >= 0) {
        ColourListBox1->setCurrentRow(row);
        ColourListBox1->scrollToItem(ColourListBox1->item(row));
    }
}

void TFormColourSettings::SetOfColourListBoxClick(QObject *sender)
{
    quint32 colour = 0;
    if (sender == ColourListBox1) {
        const int i = selectedElement();
        if (i < 0 || !ColourListBox1->SelectedColour(colour))
            return;
        // Index 0 is foreground and 1 is background, matching how the draw routine reads them.
        colours.colours[i][ColourListBox1->IsForeground() ? 0 : 1] = colour;
        ColourListboxMain->viewport()->update();
        ColourListboxMain->setFocus();
    } else if (sender == ColourListBox2) {
        if (!ColourListBox2->SelectedColour(colour))
            return;
        // Left writes [1], the gradient's start colour; right writes [0].
        gradient_colours[RadioButtonLeftColour->isChecked() ? 1 : 0] = colour;
        showGradient();
    }
}

void TFormColourSettings::SpeedButtonClick(QToolButton *button)
{
    const int i = selectedElement();
    if (i < 0)
        return;
    // An unmatched button leaves bit at 0, so both OR and AND-NOT leave styles unchanged.
    quint8 bit = 0;
    if (button == SpeedButtonBold)
        bit = colour_utils::tfBold;
    else if (button == SpeedButtonItalics)
        bit = colour_utils::tfItalics;
    else if (button == SpeedButtonUnderline)
        bit = colour_utils::tfUnderline;
    else if (button == SpeedButtonStrikeout)
        bit = colour_utils::tfStrikeout;
    quint8 &styles = colours.typefaces[i];
    // Example: styles = tfBold | tfItalics with Italics unchecked gives styles & ~tfItalics, that
    // is tfBold alone.
    styles = button->isChecked() ? quint8(styles | bit) : quint8(styles & ~bit);
    ColourListboxMain->viewport()->update();
    ColourListboxMain->setFocus();
}

void TFormColourSettings::ColourRadioButtonClick()
{
    ColourListBox1->SetIsForeground(ForeRadioButton->isChecked());
}

void TFormColourSettings::ButtonResetColourClick()
{
    // Foreground is forced so the colour list afterwards shows each element's foreground.
    ForeRadioButton->setChecked(true);
    // On the page until OK, the ruler and plot colours included.
    factoryColours();
    // The ruler-and-plot reset waits for StoreSpecial, like the rest of the page.
    rulerReset = true;
    MainColourListboxClick();
    ColourListboxMain->viewport()->update();
}

void TFormColourSettings::ButtonRulerAndPlotColoursClick()
{
    // The dialog starts from the factory colours after a reset not yet
    // applied; what it accepts is in effect at once and replaces that reset.
    const Wdef::TRulerAndPlotColoursRec rec =
        rulerReset ? Wdef::TRulerAndPlotColoursRec() : VEDRIX5::GetRulerAndPlotColours();
    if (!ruler_choicesU::RulerChoicesDlg)
        ruler_choicesU::RulerChoicesDlg = new ruler_choicesU::TRulerChoicesDlg(window());
    ruler_choicesU::RulerChoicesDlg->SetChoices(rec);
    static Mykpsmall::TReentryFlag busy;
    if (settings_dialog_parts::ExecGuarded(ruler_choicesU::RulerChoicesDlg, busy) == QDialog::Accepted) {
        // Accepted colours are written straight away, and the pending reset is dropped so
        // StoreSpecial does not overwrite them.
        VEDRIX5::SetRulerAndPlotColours(ruler_choicesU::RulerChoicesDlg->Choices());
        rulerReset = false;
    }
}

}  // namespace Colour_settingsU

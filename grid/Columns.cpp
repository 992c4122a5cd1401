/*
 * A dialog that edits a grid's column headings on one page and builds a formula for a new computed
 * column on the other. Every edit changes the working copy Headings through ForSelected.
 * UpdateTheGrid then passes the copy to OnGridHeadersChanged and repaints the grid, sending it
 * only when it differs from the last copy sent. SetTo stores the copy it was given as
 * PreviousHeadings, which Restore goes back to. While Busy is set, controls are being filled from
 * code and the change handlers do nothing, so filling the form never writes back into the
 * headings.
 */
#include "Columns.h"

#include "Base_headingsu.h"
#include "Mykpsmall.h"
#include "Printer_units.h"
#include "Printutilities.h"
#include "Qvane_error_dlgs.h"
#include "Wdef_columns.h"
#include "colour_consts.h"
#include "control_texts.h"
#include "grid_colours.h"
#include "headingsU.h"
#include "minimal_form_stuff.h"
#include "qvmessages.h"
#include "qvresourcestrings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QScrollArea>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Columns {

using namespace Wdef;
using namespace qvresourcestrings;
using grid_colours::QColourOf;
using qvlocalizer::Text;

// The shared dialog instance; the destructor clears it only when it points at the dialog being
// destroyed.
TFormColumns *FormLayout = nullptr;

namespace {

// Help context numbers passed to ShowHelpContextProc and to the message dialogs of each page.
constexpr int LayoutHelp = 1320;
constexpr int ComputeHelp = 1270;
// Key codes that eventFilter passes to ListBoxHeadingsKeyDown for the Insert and Delete keys.
constexpr int VK_INSERT = 45, VK_DELETE = 46;

// Sets the object name and returns the same pointer, so a widget can be created, named and
// assigned in one expression.
template <typename T>
T *Named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A list of the named standard colours; each item holds its colour.
QComboBox *ColourList(QWidget *parent, const char *name)
{
    auto *box = Named(new QComboBox(parent), name);
    // Each item carries its colour value as item data; SelectColour looks items up by that data
    // and the change handlers read it back.
    for (const auto &entry : colour_consts::Standard_Colours) {
        QPixmap swatch(12, 12);
        swatch.fill(QColourOf(entry.colour));
        box->addItem(QIcon(swatch), entry.name, entry.colour);
    }
    return box;
}

void SelectColour(QComboBox *box, quint32 colour)
{
    int i = box->findData(colour);
    // A colour that is not in the standard list is appended as an item captioned with its value in
    // six hex digits, so 0x123456 shows as "#123456".
    if (i < 0) {
        box->addItem(QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0')), colour);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// The headings list: each item in its heading's colours, hidden headings
// in brackets, the text one item height in from the left; a selected or
// focused item shows a highlighted box in that indent.
class THeadingDelegate : public QStyledItemDelegate {
public:
    explicit THeadingDelegate(TFormColumns *form) : QStyledItemDelegate(form), form(form) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int i = index.row();
        const TGrid_header_array &h = form->Headings;
        // A heading whose owner_column points at a valid row is drawn in that row's colours;
        // otherwise it uses its own. A row past the end of Headings falls back to the palette.
        const int k = i < h.size() ? h[i].owner_column : -1;
        const grid_head_type32 *colours = k >= 0 && k < h.size() ? &h[k] : (i < h.size() ? &h[i] : nullptr);
        QRect r = option.rect;
        p->save();
        p->fillRect(r, colours ? QColourOf(colours->background_colour) : option.palette.base().color());
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            // The square box is one row height wide, which is the same indent the text is moved in
            // by below.
            const QRect box(r.left() + 2, r.top() + 2, r.height() - 4, r.height() - 4);
            p->setBrush(option.palette.highlight());
            p->setPen(Qt::white);
            p->drawRect(box);
        }
        QString text = index.data().toString();
        // Hidden headings are shown in brackets, for example "( Freq. )".
        if (colours && !colours->visible)
            text = QStringLiteral("( ") + text + QStringLiteral(" )");
        p->setPen(colours ? QColourOf(colours->text_colour) : option.palette.text().color());
        p->drawText(r.adjusted(r.height(), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        p->restore();
    }

private:
    TFormColumns *form;
};

// A list whose items are dragged as the formula piece they stand for, so
// that dropping one on the formula box inserts it there.
class TPieceList : public QListWidget {
public:
    TPieceList(QWidget *parent, std::function<QString()> piece) : QListWidget(parent), piece(std::move(piece))
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // The dragged text is the piece the callback builds, not the item's caption, padded with a
    // space on each side like InsertIntoFormula. No mime data is made when nothing is dragged.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        if (items.isEmpty())
            return nullptr;
        auto *data = new QMimeData;
        data->setText(u' ' + piece() + u' ');
        return data;
    }

private:
    std::function<QString()> piece;
};

// Characters that may come just before a × or ÷ and belong to its left operand: spaces, digits,
// '.' and the calculator's middle-dot decimal key.
bool IsLeftRunChar(QChar c)
{
    return c == u' ' || c == u'.' || c == u'\u00B7' || c.isDigit();
}

// Characters taken into the right operand. They include * / × ÷ and ';', so a chain such as 2*3*4
// is bracketed as one run.
bool IsRightRunChar(QChar c)
{
    static const QString set = QStringLiteral(" *./;\u00B7\u00D7\u00F7");
    return set.contains(c) || c.isDigit();
}

bool IsTimesOrDivide(QChar c)
{
    return c == u'*' || c == u'/' || c == u'\u00D7' || c == u'\u00F7';
}

}  // namespace

// Counts each "(" or "[" as +1 and each ")" or "]" as −1, so zero means the two kinds together
// open as often as they close.
int BracketBalance(const QString &formula)
{
    int sum = 0;
    for (QChar c : formula) {
        if (c == u'(' || c == u'[')
            ++sum;
        else if (c == u')' || c == u']')
            --sum;
    }
    return sum;
}

// After a "+" or "-", the first × or ÷ is wrapped together with its operands, and no other
// operator arms it again until the next sign. Any bracket disarms it. Example: "a + 2*3". The sign
// at 2 arms it. At the "*" (5), the start moves back over "2" and the space to 3, and the end
// moves past "3" to 7. Inserting ")" at 7 and then "(" at 3 gives "a +( 2*3)".
QString InsertPrecedenceBrackets(const QString &formula)
{
    QString f = formula;
    bool armed = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'+' || c == u'-') {
            armed = true;
        } else if (c == u'(' || c == u')' || c == u'[' || c == u']') {
            armed = false;
        } else if (IsTimesOrDivide(c) && armed) {
            armed = false;
            qsizetype start = i;
            while (start > 0 && IsLeftRunChar(f[start - 1]))
                --start;
            qsizetype end = i + 1;
            while (end < f.size() && f[end] == u' ')
                ++end;
            // A sign straight after the operator belongs to its operand.
            if (end < f.size() && (f[end] == u'-' || f[end] == u'+'))
                ++end;
            while (end < f.size() && IsRightRunChar(f[end]))
                ++end;
            // The closing bracket goes in first, so that start is not shifted by the insertion
            // before it.
            f.insert(end, u')');
            f.insert(start, u'(');
            i = end + 1;  // past the closing bracket
        }
    }
    return f;
}

// The dialog is a top-level window over the grid's window, or parentless when there is no grid.
// The pages must be built before SetTo, because SetTo fills their controls.
TFormColumns::TFormColumns(MultiPurposeDrawgridU::TMultiOutputGrid *AOwner,
                           TOnSaveCustomisedHeadingsEvent AONSaveCustomisedHeadings,
                           TOnGridHeadersChangedEvent AOnGridHeadersChanged, const TGrid_header_array &AHeadings,
                           print_measurement_units AUnits, list_type aListType)
    : QDialog(AOwner ? AOwner->window() : nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("FormColumns"));
    setWindowTitle(QStringLiteral("Columns: Layout & Format"));
    auto *main = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget, "PageControl1");
    // On a screen lower than the pages, the pages scroll.
    main->addWidget(minimal_form_stuff::ScrollingContent(PageControl1));
    BuildLayoutPage();
    BuildComputePage();
    SetTo(AOwner, std::move(AONSaveCustomisedHeadings), std::move(AOnGridHeadersChanged), AHeadings, AUnits,
          aListType);
}

TFormColumns::~TFormColumns()
{
    if (FormLayout == this)
        FormLayout = nullptr;
}

// Builds the layout page. Each control's signal goes to a handler that changes the selected
// headings, and ShowCurrentHeading sets the controls back from the current heading.
void TFormColumns::BuildLayoutPage()
{
    TabSheetLayout = Named(new QWidget, "TabSheetLayout");
    PageControl1->addTab(TabSheetLayout, QStringLiteral("Layout"));
    auto *grid = new QGridLayout(TabSheetLayout);

    ListBoxHeadings = Named(new QListWidget(TabSheetLayout), "ListBoxHeadings");
    control_texts::SetHint(ListBoxHeadings, qvresourcestrings::_QVHintDoubleClickToEditTheHeadings);
    ListBoxHeadings->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBoxHeadings->setItemDelegate(new THeadingDelegate(this));
    // The filter turns Insert and Delete pressed on the list into show and hide; see eventFilter.
    ListBoxHeadings->installEventFilter(this);
    connect(ListBoxHeadings, &QListWidget::itemSelectionChanged, this, [this] { ListBoxHeadingsClick(); });
    connect(ListBoxHeadings, &QListWidget::itemDoubleClicked, this, [this] { ListBoxHeadingsDblClick(); });
    grid->addWidget(ListBoxHeadings, 0, 0, 6, 1);

    UpDown1 = Named(new QWidget(TabSheetLayout), "UpDown1");
    auto *updown = new QVBoxLayout(UpDown1);
    UpDown1Up = new QToolButton(UpDown1);
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down = new QToolButton(UpDown1);
    UpDown1Down->setArrowType(Qt::DownArrow);
    updown->addWidget(UpDown1Up);
    updown->addWidget(UpDown1Down);
    connect(UpDown1Up, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    ElLabelMove = Named(new QLabel(QStringLiteral("move"), TabSheetLayout), "ElLabelMove");
    grid->addWidget(UpDown1, 0, 1);
    grid->addWidget(ElLabelMove, 1, 1);

    GroupBoxAlign = Named(new QGroupBox(QStringLiteral("Alignment"), TabSheetLayout), "GroupBoxAlign");
    ToolBarAlignment = Named(new QWidget(GroupBoxAlign), "ToolBarAlignment");
    auto *alignRow = new QHBoxLayout(ToolBarAlignment);
    // A button group with the buttons checkable makes the four alignments exclusive, so checking
    // one in ShowCurrentHeading unchecks the others.
    auto *alignGroup = new QButtonGroup(this);
    auto alignButton = [&](const char *name, const QString &text, alignment_type a) {
        auto *b = Named(new QToolButton(ToolBarAlignment), name);
        b->setText(text);
        b->setCheckable(true);
        alignGroup->addButton(b);
        alignRow->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, a] { AlignmentClick(a); });
        return b;
    };
    ToolButtonJustLeft = alignButton("ToolButtonJustLeft", QStringLiteral("left"), al_left);
    ToolButtonJustCentre = alignButton("ToolButtonJustCentre", QStringLiteral("centre"), al_centred);
    ToolButtonJustRight = alignButton("ToolButtonJustRight", QStringLiteral("right"), al_right);
    ToolButtonJustDecimal = alignButton("ToolButtonJustDecimal", QStringLiteral("decimal"), al_decimal);
    (new QVBoxLayout(GroupBoxAlign))->addWidget(ToolBarAlignment);
    grid->addWidget(GroupBoxAlign, 0, 2);

    TypefaceGroupBox = Named(new QGroupBox(QStringLiteral("Typeface"), TabSheetLayout), "TypefaceGroupBox");
    auto *tf = new QVBoxLayout(TypefaceGroupBox);
    auto check = [&](const char *name, const QString &text) {
        auto *b = Named(new QCheckBox(text, TypefaceGroupBox), name);
        tf->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this] { TypefaceClick(); });
        return b;
    };
    BoldCheckBox = check("BoldCheckBox", QStringLiteral("Bold"));
    ItalicsCheckBox = check("ItalicsCheckBox", QStringLiteral("Italics"));
    UnderlineCheckBox = check("UnderlineCheckBox", QStringLiteral("Underlined"));
    CheckBoxStrikeout = check("CheckBoxStrikeout", QStringLiteral("Strikeout"));
    grid->addWidget(TypefaceGroupBox, 1, 2);

    WidthGroupBox = Named(new QGroupBox(QStringLiteral("Screen Width"), TabSheetLayout), "WidthGroupBox");
    auto *w = new QVBoxLayout(WidthGroupBox);
    RadioButtonInches = Named(new QRadioButton(QStringLiteral("inches"), WidthGroupBox), "RadioButtonInches");
    RadioButtonCentimetres =
        Named(new QRadioButton(QStringLiteral("centimetres"), WidthGroupBox), "RadioButtonCentimetres");
    ElFloatSpinEditWidth = Named(new QDoubleSpinBox(WidthGroupBox), "ElFloatSpinEditWidth");
    ElFloatSpinEditWidth->setRange(0, 100);
    ElFloatSpinEditWidth->setDecimals(2);
    ElFloatSpinEditWidth->setSingleStep(0.1);
    w->addWidget(RadioButtonInches);
    w->addWidget(RadioButtonCentimetres);
    w->addWidget(ElFloatSpinEditWidth);
    connect(RadioButtonInches, &QRadioButton::clicked, this, [this] { UnitsClick(0); });
    connect(RadioButtonCentimetres, &QRadioButton::clicked, this, [this] { UnitsClick(1); });
    connect(ElFloatSpinEditWidth, &QDoubleSpinBox::valueChanged, this, [this] { ElFloatSpinEditWidthChange(); });
    grid->addWidget(WidthGroupBox, 2, 2);

    GroupBoxCase = Named(new QGroupBox(QStringLiteral("Case"), TabSheetLayout), "GroupBoxCase");
    auto *cs = new QVBoxLayout(GroupBoxCase);
    auto caseRadio = [&](const char *name, const QString &text, int order) {
        auto *b = Named(new QRadioButton(text, GroupBoxCase), name);
        cs->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, order] { CaseClick(order); });
        return b;
    };
    RadioButtonUpper = caseRadio("RadioButtonUpper", QStringLiteral("UPPER"), 0);
    RadioButtonTitle = caseRadio("RadioButtonTitle", QStringLiteral("Title"), 1);
    RadioButtonLower = caseRadio("RadioButtonLower", QStringLiteral("lower"), 2);
    RadioButtonSource = caseRadio("RadioButtonSource", QStringLiteral("source"), 3);
    grid->addWidget(GroupBoxCase, 0, 3);

    GroupBoxVisibility = Named(new QGroupBox(QStringLiteral("Visibility"), TabSheetLayout), "GroupBoxVisibility");
    auto *vis = new QVBoxLayout(GroupBoxVisibility);
    ShowRadio = Named(new QRadioButton(QStringLiteral("Show"), GroupBoxVisibility), "ShowRadio");
    HideRadio = Named(new QRadioButton(QStringLiteral("Hide"), GroupBoxVisibility), "HideRadio");
    vis->addWidget(ShowRadio);
    vis->addWidget(HideRadio);
    connect(ShowRadio, &QRadioButton::clicked, this, [this] { ShowHideClick(true); });
    connect(HideRadio, &QRadioButton::clicked, this, [this] { ShowHideClick(false); });
    grid->addWidget(GroupBoxVisibility, 1, 3);

    GroupBoxDecimals = Named(new QGroupBox(QStringLiteral("Decimals"), TabSheetLayout), "GroupBoxDecimals");
    auto *dec = new QHBoxLayout(GroupBoxDecimals);
    ElSpinEditDecimals = Named(new QSpinBox(GroupBoxDecimals), "ElSpinEditDecimals");
    // Decimals range from 0 to 12 places, matching the twelve smallest thresholds that SetTo
    // offers.
    ElSpinEditDecimals->setRange(0, 12);
    control_texts::SetHint(ElSpinEditDecimals, qvresourcestrings::_QVHintDecimalsExample);
    ElLabelDecimalPlaces = Named(new QLabel(QStringLiteral("places"), GroupBoxDecimals), "ElLabelDecimalPlaces");
    ElComboBoxOnlyIf = Named(new QComboBox(GroupBoxDecimals), "ElComboBoxOnlyIf");
    ElComboBoxOnlyIf->setEditable(true);
    control_texts::SetHint(ElComboBoxOnlyIf, qvresourcestrings::_QVHintThresholdForVisibility);
    dec->addWidget(ElSpinEditDecimals);
    dec->addWidget(ElLabelDecimalPlaces);
    dec->addWidget(ElComboBoxOnlyIf);
    connect(ElSpinEditDecimals, &QSpinBox::valueChanged, this, [this] { ElSpinEditDecimalsChange(); });
    connect(ElComboBoxOnlyIf, &QComboBox::textActivated, this, [this] { ElComboBoxOnlyIfChange(); });
    // The threshold is taken both when a list item is picked and when typing ends, and both go
    // through the same parse and check.
    connect(ElComboBoxOnlyIf->lineEdit(), &QLineEdit::editingFinished, this, [this] { ElComboBoxOnlyIfChange(); });
    grid->addWidget(GroupBoxDecimals, 2, 3);

    GroupBoxColours = Named(new QGroupBox(QStringLiteral("Colours"), TabSheetLayout), "GroupBoxColours");
    auto *col = new QVBoxLayout(GroupBoxColours);
    ColourListBoxText = ColourList(GroupBoxColours, "ColourListBoxText");
    ColourListBoxBackground = ColourList(GroupBoxColours, "ColourListBoxBackground");
    col->addWidget(ColourListBoxText);
    col->addWidget(ColourListBoxBackground);
    connect(ColourListBoxText, &QComboBox::currentIndexChanged, this, [this] { ColourListBoxTextChange(); });
    connect(ColourListBoxBackground, &QComboBox::currentIndexChanged, this,
            [this] { ColourListBoxBackgroundChange(); });
    grid->addWidget(GroupBoxColours, 3, 2, 1, 2);

    auto *computed = new QHBoxLayout;
    SpeedButtonDeleteComputed = Named(new QToolButton(TabSheetLayout), "SpeedButtonDeleteComputed");
    SpeedButtonDeleteComputed->setText(QStringLiteral("Del"));
    control_texts::SetHint(SpeedButtonDeleteComputed,
                           qvresourcestrings::_QVHintDeleteComputedColumn);
    SpeedButtonEditComputed = Named(new QToolButton(TabSheetLayout), "SpeedButtonEditComputed");
    SpeedButtonEditComputed->setText(QStringLiteral("Edit"));
    control_texts::SetHint(SpeedButtonEditComputed, qvresourcestrings::_QVHintReEditComputedColumn);
    computed->addWidget(SpeedButtonDeleteComputed);
    computed->addWidget(SpeedButtonEditComputed);
    connect(SpeedButtonDeleteComputed, &QToolButton::clicked, this, [this] { SpeedButtonDeleteComputedClick(); });
    connect(SpeedButtonEditComputed, &QToolButton::clicked, this, [this] { SpeedButtonEditComputedClick(); });
    grid->addLayout(computed, 2, 1);

    auto *buttons = new QHBoxLayout;
    ButtonRestorePrevious = Named(new QPushButton(QStringLiteral("Restore"), TabSheetLayout), "ButtonRestorePrevious");
    ButtonSave = Named(new QPushButton(QStringLiteral("Save"), TabSheetLayout), "ButtonSave");
    ButtonHelp = Named(new QPushButton(QStringLiteral("Help"), TabSheetLayout), "ButtonHelp");
    ButtonOK = Named(new QPushButton(QStringLiteral("OK"), TabSheetLayout), "ButtonOK");
    for (QPushButton *b : {ButtonRestorePrevious, ButtonSave, ButtonHelp, ButtonOK})
        buttons->addWidget(b);
    connect(ButtonRestorePrevious, &QPushButton::clicked, this, [this] { ButtonRestorePreviousClick(); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [] {
        if (Mykpsmall::ShowHelpContextProc)
            Mykpsmall::ShowHelpContextProc(LayoutHelp);
    });
    // OK only closes the page; changes have already gone to the grid as they were made.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { close(); });
    grid->addLayout(buttons, 6, 0, 1, 4);
}

// Builds the compute page. Items dragged or double-clicked from the two lists, and keypad presses,
// are inserted into the formula box, and OK checks the formula and asks the grid to compute the
// new column.
void TFormColumns::BuildComputePage()
{
    TabSheetCompute = Named(new QWidget, "TabSheetCompute");
    PageControl1->addTab(TabSheetCompute, QStringLiteral("Add a column of data"));
    auto *grid = new QGridLayout(TabSheetCompute);
    ListBoxStandardFunctions =
        Named(new TPieceList(TabSheetCompute, [this] { return StandardFunctionPiece(); }), "ListBoxStandardFunctions");
    ListBoxStandardFunctions->addItems({QStringLiteral("pi"), QStringLiteral("cumulative"),
                                        QStringLiteral("square root"), QStringLiteral("exponential"),
                                        QStringLiteral("sine"), QStringLiteral("cosine"), QStringLiteral("log"),
                                        QStringLiteral("squared")});
    control_texts::SetHint(ListBoxStandardFunctions, qvresourcestrings::_QVHintDrag);
    ListBoxCalculatorHeadings =
        Named(new TPieceList(TabSheetCompute, [this] { return HeadingPiece(); }), "ListBoxCalculatorHeadings");
    control_texts::SetHint(ListBoxCalculatorHeadings, qvresourcestrings::_QVHintDrag);
    connect(ListBoxStandardFunctions, &QListWidget::itemDoubleClicked, this,
            [this] { ListBoxStandardFunctionsDblClick(); });
    connect(ListBoxCalculatorHeadings, &QListWidget::itemDoubleClicked, this,
            [this] { ListBoxCalculatorHeadingsDblClick(); });
    grid->addWidget(ListBoxStandardFunctions, 0, 0, 4, 1);
    grid->addWidget(ListBoxCalculatorHeadings, 0, 1, 4, 1);

    RadioRelative = Named(new QRadioButton(QStringLiteral("Relative"), TabSheetCompute), "RadioRelative");
    RadioAbsoute = Named(new QRadioButton(QStringLiteral("Absolute"), TabSheetCompute), "RadioAbsoute");
    ElSpinEditAbsoluteRow = Named(new QSpinBox(TabSheetCompute), "ElSpinEditAbsoluteRow");
    // Absolute rows count from 1.
    ElSpinEditAbsoluteRow->setRange(1, std::numeric_limits<int>::max());
    ElSpinEditAbsoluteRow->installEventFilter(this);
    CheckBoxCumulative = Named(new QCheckBox(QStringLiteral("cumulative"), TabSheetCompute), "CheckBoxCumulative");
    grid->addWidget(RadioRelative, 0, 2);
    grid->addWidget(RadioAbsoute, 1, 2);
    grid->addWidget(ElSpinEditAbsoluteRow, 2, 2);
    grid->addWidget(CheckBoxCumulative, 3, 2);

    auto *pad = new QGridLayout;
    auto key = [&](const QString &caption, const char *name) {
        auto *b = Named(new QPushButton(caption, TabSheetCompute), name);
        connect(b, &QPushButton::clicked, this, [this, b] { CalculatorButtonClick(b); });
        return b;
    };
    static const char *const digitNames[] = {"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"};
    for (int i = 0; i < 10; ++i) {
        N[i] = key(QString::number(i), digitNames[i]);
        // Keys 1 to 9 are laid out three per row, with 7, 8 and 9 on top. For i=4: row 2−(3/3)=1,
        // column 3%3=0. Key 0 sits alone in row 3, column 0.
        pad->addWidget(N[i], i == 0 ? 3 : 2 - (i - 1) / 3, i == 0 ? 0 : (i - 1) % 3);
    }
    // The middle dot, × and ÷ keys insert those characters, which InsertPrecedenceBrackets
    // recognises as a decimal point, times and divide.
    Ndot = key(QStringLiteral("\u00B7"), "Ndot");
    Nplus = key(QStringLiteral("+"), "Nplus");
    Nminus = key(QStringLiteral("-"), "Nminus");
    Ntimes = key(QStringLiteral("\u00D7"), "Ntimes");
    Ndiv = key(QStringLiteral("\u00F7"), "Ndiv");
    Nleft = key(QStringLiteral("("), "Nleft");
    Nright = key(QStringLiteral(")"), "Nright");
    pad->addWidget(Ndot, 3, 1);
    pad->addWidget(Nplus, 0, 3);
    pad->addWidget(Nminus, 1, 3);
    pad->addWidget(Ntimes, 2, 3);
    pad->addWidget(Ndiv, 3, 3);
    pad->addWidget(Nleft, 3, 2);
    pad->addWidget(Nright, 4, 2);
    grid->addLayout(pad, 0, 3, 4, 1);

    ElComboBoxCalculator = Named(new QComboBox(TabSheetCompute), "ElComboBoxCalculator");
    ElComboBoxCalculator->setEditable(true);
    // The filter reports focus entering and leaving the formula edit to the main window.
    ElComboBoxCalculator->lineEdit()->installEventFilter(this);
    grid->addWidget(ElComboBoxCalculator, 4, 0, 1, 4);
    ButtonComputeOK = Named(new QPushButton(QStringLiteral("OK"), TabSheetCompute), "ButtonComputeOK");
    ButtonHelpCompute = Named(new QPushButton(QStringLiteral("&Help"), TabSheetCompute), "ButtonHelpCompute");
    connect(ButtonComputeOK, &QPushButton::clicked, this, [this] { ButtonComputeOKClick(); });
    connect(ButtonHelpCompute, &QPushButton::clicked, this, [] {
        if (Mykpsmall::ShowHelpContextProc)
            Mykpsmall::ShowHelpContextProc(ComputeHelp);
    });
    grid->addWidget(ButtonComputeOK, 5, 2);
    grid->addWidget(ButtonHelpCompute, 5, 3);
}

// Resets the dialog for a grid and its headings. PreviousHeadings, Headings and fLastSent all
// start as the given copy, so nothing is sent to the grid until something changes.
void TFormColumns::SetTo(MultiPurposeDrawgridU::TMultiOutputGrid *aDrawgrid,
                         TOnSaveCustomisedHeadingsEvent AONSaveCustomisedHeadings,
                         TOnGridHeadersChangedEvent AOnGridHeadersChanged, const TGrid_header_array &AHeadings,
                         print_measurement_units AUnits, list_type aListType)
{
    drawgrid = aDrawgrid;
    OnSaveCustomisedHeadings = std::move(AONSaveCustomisedHeadings);
    OnGridHeadersChanged = std::move(AOnGridHeadersChanged);
    PreviousHeadings = AHeadings;
    Headings = AHeadings;
    fLastSent = AHeadings;
    fUnits = AUnits;
    fList_type = aListType;
    Busy = true;
    (fUnits == 1 ? RadioButtonCentimetres : RadioButtonInches)->setChecked(true);
    const QString dot = QLocale::system().decimalPoint();
    ElComboBoxOnlyIf->clear();
    ElComboBoxOnlyIf->addItem(QStringLiteral("-999999") + dot + u'0');
    ElComboBoxOnlyIf->addItem(QStringLiteral("0") + dot + u'0');
    // Threshold choices use the system decimal point: "-999999.0", "0.0", then "0.1" (k=0) down to
    // "0.0000000000001" (k=12), fifteen items in all.
    for (int k = 0; k <= 12; ++k)
        ElComboBoxOnlyIf->addItem(QStringLiteral("0") + dot + QString(k, u'0') + u'1');
    RadioRelative->setChecked(true);
    PageControl1->setCurrentWidget(TabSheetLayout);
    Busy = false;
    FillLists();
}

void TFormColumns::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is sized to its pages only on the first show, so a size the user sets later is
    // kept.
    if (!fSized) {
        fSized = true;
        resize(sizeHint());  // as large as the pages, where the screen allows
    }
    if (drawgrid)
        minimal_form_stuff::PositionNearMainForm(this, drawgrid->window());
    minimal_form_stuff::KeepOnScreen(this);
    // The lists are rebuilt on each show, so a heading list that changed since the last show is
    // shown as it is now.
    FillLists();
}

bool TFormColumns::eventFilter(QObject *watched, QEvent *event)
{
    // Insert and Delete are consumed here, so the list's own key handling never sees them.
    if (watched == ListBoxHeadings && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
            ListBoxHeadingsKeyDown(key == Qt::Key_Insert ? VK_INSERT : VK_DELETE);
            return true;
        }
    }
    // Not consumed: the spin box still gets its own double-click handling.
    if (watched == ElSpinEditAbsoluteRow && event->type() == QEvent::MouseButtonDblClick)
        ElSpinEditAbsoluteRowDblClick();
    // The calculator box is null until BuildComputePage has run, while the headings list can
    // already send events. The message carries 1 on focus-in and 0 on focus-out.
    if (ElComboBoxCalculator && watched == ElComboBoxCalculator->lineEdit() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        qvplatform::PostMessage(MultiPurposeDrawgridU::ApplicationMainWindow, WM_CALCULATOR_FOCUS,
                                event->type() == QEvent::FocusIn ? 1 : 0, 0);
    return QDialog::eventFilter(watched, event);
}

// Rebuilds both lists and then restores the selection. If nothing was selected, the former current
// row is selected instead, clamped to the last heading.
void TFormColumns::FillLists()
{
    const int current = std::max(0, CurrentHeading());
    const QList<int> selected = SelectedHeadings();
    Busy = true;
    ListBoxHeadings->clear();
    for (const grid_head_type32 &h : Headings)
        ListBoxHeadings->addItem(h.caption);
    ListBoxCalculatorHeadings->clear();
    for (const grid_head_type32 &h : Headings)
        if (h.numeric)
            ListBoxCalculatorHeadings->addItem(h.computed ? QStringLiteral("#%1").arg(h.owner_column) : h.caption);
    Busy = false;
    if (Headings.isEmpty())
        return;
    SelectHeadings(selected.isEmpty() ? QList<int>{std::min(current, int(Headings.size()) - 1)} : selected);
}

QList<int> TFormColumns::SelectedHeadings() const
{
    QList<int> rows;
    for (int i = 0; i < ListBoxHeadings->count(); ++i)
        if (ListBoxHeadings->item(i)->isSelected())
            rows.append(i);
    return rows;
}

int TFormColumns::CurrentHeading() const
{
    const int i = ListBoxHeadings->currentRow();
    return i >= 0 && i < Headings.size() ? i : -1;
}

void TFormColumns::SelectHeadings(const QList<int> &rows)
{
    Busy = true;
    ListBoxHeadings->clearSelection();
    for (int r : rows)
        if (r >= 0 && r < ListBoxHeadings->count())
            ListBoxHeadings->item(r)->setSelected(true);
    // The current row moves to the first selected row without changing the selection made above.
    if (!rows.isEmpty() && rows.first() < ListBoxHeadings->count())
        ListBoxHeadings->setCurrentRow(rows.first(), QItemSelectionModel::NoUpdate);
    Busy = false;
    ShowCurrentHeading();
}

void TFormColumns::ListBoxHeadingsClick()
{
    if (!Busy)
        ShowCurrentHeading();
}

void TFormColumns::ShowCurrentHeading()
{
    const int i = CurrentHeading();
    if (i < 0)
        return;
    const grid_head_type32 &h = Headings[i];
    const QList<int> selected = SelectedHeadings();
    Busy = true;
    WidthGroupBox->setEnabled(true);
    // Moving is only allowed for a single selected heading other than the first.
    UpDown1->setEnabled(selected.size() == 1 && selected.first() >= 1);
    GroupBoxCase->setEnabled(h.change_case);
    ShowRadio->setChecked(h.visible);
    HideRadio->setChecked(!h.visible);
    SpeedButtonDeleteComputed->setVisible(h.computed);
    SpeedButtonEditComputed->setVisible(h.computed);
    // A hidden heading stores a negative width, so the magnitude is used. For example, at 96
    // pixels per inch a width of 144 px shows as 1.5 inches, or 1.5 × inch_to_cm in centimetres.
    double width = std::abs(h.width_px) / double(Printutilities::ScreenPixelsPerInch);
    if (fUnits == 1)
        width *= Printer_units::inch_to_cm;
    ElFloatSpinEditWidth->setValue(width);
    ElComboBoxOnlyIf->setEnabled(h.numeric);
    ToolButtonJustDecimal->setEnabled(h.numeric);
    GroupBoxDecimals->setEnabled(h.numeric);
    ElLabelDecimalPlaces->setEnabled(h.numeric);
    ElSpinEditDecimals->setValue(h.numeric ? h.decimals : 0);
    ElComboBoxOnlyIf->setEditText(h.numeric ? QString::number(h.threshold, 'g', 4) : QString());
    SelectColour(ColourListBoxText, h.text_colour);
    SelectColour(ColourListBoxBackground, h.background_colour);
    QRadioButton *cases[] = {RadioButtonUpper, RadioButtonTitle, RadioButtonLower, RadioButtonSource};
    // A case value above 3 shows as "source".
    cases[std::min<int>(h.case_kind, 3)]->setChecked(true);
    BoldCheckBox->setChecked(h.typeface & tf_bold);
    ItalicsCheckBox->setChecked(h.typeface & tf_italic);
    UnderlineCheckBox->setChecked(h.typeface & tf_underline);
    CheckBoxStrikeout->setChecked(h.typeface & tf_strikeout);
    // Alignments beyond al_decimal cannot be changed here: the alignment buttons and typeface
    // boxes are disabled, and AlignmentClick leaves such headings alone.
    const bool plain = h.alignment <= al_decimal;
    ToolBarAlignment->setEnabled(plain);
    TypefaceGroupBox->setEnabled(plain);
    QToolButton *aligns[] = {ToolButtonJustCentre, ToolButtonJustLeft, ToolButtonJustRight, ToolButtonJustDecimal};
    if (plain)
        aligns[h.alignment]->setChecked(true);
    Busy = false;
}

// Applies one change to every selected heading, pushes the result to the grid and repaints the
// list so its colours and brackets update. It does nothing while the controls are being filled
// from code.
void TFormColumns::ForSelected(const std::function<void(grid_head_type32 &)> &change)
{
    if (Busy)
        return;
    for (int i : SelectedHeadings())
        change(Headings[i]);
    UpdateTheGrid();
    ListBoxHeadings->viewport()->update();
}

void TFormColumns::UpdateTheGrid()
{
    if (Busy)
        return;
    // When the headings equal the copy last sent, neither the callback nor a repaint happens.
    if (SameHeadings(Headings, fLastSent))
        return;
    fLastSent = Headings;
    if (OnGridHeadersChanged)
        OnGridHeadersChanged(drawgrid, Headings);
    // busy_refreshing stops a repaint from starting again while one is already running.
    if (drawgrid && !busy_refreshing) {
        busy_refreshing = true;
        drawgrid->update();
        busy_refreshing = false;
    }
}

void TFormColumns::RecomputeGrid()
{
    if (drawgrid)
        drawgrid->ReComputeWidthsAndHeights();
}

void TFormColumns::AlignmentClick(alignment_type alignment)
{
    ForSelected([alignment](grid_head_type32 &h) {
        if (h.alignment <= al_decimal)
            h.alignment = alignment;
    });
}

void TFormColumns::TypefaceClick()
{
    const struct {
        QCheckBox *box;
        quint8 bit;
    } bits[] = {{BoldCheckBox, tf_bold}, {ItalicsCheckBox, tf_italic}, {UnderlineCheckBox, tf_underline},
                {CheckBoxStrikeout, tf_strikeout}};
    ForSelected([&](grid_head_type32 &h) {
        for (const auto &b : bits)
            h.typeface = b.box->isChecked() ? (h.typeface | b.bit) : (h.typeface & ~b.bit);
    });
}

void TFormColumns::ColourListBoxTextChange()
{
    const quint32 c = ColourListBoxText->currentData().toUInt();
    ForSelected([c](grid_head_type32 &h) { h.text_colour = c; });
}

void TFormColumns::ColourListBoxBackgroundChange()
{
    const quint32 c = ColourListBoxBackground->currentData().toUInt();
    ForSelected([c](grid_head_type32 &h) { h.background_colour = c; });
}

void TFormColumns::CaseClick(int tabOrder)
{
    ForSelected([tabOrder](grid_head_type32 &h) {
        // Headings that do not allow case changes keep their case.
        if (h.change_case)
            h.case_kind = quint8(tabOrder);
    });
}

void TFormColumns::ElSpinEditDecimalsChange()
{
    const int d = ElSpinEditDecimals->value();
    ForSelected([d](grid_head_type32 &h) { h.decimals = quint8(d); });
}

void TFormColumns::ElComboBoxOnlyIfChange()
{
    if (Busy)
        return;
    const QString text = ElComboBoxOnlyIf->currentText().trimmed();
    if (text.isEmpty())
        return;
    bool ok = false;
    // The text is tried first with the system locale and then with the C locale, so "0,5" and
    // "0.5" can both be read where the system decimal point is a comma.
    double v = QLocale::system().toDouble(text, &ok);
    if (!ok)
        v = text.toDouble(&ok);
    if (!ok) {
        // The value is refused and the headings keep their threshold.
        Mykpsmall::MyPMsgDlg(Text(_QVNotAValidThreshold).arg(text), windowTitle(),
                             Mykpsmall::MB_ICONEXCLAMATION);
        return;
    }
    ForSelected([v](grid_head_type32 &h) { h.threshold = v; });
}

// Converts the shown width back to screen pixels, dividing centimetres by inch_to_cm first. For
// example, 1.5 inches at 96 pixels per inch gives 144.
int TFormColumns::WidthPx() const
{
    double value = ElFloatSpinEditWidth->value();
    if (fUnits == 1)
        value /= Printer_units::inch_to_cm;
    return int(std::lround(Printutilities::ScreenPixelsPerInch * value));
}

void TFormColumns::ElFloatSpinEditWidthChange()
{
    if (Busy)
        return;
    // The width is capped at the largest qint16 value because width_px is stored as a qint16.
    const int px = std::min(WidthPx(), int(std::numeric_limits<qint16>::max()));
    // A hidden heading keeps its new width as a negative number, so it stays hidden.
    ForSelected([px](grid_head_type32 &h) { h.width_px = qint16(h.visible ? px : -px); });
    RecomputeGrid();
}

void TFormColumns::ShowHideClick(bool show)
{
    if (Busy)
        return;
    const int px = std::min(WidthPx(), int(std::numeric_limits<qint16>::max()));
    ForSelected([show, px](grid_head_type32 &h) {
        h.visible = show;
        // Hiding keeps the current width magnitude, so showing again uses the width shown in the
        // box.
        h.width_px = qint16(show ? px : -std::abs(h.width_px));
    });
    RecomputeGrid();
    ShowCurrentHeading();
}

void TFormColumns::ListBoxHeadingsKeyDown(int key)
{
    if (key == VK_INSERT)
        ShowHideClick(true);
    else if (key == VK_DELETE)
        ShowHideClick(false);
}

// Only the shown value is converted; Busy stops the spin box's change handler from rewriting the
// headings' widths.
void TFormColumns::UnitsClick(print_measurement_units units)
{
    if (Busy || units == fUnits)
        return;
    const double v = ElFloatSpinEditWidth->value();
    fUnits = units;
    Busy = true;
    ElFloatSpinEditWidth->setValue(units == 1 ? v * Printer_units::inch_to_cm : v / Printer_units::inch_to_cm);
    Busy = false;
}

void TFormColumns::UpDown1Click(bool up)
{
    const QList<int> selected = SelectedHeadings();
    if (Busy || selected.size() != 1 || selected.first() < 1)
        return;
    const int i = selected.first();
    const int j = up ? i - 1 : i + 1;
    // The first heading is never moved, and no heading can be moved into its place.
    if (j < 1 || j >= Headings.size())
        return;
    ReorderTwoHeadings(Headings, i, j);
    FillLists();
    // The moved heading stays selected at its new row.
    SelectHeadings({j});
    UpdateTheGrid();
}

void TFormColumns::ListBoxHeadingsDblClick()
{
    const int i = CurrentHeading();
    if (i < 0)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, Text(_QVChangeHeading), QString(),
                                               QLineEdit::Normal, Headings[i].caption, &ok);
    if (ok)
        ChangeHeading(text);
}

void TFormColumns::ChangeHeading(const QString &text)
{
    const int i = CurrentHeading();
    if (i < 0)
        return;
    Headings[i].caption = text;
    // Marks the heading as customised.
    Headings[i].customised = true;
    FillLists();
    UpdateTheGrid();
}

void TFormColumns::ButtonSaveClick()
{
    if (!OnSaveCustomisedHeadings)
        return;
    if (!Qvane_error_dlgs::AreYouSureYouWantTo(
            Text(_QVSaveTheseSettings).arg(Base_headingsu::list_type_as_string(fList_type))))
        return;
    // The file name is used only in the success and failure messages; the save itself is done by
    // the callback.
    const QString f = headingsU::CustomisedFileName(fList_type);
    if (OnSaveCustomisedHeadings(this))
        Qvane_error_dlgs::SavedOK(f);
    else
        Qvane_error_dlgs::FailedToSave(f);
}

void TFormColumns::ButtonRestorePreviousClick()
{
    const QString f = headingsU::CustomisedFileName(fList_type);
    // The customised-headings file is removed only after the user agrees to the deletion.
    if (QFileInfo::exists(f) && Qvane_error_dlgs::OKtoDelete(f))
        QFile::remove(f);
    const int current = CurrentHeading();
    Headings = PreviousHeadings;
    Busy = true;
    // The boxes are cleared under Busy, so TypefaceClick does not write their state into the
    // restored headings.
    for (QCheckBox *b : {BoldCheckBox, ItalicsCheckBox, UnderlineCheckBox, CheckBoxStrikeout})
        b->setChecked(false);
    Busy = false;
    ListBoxHeadings->clearSelection();
    FillLists();
    if (current >= 0 && current < Headings.size())
        SelectHeadings({current});
    UpdateTheGrid();
    RecomputeGrid();
}

QString TFormColumns::Formula() const { return ElComboBoxCalculator->currentText(); }

void TFormColumns::SetFormula(const QString &text) { ElComboBoxCalculator->setEditText(text); }

void TFormColumns::SpeedButtonDeleteComputedClick()
{
    const int i = CurrentHeading();
    if (i < 0 || !Headings[i].computed)
        return;
    const QString text = ListBoxHeadings->item(i)->text();
    if (Mykpsmall::MyPMsgDlg(Text(_QVDeleteS).arg(text), windowTitle(),
                             Mykpsmall::MB_YESNO | Mykpsmall::MB_ICONQUESTION | Mykpsmall::MB_HELP,
                             LayoutHelp) != Mykpsmall::mrYes)
        return;
    // The deleted column's caption becomes the formula, and is added to the box's history if it is
    // not there yet, so it can be edited and computed again.
    if (ElComboBoxCalculator->findText(text) < 0)
        ElComboBoxCalculator->addItem(text);
    SetFormula(text);
    // The heading is swapped to the end and then removed.
    ExchangeTwoHeadings(Headings, i, int(Headings.size()) - 1);
    Headings.removeLast();
    UpdateParser = true;
    ListBoxHeadings->clearSelection();
    FillLists();
    UpdateTheGrid();
    if (drawgrid && drawgrid->OnCheckDisplay)
        drawgrid->OnCheckDisplay(false);
    PageControl1->setCurrentWidget(TabSheetCompute);
}

void TFormColumns::SpeedButtonEditComputedClick()
{
    const int i = CurrentHeading();
    if (i < 0)
        return;
    // The formula is taken from the caption of the row that owner_column points at; an owner
    // outside the list does nothing.
    const int k = Headings[i].owner_column;
    if (k >= 0 && k < ListBoxHeadings->count()) {
        SetFormula(ListBoxHeadings->item(k)->text());
        PageControl1->setCurrentWidget(TabSheetCompute);
    }
}

void TFormColumns::InsertIntoFormula(const QString &piece)
{
    QLineEdit *edit = ElComboBoxCalculator->lineEdit();
    edit->insert(u' ' + piece + u' ');
}

void TFormColumns::CalculatorButtonClick(QPushButton *button)
{
    ElComboBoxCalculator->lineEdit()->insert(button->text());
}

QString TFormColumns::StandardFunctionPiece() const
{
    const int i = ListBoxStandardFunctions->currentRow();
    if (i < 0 || i >= 8)
        return QString();
    // Entry 0 is inserted bare, while entries 1 to 7 open a bracket for their argument. Rows
    // outside 0 to 7 give an empty piece, which the double-click handler ignores.
    return maths_functions[i] + (i > 0 ? QStringLiteral("(") : QString());
}

QString TFormColumns::HeadingPiece() const
{
    const QListWidgetItem *item = ListBoxCalculatorHeadings->currentItem();
    if (!item)
        return QString();
    // The heading's caption is quoted, and the function name gets a "C" when Cumulative is
    // checked.
    return maths_functions[8] + (CheckBoxCumulative->isChecked() ? QStringLiteral("C") : QString()) +
           QStringLiteral("(\"") + item->text() + QStringLiteral("\")");
}

void TFormColumns::ListBoxStandardFunctionsDblClick()
{
    const QString piece = StandardFunctionPiece();
    if (!piece.isEmpty())
        InsertIntoFormula(piece);
}

void TFormColumns::ListBoxCalculatorHeadingsDblClick()
{
    const QString piece = HeadingPiece();
    if (!piece.isEmpty())
        InsertIntoFormula(piece);
}

void TFormColumns::ElSpinEditAbsoluteRowDblClick()
{
    const QListWidgetItem *item = ListBoxCalculatorHeadings->currentItem();
    if (!item)
        return;
    // The absolute form is the function name, the quoted caption, ';' and the row number, for
    // example name("Freq.";3).
    InsertIntoFormula(maths_functions[9] + QStringLiteral("(\"") + item->text() + QStringLiteral("\";") +
                      QString::number(ElSpinEditAbsoluteRow->value()) + u')');
}

void TFormColumns::ButtonComputeOKClick()
{
    const QString formula = Formula();
    // A formula whose brackets do not balance is refused outright, and the dialog stays open.
    if (BracketBalance(formula) != 0) {
        Mykpsmall::MyPMsgDlg(Text(_QVunmatched_bracket).arg(formula), windowTitle(),
                             Mykpsmall::MB_ICONHAND | Mykpsmall::MB_HELP, ComputeHelp);
        return;
    }
    const QString bracketed = InsertPrecedenceBrackets(formula);
    // The bracketed form is offered only when it differs from the formula. Answering no still
    // computes the formula as typed.
    if (bracketed != formula &&
        Mykpsmall::MyPMsgDlg(Text(_QVInsertBracket).arg(bracketed), windowTitle(),
                             Mykpsmall::MB_YESNO | Mykpsmall::MB_ICONQUESTION | Mykpsmall::MB_HELP,
                             ComputeHelp) == Mykpsmall::mrYes)
        SetFormula(bracketed);
    // The result is set to Accepted before ComputeNewColumn runs.
    setResult(QDialog::Accepted);
    if (drawgrid)
        drawgrid->ComputeNewColumn();
    if (isModal())
        accept();
    else
        close();
}

}  // namespace Columns

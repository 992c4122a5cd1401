#pragma once
// TFormColumns: the grid's column layout dialog ("Columns: Layout & Format")
// and its calculator page ("Add a column of data"). It edits a copy of the
// headings and hands every change back to the grid; the customised set is
// saved by the owner.

#include "MultiPurposeDrawgridU.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace Columns {

using Wdef::TGrid_header_array;

// Saves the headings as the user's customised set; true when saved.
using TOnSaveCustomisedHeadingsEvent = std::function<bool(QObject *Sender)>;
using TOnGridHeadersChangedEvent = MultiPurposeDrawgridU::TGridHeadersChangedEvent;

// Measurement units of the width box: 0 inches, 1 centimetres.
using print_measurement_units = quint8;

// The message the dialog posts to the main form when the formula box gets
// (wParam 1) or loses (0) the focus.
constexpr unsigned WM_CALCULATOR_FOCUS = 0x400 + 350;

// Brackets that make multiplication and division bind before addition
// and subtraction ("2+3*4" becomes "2+(3*4)"); a unary sign after the
// operator stays with its operand. Unchanged when nothing needs brackets.
QString InsertPrecedenceBrackets(const QString &formula);
// The sum of "(" and "[" as +1 and ")" and "]" as -1.
int BracketBalance(const QString &formula);

class TFormColumns : public QDialog {
public:
    TFormColumns(MultiPurposeDrawgridU::TMultiOutputGrid *AOwner,
                 TOnSaveCustomisedHeadingsEvent AONSaveCustomisedHeadings,
                 TOnGridHeadersChangedEvent AOnGridHeadersChanged, const TGrid_header_array &AHeadings,
                 print_measurement_units AUnits, Wdef::list_type aListType);
    ~TFormColumns() override;

    void SetTo(MultiPurposeDrawgridU::TMultiOutputGrid *aDrawgrid,
               TOnSaveCustomisedHeadingsEvent AONSaveCustomisedHeadings,
               TOnGridHeadersChangedEvent AOnGridHeadersChanged, const TGrid_header_array &AHeadings,
               print_measurement_units AUnits, Wdef::list_type aListType);

    TOnSaveCustomisedHeadingsEvent OnSaveCustomisedHeadings;
    TOnGridHeadersChangedEvent OnGridHeadersChanged;
    bool busy_refreshing = false;
    bool Busy = false;
    Wdef::list_type fList_type = 0;
    QPointer<MultiPurposeDrawgridU::TMultiOutputGrid> drawgrid;
    print_measurement_units fUnits = 0;
    TGrid_header_array PreviousHeadings;
    TGrid_header_array Headings;

    // ---- handlers, by name
    void ListBoxHeadingsClick();
    void ListBoxHeadingsDblClick();
    void ListBoxHeadingsKeyDown(int key);
    void UpDown1Click(bool up);
    void AlignmentClick(Wdef::alignment_type alignment);
    void TypefaceClick();
    void ColourListBoxTextChange();
    void ColourListBoxBackgroundChange();
    void CaseClick(int tabOrder);
    void ElSpinEditDecimalsChange();
    void ElComboBoxOnlyIfChange();
    void ElFloatSpinEditWidthChange();
    void ShowHideClick(bool show);
    void UnitsClick(print_measurement_units units);
    // The heading editor's answer (the double-click's input box).
    void ChangeHeading(const QString &text);
    void ButtonSaveClick();
    void ButtonRestorePreviousClick();
    void SpeedButtonDeleteComputedClick();
    void SpeedButtonEditComputedClick();
    // Inserts a piece at the formula box's caret with a blank either side.
    void InsertIntoFormula(const QString &piece);
    void CalculatorButtonClick(QPushButton *button);
    void ListBoxStandardFunctionsDblClick();
    void ListBoxCalculatorHeadingsDblClick();
    void ElSpinEditAbsoluteRowDblClick();
    // What a standard function or a heading of the calculator inserts (also
    // when dragged onto the formula box).
    QString StandardFunctionPiece() const;
    QString HeadingPiece() const;
    void ButtonComputeOKClick();
    // Raises OnGridHeadersChanged when the headings differ from the ones
    // last sent.
    void UpdateTheGrid();
    QString Formula() const;
    void SetFormula(const QString &text);
    // The index of the heading the controls show, -1 for none.
    int CurrentHeading() const;
    void SelectHeadings(const QList<int> &rows);

    QTabWidget *PageControl1;
    QWidget *TabSheetLayout, *TabSheetCompute;
    QListWidget *ListBoxHeadings;
    QWidget *UpDown1;
    QToolButton *UpDown1Up, *UpDown1Down;
    QLabel *ElLabelMove;
    QGroupBox *GroupBoxAlign, *TypefaceGroupBox, *WidthGroupBox, *GroupBoxCase, *GroupBoxVisibility,
        *GroupBoxDecimals, *GroupBoxColours;
    QWidget *ToolBarAlignment;
    QToolButton *ToolButtonJustLeft, *ToolButtonJustCentre, *ToolButtonJustRight, *ToolButtonJustDecimal;
    QCheckBox *BoldCheckBox, *ItalicsCheckBox, *UnderlineCheckBox, *CheckBoxStrikeout;
    QRadioButton *RadioButtonInches, *RadioButtonCentimetres;
    QDoubleSpinBox *ElFloatSpinEditWidth;
    QRadioButton *RadioButtonUpper, *RadioButtonTitle, *RadioButtonLower, *RadioButtonSource;
    QRadioButton *ShowRadio, *HideRadio;
    QSpinBox *ElSpinEditDecimals;
    QLabel *ElLabelDecimalPlaces;
    QComboBox *ElComboBoxOnlyIf;
    QComboBox *ColourListBoxText, *ColourListBoxBackground;
    QPushButton *ButtonRestorePrevious, *ButtonSave, *ButtonHelp, *ButtonOK;
    QToolButton *SpeedButtonDeleteComputed, *SpeedButtonEditComputed;
    QListWidget *ListBoxStandardFunctions, *ListBoxCalculatorHeadings;
    QRadioButton *RadioRelative, *RadioAbsoute;
    QSpinBox *ElSpinEditAbsoluteRow;
    QCheckBox *CheckBoxCumulative;
    QPushButton *N[10], *Ndot, *Nplus, *Nminus, *Ntimes, *Ndiv, *Nleft, *Nright;
    QComboBox *ElComboBoxCalculator;
    QPushButton *ButtonComputeOK, *ButtonHelpCompute;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayoutPage();
    void BuildComputePage();
    void FillLists();
    void ShowCurrentHeading();
    QList<int> SelectedHeadings() const;
    // Applies change to every selected heading, then updates and repaints.
    void ForSelected(const std::function<void(Wdef::grid_head_type32 &)> &change);
    int WidthPx() const;
    void RecomputeGrid();

    // The headings as last handed to the grid.
    TGrid_header_array fLastSent;
    bool fSized = false;  // given its first size
};

// The one dialog of the program (the grid frees a previous one first).
extern TFormColumns *FormLayout;

}  // namespace Columns

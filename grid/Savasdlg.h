#pragma once
// TSaveAsTxtDlg: the Save As dialog of a list (rows, columns, format, header,
// separator, file name and format), and the choice it settles.

#include "TCustomGrid.h"
#include "Wdef_saveas.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace MultiPurposeDrawgridU {

// What to write, settled by the dialog (or by a caller that needs none).
struct TSaveAsChoice {
    Wdef::save_as_format_type format = 0;
    QString filename;
    QList<bool> rows_wanted;  // one per grid row; entry 0 (the headings) false
    QList<bool> cols_wanted;  // one per grid column; entry 0 the number column
    bool with_numbers = true;
    bool with_headings = true;
    bool separate_thousands = true;
    QString header;
    QString top_xml, bottom_xml;
};

// The first line of an XML list and its closing line, for a list type.
QString TopXMLFor(Wdef::list_type type, bool unicode);
QString BottomXMLFor(Wdef::list_type type);

class TSaveAsTxtDlg : public QDialog {
public:
    // ATag chooses the format offered first: 1 the tool's own, 2 text,
    // 24 XML, 28 spreadsheet.
    TSaveAsTxtDlg(QWidget *AOwner, int aOnSaveASCharacters, const TCustomGridU::TGridRect &selection,
                  int rowCount, int colCount, int ATag, Wdef::list_type AListType,
                  const QString &Aheader);

    TSaveAsChoice Choice() const { return fChoice; }
    int SaveAsTextCharacters = 160;
    Wdef::save_as_format_type chosen_format = 0;

    // Handlers, by name.
    void FormatChange();
    void SeparatorClick();
    void BtnOKClick();

    QPushButton *BtnOK, *BtnCancel, *BtnHelp;
    QWidget *PanelMain;
    QGroupBox *GroupBoxRows, *GroupBoxColumns, *GroupBoxFormat, *ElGroupBoxColSeparator;
    QRadioButton *RadioAllRows, *RadioHighlightedRows, *RadioSpecifyRows;
    QRadioButton *RadioAllCols, *RadioHighlightedCols, *RadioSpecifyCols;
    QLineEdit *EditRowsToSave, *EditColsToSave;
    QCheckBox *CheckBoxWithNumbers, *CheckBoxHeadingsToo, *CheckBoxThousandsSeparator;
    QLabel *Label2, *Label3;
    QComboBox *ElComboBoxHeader;
    QRadioButton *RadioTabSeparator, *RadioNonTabSeparator;
    QLineEdit *EditColumnSeparator;
    QComboBox *ElFileNameFilter;
    QLineEdit *ElFileNameEdit1;
    QPushButton *ElFileNameBrowse;
    QSpinBox *ElSpinEdit1;

private:
    // Fills wanted (count entries) from the three radios and their edit.
    bool WantedFrom(QRadioButton *all, QRadioButton *highlighted, QLineEdit *edit, int low,
                    int high, int count, QList<bool> &wanted) const;

    TSaveAsChoice fChoice;
    Wdef::list_type flist_type;
    TCustomGridU::TGridRect selection;
    int fRowCount, fColCount;
};

}  // namespace MultiPurposeDrawgridU

#pragma once
// "Relationship choices": how the Tallyset index computes relationships
// (mutual information and the other statistics) between words, and the
// relation list loaded for it. Opened from the Index page.

#include "settings_page.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace settings_name_edits {
class TElFileNameEdit;
}

namespace mutual_info_choicesF {

constexpr int HelpContextMIChoices = 2830;

class TFormMIChoices : public QDialog {
    Q_OBJECT
public:
    // host: the routines of the Settings window, handed on by the page that
    // opens this dialog (a list's progress, the tool that called).
    explicit TFormMIChoices(QWidget *parent = nullptr, settings_page::TPageHost host = {});
    ~TFormMIChoices() override;

    QTabWidget *ElPageControl1 = nullptr;
    // Words to process.
    QRadioButton *ElRadioButtonAllWords = nullptr, *ElRadioButtonSelectedWords = nullptr,
                 *ElRadioButtonSpecificCharacters = nullptr, *ElRadioButtonPLainTextFile = nullptr;
    QLineEdit *ElEditStartChar = nullptr, *ElEditEndChar = nullptr;
    settings_name_edits::TElFileNameEdit *ElFileNameEditPlainTextFile = nullptr;
    QPushButton *ElPopupButtonTextFileLoad = nullptr, *ElPopupButtonEdit = nullptr;
    QLabel *ElLabel1 = nullptr;
    QButtonGroup *ElRadioGroupRelation = nullptr;  // 0 only words in list, 1 ignore words in list
    // Omissions.
    QCheckBox *CheckBoxMergeLR = nullptr, *CheckBoxOmitNumbers = nullptr, *ElCheckBoxShowPairsTwice = nullptr,
              *ElCheckBoxToRightOnly = nullptr, *ElCheckBoxRecomputeTokens = nullptr;
    QButtonGroup *ElRadioGroupStopLists = nullptr;  // 0-3
    // Minimum and maximum.
    QComboBox *ElComboBoxIndexStopAt = nullptr;
    QDoubleSpinBox *ElFloatSpinEditMaxPercent = nullptr;
    QSpinBox *ElSpinEditSpan = nullptr, *ElSpinEditMinShowFreq = nullptr;
    QDoubleSpinBox *ElFloatSpinEditMIMinMutual = nullptr, *ElFloatSpinEditMI3 = nullptr,
                   *ElFloatSpinEditMI_Z = nullptr, *ElFloatSpinEditMI_T = nullptr,
                   *ElFloatSpinEditMI_LL = nullptr, *ElFloatSpinEditDice = nullptr;
    QRadioButton *ElRadioButtonAND = nullptr, *ElRadioButtonOR = nullptr;
    QPushButton *ButtonOK = nullptr, *ButtonHelp = nullptr;

    quint8 ftool_which_called = 0;
    int fLemmasMatchStopNInFile = 0;

    void SetTool_Which_Called(quint8 tool) { ftool_which_called = tool; }
    // Shows the index settings record.
    void FormShow();
    // Checks, then writes every field of the record (the stop-at choice in
    // all its places) and closes; stays open on a missing text file or a
    // stop-list use without a stop list.
    void ButtonOKClick();
    // Loads or clears the relation list of the calling tool.
    void ElPopupButtonTextFileLoadClick();
    void ElPopupButtonEditClick();

protected:
    void showEvent(QShowEvent *event) override;
    // A click in the file edit checks the text-file choice; in a character
    // edit, the character-range choice.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    settings_page::TPageHost host;
};

// Made on first use; lives until the program ends.
extern TFormMIChoices *FormMIChoices;

}  // namespace mutual_info_choicesF

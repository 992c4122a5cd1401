/*
 * Builds the select-between dialog as four sets of string boxes in one grid. Each set has its long
 * hint beside it, and separator labels stand between sets. On OK, every box is written into the
 * shared text-selection slots. The boxes are created by the base class's AddConditionBox and
 * reached by tag through Box().
 */
#include "Selbetw.h"

#include "VEDRIX5.h"
#include "Wdef_select.h"
#include "control_texts.h"
#include "hint_text.h"
#include "qvresourcestrings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Selbetw {

TSelectBetweenDlg *SelectBetweenDlg = nullptr;

namespace {

// The name of the box of each Tag.
QString boxName(int tag)
{
    // Tags 10 to 12 get "ElComboBox" names and all others get "Edit". For example, tag 11 gives
    // "ElComboBox11" and tag 4 gives "Edit4".
    return (tag >= 10 && tag <= 12 ? QStringLiteral("ElComboBox") : QStringLiteral("Edit")) + QString::number(tag);
}

}  // namespace

TSelectBetweenDlg::TSelectBetweenDlg(QWidget *parent)
    : TSelectionDialogForm(QStringLiteral("select_between.ini"), HelpContextSelectBetween, parent)
{
    setObjectName(QStringLiteral("SelectBetweenDlg"));
    setWindowTitle(QStringLiteral("Select Only text files containing..."));
    auto *group = new QGroupBox(QStringLiteral("Text"), this);
    auto *grid = new QGridLayout(group);
    const struct {
        int first, last;
        const qvlocalizer::TResourceString &hint;
        const char *before;  // the label above the set
    } sets[] = {
        {1, 3, qvresourcestrings::_QVHintSelectionSet1, nullptr},
        {4, 6, qvresourcestrings::_QVHintSelectionSet2, "--------------- plus ---------------"},
        {7, 12, qvresourcestrings::_QVHintSelectionSet3, "--------------- plus ---------------"},
        {13, 15, qvresourcestrings::_QVHintSelectionSet4,
         "--------------- but not ---------------"},
    };
    // row advances once for each separator label and once for each box, so every box has its own
    // row. The set's hint shares the row of the set's first box.
    int row = 0;
    int setNumber = 0;
    for (const auto &set : sets) {
        ++setNumber;
        if (set.before)
            grid->addWidget(new QLabel(QLatin1String(set.before), group), row++, 0, 1, 2, Qt::AlignHCenter);
        // A dialog has no status bar for the long hint: it stands beside
        // the set's first box.
        auto *hint = new QLabel(hint_text::LongHint(qvlocalizer::Text(set.hint)), group);
        hint->setObjectName(QStringLiteral("LabelHintSet%1").arg(setNumber));
        grid->addWidget(hint, row, 2);
        for (int tag = set.first; tag <= set.last; ++tag) {
            // Every box after the first in a set gets an "or" label in column 0. In set 2 (tags 4
            // to 6), "or" stands beside boxes 5 and 6.
            if (tag > set.first)
                grid->addWidget(new QLabel(QStringLiteral("or"), group), row, 0);
            control_texts::SetHint(
                AddConditionBox(grid, row++, 1, boxName(tag), tag, SelectBetweenTextLength),
                set.hint);
        }
    }
    body()->addWidget(group);
    connect(ButtonOK, &QPushButton::clicked, this, &TSelectBetweenDlg::ButtonOKClick);
    RestoreFormState();
}

void TSelectBetweenDlg::ButtonOKClick()
{
    bool any = false;
    // Every slot is written, empty boxes included. Its select type comes from the tag number, not
    // from the text.
    for (int tag = 1; tag <= Wdef::SelectAtAllSlots; ++tag) {
        const QString text = Box(tag)->currentText();
        any = any || !text.isEmpty();
        Wdef::TSelectTextFile_RecW rec = Wdef::StringToTSelectTextFile_RecW(text);
        rec.select_type = Wdef::SelectAtAllTypeFromNumber(tag);
        VEDRIX5::SetTextSelectAtAllString(tag, rec);
    }
    // True as soon as any one box held text.
    VEDRIX5::SetTextSelectingAtAll(any);
    accept();
}

}  // namespace Selbetw

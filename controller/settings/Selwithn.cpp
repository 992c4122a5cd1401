/*
 * Builds the dialog that sets which sections of each text the tools cut out or keep, and how many
 * characters are cut from the start of each line. It then writes the choices into the shared
 * VEDRIX5 state. The constructor lays out twelve section boxes in two groups: tags 1-6 cut out and
 * 7-12 keep, each odd tag a start paired with the next even tag as its end. On showing, FormShow
 * loads the current line cut. OK checks every pair before it stores anything, then sets the cut,
 * every slot and the overall switch in that order, and closes.
 */
#include "Selwithn.h"

#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "Wdef_select.h"
#include "Wingenok.h"
#include "control_texts.h"
#include "qvresourcestrings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Selwithn {

using namespace qvresourcestrings;
using qvlocalizer::Text;

TSelectWithinDlg *SelectWithinDlg = nullptr;

namespace {
// Three start/end pairs per group, so each group holds six boxes.
constexpr int PairsPerGroup = 3;
constexpr int MinimumCut = -2;
// The line-cut spin allows -2 to 9999; OK treats 0 as no cut, asks nothing and does not count it
// towards switching selection on.
constexpr int MaximumCut = 9999;
}  // namespace

TSelectWithinDlg::TSelectWithinDlg(QWidget *parent)
    : TSelectionDialogForm(QStringLiteral("select_within.ini"), HelpContextSelectWithin, parent)
{
    setObjectName(QStringLiteral("SelectWithinDlg"));
    setWindowTitle(QStringLiteral("Select Only sections of text files"));
    const struct {
        const char *caption;
        const char *prefix;
        // Tag of the group's first box: the cut boxes take 1-6, the keep boxes 7-12.
        int firstTag;
    } groups[] = {{"Sections to cut out", "ElComboBoxCut", 1}, {"Sections to keep", "ElComboBoxKeep", 7}};
    for (const auto &g : groups) {
        auto *box = new QGroupBox(QLatin1String(g.caption), this);
        auto *grid = new QGridLayout(box);
        int row = 0;
        for (int pair = 0; pair < PairsPerGroup; ++pair) {
            // A centred "or" row separates the pairs, except before the first.
            if (pair > 0)
                grid->addWidget(new QLabel(QStringLiteral("--------------- or ---------------"), box), row++, 0, 1, 3,
                                Qt::AlignHCenter);
            for (int side = 0; side < 2; ++side) {
                // n runs 1-6 within a group. For pair 1, side 1 it is 4, which names
                // ElComboBoxCut4 or ElComboBoxKeep4 with tag 4 or 10. The start box sits in column
                // 0 and the end box in column 2.
                const int n = pair * 2 + side + 1;
                AddConditionBox(grid, row, side * 2, QLatin1String(g.prefix) + QString::number(n),
                                g.firstTag + n - 1, Wdef::SelectTextLength);
            }
            // The "to" label fills column 1 between the two boxes and then moves the row on, so
            // the next pair starts below.
            grid->addWidget(new QLabel(QStringLiteral("to"), box), row++, 1);
        }
        body()->addWidget(box);
    }
    auto *cut = new QGroupBox(QStringLiteral("Cut start of each line/paragraph"), this);
    auto *cutLayout = new QHBoxLayout(cut);
    ElSpinEditCutStartOfLine = new QSpinBox(cut);
    ElSpinEditCutStartOfLine->setObjectName(QStringLiteral("ElSpinEditCutStartOfLine"));
    ElSpinEditCutStartOfLine->setRange(MinimumCut, MaximumCut);
    control_texts::SetHint(ElSpinEditCutStartOfLine,
                           qvresourcestrings::_QVHintOfCharactersToCutAtStartOf);
    cutLayout->addWidget(ElSpinEditCutStartOfLine);
    cutLayout->addWidget(new QLabel(QStringLiteral("characters"), cut));
    body()->addWidget(cut);
    connect(ButtonOK, &QPushButton::clicked, this, &TSelectWithinDlg::ButtonOKClick);
    // Runs last, once every box and the spin exist under their object names.
    RestoreFormState();
}

void TSelectWithinDlg::showEvent(QShowEvent *event)
{
    // Loads the current cut before the base class shows the dialog, so the spin does not show an
    // older value.
    FormShow();
    TSelectionDialogForm::showEvent(event);
}

void TSelectWithinDlg::FormShow() { ElSpinEditCutStartOfLine->setValue(VEDRIX5::GetCutStartOfTextLine()); }

void TSelectWithinDlg::ButtonOKClick()
{
    // A section needs its start and its end: check every pair before
    // anything is stored, so a half-filled pair never switches selection on.
    int filled = 0;
    // Pairs are (1,2), (3,4) and so on; filled grows by two for each complete pair.
    for (int tag = 1; tag < Wdef::SelectWithinSlots; tag += 2) {
        const bool from = !Box(tag)->currentText().isEmpty();
        const bool to = !Box(tag + 1)->currentText().isEmpty();
        if (from != to) {
            Mykpsmall::MyPMsgDlg(Text(_QVSwitchOnNeedsSwitchOff), windowTitle(),
                                 Mykpsmall::MB_OK | Mykpsmall::MB_ICONEXCLAMATION |
                                     Mykpsmall::MB_HELP,
                                 HelpContextSelectWithin);
            // Focus goes to the empty side: if only the start is filled, the end box tag+1 gets
            // it.
            Box(from ? tag + 1 : tag)->setFocus();
            return;
        }
        filled += from ? 2 : 0;
    }

    // The cut is cleared first, so declining the question leaves it at 0 rather than at its old
    // value.
    VEDRIX5::SetCutStartOfTextLine(0);
    const int cut = ElSpinEditCutStartOfLine->value();
    if (cut != 0 &&
        Qvane_error_dlgs::AreYouSureYouWantTo(
            Wingenok::CountText(_QVCut1Character, _QVCutXCharacters, cut),
            HelpContextSelectWithin))
        VEDRIX5::SetCutStartOfTextLine(cut);

    // Every slot is written, empty ones included, so a box the user has emptied clears its slot
    // instead of keeping the older condition.
    for (int tag = 1; tag <= Wdef::SelectWithinSlots; ++tag) {
        const QString text = Box(tag)->currentText();
        Wdef::TSelectTextFile_RecW rec = Wdef::StringToTSelectTextFile_RecW(QString());
        if (!text.isEmpty()) {
            rec = Wdef::StringToTSelectTextFile_RecW(text);
            // Only a filled slot gets a select type, and that type is derived from its tag.
            rec.select_type = Wdef::SelectWithinTypeFromNumber(tag);
        }
        VEDRIX5::SetTextSelectWithinContext(tag, rec);
    }
    // Reads the cut back rather than the spin, so a declined question cannot switch selection on
    // by itself.
    VEDRIX5::SetTextSelectingWithin(filled > 0 || VEDRIX5::GetCutStartOfTextLine() != 0);
    accept();
}

}  // namespace Selwithn

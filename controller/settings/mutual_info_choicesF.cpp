#include "mutual_info_choicesF.h"

#include "File_utils.h"
#include "My_types_mini.h"
#include "QV5QuorvaneLemmatiser.h"
#include "Qvane_error_dlgs.h"
#include "SafeItemIndex.h"
#include "VEDRIX5.h"
#include "control_texts.h"
#include "dialog_stuff.h"
#include "file_editing.h"
#include "index_settings.h"
#include "list_loading.h"
#include "quorvane_settings_form_displayU.h"
#include "qvresourcestrings.h"
#include "settings_dialog_parts.h"
#include "settings_name_edits.h"
#include "tool_command_dispatcher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mutual_info_choicesF {

using namespace qvresourcestrings;
using qvlocalizer::Text;
namespace L = QV5QuorvaneLemmatiser;

TFormMIChoices *FormMIChoices = nullptr;

namespace {

template <class T>
T *named(T *widget, const char *name)
{
    return settings_dialog_parts::Named(widget, QLatin1String(name));
}

QDoubleSpinBox *threshold(QWidget *parent, const char *name)
{
    auto *spin = named(new QDoubleSpinBox(parent), name);
    spin->setRange(-9999, 9999);
    spin->setSingleStep(0.5);
    spin->setDecimals(2);
    spin->setValue(2.5);
    return spin;
}

}  // namespace

TFormMIChoices::TFormMIChoices(QWidget *parent, settings_page::TPageHost routines)
    : QDialog(parent), host(std::move(routines))
{
    setObjectName(QStringLiteral("FormMIChoices"));
    setWindowTitle(QStringLiteral("Relationship choices"));
    auto *layout = new QVBoxLayout(this);
    ElPageControl1 = named(new QTabWidget(this), "ElPageControl1");
    layout->addWidget(ElPageControl1);

    // Words to process.
    auto *words = new QWidget(ElPageControl1);
    auto *wordsLayout = new QVBoxLayout(words);
    ElRadioButtonAllWords = named(new QRadioButton(QStringLiteral("all words"), words), "ElRadioButtonAllWords");
    ElRadioButtonAllWords->setChecked(true);
    ElRadioButtonSelectedWords =
        named(new QRadioButton(QStringLiteral("selected words"), words), "ElRadioButtonSelectedWords");
    ElRadioButtonSpecificCharacters =
        named(new QRadioButton(QStringLiteral("all words starting with specific character(s)"), words),
              "ElRadioButtonSpecificCharacters");
    auto *range = new QHBoxLayout;
    ElEditStartChar = named(new QLineEdit(QStringLiteral("A"), words), "ElEditStartChar");
    ElEditEndChar = named(new QLineEdit(QStringLiteral("B"), words), "ElEditEndChar");
    range->addWidget(new QLabel(QStringLiteral("from"), words));
    range->addWidget(ElEditStartChar);
    range->addWidget(new QLabel(QStringLiteral("to"), words));
    range->addWidget(ElEditEndChar);
    ElRadioButtonPLainTextFile = named(new QRadioButton(QStringLiteral("specific words from plain text file:"), words),
                                       "ElRadioButtonPLainTextFile");
    auto *textFile = new QGroupBox(QStringLiteral("text file"), words);
    auto *fileLayout = new QGridLayout(textFile);
    ElFileNameEditPlainTextFile =
        named(new settings_name_edits::TElFileNameEdit(textFile), "ElFileNameEditPlainTextFile");
    ElFileNameEditPlainTextFile->InitialDir = VEDRIX5::GetUserReadWriteDir();
    ElPopupButtonTextFileLoad =
        named(new QPushButton(Text(_QVLoadCaption), textFile), "ElPopupButtonTextFileLoad");
    control_texts::SetHint(ElPopupButtonTextFileLoad, qvresourcestrings::_QVHintPressToLoadOrClear);
    ElPopupButtonEdit = named(new QPushButton(QStringLiteral("Edit"), textFile), "ElPopupButtonEdit");
    ElLabel1 = named(new QLabel(textFile), "ElLabel1");
    auto *relation = new QGroupBox(QStringLiteral("relate to"), textFile);
    auto *relationLayout = new QVBoxLayout(relation);
    ElRadioGroupRelation = new QButtonGroup(this);
    ElRadioGroupRelation->setObjectName(QStringLiteral("ElRadioGroupRelation"));
    const char *relations[] = {"only words in list", "ignore words in list"};
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(QLatin1String(relations[i]), relation);
        ElRadioGroupRelation->addButton(radio, i);
        relationLayout->addWidget(radio);
    }
    ElRadioGroupRelation->button(0)->setChecked(true);
    fileLayout->addWidget(ElFileNameEditPlainTextFile, 0, 0, 1, 3);
    fileLayout->addWidget(ElPopupButtonTextFileLoad, 1, 0);
    fileLayout->addWidget(ElPopupButtonEdit, 1, 1);
    fileLayout->addWidget(ElLabel1, 1, 2);
    fileLayout->addWidget(relation, 2, 0, 1, 3);
    for (QWidget *w : {static_cast<QWidget *>(ElRadioButtonAllWords), static_cast<QWidget *>(ElRadioButtonSelectedWords),
                       static_cast<QWidget *>(ElRadioButtonSpecificCharacters)})
        wordsLayout->addWidget(w);
    wordsLayout->addLayout(range);
    wordsLayout->addWidget(ElRadioButtonPLainTextFile);
    wordsLayout->addWidget(textFile);
    ElPageControl1->addTab(words, QStringLiteral("Words to process"));

    // Omissions.
    auto *omissions = new QWidget(ElPageControl1);
    auto *omitLayout = new QVBoxLayout(omissions);
    CheckBoxMergeLR = named(new QCheckBox(QStringLiteral("omit if word1 = word2"), omissions), "CheckBoxMergeLR");
    CheckBoxOmitNumbers = named(new QCheckBox(QStringLiteral("omit any containing #"), omissions), "CheckBoxOmitNumbers");
    ElCheckBoxShowPairsTwice =
        named(new QCheckBox(QStringLiteral("show pairs both ways "), omissions), "ElCheckBoxShowPairsTwice");
    ElCheckBoxToRightOnly = named(new QCheckBox(QStringLiteral("to right only"), omissions), "ElCheckBoxToRightOnly");
    ElCheckBoxRecomputeTokens =
        named(new QCheckBox(QStringLiteral("recompute token count"), omissions), "ElCheckBoxRecomputeTokens");
    for (QCheckBox *c : {CheckBoxMergeLR, CheckBoxOmitNumbers, ElCheckBoxShowPairsTwice, ElCheckBoxToRightOnly,
                         ElCheckBoxRecomputeTokens})
        omitLayout->addWidget(c);
    auto *stopLists = new QGroupBox(QStringLiteral("stoplist"), omissions);
    auto *stopLayout = new QVBoxLayout(stopLists);
    ElRadioGroupStopLists = new QButtonGroup(this);
    ElRadioGroupStopLists->setObjectName(QStringLiteral("ElRadioGroupStopLists"));
    const char *stopUses[] = {"ignore stoplist", "stoplist filters word 1", "stoplist filters word 2",
                              "stoplist filters both"};
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QLatin1String(stopUses[i]), stopLists);
        ElRadioGroupStopLists->addButton(radio, i);
        stopLayout->addWidget(radio);
    }
    omitLayout->addWidget(stopLists);
    ElPageControl1->addTab(omissions, QStringLiteral("Omissions"));

    // Minimum and maximum.
    auto *limits = new QWidget(ElPageControl1);
    auto *form = new QFormLayout(limits);
    ElComboBoxIndexStopAt = named(new QComboBox(limits), "ElComboBoxIndexStopAt");
    control_texts::SetHint(ElComboBoxIndexStopAt, qvresourcestrings::_QVHintCollocateBlocker);
    dialog_stuff::FillStopAtCombo(ElComboBoxIndexStopAt);
    ElFloatSpinEditMaxPercent = named(new QDoubleSpinBox(limits), "ElFloatSpinEditMaxPercent");
    ElFloatSpinEditMaxPercent->setRange(0, 100);
    ElFloatSpinEditMaxPercent->setSingleStep(0.1);
    ElFloatSpinEditMaxPercent->setValue(0.1);
    control_texts::SetHint(ElFloatSpinEditMaxPercent, qvresourcestrings::_QVHintEgWorkOnWords15);
    ElSpinEditSpan = named(new QSpinBox(limits), "ElSpinEditSpan");
    ElSpinEditSpan->setRange(1, 8);
    ElSpinEditSpan->setValue(3);
    ElSpinEditMinShowFreq = named(new QSpinBox(limits), "ElSpinEditMinShowFreq");
    ElSpinEditMinShowFreq->setRange(1, 200);
    ElSpinEditMinShowFreq->setValue(3);
    form->addRow(QStringLiteral("stop at"), ElComboBoxIndexStopAt);
    form->addRow(QStringLiteral("max. frequency %"), ElFloatSpinEditMaxPercent);
    form->addRow(QStringLiteral("span"), ElSpinEditSpan);
    form->addRow(QStringLiteral("min. frequency"), ElSpinEditMinShowFreq);
    auto *thresholds = new QGroupBox(QStringLiteral("thresholds"), limits);
    auto *thresholdForm = new QFormLayout(thresholds);
    ElFloatSpinEditMIMinMutual = threshold(thresholds, "ElFloatSpinEditMIMinMutual");
    ElFloatSpinEditMI3 = threshold(thresholds, "ElFloatSpinEditMI3");
    ElFloatSpinEditMI_Z = threshold(thresholds, "ElFloatSpinEditMI_Z");
    ElFloatSpinEditMI_T = threshold(thresholds, "ElFloatSpinEditMI_T");
    ElFloatSpinEditMI_LL = threshold(thresholds, "ElFloatSpinEditMI_LL");
    ElFloatSpinEditDice = threshold(thresholds, "ElFloatSpinEditDice");
    thresholdForm->addRow(QStringLiteral("min. mutual info"), ElFloatSpinEditMIMinMutual);
    thresholdForm->addRow(QStringLiteral("min. MI3"), ElFloatSpinEditMI3);
    thresholdForm->addRow(QStringLiteral("min. Z score"), ElFloatSpinEditMI_Z);
    thresholdForm->addRow(QStringLiteral("min. T score"), ElFloatSpinEditMI_T);
    thresholdForm->addRow(QStringLiteral("min. log likelihood"), ElFloatSpinEditMI_LL);
    thresholdForm->addRow(QStringLiteral("min. Dice"), ElFloatSpinEditDice);
    ElRadioButtonAND = named(new QRadioButton(QStringLiteral("require ALL of the above"), thresholds), "ElRadioButtonAND");
    ElRadioButtonAND->setChecked(true);
    ElRadioButtonOR = named(new QRadioButton(QStringLiteral("require ANY of the above"), thresholds), "ElRadioButtonOR");
    thresholdForm->addRow(ElRadioButtonAND);
    thresholdForm->addRow(ElRadioButtonOR);
    form->addRow(thresholds);
    ElPageControl1->addTab(limits, QStringLiteral("Min. and  Max."));

    layout->addLayout(settings_dialog_parts::OkHelpRow(this, HelpContextMIChoices, ButtonOK, ButtonHelp));

    connect(ButtonOK, &QPushButton::clicked, this, &TFormMIChoices::ButtonOKClick);
    connect(ElPopupButtonTextFileLoad, &QPushButton::clicked, this, &TFormMIChoices::ElPopupButtonTextFileLoadClick);
    connect(ElPopupButtonEdit, &QPushButton::clicked, this, &TFormMIChoices::ElPopupButtonEditClick);
    connect(ElRadioGroupRelation, &QButtonGroup::idClicked, this,
            [this] { ElRadioButtonPLainTextFile->setChecked(true); });
    for (QWidget *w : {static_cast<QWidget *>(ElFileNameEditPlainTextFile), static_cast<QWidget *>(ElEditStartChar),
                       static_cast<QWidget *>(ElEditEndChar)})
        w->installEventFilter(this);
    if (host.followToolWhichCalled)
        host.followToolWhichCalled(this, [this](quint8 tool) { SetTool_Which_Called(tool); });
}

TFormMIChoices::~TFormMIChoices()
{
    if (FormMIChoices == this)
        FormMIChoices = nullptr;
}

bool TFormMIChoices::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (watched == ElFileNameEditPlainTextFile)
            ElRadioButtonPLainTextFile->setChecked(true);
        else if (watched == ElEditStartChar || watched == ElEditEndChar)
            ElRadioButtonSpecificCharacters->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormMIChoices::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFormMIChoices::FormShow()
{
    ElPageControl1->setCurrentIndex(0);
    const Wdef::wordlist_index_rec32 rec = VEDRIX5::GetWordlistIndexSettings();
    ElRadioGroupStopLists->button(rec.stoplist_use <= 3 ? rec.stoplist_use : 0)->setChecked(true);
    CheckBoxMergeLR->setChecked(rec.omit_identical);
    CheckBoxOmitNumbers->setChecked(rec.omit_numbers);
    ElCheckBoxShowPairsTwice->setChecked(rec.show_pairs_twice);
    ElCheckBoxRecomputeTokens->setChecked(rec.recompute_tokens);
    ElCheckBoxToRightOnly->setChecked(!rec.both_sides);
    (rec.require_any ? ElRadioButtonOR : ElRadioButtonAND)->setChecked(true);
    ElSpinEditSpan->setValue(rec.span);
    ElSpinEditMinShowFreq->setValue(rec.min_frequency);
    ElFloatSpinEditMaxPercent->setValue(rec.max_percent);
    ElFloatSpinEditDice->setValue(rec.min_dice);
    ElFloatSpinEditMIMinMutual->setValue(rec.min_mutual_info);
    ElFloatSpinEditMI3->setValue(rec.min_mi3);
    ElFloatSpinEditMI_Z->setValue(rec.min_z);
    ElFloatSpinEditMI_LL->setValue(rec.min_log_likelihood);
    ElFloatSpinEditMI_T->setValue(rec.min_t);
    SafeItemIndex::SetItemIndexSafely(ElComboBoxIndexStopAt, rec.stop_at);
}

void TFormMIChoices::ButtonOKClick()
{
    if (ElRadioButtonPLainTextFile->isChecked()) {
        const QString file = ElFileNameEditPlainTextFile->text();
        if (file.isEmpty() || !File_utils::DriveAndFileExist(file)) {
            // With no name given, the message says where one is missing.
            Qvane_error_dlgs::FailedToFind(
                file.isEmpty() ? Text(_QVTheFileOfNoFileNamed)
                                     .arg(ElRadioButtonPLainTextFile->text().remove(u'&').chopped(1))
                               : QDir::toNativeSeparators(file));
            return;
        }
    }
    const int stopUse = ElRadioGroupStopLists->checkedId() < 0 ? 0 : ElRadioGroupStopLists->checkedId();
    if (stopUse != 0 && My_types_mini::current_tool_var != My_types_mini::tt_controller &&
        !tool_command_dispatcher::StopLemmaMatchLoaded[L::lkStop]) {
        Qvane_error_dlgs::NoStopList();
        return;
    }
    index_settings::ChangeWordlistIndexSettings([&](Wdef::wordlist_index_rec32 &rec) {
        rec.stoplist_use = quint8(stopUse);
        rec.omit_identical = CheckBoxMergeLR->isChecked();
        rec.omit_numbers = CheckBoxOmitNumbers->isChecked();
        rec.show_pairs_twice = ElCheckBoxShowPairsTwice->isChecked();
        rec.recompute_tokens = ElCheckBoxRecomputeTokens->isChecked();
        rec.both_sides = !ElCheckBoxToRightOnly->isChecked();
        rec.require_any = ElRadioButtonOR->isChecked();
        rec.span = ElSpinEditSpan->value();
        rec.min_frequency = ElSpinEditMinShowFreq->value();
        rec.max_percent = float(ElFloatSpinEditMaxPercent->value());
        rec.min_dice = float(ElFloatSpinEditDice->value());
        rec.min_mutual_info = float(ElFloatSpinEditMIMinMutual->value());
        rec.min_mi3 = float(ElFloatSpinEditMI3->value());
        rec.min_z = float(ElFloatSpinEditMI_Z->value());
        rec.min_log_likelihood = float(ElFloatSpinEditMI_LL->value());
        rec.min_t = float(ElFloatSpinEditMI_T->value());
    });
    if (ElComboBoxIndexStopAt->currentIndex() >= 0)
        index_settings::SetStopAtChoice(quint8(ElComboBoxIndexStopAt->currentIndex()));
    accept();
}

void TFormMIChoices::ElPopupButtonTextFileLoadClick()
{
    using list_loading::TPress;
    const int tool = ftool_which_called;
    const TPress press = list_loading::PressLoadButton(
        ElPopupButtonTextFileLoad, tool, L::lkRelation, ElFileNameEditPlainTextFile->text(), [this](int lines) {
            fLemmasMatchStopNInFile = lines;
            ElLabel1->setText(QString::number(lines));
        },
        host.progress);
    if (press == TPress::Busy || press == TPress::TooLong)
        return;
    ElRadioButtonPLainTextFile->setChecked(true);
    if (press == TPress::Loaded)
        VEDRIX5::SetRelationMatchWanted(quint8(tool), quint8(std::max(0, ElRadioGroupRelation->checkedId())));
}

void TFormMIChoices::ElPopupButtonEditClick()
{
    ElRadioButtonPLainTextFile->setChecked(true);
    file_editing::EditInNotepad(this, ElFileNameEditPlainTextFile->text(), VEDRIX5::GetUserReadWriteDir());
}

}  // namespace mutual_info_choicesF

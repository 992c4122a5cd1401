/*
 * Builds and runs the Lists page: one tab per tool (Siftline, Prominor, Tallyset), each with stop,
 * lemma and match-list file rows and match basis and action radio groups. Tallyset's tab also has
 * two stop-list checks. The controls of one file row share an integer Tag from 1 to 9 that maps to
 * a tool and list kind; toolTabs and kindByOffset give the mapping, and tagOf and ToolAndKindOfTag
 * convert both ways. Load buttons act on the controller's lists at once through list_loading. A
 * stop-list name is stored only at OK by StoreSpecial. Templates, bases, actions and the Tallyset
 * checks go through Bindings.
 */
#include "List_settingsU.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "dialog_stuff.h"
#include "file_editing.h"
#include "list_loading.h"
#include "quorvane_settings_form_displayU.h"
#include "qvane_error_dlgs_2.h"
#include "qvresourcestrings.h"
#include "settings_bindings.h"
#include "settings_name_edits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace List_settingsU {

using namespace qvresourcestrings;
using qvlocalizer::Text;
namespace L = QV5QuorvaneLemmatiser;
using settings_name_edits::TElFileNameEdit;

TFormListSettings *FormListSettings = nullptr;

namespace {

// The tabs in their order, with the first Tag of each.
struct ToolTab {
    int tool;
    int firstTag;
    const char *name;
    const char *tabName;
};
// Order sets the tab order and the Tag blocks ToolAndKindOfTag relies on: first Tags 1, 4 and 7,
// three apart. Tool numbers differ from positions: Tallyset, tool 0, is the third tab with Tags 7
// to 9.
constexpr ToolTab toolTabs[] = {{1, 1, "Siftline", "ElTabSheetSiftlineLists"},
                                {2, 4, "Prominor", "ElTabSheetProminorLists"},
                                {0, 7, "Tallyset", "ElTabSheetTallysetLists"}};
// Within a tool's three Tags: stop, lemma, match.
constexpr int kindByOffset[] = {L::lkStop, L::lkLemma, L::lkMatch};

// An unknown tool falls back to the first entry, Siftline.
const ToolTab &tabOfTool(int tool)
{
    for (const ToolTab &t : toolTabs)
        if (t.tool == tool)
            return t;
    return toolTabs[0];
}

// Example: tool 2, Prominor, with the match kind gives 4 + 2 = 6; a kind outside the three gives
// 0.
int tagOf(int tool, int kind)
{
    for (int offset = 0; offset < 3; ++offset)
        if (kindByOffset[offset] == kind)
            return tabOfTool(tool).firstTag + offset;
    return 0;
}

// The row index is the radio id, so this order is the stored match action value; a doubled
// ampersand shows as one on the button.
const struct {
    const char *caption;
    const qvlocalizer::TResourceString &hint;
} matchActions[] = {
    {"Find matches && mark them", qvresourcestrings::_QVHintMatchAndMark},
    {"Delete entries which match", qvresourcestrings::_QVHintDeleteMatching},
    {"Delete UNmatched entries", qvresourcestrings::_QVHintDeleteUnmatched},
    {"Remove match marking", qvresourcestrings::_QVHintRemoveMatchMarking},
    {"None", qvresourcestrings::_QVHintNoAction},
};

}  // namespace

// Inverse of tagOf for Tags inside the list range. Example: Tag 5 gives block (5 - 1) / 3 = 1,
// Prominor, and offset (5 - 1) % 3 = 1, the lemma list. Out-of-range Tags leave tool and kind
// untouched and return false.
bool ToolAndKindOfTag(int tag, int &tool, int &kind)
{
    if (tag < FirstListTag || tag > LastListTag)
        return false;
    tool = toolTabs[(tag - 1) / 3].tool;
    kind = kindByOffset[(tag - 1) % 3];
    return true;
}

TFormListSettings::TFormListSettings(QWidget *parent) : SettingsPage(parent)
{
    FormListSettings = this;
    setObjectName(QStringLiteral("FormListSettings"));
    setProperty("HelpContext", HelpContextLists);
    auto *layout = new QVBoxLayout(this);
    ElPageControlLists = new QTabWidget(this);
    ElPageControlLists->setObjectName(QStringLiteral("ElPageControlLists"));
    components_and_ControlsU::MarkAdvanced(ElPageControlLists);
    layout->addWidget(ElPageControlLists);
    // The tabs are built before the bindings below, since the Tallyset checkboxes exist only once
    // buildTab has made tool 0's tab.
    for (const ToolTab &t : toolTabs)
        ElPageControlLists->addTab(buildTab(t.tool, t.firstTag), QLatin1String(t.name));
    ElTabSheetSiftlineLists = TabOf(1);
    ElTabSheetProminorLists = TabOf(2);
    ElTabSheetTallysetLists = TabOf(0);

    auto &b = Bindings();
    b.BindCheck(ElCheckBoxContinuousStoplist, QStringLiteral("Tallyset continuous stop list"),
                [] { return VEDRIX5::GetContinuousStopListProcessing(0); },
                [](bool v) { VEDRIX5::SetContinuousStopListProcessing(0, v); });
    b.BindCheck(ElCheckBoxSubtractStoplistWordLengths, QStringLiteral("Tallyset subtract word lengths"),
                [] { return VEDRIX5::GetStopListSubtractWordLengths(0); },
                [](bool v) { VEDRIX5::SetStopListSubtractWordLengths(0, v); });
    for (const ToolTab &t : toolTabs) {
        const quint8 tool = quint8(t.tool);
        const QString name = QLatin1String(t.name);
        // Per-tool bindings: the template text up to 50 characters, basis ids 0 for text file and
        // 1 for template, and action ids 0 to 4. fTools is indexed by tool number, not by tab
        // position.
        b.BindText(TemplateEdit(tool), name + QStringLiteral(" match template"), 50,
                   [tool] { return VEDRIX5::GetMatchFiftyWidechar(tool); },
                   [tool](const QString &v) { VEDRIX5::SetMatchFiftyWidechar(tool, v); });
        b.BindIndex(fTools[tool].basis, name + QStringLiteral(" match basis"),
                    [tool] { return int(VEDRIX5::GetMatchBasis(tool)); },
                    [tool](int v) { VEDRIX5::SetMatchBasis(tool, quint8(v)); });
        b.BindIndex(fTools[tool].actions, name + QStringLiteral(" match action"),
                    [tool] { return int(VEDRIX5::GetMatchActionWanted(tool)); },
                    [tool](int v) { VEDRIX5::SetMatchActionWanted(tool, quint8(v)); });
    }

    dialog_stuff::SetFileEditInitialDirs(this);
    Logging_utilities::LogIfKeeping(QStringLiteral("Initial Directory for Stoplists etc = ") +
                                    VEDRIX5::GetUserReadWriteDir());
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
}

TFormListSettings::~TFormListSettings()
{
    // Cleared only when it still points at this page, so destroying another instance leaves the
    // pointer to the live one.
    if (FormListSettings == this)
        FormListSettings = nullptr;
}

// Builds one tool's tab and records its controls in fTools[tool]. The file rows take Tags firstTag
// to firstTag + 2 and keep their edit and Load button at index Tag - 1 of fEdits and fLoads.
QWidget *TFormListSettings::buildTab(int tool, int firstTag)
{
    const ToolTab &t = tabOfTool(tool);
    const QString name = QLatin1String(t.name);
    auto *tab = new QWidget(ElPageControlLists);
    tab->setObjectName(QLatin1String(t.tabName));
    auto *layout = new QVBoxLayout(tab);
    ToolControls &c = fTools[size_t(tool)];
    c.tab = tab;

    // One file row: the edit, its Load and its Edit button, sharing a Tag.
    const auto fileRow = [&](QGridLayout *grid, int row, const QString &label, int tag) {
        grid->addWidget(new QLabel(label, tab), row, 0);
        auto *edit = new TElFileNameEdit(tab);
        edit->setObjectName(QStringLiteral("ElFileNameEdit%1").arg(tag));
        auto *load = new QPushButton(Text(_QVLoadCaption), tab);
        load->setObjectName(QStringLiteral("ButtonLoad%1").arg(tag));
        control_texts::SetHint(load, qvresourcestrings::_QVHintPressToLoadOrClear);
        auto *editButton = new QPushButton(QStringLiteral("Edit"), tab);
        editButton->setObjectName(QStringLiteral("ButtonEdit%1").arg(tag));
        control_texts::SetHint(editButton, qvresourcestrings::_QVHintPressToEdit);
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(load), static_cast<QWidget *>(editButton)})
            w->setProperty("Tag", tag);
        grid->addWidget(edit, row, 1);
        grid->addWidget(load, row, 2);
        grid->addWidget(editButton, row, 3);
        fEdits[size_t(tag - 1)] = edit;
        fLoads[size_t(tag - 1)] = load;
        // Each button's lambda captures its Tag, so the handler learns which row was pressed.
        connect(load, &QPushButton::clicked, this, [this, tag] { ButtonLoadClick(tag); });
        connect(editButton, &QPushButton::clicked, this, [this, tag] { ButtonEditClick(tag); });
    };

    auto *stopLemma = new QGroupBox(name + QStringLiteral(" Stop list and Lemma list files"), tab);
    stopLemma->setProperty("HelpContext", 1460);
    auto *grid = new QGridLayout(stopLemma);
    fileRow(grid, 0, QStringLiteral("stop list"), firstTag);
    fileRow(grid, 1, QStringLiteral("lemma list"), firstTag + 1);
    layout->addWidget(stopLemma);

    auto *match = new QGroupBox(name + QStringLiteral(" Match List"), tab);
    auto *matchLayout = new QHBoxLayout(match);
    auto *basis = new QGroupBox(QStringLiteral("Basis"), match);
    auto *basisGrid = new QGridLayout(basis);
    c.basis = new QButtonGroup(this);
    c.textFile = new QRadioButton(QStringLiteral("Text File"), basis);
    c.textFile->setObjectName(QStringLiteral("RadioTextFile%1").arg(tool));
    control_texts::SetHint(c.textFile, qvresourcestrings::_QVHintUseATextFileForMatching);
    c.templateRadio = new QRadioButton(QStringLiteral("Template"), basis);
    c.templateRadio->setObjectName(QStringLiteral("RadioTemplate%1").arg(tool));
    control_texts::SetHint(c.templateRadio, qvresourcestrings::_QVHintUseTheTemplateForMatching);
    c.basis->addButton(c.textFile, 0);
    c.basis->addButton(c.templateRadio, 1);
    basisGrid->addWidget(c.textFile, 0, 0);
    // The match file row sits inside the Basis box under Text File, as Tag firstTag + 2.
    fileRow(basisGrid, 1, QString(), firstTag + 2);
    basisGrid->addWidget(c.templateRadio, 2, 0);
    c.templateEdit = new QLineEdit(basis);
    c.templateEdit->setObjectName(QStringLiteral("ElEditTemplate%1").arg(tool));
    control_texts::SetHint(c.templateEdit, qvresourcestrings::_QVHintEgIng);
    // Disabled until RadioMatchClick sees the template basis chosen.
    c.templateEdit->setEnabled(false);
    basisGrid->addWidget(c.templateEdit, 2, 1);
    connect(c.basis, &QButtonGroup::idClicked, this, [this, tool] { RadioMatchClick(tool); });
    matchLayout->addWidget(basis);

    auto *action = new QGroupBox(QStringLiteral("Action"), match);
    auto *actionLayout = new QVBoxLayout(action);
    c.actions = new QButtonGroup(this);
    for (int a = 0; a < 5; ++a) {
        auto *radio = new QRadioButton(QLatin1String(matchActions[a].caption), action);
        radio->setObjectName(QStringLiteral("RadioAction%1_%2").arg(QString::number(tool), QString::number(a)));
        control_texts::SetHint(radio, matchActions[a].hint);
        c.actions->addButton(radio, a);
        actionLayout->addWidget(radio);
    }
    matchLayout->addWidget(action);
    layout->addWidget(match);

    // Only Tallyset gets the continuous and subtract wordlengths checks.
    if (tool == 0) {
        ElCheckBoxContinuousStoplist = new QCheckBox(QStringLiteral("continuous"), tab);
        ElCheckBoxContinuousStoplist->setObjectName(QStringLiteral("ElCheckBoxContinuousStoplist"));
        control_texts::SetHint(ElCheckBoxContinuousStoplist,
                               qvresourcestrings::_QVHintBewareSlowsProcessingALot);
        ElCheckBoxSubtractStoplistWordLengths = new QCheckBox(QStringLiteral("subtract wordlengths in statistics"), tab);
        ElCheckBoxSubtractStoplistWordLengths->setObjectName(QStringLiteral("ElCheckBoxSubtractStoplistWordLengths"));
        layout->addWidget(ElCheckBoxContinuousStoplist);
        layout->addWidget(ElCheckBoxSubtractStoplistWordLengths);
    }
    layout->addStretch();
    return tab;
}

void TFormListSettings::LoadSpecial()
{
    for (const ToolTab &t : toolTabs) {
        const quint8 tool = quint8(t.tool);
        const QString stop = VEDRIX5::GetLemmaMatchStopFilename(tool, L::lkStop);
        // Siftline's stop edit always takes the stored name, even an empty one; the other tools'
        // stop edits change only when a name is stored. Lemma and match edits always take theirs.
        if (tool == 1 || !stop.isEmpty())
            FileEdit(tagOf(tool, L::lkStop))->setText(stop);
        FileEdit(tagOf(tool, L::lkLemma))->setText(VEDRIX5::GetLemmaMatchStopFilename(tool, L::lkLemma));
        FileEdit(tagOf(tool, L::lkMatch))->setText(VEDRIX5::GetLemmaMatchStopFilename(tool, L::lkMatch));
        // Brings the match Load button, file edit and template edit in line with the basis radios.
        RadioMatchClick(tool);
    }
    // The buttons say what the controller holds; the last tool with a
    // loaded list is shown.
    ElPageControlLists->setCurrentWidget(ElTabSheetTallysetLists);
    for (const ToolTab &t : toolTabs) {
        const int counts[] = {L::StopListWordsCount(t.tool), L::LemmaHeadWordsCount(t.tool),
                              L::MatchListWordsCount(t.tool)};
        for (int offset = 0; offset < 3; ++offset) {
            // A list the controller holds offers Clear with its count; an empty one offers Load.
            if (counts[offset] > 0)
                list_loading::OfferClear(LoadButton(t.firstTag + offset), counts[offset]);
            else
                list_loading::OfferLoad(LoadButton(t.firstTag + offset));
            if (counts[offset] > 0)
                ElPageControlLists->setCurrentWidget(TabOf(t.tool));
        }
    }
}

bool TFormListSettings::ValidateSpecial(QString &error)
{
    // A stop list named by its edit is stored at OK: a name the shared
    // state cannot hold is refused there.
    for (const ToolTab &t : toolTabs) {
        // Only stop-list names are checked: the first one longer than the shared state can hold
        // shows its tab and takes focus.
        QLineEdit *edit = FileEdit(tagOf(t.tool, L::lkStop));
        if (edit->text().size() > VEDRIX5::Capacity::SetLemmaMatchStopFilename) {
            error = settings_bindings::TooLongError(list_loading::ListFileField(t.tool, L::lkStop),
                                                    VEDRIX5::Capacity::SetLemmaMatchStopFilename);
            ElPageControlLists->setCurrentWidget(TabOf(t.tool));
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void TFormListSettings::StoreSpecial()
{
    // The slowness warning comes at every OK while continuous processing is ticked.
    if (ElCheckBoxContinuousStoplist->isChecked())
        qvane_error_dlgs_2::WarnContinuousStopListSlow();
    // A stop list is named by its edit once the file exists; lemma and match
    // lists only by a successful Load.
    for (const ToolTab &t : toolTabs) {
        const QString stop = FileEdit(tagOf(t.tool, L::lkStop))->text();
        // A name whose file is missing is not stored, leaving the earlier stored name in place.
        if (File_utils::DriveAndFileExist(stop))
            VEDRIX5::SetLemmaMatchStopFilename(quint8(t.tool), L::lkStop, stop);
    }
}

void TFormListSettings::SetTool_Which_Called(quint8 tool)
{
    // The tool number is kept as given; only tools 0 to 2 switch the tab.
    ftool_which_called = tool;
    if (tool <= 2)
        ElPageControlLists->setCurrentWidget(TabOf(tool));
}

void TFormListSettings::RadioMatchClick(int tool)
{
    // The text-file basis counts as chosen whenever the template radio is unchecked, including
    // when neither radio is checked.
    const bool textFile = !TemplateRadio(tool)->isChecked();
    const int tag = tagOf(tool, L::lkMatch);
    LoadButton(tag)->setEnabled(textFile);
    FileEdit(tag)->setEnabled(textFile);
    TemplateEdit(tool)->setEnabled(!textFile);
}

void TFormListSettings::HostChanged()
{
    // Registers SetTool_Which_Called with the host when the host offers following the calling
    // tool.
    if (Host().followToolWhichCalled)
        Host().followToolWhichCalled(this, [this](quint8 tool) { SetTool_Which_Called(tool); });
}

void TFormListSettings::ButtonLoadClick(int tag)
{
    int tool = 0, kind = 0;
    // A Tag outside the list range does nothing.
    if (!ToolAndKindOfTag(tag, tool, kind))
        return;
    using list_loading::TPress;
    // The page shows what the controller holds: a press clears or loads the
    // controller's list.
    const TPress press = list_loading::PressLoadButton(LoadButton(tag), tool, kind, FileEdit(tag)->text(),
                                                       [this](int lines) { fLemmasMatchStopNInFile = lines; },
                                                       Host().progress);
    // No yield from here on: the press's guard is released, and a press
    // let in now would change the list under the lines below.
    if (press == TPress::Busy || press == TPress::NoFile || press == TPress::TooLong)
        return;
    const bool loaded = press == TPress::Loaded;
    // The list is marked wanted only when this press loaded it; a clear marks it unwanted.
    VEDRIX5::SetLemmaMatchStopWanted(quint8(tool), kind, loaded);
    if (kind == L::lkMatch) {
        // A loaded match list switches the basis to Text File, and RadioMatchClick then enables
        // its row.
        if (loaded)
            TextFileRadio(tool)->setChecked(true);
        RadioMatchClick(tool);
    }
}

void TFormListSettings::ButtonEditClick(int tag)
{
    const QString file = FileEdit(tag)->text();
    // An empty name opens nothing; otherwise the file opens for editing, with the user read-write
    // folder passed along.
    if (!file.isEmpty())
        file_editing::EditInNotepad(this, file, VEDRIX5::GetUserReadWriteDir());
}

}  // namespace List_settingsU

/*
 * Builds the QVLinkgram settings page and ties each control to shared settings held by VEDRIX5
 * through the page's bindings. The minimum show frequency lives in the wordlist index settings.
 * The tree, sort and separator choices live in the linkgram settings record. The statistics,
 * thresholds, all/any choice, required words and thoroughness live in the mutual-checks record.
 * Each writer reads the whole record, changes one field and writes it back, so fields owned by
 * other controls keep their values. The constructor builds the widgets and registers the bindings,
 * and only then applies input settings, defaults and styles.
 */
#include "QVLinkgram_settingsU.h"

#include "Logging_utilities.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "fixed_text.h"
#include "index_settings.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace QVLinkgram_settingsU {

using namespace settings_controls;

// Set by the constructor. Cleared by the destructor, but only when it still points at the page
// being destroyed.
TFormLinkgramSettings *FormLinkgramSettings = nullptr;

namespace {

// These character codes are also the ids of the SeparatorGroup buttons, so the id of the checked
// button is the separator that gets stored.
constexpr char16_t TabSeparator = 9, CommaSeparator = 44;

// A field of the relation checks or of the display settings, read fresh,
// changed and written back whole.
void changeChecks(const std::function<void(Wdef::TLinkgramMutualChecks &)> &change)
{
    // The record is read fresh on every change. A copy kept from earlier would write back stale
    // values for the fields that other bindings have set since.
    Wdef::TLinkgramMutualChecks checks = VEDRIX5::GetLinkgramMutualChecks();
    change(checks);
    VEDRIX5::SetLinkgramMutualChecks(checks);
}
void changeSettings(const std::function<void(Wdef::linkgram_settings_rec &)> &change)
{
    // Same read-change-write round for the linkgram settings record, used by the tree, sort and
    // separator bindings.
    Wdef::linkgram_settings_rec settings = VEDRIX5::GetLinkgramSettings();
    change(settings);
    VEDRIX5::SetLinkgramSettings(settings);
}

// One row of the statistics grid. procedure is the index into RelationChecks, RelationThresholds
// and checks[] of the mutual-checks record. check and spin are object names. max is the
// threshold's upper limit. step and decimals shape the spin box. designed is the value the spin
// box starts with.
struct Relation {
    quint8 procedure;
    const char *check, *spin, *caption;
    double max, step, designed;
    int decimals;
};
// In the page's order.
constexpr Relation relations[] = {
    {Wdef::rp_dice, "ElCheckBoxDice", "ElFloatSpinEditDice", "Dice coefficient", 1, 0.1, 0.3, 2},
    {Wdef::rp_specific_mi, "ElCheckBoxMI", "ElFloatSpinEditMI", "Specific Mutual Information", 100, 0.5, 2.0, 1},
    {Wdef::rp_mi3, "ElCheckBoxMI3", "ElFloatSpinEditMI3", "MI3", 100, 0.5, 2.0, 1},
    {Wdef::rp_z_score, "ElCheckBoxZ", "ElFloatSpinEditZ", "Z Score", 100, 0.5, 2.0, 1},
    {Wdef::rp_t_score, "ElCheckBoxT", "ElFloatSpinEditT", "T Score", 100, 0.5, 2.0, 1},
    {Wdef::rp_log_likelihood, "ElCheckBoxLL", "ElFloatSpinEditLL", "Log Likelihood", 100, 0.5, 2.0, 1},
};

}  // namespace

TFormLinkgramSettings::TFormLinkgramSettings(QWidget *parent) : SettingsPage(parent)
{
    FormLinkgramSettings = this;
    setObjectName(QStringLiteral("FormLinkgramSettings"));
    setProperty("HelpContext", HelpContextLinkgram);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("QVLinkgram"), this);
    auto *gl = new QVBoxLayout(group);
    layout->addWidget(group);

    auto *top = new QFormLayout;
    SpinEditMinShowFreq = NewSpin(group, "SpinEditMinShowFreq", 1,
                                  &qvresourcestrings::_QVHintEG3IgnoreItemsWhoseFrequency);
    top->addRow(QStringLiteral("show if frequency at least"), SpinEditMinShowFreq);
    ElCheckBoxAsTree = NewCheck(group, "ElCheckBoxAsTree", QStringLiteral("display linkgrams as tree"));
    ElCheckBoxSortByFreq = NewCheck(group, "ElCheckBoxSortByFreq", QStringLiteral("initial sort by frequency"));
    top->addRow(ElCheckBoxAsTree);
    top->addRow(ElCheckBoxSortByFreq);
    gl->addLayout(top);

    auto *copy = new QGroupBox(QStringLiteral("clipboard and copy"), group);
    auto *cl = new QHBoxLayout(copy);
    ElRadioButtonComma = Named(new QRadioButton(QStringLiteral("comma separated"), copy), "ElRadioButtonComma");
    ElRadioButtonTab = Named(new QRadioButton(QStringLiteral("separate with tabs"), copy), "ElRadioButtonTab");
    SeparatorGroup = new QButtonGroup(this);
    SeparatorGroup->addButton(ElRadioButtonComma, CommaSeparator);
    SeparatorGroup->addButton(ElRadioButtonTab, TabSeparator);
    cl->addWidget(ElRadioButtonComma);
    cl->addWidget(ElRadioButtonTab);
    gl->addWidget(copy);

    auto *stats = new QGroupBox(QStringLiteral("relation statistics"), group);
    auto *sl = new QGridLayout(stats);
    // Row i holds statistic i's check box in column 0 and its spin box in column 1. The widgets
    // are stored by procedure value, not by row, so the arrays use the same index as checks[p].
    // For example, the Dice row is grid row 0 and lands in RelationChecks[Wdef::rp_dice].
    for (size_t i = 0; i < std::size(relations); ++i) {
        const Relation &r = relations[i];
        QCheckBox *box = NewCheck(stats, r.check, QLatin1String(r.caption));
        QDoubleSpinBox *spin = NewFloatSpin(stats, r.spin, r.step, r.decimals);
        // For example, Dice starts at 0.3, shown with 2 decimals and stepping by 0.1. The others
        // start at 2.0 with 1 decimal and a step of 0.5.
        spin->setValue(r.designed);
        RelationChecks[r.procedure] = box;
        RelationThresholds[r.procedure] = spin;
        sl->addWidget(box, int(i), 0);
        sl->addWidget(spin, int(i), 1);
    }
    ElRadioButtonAND = Named(new QRadioButton(QStringLiteral("all checked statistics"), stats), "ElRadioButtonAND");
    ElRadioButtonOR = Named(new QRadioButton(QStringLiteral("any of them"), stats), "ElRadioButtonOR");
    RequireGroup = new QButtonGroup(this);
    // The ids match require_all in the checks record: 1 for the "all checked statistics" button, 0
    // for "any of them".
    RequireGroup->addButton(ElRadioButtonOR, 0);
    RequireGroup->addButton(ElRadioButtonAND, 1);
    // The all/any pair takes the grid row after the last statistic, which is row 6 with six
    // statistics.
    sl->addWidget(ElRadioButtonAND, int(std::size(relations)), 0);
    sl->addWidget(ElRadioButtonOR, int(std::size(relations)), 1);
    gl->addWidget(stats);

    ElCheckBoxThorough = NewCheck(group, "ElCheckBoxThorough", QStringLiteral("process all words in linkgram"));
    gl->addWidget(ElCheckBoxThorough);
    auto *requirements = new QGroupBox(QStringLiteral("requirements"), group);
    auto *rl = new QFormLayout(requirements);
    ElComboBoxRequiredFilter = Named(new QComboBox(requirements), "ElComboBoxRequiredFilter");
    // Editable with NoInsert, so the typed text is read through the line edit and is never added
    // to the list as an item.
    ElComboBoxRequiredFilter->setEditable(true);
    ElComboBoxRequiredFilter->setInsertPolicy(QComboBox::NoInsert);
    rl->addRow(QStringLiteral("required words"), ElComboBoxRequiredFilter);
    gl->addWidget(requirements);
    layout->addStretch();

    auto &b = Bindings();
    // Shown from and stored to the one Linkgram minimum frequency.
    b.BindInt(SpinEditMinShowFreq, QStringLiteral("show if frequency at least"), 1, 64000,
              [] { return VEDRIX5::GetWordlistIndexSettings().linkgram_min_frequency; },
              [](qint64 v) {
                  // v is narrowed to qint32. The binding's range of 1 to 64000 keeps it well
                  // within that type.
                  index_settings::ChangeWordlistIndexSettings(
                      [v](Wdef::wordlist_index_rec32 &rec) { rec.linkgram_min_frequency = qint32(v); });
              });
    b.BindCheck(ElCheckBoxAsTree, QStringLiteral("display linkgrams as tree"),
                [] { return VEDRIX5::GetLinkgramSettings().as_tree != 0; },
                [](bool v) { changeSettings([v](Wdef::linkgram_settings_rec &s) { s.as_tree = v ? 1 : 0; }); });
    b.BindCheck(ElCheckBoxSortByFreq, QStringLiteral("initial sort by frequency"),
                [] { return VEDRIX5::GetLinkgramSettings().sort_by_frequency != 0; },
                [](bool v) { changeSettings([v](Wdef::linkgram_settings_rec &s) { s.sort_by_frequency = v ? 1 : 0; }); });
    // Anything but a tab is shown as the comma it is written as.
    b.BindIndex(SeparatorGroup, QStringLiteral("clipboard and copy"),
                [] { return VEDRIX5::GetLinkgramSettings().separator == TabSeparator ? TabSeparator : CommaSeparator; },
                [](int v) { changeSettings([v](Wdef::linkgram_settings_rec &s) { s.separator = char16_t(v); }); });
    for (const Relation &r : relations) {
        // p is captured by value, so each pair of lambdas keeps addressing its own statistic after
        // the loop moves on.
        const quint8 p = r.procedure;
        const QString caption = QLatin1String(r.caption);
        b.BindCheck(RelationChecks[p], caption, [p] { return VEDRIX5::GetLinkgramMutualChecks().checks[p].active != 0; },
                    [p](bool v) { changeChecks([p, v](Wdef::TLinkgramMutualChecks &c) { c.checks[p].active = v ? 1 : 0; }); });
        // The threshold range runs from 0 to the table's max: 0 to 1 for Dice, 0 to 100 for the
        // others. The value is stored as float, so the double from the spin box is narrowed.
        b.BindDouble(RelationThresholds[p], caption + QStringLiteral(" threshold"), 0, r.max,
                     [p] { return double(VEDRIX5::GetLinkgramMutualChecks().checks[p].threshold); },
                     [p](double v) { changeChecks([p, v](Wdef::TLinkgramMutualChecks &c) { c.checks[p].threshold = float(v); }); });
    }
    // Any non-zero require_all reads as 1, so the value always matches one of the two button ids.
    b.BindIndex(RequireGroup, QStringLiteral("all checked statistics"),
                [] { return VEDRIX5::GetLinkgramMutualChecks().require_all != 0 ? 1 : 0; },
                [](int v) { changeChecks([v](Wdef::TLinkgramMutualChecks &c) { c.require_all = quint8(v); }); });
    // The edit is limited to Wdef::RequiredWordsUnits units. Read and Write use one unit more,
    // because that capacity includes the terminating zero.
    b.BindText(ElComboBoxRequiredFilter->lineEdit(), QStringLiteral("required words"), Wdef::RequiredWordsUnits,
               [] { return fixed_text::Read(VEDRIX5::GetLinkgramMutualChecks().required_words, Wdef::RequiredWordsUnits + 1); },
               [](const QString &v) {
                   // v is taken by reference. It is used only while changeChecks runs, which is
                   // inside the writer's own call.
                   changeChecks([&v](Wdef::TLinkgramMutualChecks &c) {
                       fixed_text::Write(c.required_words, Wdef::RequiredWordsUnits + 1, v);
                       // The filter is marked in use whenever any required words are stored, and
                       // off when the text is empty.
                       c.filter_in_use = v.isEmpty() ? 0 : 1;
                   });
               });
    b.BindCheck(ElCheckBoxThorough, QStringLiteral("process all words in linkgram"),
                [] { return VEDRIX5::GetLinkgramMutualChecks().process_all_words != 0; },
                [](bool v) { changeChecks([v](Wdef::TLinkgramMutualChecks &c) { c.process_all_words = v ? 1 : 0; }); });

    // Runs after every widget and binding exists, so all three calls reach the complete page.
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
}

TFormLinkgramSettings::~TFormLinkgramSettings()
{
    Logging_utilities::LogIfKeeping(objectName() + QStringLiteral(", "));
    // The check keeps a newer page's pointer in place if an older page is destroyed later.
    if (FormLinkgramSettings == this)
        FormLinkgramSettings = nullptr;
}

}  // namespace QVLinkgram_settingsU

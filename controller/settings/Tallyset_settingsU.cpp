/*
 * Builds the Tallyset settings page as two tabs: what is computed (word length and frequency
 * bounds, type/token basis, case, abbreviation) and what is shown (headword options, tag mode,
 * visible columns). The constructor ties every field to the shared settings through the page
 * bindings. Each bound number has an upper limit that fits the signed width its setter casts to.
 * LoadSpecial lines up each number combo with its list and fills the column check list,
 * StoreSpecial writes the column choices back, and the rest is left to the bindings.
 */
#include "Tallyset_settingsU.h"

#include "My_types_mini.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "dialog_stuff.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace Tallyset_settingsU {

using namespace settings_controls;

// Set by the constructor and cleared by the destructor only while it still points to that page.
TFormTallysetSettings *FormTallysetSettings = nullptr;

namespace {

// Identifies this tool when the column check list is filled and stored, so both calls use the same
// column set.
constexpr quint8 tool = My_types_mini::tt_tallyset;
// Upper limits for the bindings; a value within them survives the qint16 or qint32 cast in each
// setter unchanged.
constexpr qint64 maxI16 = std::numeric_limits<qint16>::max();
constexpr qint64 maxI32 = std::numeric_limits<qint32>::max();

// Lists from, from+step, ... up to to; for example (100, 2000, 100) gives 20 items. The combo is
// editable but NoInsert keeps typed values out of the list; showInList adds them instead.
QComboBox *numberCombo(QWidget *parent, const char *name, int from, int to, int step,
                       const qvlocalizer::TResourceString &hint)
{
    auto *combo = Named(new QComboBox(parent), name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    control_texts::SetHint(combo, hint);
    for (int v = from; v <= to; v += step)
        combo->addItem(QString::number(v));
    return combo;
}

// The number the combo's text shows is selected in its list, inserted at its
// place in ascending order when missing.
void showInList(QComboBox *combo)
{
    bool ok = false;
    const qint64 value = combo->currentText().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    int at = 0;
    // The scan assumes the items are ascending; an item that does not parse counts as 0.
    while (at < combo->count() && combo->itemText(at).toLongLong() < value)
        ++at;
    if (at == combo->count() || combo->itemText(at).toLongLong() != value)
        combo->insertItem(at, QString::number(value));
    combo->setCurrentIndex(at);
}

}  // namespace

TFormTallysetSettings::TFormTallysetSettings(QWidget *parent) : SettingsPage(parent)
{
    FormTallysetSettings = this;
    setObjectName(QStringLiteral("FormTallysetSettings"));
    setProperty("HelpContext", HelpContextTallyset);
    auto *layout = new QVBoxLayout(this);
    ElPageControlTallyset = Named(new QTabWidget(this), "ElPageControlTallyset");
    layout->addWidget(ElPageControlTallyset);

    auto *get = new QWidget(ElPageControlTallyset);
    auto *grid = new QGridLayout(get);
    WordLengthMinCB =
        numberCombo(get, "WordLengthMinCB", 1, 20, 1, qvresourcestrings::_QVHintMinimum1);
    WordLengthMaxCB =
        numberCombo(get, "WordLengthMaxCB", 1, 50, 1, qvresourcestrings::_QVHintMaximum50Default14);
    FreqMinCB = numberCombo(get, "FreqMinCB", 1, 20, 1, qvresourcestrings::_QVHintMinimum1);
    FreqMaxCB =
        numberCombo(get, "FreqMaxCB", 100, 2000, 100, qvresourcestrings::_QVHintMaximum2147483647);
    TypeTokenCB = numberCombo(get, "TypeTokenCB", 50, 1000, 50,
                              qvresourcestrings::_QVHintTypeTokenDefault500);
    ExactWLCheckBox = NewCheck(get, "ExactWLCheckBox", QStringLiteral("Abbreviate with +"),
                               &qvresourcestrings::_QVHintIfCheckedShortensWordsLongerThanMax);
    CaseSensitivityCheckBox =
        NewCheck(get, "CaseSensitivityCheckBox", QStringLiteral("Activated"),
                 &qvresourcestrings::_QVHintIfActivatedDistinguishesTheFromThe);
    auto *lengthLabel = new QLabel(QStringLiteral("Word Length"), get);
    // Only the length label carries this help context; the other labels fall back to the page's.
    lengthLabel->setProperty("HelpContext", 2920);
    grid->addWidget(lengthLabel, 0, 0);
    grid->addWidget(WordLengthMinCB, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), get), 0, 2);
    grid->addWidget(WordLengthMaxCB, 0, 3);
    grid->addWidget(ExactWLCheckBox, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Word Frequency"), get), 1, 0);
    grid->addWidget(FreqMinCB, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), get), 1, 2);
    grid->addWidget(FreqMaxCB, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Standardised Type/Token basis"), get), 2, 0);
    grid->addWidget(TypeTokenCB, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Case Sensitivity"), get), 3, 0);
    grid->addWidget(CaseSensitivityCheckBox, 3, 1);
    // Row 4 stays empty and takes the spare height, keeping the rows at the top of the tab.
    grid->setRowStretch(4, 1);
    ElPageControlTallyset->addTab(get, QStringLiteral("What you get "));

    auto *see = new QWidget(ElPageControlTallyset);
    auto *sl = new QVBoxLayout(see);
    ElCheckBoxHeadwordFreqOnly = NewCheck(see, "ElCheckBoxHeadwordFreqOnly", QStringLiteral("show headword frequency only"));
    ElCheckBoxOmitHeadword = NewCheck(see, "ElCheckBoxOmitHeadword", QStringLiteral("omit headword from lemma column"));
    sl->addWidget(ElCheckBoxHeadwordFreqOnly);
    sl->addWidget(ElCheckBoxOmitHeadword);
    auto *tags = Named(new QGroupBox(QStringLiteral("Tags"), see), "ElRadioGroupTagsBox");
    auto *tl = new QVBoxLayout(tags);
    ElRadioGroupTags = new QButtonGroup(this);
    ElRadioGroupTags->setObjectName(QStringLiteral("ElRadioGroupTags"));
    const char *tagChoices[] = {"words only, no tags", "tags as \"prefix\" to words", "tags only, no words"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QLatin1String(tagChoices[i]), tags);
        // The button ids 0 to 2 are the values BindIndex stores as tags_choice, so the order of
        // tagChoices fixes their meaning.
        ElRadioGroupTags->addButton(radio, i);
        tl->addWidget(radio);
    }
    sl->addWidget(tags);
    auto *columns = new QGroupBox(QStringLiteral("Columns to show/hide"), see);
    auto *cl = new QVBoxLayout(columns);
    CheckListBoxTallysetColumns = Named(new QListWidget(columns), "CheckListBoxTallysetColumns");
    control_texts::SetHint(CheckListBoxTallysetColumns,
                           qvresourcestrings::_QVHintCheckedOnesWillBeVisible);
    cl->addWidget(CheckListBoxTallysetColumns);
    sl->addWidget(columns);
    ElPageControlTallyset->addTab(see, QStringLiteral("What you see"));

    // The numbers are checked whole before any is stored; each stays inside
    // its field's width.
    auto &b = Bindings();
    b.BindIndex(ElRadioGroupTags, QStringLiteral("Tags"), [] { return int(VEDRIX5::GetTextSettings()->tags_choice); },
                [](int v) { VEDRIX5::GetTextSettings()->tags_choice = quint8(v); });
    b.BindInt(WordLengthMinCB->lineEdit(), QStringLiteral("Minimum word length"), 1, maxI16,
              [] { return VEDRIX5::GetMinimumWordLength(); },
              [](qint64 v) { VEDRIX5::SetMinimumWordLength(qint16(v)); });
    b.BindInt(WordLengthMaxCB->lineEdit(), QStringLiteral("Maximum word length"), 1, maxI16,
              [] { return VEDRIX5::GetMaximumWordLength(); },
              [](qint64 v) { VEDRIX5::SetMaximumWordLength(qint16(v)); });
    b.BindInt(FreqMinCB->lineEdit(), QStringLiteral("Minimum word frequency"), 1, maxI32,
              [] { return VEDRIX5::GetMinimumWordFrequency(); },
              [](qint64 v) { VEDRIX5::SetMinimumWordFrequency(qint32(v)); });
    b.BindIntUpToNoLimit(FreqMaxCB->lineEdit(), QStringLiteral("Maximum word frequency"), 1, maxI32,
              [] { return VEDRIX5::GetMaximumWordFrequency(); },
              [](qint64 v) { VEDRIX5::SetMaximumWordFrequency(qint32(v)); });
    b.BindInt(TypeTokenCB->lineEdit(), QStringLiteral("Standardised type/token basis"), 1, maxI16,
              [] { return VEDRIX5::GetTokenLimit(); }, [](qint64 v) { VEDRIX5::SetTokenLimit(qint16(v)); });
    b.BindCheck(CaseSensitivityCheckBox, QStringLiteral("Case Sensitivity"), VEDRIX5::GetWordlistCaseSensitive,
                VEDRIX5::SetWordlistCaseSensitive);
    // Inverted: a checked box means exact word length is off and long words are shortened.
    b.BindCheck(ExactWLCheckBox, QStringLiteral("Abbreviate with +"), [] { return !VEDRIX5::GetExactWordLength(); },
                [](bool v) { VEDRIX5::SetExactWordLength(!v); });
    b.BindCheck(ElCheckBoxHeadwordFreqOnly, QStringLiteral("show headword frequency only"),
                VEDRIX5::GetLemmaHeadWordFreqOnly, VEDRIX5::SetLemmaHeadWordFreqOnly);
    b.BindCheck(ElCheckBoxOmitHeadword, QStringLiteral("omit headword from lemma column"),
                VEDRIX5::GetLemmaOmitHeadWordInWordlist, VEDRIX5::SetLemmaOmitHeadWordInWordlist);

    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
}

TFormTallysetSettings::~TFormTallysetSettings()
{
    if (FormTallysetSettings == this)
        FormTallysetSettings = nullptr;
}

void TFormTallysetSettings::LoadSpecial()
{
    // Each combo's text is matched to its list entry, so a value typed outside the preset range
    // appears in the list.
    for (QComboBox *combo : {WordLengthMinCB, WordLengthMaxCB, FreqMinCB, FreqMaxCB, TypeTokenCB})
        showInList(combo);
    dialog_stuff::FillColumnCheckList(CheckListBoxTallysetColumns, Wdef::list_type(0), tool);
    // The page always reopens on the first tab.
    ElPageControlTallyset->setCurrentIndex(0);
}

void TFormTallysetSettings::StoreSpecial()
{
    dialog_stuff::StoreColumnCheckList(CheckListBoxTallysetColumns, tool);
}

}  // namespace Tallyset_settingsU

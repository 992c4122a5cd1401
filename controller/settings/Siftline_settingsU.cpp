/*
 * Builds the Siftline page of the Settings window as two tabs and binds every control to a getter
 * and setter. Each binding uses either the shared VEDRIX5 state or the concordance save record
 * that conc() returns. Values travel through these bindings, while LoadSpecial and StoreSpecial
 * handle what they don't cover: the column check list, whether the sort lists are usable, and the
 * collocate switch. Packed values are split by helpers that change one bit or one 16-bit half and
 * keep the rest. An event filter on the random-range spin and two buttons add the remaining
 * behaviour: setting the entry maximum and opening the cluster dialog.
 */
#include "Siftline_settingsU.h"

#include "Clustdlg.h"
#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "dialog_stuff.h"
#include "headingsU.h"
#include "index_settings.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"
#include "settings_dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace Siftline_settingsU {

using namespace settings_controls;

// Set by the constructor and cleared by the destructor; null while no page exists.
TFormSiftlineSettings *FormSiftlineSettings = nullptr;

namespace {

// Fetches the shared record anew on each call, so the binding lambdas never keep a reference of
// their own.
Wdef::conc_save_rec32 &conc() { return *VEDRIX5::GetConcSaveRec(); }
// Tool id handed to the per-tool getters and setters and to the column list.
constexpr quint8 tool = My_types_mini::tt_siftline;
// Upper bounds for spins whose values are narrowed to qint16 or qint32 when stored.
constexpr qint64 maxI16 = std::numeric_limits<qint16>::max();
constexpr qint64 maxI32 = std::numeric_limits<qint32>::max();

// A byte of the record as a check box.
settings_bindings::SettingsBindings::BoolGetter byteGet(quint8 Wdef::conc_save_rec32::*field)
{
    // Any nonzero byte reads as checked; a write stores exactly 1 or 0.
    return [field] { return conc().*field != 0; };
}
settings_bindings::SettingsBindings::BoolSetter byteSet(quint8 Wdef::conc_save_rec32::*field)
{
    return [field](bool v) { conc().*field = v ? 1 : 0; };
}

// One bit of an options byte; the other bits are kept.
void bindBit(settings_bindings::SettingsBindings &b, QCheckBox *box, const QString &field,
             quint8 (*get)(), void (*set)(quint8), quint8 bit)
{
    // Read-modify-write on the options byte. With options 5 (bits 1 and 4), checking bit 2 stores
    // 7 and unchecking bit 4 stores 1. Several check boxes share one byte, so writing the box's
    // bit alone would wipe the others.
    b.BindCheck(box, field, [get, bit] { return (get() & bit) != 0; },
                [get, set, bit](bool v) { set(v ? quint8(get() | bit) : quint8(get() & ~bit)); });
}

// One half of the packed collocate horizons (left low, right high); the
// other half is kept.
int horizonHalf(bool right)
{
    const quint32 packed = quint32(VEDRIX5::GetDefaultCollocHorizons());
    // The half goes through qint16, so it keeps its sign. Packed 0x00050003 gives left 3 and right
    // 5.
    return qint16(right ? packed >> 16 : packed & 0xFFFF);
}
void setHorizonHalf(bool right, int value)
{
    quint32 packed = quint32(VEDRIX5::GetDefaultCollocHorizons());
    // The new value is first cut to its low 16 bits. Setting right to 7 on 0x00050003 gives
    // 0x00070003, and the left half stays 3.
    if (right)
        packed = (packed & 0xFFFFu) | (quint32(quint16(value)) << 16);
    else
        packed = (packed & 0xFFFF0000u) | quint16(value);
    VEDRIX5::SetDefaultCollocHorizons(qint32(packed));
}

// Each horizon list gets items 0 to 25, so a list index equals the horizon it stands for.
constexpr int MaxCollocHorizon = 25;

}  // namespace

TFormSiftlineSettings::TFormSiftlineSettings(QWidget *parent) : SettingsPage(parent)
{
    // Published before any child is built; the destructor clears it only while it still points
    // here.
    FormSiftlineSettings = this;
    setObjectName(QStringLiteral("FormSiftlineSettings"));
    setProperty("HelpContext", HelpContextSiftline);
    auto *layout = new QVBoxLayout(this);
    ElPageControlSiftline = Named(new QTabWidget(this), "ElPageControlSiftline");
    layout->addWidget(ElPageControlSiftline);

    // What you get.
    ElTabSheetWhatYouGetC = Named(new QWidget(ElPageControlSiftline), "ElTabSheetWhatYouGetC");
    auto *get = new QVBoxLayout(ElTabSheetWhatYouGetC);
    QWidget *g = ElTabSheetWhatYouGetC;
    auto *entries = new QGridLayout;
    // The binding below limits this spin to 1..maxI32, and the "maximum" button sets it to
    // MaximumEntriesWanted.
    ElSpinEditMaxConcEntries =
        NewSpinUpToNoLimit(g, "ElSpinEditMaxConcEntries", 10, MaximumEntriesWanted,
                           &qvresourcestrings::_QVHintFrom1ToALargeNumber);
    ElPopupButtonMaxEntries = Named(new QPushButton(QStringLiteral("maximum"), g), "ElPopupButtonMaxEntries");
    CheckBoxRemoveDuplicatesC =
        NewCheck(g, "CheckBoxRemoveDuplicatesC", QStringLiteral("auto remove duplicates"),
                 &qvresourcestrings::_QVHintRemoveDuplicateLinesAfterMakingConcordance);
    CheckBoxConcRandomise = NewCheck(g, "CheckBoxConcRandomise", QStringLiteral("at random"),
                                     &qvresourcestrings::_QVHintIfCheckedSeeksEntriesAtRandom);
    RandomInSpinEdit =
        NewSpin(g, "RandomInSpinEdit", 1, &qvresourcestrings::_QVHintEg3MeansKeep1In3);
    ElCheckBoxIgnorePunctBetweenWords = NewCheck(g, "ElCheckBoxIgnorePunctBetweenWords",
                                                 QStringLiteral("ignore punctuation between words"));
    entries->addWidget(new QLabel(QStringLiteral("Entries wanted per search-word"), g), 0, 0);
    entries->addWidget(ElSpinEditMaxConcEntries, 0, 1);
    entries->addWidget(ElPopupButtonMaxEntries, 0, 2);
    entries->addWidget(CheckBoxRemoveDuplicatesC, 1, 0);
    entries->addWidget(CheckBoxConcRandomise, 2, 0);
    entries->addWidget(new QLabel(QStringLiteral("1 in :"), g), 2, 1);
    entries->addWidget(RandomInSpinEdit, 2, 2);
    entries->addWidget(ElCheckBoxIgnorePunctBetweenWords, 3, 0);
    get->addLayout(entries);

    auto *colloc = new QGroupBox(QStringLiteral("Collocates"), g);
    colloc->setProperty("HelpContext", 1970);
    auto *cl = new QGridLayout(colloc);
    ListboxCollocSpanLeft = NewList(colloc, "ListboxCollocSpanLeft",
                                    &qvresourcestrings::_QVHintMax25ToLeftOfSearchWord);
    ListboxCollocSpanRight = NewList(colloc, "ListboxCollocSpanRight",
                                     &qvresourcestrings::_QVHintMax25ToRightOfSearchWord);
    for (int i = 0; i <= MaxCollocHorizon; ++i) {
        ListboxCollocSpanLeft->addItem(headingsU::_QVL + QString::number(i));
        ListboxCollocSpanRight->addItem(headingsU::_QVR + QString::number(i));
    }
    CollMinFreqSpinEdit = NewSpin(colloc, "CollMinFreqSpinEdit");
    CollMinLenSpinEdit = NewSpin(colloc, "CollMinLenSpinEdit");
    ComboBoxStopCollocProcessing = Named(new QComboBox(colloc), "ComboBoxStopCollocProcessing");
    control_texts::SetHint(ComboBoxStopCollocProcessing,
                           qvresourcestrings::_QVHintCollocateBlocker);
    ElComboBoxCollocateMIProc = Named(new QComboBox(colloc), "ElComboBoxCollocateMIProc");
    CheckBoxFastMinimalSiftline =
        NewCheck(colloc, "CheckBoxFastMinimalSiftline", QStringLiteral("Minimal processing"),
                 &qvresourcestrings::_QVHintOmitCollocateEtcCalculation);
    ElCheckBoxSeparateSWs = NewCheck(colloc, "ElCheckBoxSeparateSWs", QStringLiteral("separate search-words"));
    ElPopupButtonClusterSettings =
        Named(new QPushButton(QStringLiteral("cluster settings"), colloc), "ElPopupButtonClusterSettings");
    cl->addWidget(new QLabel(QStringLiteral("Horizons"), colloc), 0, 0);
    cl->addWidget(ListboxCollocSpanLeft, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("to"), colloc), 0, 2);
    cl->addWidget(ListboxCollocSpanRight, 0, 3);
    cl->addWidget(new QLabel(QStringLiteral("Min. Frequency &  Length"), colloc), 1, 0);
    cl->addWidget(CollMinFreqSpinEdit, 1, 1);
    cl->addWidget(CollMinLenSpinEdit, 1, 3);
    cl->addWidget(new QLabel(QStringLiteral("stop at"), colloc), 2, 0);
    cl->addWidget(ComboBoxStopCollocProcessing, 2, 1, 1, 3);
    cl->addWidget(new QLabel(QStringLiteral("relation statistic"), colloc), 3, 0);
    cl->addWidget(ElComboBoxCollocateMIProc, 3, 1, 1, 3);
    cl->addWidget(CheckBoxFastMinimalSiftline, 4, 0);
    cl->addWidget(ElCheckBoxSeparateSWs, 4, 1);
    cl->addWidget(ElPopupButtonClusterSettings, 4, 3);
    get->addWidget(colloc);

    auto *save = new QFormLayout;
    SpinEditConcSaveCharacters = NewSpin(g, "SpinEditConcSaveCharacters", 10,
                                         &qvresourcestrings::_QVHintAffectsSizeOfSavedFile);
    ElEditSWTXTMarker = Named(new QLineEdit(g), "ElEditSWTXTMarker");
    ElEditContextTXTMarker = Named(new QLineEdit(g), "ElEditContextTXTMarker");
    save->addRow(QStringLiteral("Characters to save (per entry)"), SpinEditConcSaveCharacters);
    save->addRow(QStringLiteral("save as text search-word marker"), ElEditSWTXTMarker);
    save->addRow(QStringLiteral("save as text context-word marker"), ElEditContextTXTMarker);
    get->addLayout(save);
    get->addStretch();
    ElPageControlSiftline->addTab(ElTabSheetWhatYouGetC, QStringLiteral("What you get"));

    // What you see.
    ElTabSheetWhatYouSeeC = Named(new QWidget(ElPageControlSiftline), "ElTabSheetWhatYouSeeC");
    ElTabSheetWhatYouSeeC->setProperty("HelpContext", 2030);
    QWidget *s = ElTabSheetWhatYouSeeC;
    auto *see = new QHBoxLayout(s);
    auto *sorts = new QGroupBox(QStringLiteral("Sort"), s);
    auto *sl = new QVBoxLayout(sorts);
    ListboxMainSort = NewList(sorts, "ListboxMainSort");
    ListboxSecondSort = NewList(sorts, "ListboxSecondSort");
    ListBoxThirdSort = NewList(sorts, "ListBoxThirdSort");
    const std::pair<const char *, QListWidget *> sortLists[] = {
        {"first", ListboxMainSort}, {"then", ListboxSecondSort}, {"then", ListBoxThirdSort}};
    // All three sort lists hold the same names, in Wdef::sort_str_arr order, so each stored sort
    // value is an index into that array.
    for (const auto &[caption, list] : sortLists) {
        for (const char16_t *name : Wdef::sort_str_arr)
            list->addItem(QString::fromUtf16(name));
        sl->addWidget(new QLabel(QLatin1String(caption), sorts));
        sl->addWidget(list);
    }
    see->addWidget(sorts);
    auto *view = new QGroupBox(QStringLiteral("Concordance view"), s);
    auto *vl = new QVBoxLayout(view);
    CheckListBoxSiftlineColumns = Named(new QListWidget(view), "CheckListBoxSiftlineColumns");
    control_texts::SetHint(CheckListBoxSiftlineColumns,
                           qvresourcestrings::_QVHintCheckedOnesWillBeVisible);
    vl->addWidget(CheckListBoxSiftlineColumns);
    CheckBoxCutSpaces = NewCheck(view, "CheckBoxCutSpaces", QStringLiteral("cut redundant spaces"));
    CheckBoxHideEmptyTags = NewCheck(view, "CheckBoxHideEmptyTags", QStringLiteral("hide undefined tags"));
    CheckBoxHideTagFileTags = NewCheck(view, "CheckBoxHideTagFileTags", QStringLiteral("hide tag file tags"));
    CheckBoxHideWords = NewCheck(view, "CheckBoxHideWords", QStringLiteral("hide words"));
    CheckBoxSentenceOnly = NewCheck(view, "CheckBoxSentenceOnly", QStringLiteral("show sentence only"));
    ElCheckBoxBlanking = NewCheck(view, "ElCheckBoxBlanking", QStringLiteral("hide search-word"));
    ElCheckBoxFNameWithPath = NewCheck(view, "ElCheckBoxFNameWithPath", QStringLiteral("show full filename and path"));
    ElCheckBoxRawNumbers = NewCheck(view, "ElCheckBoxRawNumbers", QStringLiteral("show raw numbers"));
    ElCheckBoxPadSW = NewCheck(view, "ElCheckBoxPadSW", QStringLiteral("pad search-word with spaces"));
    for (QCheckBox *box : {CheckBoxCutSpaces, CheckBoxHideEmptyTags, CheckBoxHideTagFileTags, CheckBoxHideWords,
                           CheckBoxSentenceOnly, ElCheckBoxBlanking, ElCheckBoxFNameWithPath,
                           ElCheckBoxRawNumbers, ElCheckBoxPadSW})
        vl->addWidget(box);
    see->addWidget(view);
    ElPageControlSiftline->addTab(ElTabSheetWhatYouSeeC, QStringLiteral("What you see"));

    // Filled before the bindings below, which store and restore these combos by item index.
    dialog_stuff::FillStopAtCombo(ComboBoxStopCollocProcessing);
    dialog_stuff::FillMutualInfoCombo(ElComboBoxCollocateMIProc);
    connect(ElPopupButtonMaxEntries, &QPushButton::clicked, this, &TFormSiftlineSettings::ElPopupButtonMaxEntriesClick);
    connect(ElPopupButtonClusterSettings, &QPushButton::clicked, this,
            &TFormSiftlineSettings::ElPopupButtonClusterSettingsClick);
    // Touching the random range means "at random".
    RandomInSpinEdit->installEventFilter(this);
    // Clicks on the text part of a spin reach its inner line edit rather than the spin, so the
    // filter goes on both. When no edit is found, only the spin is watched.
    if (QLineEdit *edit = RandomInSpinEdit->findChild<QLineEdit *>())
        edit->installEventFilter(this);

    auto &b = Bindings();
    // Narrowed to qint32 on store; the range 1 to maxI32 keeps that exact.
    b.BindInt(ElSpinEditMaxConcEntries, QStringLiteral("Entries wanted per search-word"), 1, maxI32,
              [] { return VEDRIX5::GetDefaultConcLinesWanted(); },
              [](qint64 v) { VEDRIX5::SetDefaultConcLinesWanted(qint32(v)); });
    // Removing duplicates is stored per tool, under this page's tool id.
    b.BindCheck(CheckBoxRemoveDuplicatesC, QStringLiteral("auto remove duplicates"),
                [] { return VEDRIX5::GetRemoveDuplicatesAutomatically(tool); },
                [](bool v) { VEDRIX5::SetRemoveDuplicatesAutomatically(tool, v); });
    b.BindCheck(CheckBoxConcRandomise, QStringLiteral("at random"), VEDRIX5::GetRandomising,
                VEDRIX5::SetRandomising);
    // The range 2 to 1000 fits the qint16 the setter takes.
    b.BindInt(RandomInSpinEdit, QStringLiteral("1 in"), 2, 1000, [] { return VEDRIX5::GetRandomRange(); },
              [](qint64 v) { VEDRIX5::SetRandomRange(qint16(v)); });
    b.BindCheck(ElCheckBoxIgnorePunctBetweenWords, QStringLiteral("ignore punctuation between words"),
                byteGet(&Wdef::conc_save_rec32::ignore_punctuation),
                byteSet(&Wdef::conc_save_rec32::ignore_punctuation));
    // The list index is the horizon itself, read from and written to one half of the packed
    // default.
    b.BindIndex(ListboxCollocSpanLeft, QStringLiteral("Collocate left horizon"), [] { return horizonHalf(false); },
                [](int v) { setHorizonHalf(false, v); });
    b.BindIndex(ListboxCollocSpanRight, QStringLiteral("Collocate right horizon"), [] { return horizonHalf(true); },
                [](int v) { setHorizonHalf(true, v); });
    // Capped at maxI16, so the qint16 narrowing cannot overflow.
    b.BindInt(CollMinFreqSpinEdit, QStringLiteral("Collocate min. frequency"), 1, maxI16,
              [] { return VEDRIX5::GetDefaultCollocMinFreq(); },
              [](qint64 v) { VEDRIX5::SetDefaultCollocMinFreq(qint16(v)); });
    b.BindInt(CollMinLenSpinEdit, QStringLiteral("Collocate min. length"), 1, 50,
              [] { return VEDRIX5::GetDefaultCollocMinLength(); },
              [](qint64 v) { VEDRIX5::SetDefaultCollocMinLength(qint16(v)); });
    // Read straight from the record's stop_at but stored through index_settings::SetStopAtChoice.
    b.BindIndex(ComboBoxStopCollocProcessing, QStringLiteral("stop at"), [] { return int(conc().stop_at); },
                [](int v) { index_settings::SetStopAtChoice(quint8(v)); });
    b.BindIndex(ElComboBoxCollocateMIProc, QStringLiteral("relation statistic"),
                [] { return int(conc().relation_statistic); },
                [](int v) { conc().relation_statistic = quint8(v); });
    // The setter takes the flag before the tool id; the getter takes only the tool id.
    b.BindCheck(CheckBoxFastMinimalSiftline, QStringLiteral("Minimal processing"),
                [] { return VEDRIX5::GetFastMinimalProcessing(tool); },
                [](bool v) { VEDRIX5::SetFastMinimalProcessing(v, tool); });
    // Inverted: the box is checked when search_words_not_separated is 0, and checking it stores 0.
    b.BindCheck(ElCheckBoxSeparateSWs, QStringLiteral("separate search-words"),
                [] { return conc().search_words_not_separated == 0; },
                [](bool v) { conc().search_words_not_separated = v ? 0 : 1; });
    // The range 1000 to 32000 fits the record's quint16 field.
    b.BindInt(SpinEditConcSaveCharacters, QStringLiteral("Characters to save (per entry)"), 1000, 32000,
              [] { return conc().characters_to_save; },
              [](qint64 v) { conc().characters_to_save = quint16(v); });
    // Each marker is limited to 20 characters.
    b.BindText(ElEditSWTXTMarker, QStringLiteral("save as text search-word marker"), 20,
               VEDRIX5::GetConc_SW_TXT_Marker, VEDRIX5::SetConc_SW_TXT_Marker);
    b.BindText(ElEditContextTXTMarker, QStringLiteral("save as text context-word marker"), 20,
               VEDRIX5::GetConc_Context_W_TXT_Marker, VEDRIX5::SetConc_Context_W_TXT_Marker);
    const std::pair<QListWidget *, const char *> sortFields[] = {
        {ListboxMainSort, "first sort"}, {ListboxSecondSort, "second sort"}, {ListBoxThirdSort, "third sort"}};
    // i is captured by value, so each lambda keeps its own sort slot 0, 1 or 2.
    for (int i = 0; i < 3; ++i)
        b.BindIndex(sortFields[i].first, QLatin1String(sortFields[i].second), [i] { return int(conc().sorts[i]); },
                    [i](int v) { conc().sorts[i] = quint8(v); });
    // Hide undefined tags uses bit 1 of the hide options. The next four boxes share the display
    // options byte as bits 1, 2, 4 and 8.
    bindBit(b, CheckBoxHideEmptyTags, QStringLiteral("hide undefined tags"), VEDRIX5::GetConcHideOptions,
            VEDRIX5::SetConcHideOptions, 1);
    bindBit(b, CheckBoxHideTagFileTags, QStringLiteral("hide tag file tags"), VEDRIX5::GetConcDisplayOptions,
            VEDRIX5::SetConcDisplayOptions, 1);
    bindBit(b, CheckBoxHideWords, QStringLiteral("hide words"), VEDRIX5::GetConcDisplayOptions,
            VEDRIX5::SetConcDisplayOptions, 2);
    bindBit(b, CheckBoxCutSpaces, QStringLiteral("cut redundant spaces"), VEDRIX5::GetConcDisplayOptions,
            VEDRIX5::SetConcDisplayOptions, 4);
    bindBit(b, CheckBoxSentenceOnly, QStringLiteral("show sentence only"), VEDRIX5::GetConcDisplayOptions,
            VEDRIX5::SetConcDisplayOptions, 8);
    b.BindCheck(ElCheckBoxBlanking, QStringLiteral("hide search-word"), byteGet(&Wdef::conc_save_rec32::hide_search_word),
                byteSet(&Wdef::conc_save_rec32::hide_search_word));
    b.BindCheck(ElCheckBoxFNameWithPath, QStringLiteral("show full filename and path"),
                byteGet(&Wdef::conc_save_rec32::show_path), byteSet(&Wdef::conc_save_rec32::show_path));
    b.BindCheck(ElCheckBoxRawNumbers, QStringLiteral("show raw numbers"),
                byteGet(&Wdef::conc_save_rec32::show_raw_numbers), byteSet(&Wdef::conc_save_rec32::show_raw_numbers));
    b.BindCheck(ElCheckBoxPadSW, QStringLiteral("pad search-word with spaces"),
                byteGet(&Wdef::conc_save_rec32::pad_search_word), byteSet(&Wdef::conc_save_rec32::pad_search_word));

    // These three run last, once every control and binding exists.
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
}

TFormSiftlineSettings::~TFormSiftlineSettings()
{
    // Cleared only while the global still points here, so a page made later keeps its pointer.
    if (FormSiftlineSettings == this)
        FormSiftlineSettings = nullptr;
}

void TFormSiftlineSettings::LoadSpecial()
{
    // The column list is refilled on each load, from the concordance layout for this tool.
    dialog_stuff::FillColumnCheckList(CheckListBoxSiftlineColumns, Wdef::lt_concordance, tool);
    // Second and third sort are enabled only when the record marks them available; their bindings
    // stay in place either way.
    ListboxSecondSort->setEnabled(conc().second_sort_available != 0);
    ListBoxThirdSort->setEnabled(conc().third_sort_available != 0);
    // Each load opens on the "What you get" tab.
    ElPageControlSiftline->setCurrentIndex(0);
}

void TFormSiftlineSettings::StoreSpecial()
{
    // The column choices are kept with the other settings: a cancelled
    // window leaves them as they were.
    dialog_stuff::StoreColumnCheckList(CheckListBoxSiftlineColumns, tool);
    // Every store switches default collocate seeking on, whatever the page shows.
    VEDRIX5::SetDefaultSeekCollocates(true);
}

bool TFormSiftlineSettings::eventFilter(QObject *watched, QEvent *event)
{
    // watched->parent() matches the spin's inner line edit, whose parent is the spin.
    const bool randomRange = watched == RandomInSpinEdit || watched->parent() == RandomInSpinEdit;
    if (randomRange && event->type() == QEvent::MouseButtonPress)
        CheckBoxConcRandomise->setChecked(true);
    // The event is always passed on, so the click still reaches the spin after the box is checked.
    return SettingsPage::eventFilter(watched, event);
}

void TFormSiftlineSettings::ElPopupButtonMaxEntriesClick()
{
    // One below the maxI32 bound the binding allows.
    ElSpinEditMaxConcEntries->setValue(MaximumEntriesWanted);
}

void TFormSiftlineSettings::ElPopupButtonClusterSettingsClick()
{
    // Made on first click, parented to this window, and reused on later clicks.
    if (!Clustdlg::ClusterDlg)
        Clustdlg::ClusterDlg = new Clustdlg::TClusterDlg(window());
    // One static flag serves every click and is handed to ExecGuarded each time.
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(Clustdlg::ClusterDlg, busy);
}

}  // namespace Siftline_settingsU

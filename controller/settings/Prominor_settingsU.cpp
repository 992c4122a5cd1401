/*
 * Builds the Prominor settings page on three tabs: what is computed, which columns are shown, and
 * the keyword database. Most controls are bound through Bindings to getters and setters on the
 * shared keyword and keyword-database records, each with a display name and an allowed range. The
 * p-value text and the column list are handled by LoadSpecial and StoreSpecial instead. Choosing
 * the z-score statistic for the database is undone as soon as the user picks it.
 */
#include "Prominor_settingsU.h"

#include "My_string_functions.h"
#include "My_types_mini.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "dialog_stuff.h"
#include "qvane_error_dlgs_2.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"
#include "settings_name_edits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace Prominor_settingsU {

using namespace settings_controls;

TFormProminorSettings *FormProminorSettings = nullptr;

namespace {

// Passed to the per-tool VEDRIX5 calls and to the column list helpers.
constexpr quint8 tool = My_types_mini::tt_prominor;
// Maxima for the bindings, each matching the width of the field it fills.
constexpr qint64 maxI16 = std::numeric_limits<qint16>::max();
constexpr qint64 maxU16 = std::numeric_limits<quint16>::max();
constexpr qint64 maxI32 = std::numeric_limits<qint32>::max();
constexpr int ZScoreStatistic = Wdef::rp_z_score;

// Each call fetches the shared record again, so the binding lambdas act on whatever record is
// current when they run.
Wdef::keywords_settings_rec32 &kw() { return *VEDRIX5::GetKeywordsSettings(); }
Wdef::keywords_database_rec32 &db() { return *VEDRIX5::GetKeywordsDatabaseSettings(); }

}  // namespace

// Builds the values in the locale's decimal point, such as "0.1" and "0.05". Then it adds one
// value for each of 2 to 15 decimals: 2 gives "0.01" and 15 gives "0." followed by fourteen zeros
// and "1". That makes 16 entries in all.
QStringList PValueChoices()
{
    const QString zero = QStringLiteral("0") + QLocale().decimalPoint();
    QStringList values{zero + u'1', zero + QStringLiteral("05")};
    for (int decimals = 2; decimals <= 15; ++decimals)
        values << zero + QString(decimals - 1, u'0') + u'1';
    return values;
}

TFormProminorSettings::TFormProminorSettings(QWidget *parent) : SettingsPage(parent)
{
    // The global points at the newest page; the destructor clears it.
    FormProminorSettings = this;
    setObjectName(QStringLiteral("FormProminorSettings"));
    setProperty("HelpContext", HelpContextProminor);
    auto *layout = new QVBoxLayout(this);
    ElPageControlProminor = Named(new QTabWidget(this), "ElPageControlProminor");
    layout->addWidget(ElPageControlProminor);

    // What you get.
    auto *get = new QWidget(ElPageControlProminor);
    auto *gl = new QFormLayout(get);
    ElFilenameEditRefCorpus = Named(new settings_name_edits::TElFileNameEdit(get), "ElFilenameEditRefCorpus");
    gl->addRow(QStringLiteral("reference corpus"), ElFilenameEditRefCorpus);
    ChiSqRadioB = Named(new QRadioButton(QStringLiteral("chi-square"), get), "ChiSqRadioB");
    LogLikeRadioB = Named(new QRadioButton(QStringLiteral("log likelihood"), get), "LogLikeRadioB");
    for (QRadioButton *r : {ChiSqRadioB, LogLikeRadioB})
        control_texts::SetHint(r, qvresourcestrings::_QVHintProcedureWhenComputing);
    // Each button's id is the procedure constant it stands for.
    KeynessProcGroup = new QButtonGroup(this);
    KeynessProcGroup->addButton(ChiSqRadioB, Wdef::kpChiSquare);
    KeynessProcGroup->addButton(LogLikeRadioB, Wdef::kpLogLikelihood);
    auto *procedure = new QHBoxLayout;
    procedure->addWidget(ChiSqRadioB);
    procedure->addWidget(LogLikeRadioB);
    gl->addRow(procedure);
    ELComboBoxPValue = Named(new QComboBox(get), "ELComboBoxPValue");
    // Any value may be typed, but typed values are never added to the list.
    ELComboBoxPValue->setEditable(true);
    ELComboBoxPValue->setInsertPolicy(QComboBox::NoInsert);
    control_texts::SetHint(ELComboBoxPValue, qvresourcestrings::_QVHintSeeHelpForDetails);
    ELComboBoxPValue->addItems(PValueChoices());
    gl->addRow(QStringLiteral("max. p value"), ELComboBoxPValue);
    KWMaxSpinEd =
        NewSpin(get, "KWMaxSpinEd", 100, &qvresourcestrings::_QVHintUsefulWhenDoingABatch);
    gl->addRow(QStringLiteral("max. wanted"), KWMaxSpinEd);
    KWMinFreqSpinEd =
        NewSpin(get, "KWMinFreqSpinEd", 1, &qvresourcestrings::_QVHintSetTo2IfUsingVShort);
    gl->addRow(QStringLiteral("min. frequency"), KWMinFreqSpinEd);
    CheckBoxExcludeNegKWS = NewCheck(get, "CheckBoxExcludeNegKWS", QStringLiteral("exclude negative KWs"));
    CheckBoxExcludeNegKWS->setProperty("HelpContext", 2300);
    CheckBoxFastMinimalKWs =
        NewCheck(get, "CheckBoxFastMinimalKWs", QStringLiteral("minimal processing"),
                 &qvresourcestrings::_QVHintOmitPlotCalculation);
    ElCheckBoxFullLemmaProcessing =
        NewCheck(get, "ElCheckBoxFullLemmaProcessing", QStringLiteral("full lemma processing"),
                 &qvresourcestrings::_QVHintCountsHeadwordFrequencyAsTotalForLemma);
    for (QCheckBox *box : {CheckBoxExcludeNegKWS, CheckBoxFastMinimalKWs, ElCheckBoxFullLemmaProcessing})
        gl->addRow(box);
    auto *links = new QGroupBox(QStringLiteral("Links and Clusters"), get);
    auto *ll = new QFormLayout(links);
    ElSpinEditMinKWLinkFreq = NewSpin(links, "ElSpinEditMinKWLinkFreq");
    ElSpinEditMaxKWLinkFreq =
        NewSpin(links, "ElSpinEditMaxKWLinkFreq", 1,
                &qvresourcestrings::_QVHintDuringCalculationTheLowerTheQuicker);
    ElSpinEditMinKWClusterFreq = NewSpin(links, "ElSpinEditMinKWClusterFreq");
    ElSpinEditMinKWLinkSpan = NewSpin(links, "ElSpinEditMinKWLinkSpan");
    ElSpinEditMaxKWLinkSpan = NewSpin(links, "ElSpinEditMaxKWLinkSpan");
    ElSpinEditMinKWLinkStrength = NewSpin(links, "ElSpinEditMinKWLinkStrength", 1,
                                          &qvresourcestrings::_QVHintHowOftenItMustCollocate);
    ll->addRow(QStringLiteral("min. link frequency"), ElSpinEditMinKWLinkFreq);
    ll->addRow(QStringLiteral("max. link calc. frequency"), ElSpinEditMaxKWLinkFreq);
    ll->addRow(QStringLiteral("min. cluster frequency"), ElSpinEditMinKWClusterFreq);
    auto *span = new QHBoxLayout;
    span->addWidget(ElSpinEditMinKWLinkSpan);
    span->addWidget(new QLabel(QStringLiteral("to"), links));
    span->addWidget(ElSpinEditMaxKWLinkSpan);
    ll->addRow(QStringLiteral("link span"), span);
    ll->addRow(QStringLiteral("min. link strength"), ElSpinEditMinKWLinkStrength);
    gl->addRow(links);
    ElPageControlProminor->addTab(get, QStringLiteral("What you get"));

    // What you see.
    auto *see = new QWidget(ElPageControlProminor);
    auto *sl = new QVBoxLayout(see);
    auto *columns = new QGroupBox(QStringLiteral("Columns to show/hide"), see);
    auto *cl = new QVBoxLayout(columns);
    CheckListBoxProminorColumns = Named(new QListWidget(columns), "CheckListBoxProminorColumns");
    cl->addWidget(CheckListBoxProminorColumns);
    sl->addWidget(columns);
    ElPageControlProminor->addTab(see, QStringLiteral("What you see"));

    // Database.
    auto *base = new QWidget(ElPageControlProminor);
    auto *dl = new QFormLayout(base);
    KWDBMinFreqSpinEdit = NewSpin(base, "KWDBMinFreqSpinEdit");
    ElSpinEditKWDBMinKwsPerText = NewSpin(base, "ElSpinEditKWDBMinKwsPerText");
    ElSpinEditKWDBMinKwsPerText->setProperty("HelpContext", 2270);
    AssocMinSpinEd =
        NewSpin(base, "AssocMinSpinEd", 1, &qvresourcestrings::_QVHintMinimumNumberOfTextFiles);
    ElComboBoxKWDBAssocStatistic = Named(new QComboBox(base), "ElComboBoxKWDBAssocStatistic");
    // The names; the binding selects the database's own statistic.
    dialog_stuff::FillMutualInfoCombo(ElComboBoxKWDBAssocStatistic);
    ElFloatSpinEditMinKWDBAssociation =
        NewFloatSpin(base, "ElFloatSpinEditMinKWDBAssociation", 1.0, 2,
                     &qvresourcestrings::_QVHintMinimumDegreeOfAttractionBetweenItems);
    dl->addRow(QStringLiteral("minimum frequency for database"), KWDBMinFreqSpinEdit);
    dl->addRow(QStringLiteral("min. KWs per text"), ElSpinEditKWDBMinKwsPerText);
    dl->addRow(QStringLiteral("minimum texts"), AssocMinSpinEd);
    dl->addRow(QStringLiteral("statistic"), ElComboBoxKWDBAssocStatistic);
    dl->addRow(QStringLiteral("minimum strength"), ElFloatSpinEditMinKWDBAssociation);
    ElPageControlProminor->addTab(base, QStringLiteral("Database"));
    // activated fires only on a user's choice, so loading a stored z-score does not trigger the
    // refusal.
    connect(ElComboBoxKWDBAssocStatistic, &QComboBox::activated, this,
            &TFormProminorSettings::ElComboBoxKWDBAssocStatisticClick);

    auto &b = Bindings();
    b.BindText(ElFilenameEditRefCorpus, QStringLiteral("reference corpus"), 1024, VEDRIX5::GetReferenceCorpus,
               VEDRIX5::SetReferenceCorpus);
    b.BindIndex(KeynessProcGroup, QStringLiteral("keyness procedure"), [] { return int(VEDRIX5::GetKeynessProc()); },
                [](int v) { VEDRIX5::SetKeynessProc(quint8(v)); });
    // The text shows PValueStr (LoadSpecial); a text that is no number is
    // refused by name.
    b.BindDouble(ELComboBoxPValue->lineEdit(), QStringLiteral("max. p value"), 0, 1,
                 [] { return double(kw().max_p_value); }, [](double v) { kw().max_p_value = float(v); });
    // Each binding has the name used in messages, the allowed range, and getter and setter lambdas
    // that narrow the value to the field's type.
    b.BindInt(KWMaxSpinEd, QStringLiteral("max. wanted"), 1, 20000000, [] { return kw().max_wanted; },
              [](qint64 v) { kw().max_wanted = qint32(v); });
    b.BindInt(KWMinFreqSpinEd, QStringLiteral("min. frequency"), 1, maxU16, [] { return kw().min_frequency; },
              [](qint64 v) { kw().min_frequency = quint16(v); });
    b.BindCheck(CheckBoxExcludeNegKWS, QStringLiteral("exclude negative KWs"), VEDRIX5::GetKWExcludeNegatives,
                VEDRIX5::SetKWExcludeNegatives);
    b.BindCheck(CheckBoxFastMinimalKWs, QStringLiteral("minimal processing"),
                [] { return VEDRIX5::GetFastMinimalProcessing(tool); },
                [](bool v) { VEDRIX5::SetFastMinimalProcessing(v, tool); });
    b.BindCheck(ElCheckBoxFullLemmaProcessing, QStringLiteral("full lemma processing"),
                [] { return kw().full_lemma_processing != 0; },
                [](bool v) { kw().full_lemma_processing = v ? 1 : 0; });
    // Six qint32 link fields share one shape, so one table of member pointers binds them all in a
    // single loop. The link spans are limited to 0 through 25.
    const struct {
        QSpinBox *spin;
        const char *field;
        qint64 min, max;
        qint32 Wdef::keywords_settings_rec32::*value;
    } linkSpins[] = {
        {ElSpinEditMinKWLinkFreq, "min. link frequency", 1, maxI32, &Wdef::keywords_settings_rec32::min_link_frequency},
        {ElSpinEditMaxKWLinkFreq, "max. link calc. frequency", 1, maxI32, &Wdef::keywords_settings_rec32::max_link_frequency},
        {ElSpinEditMinKWClusterFreq, "min. cluster frequency", 1, maxI32, &Wdef::keywords_settings_rec32::min_cluster_frequency},
        {ElSpinEditMinKWLinkSpan, "link span from", 0, 25, &Wdef::keywords_settings_rec32::min_link_span},
        {ElSpinEditMaxKWLinkSpan, "link span to", 0, 25, &Wdef::keywords_settings_rec32::max_link_span},
        {ElSpinEditMinKWLinkStrength, "min. link strength", 1, maxI32, &Wdef::keywords_settings_rec32::min_link_strength},
    };
    for (const auto &l : linkSpins) {
        // The member pointer is copied so the lambdas capture it by value. The table entry l lives
        // only until the constructor returns.
        const auto value = l.value;
        b.BindInt(l.spin, QLatin1String(l.field), l.min, l.max, [value] { return kw().*value; },
                  [value](qint64 v) { kw().*value = qint32(v); });
    }
    b.BindInt(KWDBMinFreqSpinEdit, QStringLiteral("minimum frequency for database"), 1, maxI32,
              [] { return db().min_frequency; }, [](qint64 v) { db().min_frequency = qint32(v); });
    b.BindInt(ElSpinEditKWDBMinKwsPerText, QStringLiteral("min. KWs per text"), 1, maxI32,
              [] { return db().min_keywords_per_text; }, [](qint64 v) { db().min_keywords_per_text = qint32(v); });
    // Limited to the qint16 range because the setter takes a qint16.
    b.BindInt(AssocMinSpinEd, QStringLiteral("minimum texts"), 1, maxI16,
              [] { return VEDRIX5::GetMinimumAssociateTexts(); },
              [](qint64 v) { VEDRIX5::SetMinimumAssociateTexts(qint16(v)); });
    // The combo index is stored as the association statistic value.
    b.BindIndex(ElComboBoxKWDBAssocStatistic, QStringLiteral("statistic"),
                [] { return int(db().associate_statistic); }, [](int v) { db().associate_statistic = quint8(v); });
    b.BindDouble(ElFloatSpinEditMinKWDBAssociation, QStringLiteral("minimum strength"), -99999.99, 99999.99,
                 [] { return double(db().min_association); }, [](double v) { db().min_association = float(v); });

    // The reference corpus's start folder is set after the general file-edit folders, so it
    // replaces theirs.
    dialog_stuff::SetFileEditInitialDirs(this);
    ElFilenameEditRefCorpus->InitialDir = VEDRIX5::GetDefaultDir(0);
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
}

TFormProminorSettings::~TFormProminorSettings()
{
    // Cleared only if the global still points here, so a newer page stays registered.
    if (FormProminorSettings == this)
        FormProminorSettings = nullptr;
}

void TFormProminorSettings::LoadSpecial()
{
    // Replaces the bound number with PValueStr's text, so the p value appears in that format.
    ELComboBoxPValue->setEditText(My_string_functions::PValueStr(kw().max_p_value));
    dialog_stuff::FillColumnCheckList(CheckListBoxProminorColumns, Wdef::list_type(1), tool);
    // Every load opens on the first tab.
    ElPageControlProminor->setCurrentIndex(0);
}

void TFormProminorSettings::StoreSpecial()
{
    dialog_stuff::StoreColumnCheckList(CheckListBoxProminorColumns, tool);
}

void TFormProminorSettings::ElComboBoxKWDBAssocStatisticClick(int index)
{
    // Any other statistic is accepted as chosen. The z-score one is reset to the first entry and
    // the user is told it cannot be used for the database.
    if (index != ZScoreStatistic)
        return;
    ElComboBoxKWDBAssocStatistic->setCurrentIndex(0);
    qvane_error_dlgs_2::ZScoreNotForDatabase();
}

}  // namespace Prominor_settingsU

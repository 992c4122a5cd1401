// The Siftline, Tallyset, Prominor, Index and Linkgram pages and the cluster
// dialog driven offscreen: each control changed, applied and found in its
// shared field, then shown again from that same field; bad numbers refused
// by name, and through the window with nothing applied; the stop-at choice
// the same in its three places whichever page sets it; OK with "Save" read
// back by Python.

#include "Clustdlg.h"
#include "Index_settingsU.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Prominor_settingsU.h"
#include "QVLinkgram_settingsU.h"
#include "Shellvar.h"
#include "Siftline_settingsU.h"
#include "Tallyset_settingsU.h"
#include "VEDRIX5.h"
#include "fixed_text.h"
#include "helper_settings_controls.h"
#include "helper_settings_ini.h"
#include "qvtest.h"
#include "quorvane_settings_form_displayU.h"
#include "settings_page.h"
#include "settings_name_edits.h"
#include "settings_page_registry.h"
#include "user_folder_utils.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

using namespace settings_controls;
using namespace settings_page_registry;

namespace {

// Drives the tool settings pages through a user's steps: each test starts from fresh defaults,
// builds a page through the registry's CreateSettingsPage, sets a control found by object name,
// calls ValidatePage, then EffectChanges to write the shared VEDRIX5 records, then DefaultSettings
// or a new page to read them back. Small readers over those records are what each table row
// checks, so a row passes only if the field changed and the page shows it again. Message boxes are
// routed into messages, which tests count and read to see whether a refusal was reported. The
// cluster dialog and the whole Settings window run on the same shared state.
QStringList messages;

// Process-wide setup runs once, inside the static initialiser; per-test state is reset on every
// call. Every test therefore sees all records at defaults, the user folder set again, and an empty
// messages list, so counts start at zero.
void setUpSharedState()
{
    // The lambda runs on the first call only, which keeps tool sharing, the tool window lists and
    // page registration to one call each per process.
    static const bool attached = [] {
        My_types::SetCurrentTool(My_types_mini::tt_controller);
        EXPECT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller));
        user_folder_utils::EstablishUserFolder();
        Shellvar::CreateToolWindowLists();
        // Every message box is answered OK without being shown, and only its text is kept; caption
        // and flags are ignored. Offscreen tests therefore never block, and can assert the exact
        // refusal wording.
        Mykpsmall::MsgDlgHook = [](const QString &text, const QString &, unsigned) {
            messages << text;
            return int(Mykpsmall::mrOK);
        };
        RegisterAllSettingsPages();
        return true;
    }();
    (void)attached;
    // Records are reset on every test so a value one test applies cannot leak into the next. The
    // user folder is set after the reset, so it is the folder left in force.
    VEDRIX5::SetAllDefaults();
    VEDRIX5::SetUserReadWriteDir(user_folder_utils::EstablishUserFolder());
    messages.clear();
}

// The returned unique_ptr owns the page, so each test deletes its page on scope exit; no parent
// object is passed in.
std::unique_ptr<settings_page::SettingsPage> makePage(int index)
{
    return std::unique_ptr<settings_page::SettingsPage>(CreateSettingsPage(index, nullptr));
}

// Searches all descendants of the page by object name. A missing name records a non-fatal failure
// that names the control and returns null, so callers assert on the result before using it.
QObject *control(QObject *page, const QString &name)
{
    QObject *c = page->findChild<QObject *>(name);
    EXPECT_TRUE(c) << name.toStdString();
    return c;
}

// Leaves a control showing value; a checked radio button, which cannot be
// cleared, has another of its group checked instead, as a user would.
void scramble(QObject *c, const QString &value)
{
    setControl(c, value);
    // Only a radio button still checked after being set to "0" needs the extra step; any other
    // control, or any other value, is already done.
    auto *radio = qobject_cast<QRadioButton *>(c);
    if (!radio || !radio->isChecked() || value != u"0")
        return;
    // Siblings come from the button's group when it has one, otherwise from the direct child
    // buttons of its parent, where Qt's auto-exclusive radios form their set.
    const QList<QAbstractButton *> group =
        radio->group() ? radio->group()->buttons()
                       : QList<QAbstractButton *>(radio->parentWidget()->findChildren<QAbstractButton *>(
                             QString(), Qt::FindDirectChildrenOnly));
    // Checking the first other radio unchecks this one through exclusivity; non-radio buttons in
    // the list are skipped, and the loop stops after one.
    for (QAbstractButton *other : group)
        if (other != radio && qobject_cast<QRadioButton *>(other)) {
            other->setChecked(true);
            return;
        }
}

// conc, kw and db return references to the live records, so tests can both read and write them.
// indexRec and checks return by value, so each call gives a fresh snapshot that sees the latest
// applied values.
Wdef::conc_save_rec32 &conc() { return *VEDRIX5::GetConcSaveRec(); }
Wdef::keywords_settings_rec32 &kw() { return *VEDRIX5::GetKeywordsSettings(); }
Wdef::keywords_database_rec32 &db() { return *VEDRIX5::GetKeywordsDatabaseSettings(); }
Wdef::wordlist_index_rec32 indexRec() { return VEDRIX5::GetWordlistIndexSettings(); }
Wdef::TLinkgramMutualChecks checks() { return VEDRIX5::GetLinkgramMutualChecks(); }
// Integers go through qint64, so unsigned and char-sized fields print as numbers rather than
// characters. Floating fields go through double with QString::number's default six significant
// digits; a float holding 0.05 therefore prints "0.05", not its longer binary expansion.
template <class T>
QString n(T v)
{
    if constexpr (std::is_integral_v<T>)
        return QString::number(qint64(v));
    else
        return QString::number(double(v));
}
// Both collocate horizons share one 32-bit value: left in the low 16 bits, right in the high 16.
// For example, 4 | (6 << 16) = 393220 gives "4|6".
QString horizons()
{
    const quint32 packed = quint32(VEDRIX5::GetDefaultCollocHorizons());
    return n(packed & 0xFFFF) + u'|' + n(packed >> 16);
}
// The stop-at choice in its three places: Siftline record, index record twice.
QString stopAtPlaces()
{
    // Joining the three copies into one string makes an expected "3|3|3" fail if any single copy
    // lags behind the others.
    return n(conc().stop_at) + u'|' + n(indexRec().stop_at) + u'|' + n(indexRec().stop_at_copy);
}

}  // namespace

// Every test starts from setUpSharedState, with records at defaults and no recorded messages.
class ToolSettingsPages : public ::testing::Test {
protected:
    void SetUp() override { setUpSharedState(); }
};

// Each control: set, applied into its field, and shown again from it.
TEST_F(ToolSettingsPages, EachControlReachesItsFieldAndIsShownFromIt)
{
    // The decimal point comes from the current locale, matching how the p-value combo shows its
    // numbers (see ProminorZScoreIsNoDatabaseStatistic).
    const QString p05 = QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("05");
    // Each row gives a control name, the text to set, a reader for its field and the expected
    // reading. The reading differs from the value where the field is inverted, a bit or a code.
    // For example, ElCheckBoxSeparateSWs set to 0 reads 1, ExactWLCheckBox 0 reads 1, ChiSqRadioB
    // 1 reads 0, CheckBoxCutSpaces reads 4 in the display bits, and the comma radio reads 44.
    const struct {
        int page;
        std::vector<Row> rows;
    } pages[] = {
        {PageSiftline,
         {
             {"ElSpinEditMaxConcEntries", "1234", [] { return n(VEDRIX5::GetDefaultConcLinesWanted()); }, "1234"},
             {"CheckBoxRemoveDuplicatesC", "1", [] { return n(VEDRIX5::GetRemoveDuplicatesAutomatically(1)); }, "1"},
             {"CheckBoxConcRandomise", "1", [] { return n(VEDRIX5::GetRandomising()); }, "1"},
             {"RandomInSpinEdit", "7", [] { return n(VEDRIX5::GetRandomRange()); }, "7"},
             {"ElCheckBoxIgnorePunctBetweenWords", "1", [] { return n(conc().ignore_punctuation); }, "1"},
             {"ListboxCollocSpanLeft", "3", horizons, "3|5"},
             {"ListboxCollocSpanRight", "25", horizons, "5|25"},
             {"CollMinFreqSpinEdit", "32767", [] { return n(VEDRIX5::GetDefaultCollocMinFreq()); }, "32767"},
             {"CollMinLenSpinEdit", "12", [] { return n(VEDRIX5::GetDefaultCollocMinLength()); }, "12"},
             {"ComboBoxStopCollocProcessing", "3", stopAtPlaces, "3|3|3"},
             {"ElComboBoxCollocateMIProc", "4", [] { return n(conc().relation_statistic); }, "4"},
             {"CheckBoxFastMinimalSiftline", "1", [] { return n(VEDRIX5::GetFastMinimalProcessing(1)); }, "1"},
             {"ElCheckBoxSeparateSWs", "0", [] { return n(conc().search_words_not_separated); }, "1"},
             {"SpinEditConcSaveCharacters", "32000", [] { return n(conc().characters_to_save); }, "32000"},
             {"ElEditSWTXTMarker", "<<SW>>", [] { return VEDRIX5::GetConc_SW_TXT_Marker(); }, "<<SW>>"},
             {"ElEditContextTXTMarker", "##", [] { return VEDRIX5::GetConc_Context_W_TXT_Marker(); }, "##"},
             {"ListboxMainSort", "5", [] { return n(conc().sorts[0]); }, "5"},
             {"ListBoxThirdSort", "28", [] { return n(conc().sorts[2]); }, "28"},
             {"CheckBoxHideEmptyTags", "1", [] { return n(VEDRIX5::GetConcHideOptions()); }, "1"},
             {"CheckBoxHideTagFileTags", "1", [] { return n(VEDRIX5::GetConcDisplayOptions()); }, "1"},
             {"CheckBoxHideWords", "1", [] { return n(VEDRIX5::GetConcDisplayOptions()); }, "2"},
             {"CheckBoxCutSpaces", "1", [] { return n(VEDRIX5::GetConcDisplayOptions()); }, "4"},
             {"CheckBoxSentenceOnly", "1", [] { return n(VEDRIX5::GetConcDisplayOptions()); }, "8"},
             {"ElCheckBoxBlanking", "1", [] { return n(conc().hide_search_word); }, "1"},
             {"ElCheckBoxFNameWithPath", "1", [] { return n(conc().show_path); }, "1"},
             {"ElCheckBoxRawNumbers", "1", [] { return n(conc().show_raw_numbers); }, "1"},
             {"ElCheckBoxPadSW", "1", [] { return n(conc().pad_search_word); }, "1"},
         }},
        {PageTallyset,
         {
             {"WordLengthMinCB", "3", [] { return n(VEDRIX5::GetMinimumWordLength()); }, "3"},
             {"WordLengthMaxCB", "60", [] { return n(VEDRIX5::GetMaximumWordLength()); }, "60"},
             {"FreqMinCB", "2", [] { return n(VEDRIX5::GetMinimumWordFrequency()); }, "2"},
             {"FreqMaxCB", "5000000", [] { return n(VEDRIX5::GetMaximumWordFrequency()); }, "5000000"},
             {"TypeTokenCB", "750", [] { return n(VEDRIX5::GetTokenLimit()); }, "750"},
             {"ExactWLCheckBox", "0", [] { return n(VEDRIX5::GetExactWordLength()); }, "1"},
             {"CaseSensitivityCheckBox", "1", [] { return n(VEDRIX5::GetWordlistCaseSensitive()); }, "1"},
             {"ElCheckBoxHeadwordFreqOnly", "1", [] { return n(VEDRIX5::GetLemmaHeadWordFreqOnly()); }, "1"},
             {"ElCheckBoxOmitHeadword", "1", [] { return n(VEDRIX5::GetLemmaOmitHeadWordInWordlist()); }, "1"},
             {"ElRadioGroupTags", "2", [] { return n(VEDRIX5::GetTextSettings()->tags_choice); }, "2"},
         }},
        {PageProminor,
         {
             {"ElFilenameEditRefCorpus", "/corpora/ref.lst", [] { return VEDRIX5::GetReferenceCorpus(); }, "/corpora/ref.lst"},
             {"ChiSqRadioB", "1", [] { return n(VEDRIX5::GetKeynessProc()); }, "0"},
             {"ELComboBoxPValue", p05, [] { return n(kw().max_p_value); }, "0.05"},
             {"KWMaxSpinEd", "20000000", [] { return n(kw().max_wanted); }, "20000000"},
             {"KWMinFreqSpinEd", "65535", [] { return n(kw().min_frequency); }, "65535"},
             {"CheckBoxExcludeNegKWS", "1", [] { return n(VEDRIX5::GetKWExcludeNegatives()); }, "1"},
             {"CheckBoxFastMinimalKWs", "1", [] { return n(VEDRIX5::GetFastMinimalProcessing(2)); }, "1"},
             {"ElCheckBoxFullLemmaProcessing", "0", [] { return n(kw().full_lemma_processing); }, "0"},
             {"ElSpinEditMinKWLinkFreq", "4", [] { return n(kw().min_link_frequency); }, "4"},
             {"ElSpinEditMaxKWLinkFreq", "9000", [] { return n(kw().max_link_frequency); }, "9000"},
             {"ElSpinEditMinKWClusterFreq", "6", [] { return n(kw().min_cluster_frequency); }, "6"},
             {"ElSpinEditMinKWLinkSpan", "1", [] { return n(kw().min_link_span); }, "1"},
             {"ElSpinEditMaxKWLinkSpan", "9", [] { return n(kw().max_link_span); }, "9"},
             {"ElSpinEditMinKWLinkStrength", "8", [] { return n(kw().min_link_strength); }, "8"},
             {"KWDBMinFreqSpinEdit", "11", [] { return n(db().min_frequency); }, "11"},
             {"ElSpinEditKWDBMinKwsPerText", "12", [] { return n(db().min_keywords_per_text); }, "12"},
             {"AssocMinSpinEd", "13", [] { return n(VEDRIX5::GetMinimumAssociateTexts()); }, "13"},
             {"ElComboBoxKWDBAssocStatistic", "4", [] { return n(db().associate_statistic); }, "4"},
             {"ElFloatSpinEditMinKWDBAssociation", "-12.5", [] { return n(db().min_association); }, "-12.5"},
         }},
        {PageIndex,
         {
             {"SpinEditIndexMinShowFreq", "64000", [] { return n(indexRec().show_min_frequency); }, "64000"},
             {"CheckBoxConcThorough", "0", [] { return n(conc().quick_statistics); }, "1"},
             {"ElSpinEditClustermin", "4", [] { return n(indexRec().cluster_size_from); }, "4"},
             {"ElSpinEditClusterMax", "25", [] { return n(indexRec().cluster_size_to); }, "25"},
             {"ElComboBoxIndexStopAt", "5", stopAtPlaces, "5|5|5"},
         }},
        {PageLinkgram,
         {
             {"SpinEditMinShowFreq", "17", [] { return n(indexRec().linkgram_min_frequency); }, "17"},
             {"ElCheckBoxAsTree", "0", [] { return n(VEDRIX5::GetLinkgramSettings().as_tree); }, "0"},
             {"ElCheckBoxSortByFreq", "0", [] { return n(VEDRIX5::GetLinkgramSettings().sort_by_frequency); }, "0"},
             {"ElRadioButtonComma", "1", [] { return n(VEDRIX5::GetLinkgramSettings().separator); }, "44"},
             {"ElCheckBoxDice", "1", [] { return n(checks().checks[Wdef::rp_dice].active); }, "1"},
             {"ElFloatSpinEditDice", "0.75", [] { return n(checks().checks[Wdef::rp_dice].threshold); }, "0.75"},
             {"ElCheckBoxMI", "0", [] { return n(checks().checks[Wdef::rp_specific_mi].active); }, "0"},
             {"ElCheckBoxZ", "1", [] { return n(checks().checks[Wdef::rp_z_score].active); }, "1"},
             {"ElFloatSpinEditLL", "10.5", [] { return n(checks().checks[Wdef::rp_log_likelihood].threshold); }, "10.5"},
             {"ElFloatSpinEditT", "99.5", [] { return n(checks().checks[Wdef::rp_t_score].threshold); }, "99.5"},
             {"ElRadioButtonAND", "1", [] { return n(checks().require_all); }, "1"},
             {"ElComboBoxRequiredFilter", "lion",
              []() -> QString { return fixed_text::Read(checks().required_words, 81) + u'|' + n(checks().filter_in_use); }, "lion|1"},
             {"ElCheckBoxThorough", "1", [] { return n(checks().process_all_words); }, "1"},
         }},
    };
    // Each row restores defaults and builds a new page, so the reading reflects that one control
    // alone. The four display-option rows therefore each see only their own bit: 1, 2, 4 or 8.
    for (const auto &[index, rows] : pages) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.control);
            VEDRIX5::SetAllDefaults();
            auto page = makePage(index);
            ASSERT_TRUE(page);
            QObject *c = control(page.get(), QLatin1String(row.control));
            ASSERT_TRUE(c);
            setControl(c, row.value);
            QString error;
            // EffectChanges is only reached on a page that validated; a refusal stops this row
            // with the page's own message.
            ASSERT_TRUE(page->ValidatePage(error)) << error.toStdString();
            page->EffectChanges();
            EXPECT_EQ(row.field(), row.expected);
            // Shown again from the same field, on this page and on a new one:
            // the control first left showing something else.
            QStringList others = index == PageProminor && qobject_cast<QComboBox *>(c)
                                     ? QStringList{QStringLiteral("0")}
                                     : QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")};
            if (auto *spin = qobject_cast<QSpinBox *>(c))
                others << QString::number(spin->minimum()) << QString::number(spin->maximum());
            // The comma expression scrambles first, then tests, and the loop stops at the first
            // candidate that leaves the control showing something other than row.value. If none
            // does, the assert below fails, so the readback can never pass just because the widget
            // kept the value.
            for (const QString &other : others)
                if (other != row.value && (scramble(c, other), shown(c) != row.value))
                    break;
            ASSERT_NE(shown(c).toStdString(), row.value.toStdString());
            // DefaultSettings must repaint the scrambled control from the applied field, and a
            // brand new page must show the same. This proves the value came from the shared
            // record, not from widget state.
            page->DefaultSettings();
            EXPECT_EQ(shown(c), row.value);
            auto again = makePage(index);
            EXPECT_EQ(shown(control(again.get(), QLatin1String(row.control))), row.value);
        }
    }
}

// A number that is no number, or lies beyond its field, is refused naming
// the field (that nothing is then applied is checked through the window).
TEST_F(ToolSettingsPages, BadNumbersAreRefusedByName)
{
    const struct {
        int page;
        const char *control, *value, *error;
    } rows[] = {
        {PageTallyset, "FreqMinCB", "ten", "Minimum word frequency: must be a whole number from 1 to 2147483647"},
        {PageTallyset, "WordLengthMaxCB", "40000", "Maximum word length: must be a whole number from 1 to 32767"},
        {PageProminor, "ELComboBoxPValue", "small", "max. p value: must be a number from 0 to 1"},
        {PageProminor, "KWMinFreqSpinEd", "70000", "min. frequency: must be a whole number from 1 to 65535"},
        {PageSiftline, "CollMinFreqSpinEdit", "40000", "Collocate min. frequency: must be a whole number from 1 to 32767"},
        {PageIndex, "SpinEditIndexMinShowFreq", "x1", "show if frequency at least: must be a whole number from 1 to 64000"},
        {PageLinkgram, "SpinEditMinShowFreq", "0", "show if frequency at least: must be a whole number from 1 to 64000"},
    };
    // Each case starts from defaults on a fresh page. ValidatePage must return false and put the
    // exact label plus allowed range into error. Out-of-range values sit just past a field's
    // width, such as 70000 over 65535 and 40000 over 32767, or below its minimum, such as 0 under
    // 1.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.control);
        VEDRIX5::SetAllDefaults();
        auto page = makePage(row.page);
        setControl(control(page.get(), QLatin1String(row.control)), QLatin1String(row.value));
        QString error;
        EXPECT_FALSE(page->ValidatePage(error));
        EXPECT_EQ(error, QLatin1String(row.error));
    }
}

// Whichever page or dialog sets the stop-at choice, all three places agree
// and every other page shows it.
TEST_F(ToolSettingsPages, StopAtChoiceIsTheSameInItsThreePlaces)
{
    // Both pages live through the whole loop, so each must read the shared records again through
    // DefaultSettings rather than being rebuilt.
    auto siftline = makePage(PageSiftline);
    auto index = makePage(PageIndex);
    auto *siftlineCombo = siftline->findChild<QComboBox *>(QStringLiteral("ComboBoxStopCollocProcessing"));
    auto *indexCombo = index->findChild<QComboBox *>(QStringLiteral("ElComboBoxIndexStopAt"));
    // Seven choices, 0 to 6, so 6 - choice is always a valid index: choices 2, 6 and 0 give 4, 0
    // and 6.
    ASSERT_EQ(siftlineCombo->count(), 7);
    ASSERT_EQ(indexCombo->count(), 7);
    // The loop alternates which page applies. After each EffectChanges all three copies must
    // match, and the other page's DefaultSettings must show the new choice.
    for (const int choice : {2, 6, 0}) {
        siftlineCombo->setCurrentIndex(choice);
        siftline->EffectChanges();
        EXPECT_EQ(stopAtPlaces(), QStringLiteral("%1|%1|%1").arg(choice));
        index->DefaultSettings();
        EXPECT_EQ(indexCombo->currentIndex(), choice);
        indexCombo->setCurrentIndex(6 - choice);
        index->EffectChanges();
        EXPECT_EQ(stopAtPlaces(), QStringLiteral("%1|%1|%1").arg(6 - choice));
        siftline->DefaultSettings();
        EXPECT_EQ(siftlineCombo->currentIndex(), 6 - choice);
    }
    // A page writing the index record keeps what another page wrote there.
    auto linkgram = makePage(PageLinkgram);
    // The Index and Linkgram pages each write a different field of the index record. Applying both
    // in turn must keep each other's field, and keep stop-at at 6, the last value the loop applied
    // (6 - 0 on the final pass).
    index->findChild<QSpinBox *>(QStringLiteral("SpinEditIndexMinShowFreq"))->setValue(33);
    linkgram->findChild<QSpinBox *>(QStringLiteral("SpinEditMinShowFreq"))->setValue(44);
    index->EffectChanges();
    linkgram->EffectChanges();
    EXPECT_EQ(indexRec().show_min_frequency, 33);
    EXPECT_EQ(indexRec().linkgram_min_frequency, 44);
    EXPECT_EQ(stopAtPlaces(), QStringLiteral("6|6|6"));
}

// Stores second sort 9 and horizons 4 left, 6 right before building the page, so the page opens
// showing them. It then clicks the max-entries popup, deselects the second sort and right span,
// and picks row 2 on the left list. After applying, sorts[1] stays 9 and the right horizon stays
// 6, giving "2|6", and the popup's no-limit is stored as 2147483646.
TEST_F(ToolSettingsPages, SiftlineMaximumAndUnselectedListsKeepTheirValues)
{
    conc().sorts[1] = 9;
    VEDRIX5::SetDefaultCollocHorizons(4 | (6 << 16));
    auto page = makePage(PageSiftline);
    auto *sift = static_cast<Siftline_settingsU::TFormSiftlineSettings *>(page.get());
    sift->ElPopupButtonMaxEntries->click();
    sift->ListboxSecondSort->clearSelection();
    sift->ListboxCollocSpanRight->clearSelection();
    sift->ListboxCollocSpanLeft->setCurrentRow(2);
    EXPECT_EQ(sift->ElSpinEditMaxConcEntries->text(), QStringLiteral("no limit"));
    page->EffectChanges();
    EXPECT_EQ(VEDRIX5::GetDefaultConcLinesWanted(), 2147483646);
    EXPECT_EQ(conc().sorts[1], 9);
    EXPECT_EQ(horizons(), QStringLiteral("2|6"));
    EXPECT_TRUE(VEDRIX5::GetDefaultSeekCollocates());
}

// Entries wanted of 2147483646 and 2147483647 mean "no limit" and say so, as
// Current Settings does; such a value, or "no limit" typed, is kept.
TEST_F(ToolSettingsPages, SiftlineEntriesWantedShowNoLimit)
{
    auto page = makePage(PageSiftline);
    auto *spin = static_cast<Siftline_settingsU::TFormSiftlineSettings *>(page.get())->ElSpinEditMaxConcEntries;
    // stored is put in the record before the repaint, typed is optional text entered into the spin
    // box, shown is the text expected afterwards, and kept is what must be stored after applying.
    struct Case {
        qint32 stored;
        QString typed, shown;
        qint32 kept;
    };
    const Case cases[] = {
        {2147483647, QString(), QStringLiteral("no limit"), 2147483647},
        {2147483646, QString(), QStringLiteral("no limit"), 2147483646},
        {1234, QString(), QStringLiteral("1234"), 1234},
        {1234, QStringLiteral("No Limit"), QStringLiteral("no limit"), 2147483647},
    };
    // Each case stores its value, repaints, optionally types, then sets the field to 1 before
    // applying. kept can therefore only match if EffectChanges itself wrote it. Mixed-case "No
    // Limit" is accepted and stored as 2147483647.
    for (const Case &c : cases) {
        VEDRIX5::SetDefaultConcLinesWanted(c.stored);
        page->DefaultSettings();
        if (!c.typed.isEmpty()) {
            // Selecting all first makes the typed text replace the shown value. interpretText
            // makes the spin box parse it now, rather than on focus loss.
            spin->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(spin, c.typed);
            spin->interpretText();
        }
        EXPECT_EQ(spin->text(), c.shown) << c.stored;
        QString error;
        EXPECT_TRUE(page->ValidatePage(error)) << error.toStdString();
        VEDRIX5::SetDefaultConcLinesWanted(1);
        page->EffectChanges();
        EXPECT_EQ(VEDRIX5::GetDefaultConcLinesWanted(), c.kept) << c.stored;
    }
}

// The cluster dialog shows and stores the same fields; "to" never below "from".
TEST_F(ToolSettingsPages, ClusterDialogStoresWhatItShows)
{
    // FormShow reads the concordance record and ButtonOKClick writes it, so the horizons are
    // stored before the first show.
    Clustdlg::TClusterDlg dlg;
    conc().cluster_horizon_left = 7;
    conc().cluster_horizon_right = 2;
    dlg.FormShow();
    // List rows map directly to horizon counts: stored 7 selects row 7, and row 25 reads "25L".
    EXPECT_EQ(dlg.ClustSpanLLB->currentRow(), 7);
    EXPECT_EQ(dlg.ClustSpanRLB->currentRow(), 2);
    EXPECT_EQ(dlg.ClustSpanLLB->item(25)->text(), QStringLiteral("25L"));
    // "From" 5 and "to" 3 are entered deliberately. On OK, "to" is raised to "from", so
    // cluster_size_to reads 5.
    dlg.ElSpinEditNInCluster1->setValue(5);
    dlg.ElSpinEditNInCluster2->setValue(3);
    dlg.ElSpinEditMinFreq->setValue(65535);
    dlg.CaseSensCheckBox->setChecked(true);
    dlg.ClustSpanLLB->setCurrentRow(0);
    dlg.ClustSpanRLB->setCurrentRow(25);
    dlg.ButtonOKClick();
    EXPECT_EQ(conc().cluster_size_from, 5);
    EXPECT_EQ(conc().cluster_size_to, 5);
    EXPECT_EQ(conc().cluster_min_frequency, 65535);
    EXPECT_EQ(conc().cluster_case_sensitive, 1);
    EXPECT_EQ(conc().cluster_horizon_left, 0);
    EXPECT_EQ(conc().cluster_horizon_right, 25);
    // Showing again must select the stored right horizon 25, proving the dialog reads back what it
    // wrote.
    dlg.FormShow();
    EXPECT_EQ(dlg.ClustSpanRLB->currentRow(), 25);

    // Beyond the 16-bit field: refused by name, nothing stored.
    dlg.ElSpinEditMinFreq->findChild<QLineEdit *>()->setText(QStringLiteral("70000"));
    // Case sensitivity is unchecked while the frequency text reads 70000. The refused OK must
    // record exactly one message and store nothing, so cluster_case_sensitive stays at the 1
    // stored earlier.
    dlg.CaseSensCheckBox->setChecked(false);
    dlg.ButtonOKClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("Cluster minimum frequency: must be a whole number from 1 to 65535"));
    EXPECT_EQ(conc().cluster_case_sensitive, 1);
}

// A stored maximum of 60 has no entry of its own: item 49 reads 50, and 60 is added after it as
// item 50 and selected. Repainting must not add it a second time, so the count stays 51.
TEST_F(ToolSettingsPages, TallysetListsHoldTheStoredValueInOrder)
{
    VEDRIX5::SetMaximumWordLength(60);
    auto page = makePage(PageTallyset);
    auto *combo = page->findChild<QComboBox *>(QStringLiteral("WordLengthMaxCB"));
    ASSERT_EQ(combo->count(), 51);
    EXPECT_EQ(combo->itemText(49), QStringLiteral("50"));
    EXPECT_EQ(combo->itemText(50), QStringLiteral("60"));
    EXPECT_EQ(combo->currentIndex(), 50);
    page->DefaultSettings();
    EXPECT_EQ(combo->count(), 51);
}

TEST_F(ToolSettingsPages, ProminorZScoreIsNoDatabaseStatistic)
{
    auto page = makePage(PageProminor);
    auto *prom = static_cast<Prominor_settingsU::TFormProminorSettings *>(page.get());
    // Setting the index and then calling the click handler with the z-score index imitates the
    // user's pick. The handler puts the combo back to 0 and reports once through the message hook.
    prom->ElComboBoxKWDBAssocStatistic->setCurrentIndex(Wdef::rp_z_score);
    prom->ElComboBoxKWDBAssocStatisticClick(Wdef::rp_z_score);
    EXPECT_EQ(prom->ElComboBoxKWDBAssocStatistic->currentIndex(), 0);
    EXPECT_EQ(messages.size(), 1);
    // Choices are parsed with the current locale: there are sixteen, item 1 is 0.05 and the last
    // is 1e-15.
    const QStringList p = Prominor_settingsU::PValueChoices();
    ASSERT_EQ(p.size(), 16);
    EXPECT_EQ(QLocale().toDouble(p[1]), 0.05);
    EXPECT_EQ(QLocale().toDouble(p.last()), 1e-15);
    // The stored p value is shown as a plain decimal.
    kw().max_p_value = 1e-7f;
    page->DefaultSettings();
    EXPECT_EQ(prom->ELComboBoxPValue->currentText(), QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("0000001"));
}

TEST_F(ToolSettingsPages, IndexFileNameMakesItsFolderAndAnEmptyNameKeepsTheStoredOne)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/index/new/deep");
    // The scratch index tree is removed first, so the deep folder cannot exist before the page
    // applies.
    QDir(qvtest::scratchDir() + QStringLiteral("/index")).removeRecursively();
    VEDRIX5::SetTallysetIndexFilename(QStringLiteral("/kept/name.tokens"));
    auto page = makePage(PageIndex);
    auto *edit = page->findChild<settings_name_edits::TNameEdit *>(QStringLiteral("ElFilenameEditIndexFilename"));
    ASSERT_NE(edit, nullptr);
    // The browse dialog offers the index files first, then every file.
    EXPECT_EQ(edit->Filter.split(QStringLiteral(";;")),
              QStringList({QStringLiteral("Tallyset index files (*.types *.tokens)"), QStringLiteral("All files (*)")}));
    // Clearing the name and applying keeps "/kept/name.tokens". A name inside missing nested
    // folders is then stored, and its folder must exist afterwards.
    edit->clear();
    page->EffectChanges();
    EXPECT_EQ(VEDRIX5::GetTallysetIndexFilename(), QStringLiteral("/kept/name.tokens"));
    edit->setText(folder + QStringLiteral("/corpus.tokens"));
    page->EffectChanges();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(VEDRIX5::GetTallysetIndexFilename(), folder + QStringLiteral("/corpus.tokens"));
}

// Through the Settings window: a bad number keeps it open with nothing
// applied; OK with "Save" writes the tools' sections, which Python reads.
TEST_F(ToolSettingsPages, OkWithSaveWritesTheToolSectionsAndABadNumberKeepsTheWindowOpen)
{
    using namespace quorvane_settings_form_displayU;
    // The settings file gets its usual name and is deleted, so its existence later shows that Save
    // wrote it.
    Shellvar::settings_ini_name = Shellvar::SettingsIniFileName();
    QFile::remove(Shellvar::settings_ini_name);
    VEDRIX5::SetSettingsSimple(false);
    TFormSettings *window = CreateSettingsForm(nullptr);
    // Opens on Siftline, then visits the other four pages so each exists and Page returns it for
    // the casts below.
    window->ShowOnPage(PageSiftline, My_types_mini::tt_controller, true);
    for (const int p : {PageTallyset, PageProminor, PageIndex, PageLinkgram})
        ASSERT_TRUE(window->ShowPage(p));
    auto *sift = static_cast<Siftline_settingsU::TFormSiftlineSettings *>(window->Page(PageSiftline));
    auto *tally = static_cast<Tallyset_settingsU::TFormTallysetSettings *>(window->Page(PageTallyset));
    auto *prom = static_cast<Prominor_settingsU::TFormProminorSettings *>(window->Page(PageProminor));
    auto *index = static_cast<Index_settingsU::TFormIndexSettings *>(window->Page(PageIndex));
    auto *link = static_cast<QVLinkgram_settingsU::TFormLinkgramSettings *>(window->Page(PageLinkgram));

    // Several pages change at once while FreqMaxCB holds text that is no number, so the first OK
    // must be refused.
    sift->SpinEditConcSaveCharacters->setValue(2500);
    sift->CollMinFreqSpinEdit->setValue(7);
    prom->KWMaxSpinEd->setValue(750);
    index->CheckBoxConcThorough->setChecked(false);
    link->ElCheckBoxThorough->setChecked(true);
    tally->WordLengthMinCB->setEditText(QStringLiteral("4"));
    tally->FreqMaxCB->setEditText(QStringLiteral("lots"));
    window->SaveDefaultsCheckBox->setChecked(true);
    window->ButtonOK->click();
    // After the refusal the window stays shown and switches to the Tallyset page, which holds the
    // bad box. No page applied anything: characters_to_save stays 1000, minimum length stays 1,
    // and no settings file exists.
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("Maximum word frequency: must be a whole number from 1 to 2147483647"));
    EXPECT_EQ(window->CurrentPageIndex(), PageTallyset);
    EXPECT_EQ(conc().characters_to_save, 1000);
    EXPECT_EQ(VEDRIX5::GetMinimumWordLength(), 1);
    EXPECT_FALSE(QFile::exists(Shellvar::settings_ini_name));

    // With a valid number the second OK closes the window and writes the file. The judge compares
    // each section and key as Python's configparser reads them, and returns an empty string only
    // when every value matches.
    tally->FreqMaxCB->setEditText(QStringLiteral("900"));
    window->ButtonOK->click();
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(QFile::exists(Shellvar::settings_ini_name));
    const QString file = Shellvar::settings_ini_name;
    EXPECT_EQ(settings_ini_judge::configparserDisagreements({
                  {file, QStringLiteral("SIFTLINE"), QStringLiteral("characters to save"), QStringLiteral("2500")},
                  {file, QStringLiteral("SIFTLINE"), QStringLiteral("min. collocate frequency"), QStringLiteral("7")},
                  {file, QStringLiteral("TALLYSET"), QStringLiteral("min. word length"), QStringLiteral("4")},
                  {file, QStringLiteral("TALLYSET"), QStringLiteral("max. word frequency"), QStringLiteral("900")},
                  {file, QStringLiteral("PROMINOR"), QStringLiteral("max. keywords"), QStringLiteral("750")},
                  {file, QStringLiteral("INDEXING"),
                   QStringLiteral("thorough statistics when index-based concordancing"), QStringLiteral("0")},
                  {file, QStringLiteral("QVLINKGRAM"), QStringLiteral("process all words in linkgram"),
                   QStringLiteral("1")},
              }),
              QString());
}

// The largest word frequency means "no limit": the box is empty and says
// so, an empty box keeps it, and a number typed in replaces it.
TEST_F(ToolSettingsPages, NoLimitShowsAsAnEmptyBoxThatSaysSo)
{
    // Defaults give 2147483647, the no-limit value, which the box shows as empty text with a "no
    // limit" placeholder.
    VEDRIX5::SetAllDefaults();
    ASSERT_EQ(VEDRIX5::GetMaximumWordFrequency(), 2147483647);
    auto page = makePage(PageTallyset);
    auto *combo = page->findChild<QComboBox *>(QStringLiteral("FreqMaxCB"));
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->currentText().isEmpty()) << combo->currentText().toStdString();
    EXPECT_EQ(combo->lineEdit()->placeholderText(), QStringLiteral("no limit"));
    // Order matters. Empty text keeps no limit, then 700 replaces it, then a single space must go
    // back to 2147483647 rather than keep 700. Blank text therefore means no limit, not the
    // previous number.
    for (const auto &[typed, stored] : {std::pair{QStringLiteral(""), 2147483647}, std::pair{QStringLiteral("700"), 700},
                                        std::pair{QStringLiteral(" "), 2147483647}}) {
        combo->setEditText(typed);
        QString error;
        ASSERT_TRUE(page->ValidatePage(error)) << error.toStdString();
        page->EffectChanges();
        EXPECT_EQ(VEDRIX5::GetMaximumWordFrequency(), stored) << typed.toStdString();
    }
}

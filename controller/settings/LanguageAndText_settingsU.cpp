/*
 * Builds and runs the Languages page of the Settings window. The page has a language group
 * (favourite languages, characters within words, hyphen and number checks, typeface list and
 * size), a text-format radio group and eight editable structure-marker combos. The simple fields
 * go through the page's Bindings to the shared text settings and the concordance save record.
 * LoadSpecial and FormShow fill the rest, ValidateSpecial checks it and StoreSpecial writes it. A
 * language picked from the combo waits in chosenLanguage until EffectChanges applies it, before
 * the page's own edits. While the page fills its controls itself, created is cleared so the
 * typeface-list and size handlers ignore those changes.
 */
#include "LanguageAndText_settingsU.h"

#include "Logging_utilities.h"
#include "My_string_functions.h"
#include "SafeItemIndex.h"
#include "ShellMainNewest.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "favourite_lang_unit.h"
#include "fixed_text.h"
#include "font_basicsU.h"
#include "inifileU.h"
#include "minimal_form_stuff.h"
#include "quorvane_settings_form_displayU.h"
#include "qvane_minimal.h"
#include "qvlocales.h"
#include "qvresourcestrings.h"
#include "settings_bindings.h"
#include "settings_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace LanguageAndText_settingsU {

// Set by the constructor; the destructor sets it back to null.
TFormLanguageAndTextSettings *FormLanguageAndTextSettings = nullptr;

namespace {

using settings_controls::NewCheck;

constexpr int HelpContext = 1230;
// Tool number of the languages chooser: FormCreate greys Edit Languages unless it is installed,
// and the button launches it.
constexpr int LanguagesChooserTool = 9;
constexpr int MarkerCapacity = 99;  // UTF-16 units of an encoded marker

// These look the records up through VEDRIX5 on each call instead of keeping a reference, so
// binding lambdas and handlers act on the record returned at that moment. language() is the
// current language inside the text settings; formatByte() lives in the concordance save record.
Wdef::text_settings_rec32 &textSettings() { return *VEDRIX5::GetTextSettings(); }
Wdef::fixed_lang_details_rec32 &language() { return textSettings().current_language; }
quint8 &formatByte() { return VEDRIX5::GetConcSaveRec()->text_format; }

// Readable names of the marker slots 14 to 21, for messages.
const char *const markerFields[] = {
    "start of sentence", "end of sentence", "start of paragraph", "end of paragraph",
    "start of heading",  "end of heading",  "start of section",   "end of section",
};

}  // namespace

// Maps the charset byte to its charset type and returns the font names listed for that type in
// font_basicsU::charsetinfo.
QStringList FontsForCharset(quint8 charset)
{
    // The charset tables are filled by the first call only; later calls read the same charsetinfo.
    static bool loaded = false;
    if (!loaded) {
        font_basicsU::GetAllFontCharsets();
        loaded = true;
    }
    QStringList names =
        font_basicsU::charsetinfo[size_t(font_basicsU::CharsetTypeFromCharsetByte(charset))]
            .fonts.Names();
    // An empty list gets the desktop's general font, so the typeface list box gets at least one
    // row.
    if (names.isEmpty())
        names << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return names;
}

TFormLanguageAndTextSettings::TFormLanguageAndTextSettings(QWidget *parent)
    : SettingsPage(parent)
{
    // Published before the controls exist, so code reaching the page through
    // FormLanguageAndTextSettings finds it from here on.
    FormLanguageAndTextSettings = this;
    setObjectName(QStringLiteral("FormLanguageAndTextSettings"));
    setProperty("HelpContext", HelpContext);

    GroupBoxLanguagename = new QGroupBox(this);
    GroupBoxLanguagename->setObjectName(QStringLiteral("GroupBoxLanguagename"));
    ComboBoxUserLanguages = new QComboBox(GroupBoxLanguagename);
    ComboBoxUserLanguages->setObjectName(QStringLiteral("ComboBoxUserLanguages"));
    LabelLanguageSubType = new QLabel(GroupBoxLanguagename);
    LabelLanguageSubType->setObjectName(QStringLiteral("LabelLanguageSubType"));
    ButtonChangeLanguage = new QPushButton(QStringLiteral("Edit Languages"), GroupBoxLanguagename);
    ButtonChangeLanguage->setObjectName(QStringLiteral("ButtonChangeLanguage"));
    EditCharsWithinWord = new QLineEdit(GroupBoxLanguagename);
    EditCharsWithinWord->setObjectName(QStringLiteral("EditCharsWithinWord"));
    control_texts::SetHint(EditCharsWithinWord,
                           qvresourcestrings::_QVHintAnyCharactersAllowedWithinAWordSave);
    CheckBoxMiddleCharsAtStart =
        NewCheck(GroupBoxLanguagename, "CheckBoxMiddleCharsAtStart", QStringLiteral("allow at start of word"));
    components_and_ControlsU::MarkAdvanced(CheckBoxMiddleCharsAtStart);
    ElCheckBoxMiddleCharsToEnd =
        NewCheck(GroupBoxLanguagename, "ElCheckBoxMiddleCharsToEnd", QStringLiteral("allow to end of word"));
    components_and_ControlsU::MarkAdvanced(ElCheckBoxMiddleCharsToEnd);
    CheckBoxHyphenbreaks =
        NewCheck(GroupBoxLanguagename, "CheckBoxHyphenbreaks", QStringLiteral("hyphens separate words"));
    CheckBoxHyphenbreaks->setProperty("HelpContext", 1620);
    control_texts::SetHint(CheckBoxHyphenbreaks,
                           qvresourcestrings::_QVHintSaveChangesViaEditLanguages);
    CheckBoxNumbersInTallyset =
        NewCheck(GroupBoxLanguagename, "CheckBoxNumbersInTallyset", QStringLiteral("numbers in wordlist"));
    CheckBoxNumbersInTallyset->setProperty("HelpContext", 1690);
    FontSampleLabel = new QLabel(GroupBoxLanguagename);
    FontSampleLabel->setObjectName(QStringLiteral("FontSampleLabel"));
    control_texts::SetHint(FontSampleLabel, qvresourcestrings::_QVHintNameOfCurrentFont);
    FontListBox = new QListWidget(GroupBoxLanguagename);
    FontListBox->setObjectName(QStringLiteral("FontListBox"));
    ElSpinEditFontSize = new QSpinBox(GroupBoxLanguagename);
    ElSpinEditFontSize->setObjectName(QStringLiteral("ElSpinEditFontSize"));
    // The size is a byte of the typeface record.
    ElSpinEditFontSize->setRange(4, 255);
    ElSpinEditFontSize->setValue(10);

    auto *formats = new QGroupBox(this);
    PlainTextRadio = new QRadioButton(QStringLiteral("Plain text"), formats);
    PlainTextRadio->setObjectName(QStringLiteral("PlainTextRadio"));
    control_texts::SetHint(PlainTextRadio,
                           qvresourcestrings::_QVHintTreatTextFilesAsPlainTextAscii);
    HTMLRadio = new QRadioButton(QStringLiteral("HTML"), formats);
    HTMLRadio->setObjectName(QStringLiteral("HTMLRadio"));
    control_texts::SetHint(HTMLRadio, qvresourcestrings::_QVHintTextFilesAreHTMLFormatCommonOn);
    SGMLRadio = new QRadioButton(QStringLiteral("SGML or XML"), formats);
    SGMLRadio->setObjectName(QStringLiteral("SGMLRadio"));
    control_texts::SetHint(SGMLRadio, qvresourcestrings::_QVHintTextFilesAreSGMLOrXMLFormatted);
    // The button ids 0, 1 and 2 are the values the text format binding reads and writes in the
    // format byte: choosing HTML stores 1, and a stored 2 checks SGML or XML.
    formatGroup = new QButtonGroup(this);
    formatGroup->addButton(PlainTextRadio, 0);
    formatGroup->addButton(HTMLRadio, 1);
    formatGroup->addButton(SGMLRadio, 2);

    auto *markers = new QGroupBox(this);
    components_and_ControlsU::MarkAdvanced(markers);
    // The rows are in slot order. Row i becomes markerCombos[i], which MarkerCombo returns for
    // slot FirstTextMarkerSlot + i, and is labelled markerFields[i], so the lists must keep the
    // same order.
    const struct {
        QComboBox **combo;
        const char *name;
        const qvlocalizer::TResourceString &hint;
    } markerRows[] = {
        {&ElComboBoxStartOfSentence, "ElComboBoxStartOfSentence",
         qvresourcestrings::_QVHintEgSentenceStart},
        {&ElComboBoxEndOfSentence, "ElComboBoxEndOfSentence",
         qvresourcestrings::_QVHintTypeAutoForSentenceEnd},
        {&ElComboBoxStartOfPara, "ElComboBoxStartOfPara",
         qvresourcestrings::_QVHintEgParagraphStart},
        {&ElComboBoxEndOfPara, "ElComboBoxEndOfPara", qvresourcestrings::_QVHintEgParagraphEnd},
        {&ElComboBoxStartOfHeading, "ElComboBoxStartOfHeading",
         qvresourcestrings::_QVHintEgHeadingStart},
        {&ElComboBoxEndOfHeading, "ElComboBoxEndOfHeading", qvresourcestrings::_QVHintEgHeadingEnd},
        {&ElComboBoxStartOfSection, "ElComboBoxStartOfSection",
         qvresourcestrings::_QVHintEgSectionStart},
        {&ElComboBoxEndOfSection, "ElComboBoxEndOfSection", qvresourcestrings::_QVHintEgSectionEnd},
    };
    auto *markerLayout = new QFormLayout(markers);
    for (size_t i = 0; i < std::size(markerRows); ++i) {
        auto *combo = new QComboBox(markers);
        combo->setObjectName(QLatin1String(markerRows[i].name));
        // Editable, so a marker outside the listed defaults can be typed; ValidateSpecial and
        // StoreSpecial read currentText, not the selected item.
        combo->setEditable(true);
        control_texts::SetHint(combo, markerRows[i].hint);
        combo->setProperty("HelpContext", 1860);
        *markerRows[i].combo = combo;
        markerCombos[i] = combo;
        markerLayout->addRow(QLatin1String(markerFields[i]), combo);
    }

    auto *langLayout = new QGridLayout(GroupBoxLanguagename);
    langLayout->addWidget(ComboBoxUserLanguages, 0, 0);
    langLayout->addWidget(LabelLanguageSubType, 0, 1);
    langLayout->addWidget(ButtonChangeLanguage, 0, 2);
    langLayout->addWidget(new QLabel(QStringLiteral("characters within word:")), 1, 0);
    langLayout->addWidget(EditCharsWithinWord, 1, 1, 1, 2);
    langLayout->addWidget(CheckBoxMiddleCharsAtStart, 2, 0);
    langLayout->addWidget(ElCheckBoxMiddleCharsToEnd, 2, 1);
    langLayout->addWidget(CheckBoxHyphenbreaks, 3, 0);
    langLayout->addWidget(CheckBoxNumbersInTallyset, 3, 1);
    langLayout->addWidget(FontSampleLabel, 4, 0, 1, 2);
    langLayout->addWidget(ElSpinEditFontSize, 4, 2);
    langLayout->addWidget(FontListBox, 5, 0, 1, 3);
    auto *formatLayout = new QVBoxLayout(formats);
    formatLayout->addWidget(PlainTextRadio);
    formatLayout->addWidget(HTMLRadio);
    formatLayout->addWidget(SGMLRadio);
    auto *right = new QVBoxLayout;
    right->addWidget(formats);
    right->addWidget(markers);
    // Two columns of equal stretch: the language group on the left, the formats and markers on the
    // right.
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(GroupBoxLanguagename, 1);
    layout->addLayout(right, 1);

    // The fields the controls edit, with their ranges.
    settings_bindings::SettingsBindings &b = Bindings();
    // Each binding pairs a control with a getter and a setter lambda. Language details are read
    // from and written to the current language record, not chosenLanguage, which EffectChanges
    // applies separately.
    b.BindCheck(CheckBoxMiddleCharsAtStart, QStringLiteral("allow at start of word"),
                [] { return language().allow_extra_at_start != 0; },
                [](bool v) { language().allow_extra_at_start = v; });
    b.BindCheck(ElCheckBoxMiddleCharsToEnd, QStringLiteral("allow to end of word"),
                [] { return language().allow_extra_at_end != 0; },
                [](bool v) { language().allow_extra_at_end = v; });
    b.BindCheck(CheckBoxHyphenbreaks, QStringLiteral("hyphens separate words"),
                [] { return language().hyphen_breaks != 0; },
                [](bool v) { language().hyphen_breaks = v; });
    b.BindCheck(CheckBoxNumbersInTallyset, QStringLiteral("numbers in wordlist"),
                [] { return textSettings().numbers_included != 0; },
                [](bool v) { textSettings().numbers_included = v; });
    // The range 4 to 255 fits the byte the setter narrows the value to.
    b.BindInt(ElSpinEditFontSize, QStringLiteral("font size"), 4, 255,
              [] { return qint64(language().font.size); },
              [](qint64 v) { language().font.size = quint8(v); });
    b.BindIndex(formatGroup, QStringLiteral("text format"), [] { return int(formatByte()); },
                [](int v) { formatByte() = quint8(v); });

    connect(ButtonChangeLanguage, &QPushButton::clicked, this,
            &TFormLanguageAndTextSettings::ButtonChangeLanguageClick);
    // activated fires on user choices only, so the selection FillComboboxUserLanguages makes does
    // not set chosenLanguage.
    connect(ComboBoxUserLanguages, &QComboBox::activated, this,
            &TFormLanguageAndTextSettings::ComboBoxUserLanguagesChange);
    // A click and a row change both reach FontListBoxClick. The page sets rows itself with the
    // list's signals blocked, so only the user's moves update the sample.
    connect(FontListBox, &QListWidget::itemClicked, this,
            &TFormLanguageAndTextSettings::FontListBoxClick);
    connect(FontListBox, &QListWidget::currentRowChanged, this,
            &TFormLanguageAndTextSettings::FontListBoxClick);
    // valueChanged also fires on setValue, which is why ElSpinEditFontSizeChange checks created.
    connect(ElSpinEditFontSize, &QSpinBox::valueChanged, this,
            &TFormLanguageAndTextSettings::ElSpinEditFontSizeChange);
    connect(formatGroup, &QButtonGroup::idClicked, this,
            &TFormLanguageAndTextSettings::RadioTextFormatClick);
    FormCreate();
}

TFormLanguageAndTextSettings::~TFormLanguageAndTextSettings()
{
    FormLanguageAndTextSettings = nullptr;
}

// Finishes setup with created false, so the typeface-list and size handlers ignore changes made by
// DefaultSettings and the style calls, then sets it true.
void TFormLanguageAndTextSettings::FormCreate()
{
    created = false;
    // Languages are edited by the languages chooser: without it, greyed out.
    ButtonChangeLanguage->setEnabled(qvane_minimal::ToolInstalled(LanguagesChooserTool));
    components_and_ControlsU::ApplyInputSettings(this);
    // Each marker combo offers the distinct defaults of its slot.
    for (int slot = Wdef::FirstTextMarkerSlot; slot <= Wdef::LastTextMarkerSlot; ++slot) {
        QComboBox *combo = MarkerCombo(slot);
        for (int format = 0; format < Wdef::TextFormatCount; ++format) {
            const QString text = Wdef::text_format_defaults(slot, format);
            // Only non-empty defaults are added, and a text already in the combo is not added
            // twice. The exact, case-sensitive match keeps defaults differing only in case as
            // separate items.
            if (!text.isEmpty() && combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                combo->addItem(text);
        }
    }
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
    created = true;
}

// Marker slots run from FirstTextMarkerSlot to LastTextMarkerSlot; other slots give null. Example:
// slot FirstTextMarkerSlot + 3 gives markerCombos[3], the end of paragraph combo.
QComboBox *TFormLanguageAndTextSettings::MarkerCombo(int slot) const
{
    if (slot < Wdef::FirstTextMarkerSlot || slot > Wdef::LastTextMarkerSlot)
        return nullptr;
    return markerCombos[size_t(slot - Wdef::FirstTextMarkerSlot)];
}

// Clears chosenLanguage so the page shows the language in effect again. It refills the languages
// and markers with created false, then restores created's earlier value rather than setting it
// true.
void TFormLanguageAndTextSettings::LoadSpecial()
{
    const bool wasCreated = created;
    created = false;
    chosenLanguage.reset();
    FillComboboxUserLanguages();
    FormShow();
    created = wasCreated;
}

void TFormLanguageAndTextSettings::FormShow()
{
    for (int slot = Wdef::FirstTextMarkerSlot; slot <= Wdef::LastTextMarkerSlot; ++slot) {
        const Wdef::text_marker_rec &m = textSettings().markers[slot - Wdef::FirstTextMarkerSlot];
        // Only the first two slots, start and end of sentence, can be automatic. For them a set
        // automatic flag shows as the word auto; every other marker shows its stored text decoded
        // into readable form.
        const bool sentence = slot <= Wdef::FirstTextMarkerSlot + 1;
        MarkerCombo(slot)->setEditText(
            sentence && m.automatic
                ? QStringLiteral("auto")
                : Wdef::EncodedCRLFTABToReadableStr(fixed_text::Read(m.text, int(std::size(m.text)))));
    }
    UpdateLanguageInfoDisplay();
}

void TFormLanguageAndTextSettings::showCountry(quint32 lcid)
{
    LabelLanguageSubType->setText(qvplatform::CountryFromLCID(lcid));
}

// Reloads only when the host supplies a languagesChanged callback and that callback reports a
// change.
void TFormLanguageAndTextSettings::HostChanged()
{
    // Made before the window could say whether the choices changed.
    if (Host().languagesChanged && Host().languagesChanged())
        LoadSpecial();
}

// Lists the user's favourite languages, each item carrying its sort_as_in value as an LCID for
// showCountry. The choices are reread from the ini file when the host reports a change, when an
// earlier read failed, or when none are held.
void TFormLanguageAndTextSettings::FillComboboxUserLanguages()
{
    ComboBoxUserLanguages->clear();
    const bool refresh = Host().languagesChanged && Host().languagesChanged();
    if (refresh || !inifileU::favourites_read_ok || !inifileU::favourite_languages)
        inifileU::LoadLanguageChoices();
    favourite_lang_unit::TFavouriteLangs *favourites = inifileU::favourite_languages;
    if (inifileU::favourites_read_ok && favourites && favourites->Count() > 0) {
        // The host is told that favourites are being listed, if it gave a callback for it.
        if (Host().languagesShown)
            Host().languagesShown();
        for (int i = 0; i < favourites->Count(); ++i) {
            const Wdef::fixed_lang_details_rec32 rec = favourites->GetLangDetails(i);
            ComboBoxUserLanguages->addItem(
                fixed_text::Read(rec.language_name, int(std::size(rec.language_name))),
                quint32(rec.sort_as_in));
        }
        // The language in effect (none selected when it is no favourite).
        const Wdef::fixed_lang_details_rec32 &current = language();
        // The language in effect is found by name; item i matches favourite i because the combo is
        // filled in favourites order.
        const int i =
            favourites->IndexOf(fixed_text::Read(current.language_name, int(std::size(current.language_name))));
        if (i >= 0)
            SafeItemIndex::SetItemIndexSafely(ComboBoxUserLanguages, i);
        else
            ComboBoxUserLanguages->setCurrentIndex(-1);
    } else {
        // Without favourites the combo gets one item, the language VEDRIX5 reports, and selects
        // it.
        const Wdef::fixed_lang_details_rec32 rec = VEDRIX5::GetLangDetails();
        ComboBoxUserLanguages->addItem(
            fixed_text::Read(rec.language_name, int(std::size(rec.language_name))),
            quint32(rec.sort_as_in));
        ComboBoxUserLanguages->setCurrentIndex(0);
    }
    // The country label follows the language VEDRIX5 reports, whichever item ends up selected.
    showCountry(quint32(VEDRIX5::GetLangDetails().sort_as_in));
}

// A favourite picked here becomes chosenLanguage and is only shown until EffectChanges applies it.
// The single fallback item, used when no favourites were read, changes the country label but not
// chosenLanguage.
void TFormLanguageAndTextSettings::ComboBoxUserLanguagesChange()
{
    const int i = ComboBoxUserLanguages->currentIndex();
    if (i >= 0) {
        showCountry(ComboBoxUserLanguages->itemData(i).toUInt());
        favourite_lang_unit::TFavouriteLangs *favourites = inifileU::favourite_languages;
        if (inifileU::favourites_read_ok && favourites && i < favourites->Count())
            chosenLanguage = favourites->GetLangDetails(i);
    }
    UpdateLanguageInfoDisplay();
}

// Rebuilt with signals blocked, so clearing and refilling the list does not call FontListBoxClick
// and replace the sample.
void TFormLanguageAndTextSettings::fillFontList(quint32 lcid)
{
    const QStringList fonts = FontsForCharset(font_basicsU::CharsetByteFromLCID(lcid));
    FontListBox->blockSignals(true);
    FontListBox->clear();
    FontListBox->addItems(fonts);
    FontListBox->blockSignals(false);
}

// The label's text is the typeface name StoreSpecial saves, so setting the sample also sets what
// OK stores. The shown size is at least 8 points: a size of 5 displays at 8 while the spin box
// keeps 5.
void TFormLanguageAndTextSettings::setSampleFont(const QString &name, int size)
{
    FontSampleLabel->setText(name);
    QFont font(name);
    font.setPointSize(std::max(8, size));
    font.setBold(false);
    font.setItalic(false);
    FontSampleLabel->setFont(font);
}

void TFormLanguageAndTextSettings::UpdateLanguageInfoDisplay()
{
    // Shows a copy of the chosen favourite if there is one, else of the current language.
    const Wdef::fixed_lang_details_rec32 lang = chosenLanguage ? *chosenLanguage : language();
    showCountry(quint32(lang.sort_as_in));
    // The hyphen box takes the shown language's value, so picking a language resets an unsaved
    // tick.
    if (CheckBoxHyphenbreaks->isChecked() != (lang.hyphen_breaks != 0))
        CheckBoxHyphenbreaks->setChecked(lang.hyphen_breaks != 0);
    const QString name = fixed_text::Read(lang.language_name, int(std::size(lang.language_name)));
    if (GroupBoxLanguagename->title() != name)
        GroupBoxLanguagename->setTitle(name);

    const QString typeface = fixed_text::Read(lang.font.name, int(std::size(lang.font.name)));
    // created is cleared around the typeface updates so the setValue below does not trigger a
    // sample refresh in ElSpinEditFontSizeChange.
    const bool wasCreated = created;
    created = false;
    setSampleFont(typeface, lang.font.size);
    // A stored size below 4, such as 0, shows as 4, the spin box's minimum.
    ElSpinEditFontSize->setValue(std::max<int>(4, lang.font.size));
    fillFontList(quint32(lang.sort_as_in));
    // The stored typeface, else the usual fallbacks, else the desktop's
    // font, else the first one listed.
    const QString fallbacks[] = {typeface, QStringLiteral("Tahoma"), QStringLiteral("Arial"),
                                 QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    int row = -1;
    // Matching is case-insensitive, as MatchFixedString is without MatchCaseSensitive. Example: a
    // stored typeface absent for this charset but Tahoma present selects Tahoma's row, while the
    // sample label still names the stored typeface until a row is clicked.
    for (const QString &f : fallbacks) {
        const auto found = FontListBox->findItems(f, Qt::MatchFixedString);
        if (!found.isEmpty()) {
            row = FontListBox->row(found.first());
            break;
        }
    }
    if (row < 0 && FontListBox->count() > 0)
        row = 0;
    // Selected with signals blocked, so the sample label keeps the stored typeface.
    FontListBox->blockSignals(true);
    FontListBox->setCurrentRow(row);
    FontListBox->blockSignals(false);
    created = wasCreated;

    EditCharsWithinWord->setText(My_string_functions::QVFormattedWorkStringToReadableString(
        Wdef::TenWidecharToString(lang.extra_symbols), u' '));
    CheckBoxMiddleCharsAtStart->setChecked(lang.allow_extra_at_start != 0);
    ElCheckBoxMiddleCharsToEnd->setChecked(lang.allow_extra_at_end != 0);
}

// Only after creation and with a current row: the picked name and the spin box size become the
// sample, and so the typeface OK stores.
void TFormLanguageAndTextSettings::FontListBoxClick()
{
    if (!created || !FontListBox->currentItem())
        return;
    const QString name = FontListBox->currentItem()->text();
    setSampleFont(name, ElSpinEditFontSize->value());
}

// Re-renders the sample with the name already shown and the new size.
void TFormLanguageAndTextSettings::ElSpinEditFontSizeChange()
{
    if (!created)
        return;
    setSampleFont(FontSampleLabel->text(), ElSpinEditFontSize->value());
}

// Sets each marker combo to the chosen format's default. A slot without a default is emptied; one
// with a default selects it, since FormCreate added every non-empty default. The format byte
// itself changes through its binding.
void TFormLanguageAndTextSettings::RadioTextFormatClick(int format)
{
    for (int slot = Wdef::FirstTextMarkerSlot; slot <= Wdef::LastTextMarkerSlot; ++slot) {
        QComboBox *combo = MarkerCombo(slot);
        const QString text = Wdef::text_format_defaults(slot, format);
        if (text.isEmpty()) {
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        } else if (const int i = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
                   i >= 0) {
            combo->setCurrentIndex(i);
        }
    }
}

void TFormLanguageAndTextSettings::ButtonChangeLanguageClick()
{
    // Reachable only when FormCreate found the tool installed; otherwise the button is disabled.
    qvane_minimal::LaunchTool(LanguagesChooserTool, QString(), true);
}

// Fails on the first field that is too long and focuses it. The characters within word, in
// work-string form, must fit WordCharsCapacity. Each marker, once encoded, must fit MarkerCapacity
// UTF-16 units; the word auto takes 4.
bool TFormLanguageAndTextSettings::ValidateSpecial(QString &error)
{
    const QString chars =
        My_string_functions::QVFormattedReadableStringToWorkString(EditCharsWithinWord->text());
    if (chars.size() > Wdef::WordCharsCapacity) {
        error = qvlocalizer::Text(qvresourcestrings::_QVAtMostNCharacters)
                    .arg(QStringLiteral("characters within word"), QString::number(Wdef::WordCharsCapacity));
        EditCharsWithinWord->setFocus();
        return false;
    }
    for (int slot = Wdef::FirstTextMarkerSlot; slot <= Wdef::LastTextMarkerSlot; ++slot) {
        QComboBox *combo = MarkerCombo(slot);
        if (Wdef::EncodedCRLFTAB(combo->currentText()).size() > MarkerCapacity) {
            error = settings_bindings::TooLongError(
                QLatin1String(markerFields[slot - Wdef::FirstTextMarkerSlot]) +
                    QStringLiteral(" marker"),
                MarkerCapacity);
            combo->setFocus();
            return false;
        }
    }
    return true;
}

void TFormLanguageAndTextSettings::EffectChanges()
{
    // The language chosen goes first; the page's edits of its details then
    // go over it.
    if (chosenLanguage)
        qvane_minimal::SetSharedLangDetails(*chosenLanguage);
    // chosenLanguage is not reset here; LoadSpecial resets it.
    SettingsPage::EffectChanges();
}

// Writes what the bindings do not cover into the current language and text settings, then pushes
// the typeface out to the windows.
void TFormLanguageAndTextSettings::StoreSpecial()
{
    Wdef::fixed_lang_details_rec32 &lang = language();
    // The typeface comes from the sample label, set by the last list click or load, not from the
    // list's selected row.
    Wdef::SetARecFontname(lang.font, FontSampleLabel->text());
    // Markers after the two sentence slots are always stored as not automatic.
    for (int slot = Wdef::FirstTextMarkerSlot + 2; slot <= Wdef::LastTextMarkerSlot; ++slot)
        qvane_minimal::SetTextMarker(false, slot, MarkerCombo(slot)->currentText());
    for (int slot = Wdef::FirstTextMarkerSlot; slot <= Wdef::FirstTextMarkerSlot + 1; ++slot) {
        const QString text = MarkerCombo(slot)->currentText();
        // A sentence marker is automatic when its trimmed text is auto in any case, so " Auto "
        // sets the flag.
        qvane_minimal::SetTextMarker(text.trimmed().toLower() == QStringLiteral("auto"), slot, text);
    }
    const QString chars =
        My_string_functions::QVFormattedReadableStringToWorkString(EditCharsWithinWord->text());
    Wdef::StringToTenWidechar(chars, lang.extra_symbols, lang.extra_symbols_end);
    // The typeface and the accents of the language in effect reach the
    // windows.
    minimal_form_stuff::ForceAllFonts(lang.font);
    // The accent display is refreshed only when the main form exists.
    if (ShellMainNewest::FormMain)
        ShellMainNewest::FormMain->UpdateAccentDisplay();
}

}  // namespace LanguageAndText_settingsU

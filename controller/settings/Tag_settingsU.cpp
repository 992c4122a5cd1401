/*
 * Builds the Tags settings page and ties its fields to the shared text settings. The page also
 * holds up to three tag lists (mark-up to include, mark-up to exclude, entities to translate),
 * each read from a user file into a swap list that is saved to its temp file before the page keeps
 * it. LoadClick works as a toggle: when a list is held it drops it, otherwise it reads the file
 * named in that list's edit. A custom set can fill the edits, the ignore and header strings and
 * the text markers at once, and choosing one reloads all three lists. The set comes from
 * custom_tag_settings.txt in the user folder, or from the built-in sets when that file gives none.
 * The file-level silent flag is shared by the constructor, the set choice and LoadClick, and it
 * keeps list dialogs from opening during bulk loads.
 */
#include "Tag_settingsU.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "Selbetw.h"
#include "SelectMediaTagsU.h"
#include "Selwithn.h"
#include "VEDRIX5.h"
#include "Wingenok.h"
#include "Wmessage.h"
#include "characters_tab.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "dialog_stuff.h"
#include "file_editing.h"
#include "inifileU.h"
#include "list_loading.h"
#include "myTagSwapLists.h"
#include "qvane_minimal.h"
#include "qvcodepages.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"
#include "settings_dialog_parts.h"
#include "settings_name_edits.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Tag_settingsU {

using namespace qvresourcestrings;
using qvlocalizer::Text;
using namespace myTagSwapLists;
using settings_controls::NewButton;
using settings_name_edits::TElFileNameEdit;

// The constructor sets this and the destructor clears it only while it still points to that page,
// so destroying an older page never unhooks a newer one.
TFormTagSettings *FormTagSettings = nullptr;
// Replaced whole on each fillCustomSettings. Combo item i shows the label of entry i, so the index
// that ComboBoxCustomTagSettingsChange receives indexes straight into this list.
QList<TCustomTag> TCustomTagArray;

namespace {

// On while the page loads lists without showing them.
bool silent = false;

// Resolved against the user read-write folder both when the combo is filled and when its Edit
// button opens the file, so both always use the same file.
const QString customSettingsFile = QStringLiteral("custom_tag_settings.txt");
// Sets are looked up as elements named "0" to "20"; a set with a higher number is never read.
constexpr int MaxCustomSets = 21;

// Paths built from a custom set, and the folder the editors open in, are all taken from this one
// folder.
QString userFolder() { return VEDRIX5::GetUserReadWriteDir(); }

// The first <name> ... </name> of text: its trimmed inner text.
bool findElement(const QString &text, const QString &name, QString &value)
{
    bool found = false;
    // The helper reports through an out-parameter; wrapping it lets callers test and read in a
    // single condition.
    characters_tab::ExtractTrimmedTagContents(name, text, found, value);
    return found;
}

}  // namespace

const std::array<const char *, tct_count> &CustomTagElementNames()
{
    // Indexed by TCustomtagtype, so the order must match the enum exactly: ParseCustomTagSettings
    // gets each element name by its enum value. The array is built once, on the first call.
    static const std::array<const char *, tct_count> names = {
        "label", "default", "entity_file", "tag_file", "tags_exclude_file", "ignore_string",
        "header_string", "sentence_begin", "sentence_end", "paragraph_begin", "paragraph_end",
        "heading_begin", "heading_end", "section_begin", "section_end", "lemma_file",
        "matchlist_file", "stoplist_file"};
    return names;
}

// Each numbered element is cut out first, and the per-kind elements are then searched only inside
// it. For example, "<0><x/></0><1><label>A</label><default/></1>" yields one set labelled "A" with
// defaultIndex 0. That index is a position in the returned list, not the file number.
QList<TCustomTag> ParseCustomTagSettings(const QString &text, int &defaultIndex)
{
    QList<TCustomTag> sets;
    defaultIndex = -1;
    for (int n = 0; n < MaxCustomSets; ++n) {
        QString setText;
        // Text without the word "label" anywhere is dropped at once; the element test below
        // decides for the rest.
        if (!findElement(text, QString::number(n), setText) || !setText.contains(QStringLiteral("label")))
            continue;
        TCustomTag set;
        QString label;
        if (!findElement(setText, QStringLiteral("label"), label))
            continue;  // no label element: the set is ignored whole
        set[tct_prompt] = label;
        QString value;
        // The loop starts after tct_default, so that slot stays empty for parsed sets. Any kind
        // whose element is absent also keeps an empty string.
        for (int kind = tct_translate_file; kind < tct_count; ++kind)
            if (findElement(setText, QLatin1String(CustomTagElementNames()[size_t(kind)]), value))
                set[size_t(kind)] = value;
        sets << set;
        // A later set with a default element overrides an earlier one, so the last such set wins.
        if (findElement(setText, QStringLiteral("default"), value))
            defaultIndex = int(sets.size()) - 1;
    }
    return sets;
}

// All three sets share default "false", the entity file sgmltrns.tag, the ignore string <*> and
// the paragraph end </p>. Paragraph begin, the exclude file and the lemma, match-list and
// stop-list files stay empty.
QList<TCustomTag> BuiltInCustomTagSets()
{
    const auto make = [](const char *label, const char *tagFile, const char *header, const char *sentenceBegin,
                         const char *sentenceEnd, const char *headingBegin, const char *headingEnd,
                         const char *sectionBegin, const char *sectionEnd) {
        TCustomTag set;
        set[tct_prompt] = QLatin1String(label);
        set[tct_default] = QStringLiteral("false");
        set[tct_translate_file] = QStringLiteral("sgmltrns.tag");
        set[tct_tag_file] = QLatin1String(tagFile);
        set[tct_ignore_string] = QStringLiteral("<*>");
        set[tct_header_string] = QLatin1String(header);
        set[tct_sentence_begin] = QLatin1String(sentenceBegin);
        set[tct_sentence_end] = QLatin1String(sentenceEnd);
        set[tct_paragraph_end] = QStringLiteral("</p>");
        set[tct_heading_begin] = QLatin1String(headingBegin);
        set[tct_heading_end] = QLatin1String(headingEnd);
        set[tct_section_begin] = QLatin1String(sectionBegin);
        set[tct_section_end] = QLatin1String(sectionEnd);
        return set;
    };
    // The HTML set's sentence end "auto" is passed on as the automatic flag when a set is applied
    // to the text markers.
    return {make("HTML files from Internet", "HTML.tag", "</HEAD>", "", "auto", "<h#>", "</h#>", "", ""),
            make("British National Corpus (first edition)", "BNC.tag", "</header>", "<s *>", "</s>", "", "",
                 "<div# *>", "</div>"),
            make("British National Corpus World Edition", "BNC World.tag", "</teiHeader>", "<s *>", "</s>", "",
                 "", "<div# *>", "</div>")};
}

// Both parts are cleaned before the prefix test. Example: folder "/u/x" with "a.tag" gives
// "/u/x/a.tag", while "../b.tag" cleans to "/u/b.tag" and gives empty. A name of "." gives "/u/x",
// which lacks the trailing slash and so also gives empty.
QString FileInUserFolder(const QString &folder, const QString &name)
{
    if (name.trimmed().isEmpty() || folder.isEmpty())
        return {};
    const QString base = QDir::cleanPath(folder);
    const QString joined = QDir::cleanPath(base + u'/' + name);
    return joined.startsWith(base + u'/') ? joined : QString();
}

// Builds the groups from top to bottom, then binds the fields and applies the input settings and
// defaults. Only after that does it load the lists marked for automatic loading, so LoadClick
// reads whatever file names the edits hold at that point.
TFormTagSettings::TFormTagSettings(QWidget *parent) : SettingsPage(parent)
{
    FormTagSettings = this;
    setObjectName(QStringLiteral("FormTagSettings"));
    setProperty("HelpContext", HelpContextTags);
    auto *layout = new QVBoxLayout(this);

    auto *ignore = new QGroupBox(QStringLiteral("Mark-up to ignore"), this);
    ignore->setObjectName(QStringLiteral("GroupBoxTagsIgnore"));
    auto *ignoreLayout = new QHBoxLayout(ignore);
    TagsIgnoreUnicodeEdit = new QLineEdit(ignore);
    TagsIgnoreUnicodeEdit->setObjectName(QStringLiteral("TagsIgnoreUnicodeEdit"));
    control_texts::SetHint(TagsIgnoreUnicodeEdit, qvresourcestrings::_QVHintEgTagPatterns);
    ElSpinEditTagSpan = new QSpinBox(ignore);
    ElSpinEditTagSpan->setObjectName(QStringLiteral("ElSpinEditTagSpan"));
    // Matches the bounds given to BindInt below, so the spin box cannot show a value the binding
    // would refuse.
    ElSpinEditTagSpan->setRange(10, 10000);
    ElSpinEditTagSpan->setSingleStep(10);
    ElSpinEditTagSpan->setValue(200);
    control_texts::SetHint(ElSpinEditTagSpan, qvresourcestrings::_QVHintHowFarToSearch);
    ignoreLayout->addWidget(TagsIgnoreUnicodeEdit);
    ignoreLayout->addWidget(new QLabel(QStringLiteral("search span: "), ignore));
    ignoreLayout->addWidget(ElSpinEditTagSpan);
    layout->addWidget(ignore);

    // The three tag-file groups: edit, Load, Edit.
    const struct {
        const char *caption, *group, *edit, *load, *editButton;
        int help;
    } files[] = {
        {"mark-up to INclude", "ElGroupBoxTagInclude", "ElFileNameEditTagInclude", "ButtonTagFileLoad",
         "ButtonTagFileEdit", 1820},
        {"mark-up to EXclude", "ElGroupBoxTagExclude", "ElFileNameEditTagExclude",
         "ElPopupButtonTagFileExcludeLoad", "ElPopupButtonTagFileExcludeEdit", 1820},
        {"Entity File (entities to be translated)", "GroupBoxEntityFile", "ElFilenameEditTagTranslate",
         "ButtonTagTranslateLoad", "ButtonTagTranslateEdit", 1850},
    };
    std::array<TElFileNameEdit *, 3> edits{};
    std::array<QPushButton *, 3> loads{}, editButtons{};
    for (int kind = 0; kind < 3; ++kind) {
        auto *group = new QGroupBox(QLatin1String(files[kind].caption), this);
        group->setObjectName(QLatin1String(files[kind].group));
        group->setProperty("HelpContext", files[kind].help);
        components_and_ControlsU::MarkAdvanced(group);
        auto *row = new QHBoxLayout(group);
        edits[size_t(kind)] = new TElFileNameEdit(group);
        edits[size_t(kind)]->setObjectName(QLatin1String(files[kind].edit));
        // Created with the page as parent, then moved into the group by the row layout when added.
        loads[size_t(kind)] = NewButton(this, files[kind].load, Text(_QVLoadCaption),
                                        &qvresourcestrings::_QVHintPressToLoadOrClear);
        editButtons[size_t(kind)] = NewButton(this, files[kind].editButton, QStringLiteral("Edit"),
                                              &qvresourcestrings::_QVHintPressToEdit);
        row->addWidget(edits[size_t(kind)]);
        row->addWidget(loads[size_t(kind)]);
        row->addWidget(editButtons[size_t(kind)]);
        layout->addWidget(group);
        // kind is captured by value, so each button acts on its own list.
        connect(loads[size_t(kind)], &QPushButton::clicked, this, [this, kind] { LoadClick(kind); });
        connect(editButtons[size_t(kind)], &QPushButton::clicked, this, [this, kind] { EditClick(kind); });
    }
    // edit() and loadButton() read these fields back, so each must hold the widget of the matching
    // kind.
    ElFileNameEditTagInclude = edits[tlInclude];
    ElFileNameEditTagExclude = edits[tlExclude];
    ElFilenameEditTagTranslate = edits[tlTranslate];
    ButtonTagFileLoad = loads[tlInclude];
    ElPopupButtonTagFileExcludeLoad = loads[tlExclude];
    ButtonTagTranslateLoad = loads[tlTranslate];
    ButtonTagFileEdit = editButtons[tlInclude];
    ElPopupButtonTagFileExcludeEdit = editButtons[tlExclude];
    ButtonTagTranslateEdit = editButtons[tlTranslate];

    auto *texts = new QGroupBox(QStringLiteral("Text Files && Mark-up"), this);
    texts->setObjectName(QStringLiteral("GroupBoxTextFilesAndMarkup"));
    auto *textsLayout = new QGridLayout(texts);
    DocHeaderEndsUnicodeEdit = new QLineEdit(texts);
    DocHeaderEndsUnicodeEdit->setObjectName(QStringLiteral("DocHeaderEndsUnicodeEdit"));
    control_texts::SetHint(DocHeaderEndsUnicodeEdit,
                           qvresourcestrings::_QVHintThisOnesNotCaseSensitive);
    ButtonSelectBetween =
        NewButton(this, "ButtonSelectBetween", QStringLiteral("Only if Containing"),
                  &qvresourcestrings::_QVHintSelectOnlyFilesContainingCertainTags);
    ButtonSelectWithin = NewButton(this, "ButtonSelectWithin", QStringLiteral("Only Part of File"),
                                   &qvresourcestrings::_QVHintSelectWithinFilesOnlyCertainSections);
    ButtonMediaTags = NewButton(this, "ButtonMediaTags", QStringLiteral("Media tags"),
                                &qvresourcestrings::_QVHintSetYourTagsForPlayingMultimediaFiles);
    textsLayout->addWidget(new QLabel(QStringLiteral("Document header ends:"), texts), 0, 0);
    textsLayout->addWidget(DocHeaderEndsUnicodeEdit, 0, 1);
    textsLayout->addWidget(ButtonSelectBetween, 1, 0);
    textsLayout->addWidget(ButtonSelectWithin, 1, 1);
    textsLayout->addWidget(ButtonMediaTags, 1, 2);
    layout->addWidget(texts);

    auto *custom = new QGroupBox(QStringLiteral("Custom settings"), this);
    custom->setObjectName(QStringLiteral("ElGroupBoxCustomSettings"));
    components_and_ControlsU::MarkAdvanced(custom);
    auto *customLayout = new QHBoxLayout(custom);
    ComboBoxCustomTagSettings = new QComboBox(custom);
    ComboBoxCustomTagSettings->setObjectName(QStringLiteral("ComboBoxCustomTagSettings"));
    ElPopupButtonCustomTags = NewButton(this, "ElPopupButtonCustomTags", QStringLiteral("Edit"),
                                        &qvresourcestrings::_QVHintPressToEdit);
    // Stretch factor 1 lets the combo take the spare width while the button keeps its size.
    customLayout->addWidget(ComboBoxCustomTagSettings, 1);
    customLayout->addWidget(ElPopupButtonCustomTags);
    layout->addWidget(custom);
    layout->addStretch();

    connect(ButtonSelectWithin, &QPushButton::clicked, this, &TFormTagSettings::ButtonSelectWithinClick);
    connect(ButtonSelectBetween, &QPushButton::clicked, this, &TFormTagSettings::ButtonSelectBetweenClick);
    connect(ButtonMediaTags, &QPushButton::clicked, this, &TFormTagSettings::ButtonMediaTagsClick);
    // activated is emitted only for a user's choice, not for setCurrentIndex. Selecting the
    // default set in selectDefaultCustomSet therefore loads no lists.
    connect(ComboBoxCustomTagSettings, &QComboBox::activated, this,
            &TFormTagSettings::ComboBoxCustomTagSettingsChange);
    // Edits to the file show in the combo only at the next fillCustomSettings, which LoadSpecial
    // calls.
    connect(ElPopupButtonCustomTags, &QPushButton::clicked, this, [this] {
        file_editing::EditInNotepad(this, QDir(userFolder()).filePath(customSettingsFile), userFolder());
    });

    auto &b = Bindings();
    b.BindInt(ElSpinEditTagSpan, QStringLiteral("search span"), 10, 10000,
              [] { return qint64(VEDRIX5::GetIgnoreTagsSpan()); },
              [](qint64 v) { VEDRIX5::SetIgnoreTagsSpan(qint32(v)); });
    // An empty header string also turns header processing off, so the two settings never disagree.
    b.BindText(DocHeaderEndsUnicodeEdit, QStringLiteral("Document header ends"), 255,
               [] { return VEDRIX5::GetEndOfTextHeader(); },
               [](const QString &v) {
                   VEDRIX5::SetEndOfTextHeader(v);
                   VEDRIX5::SetEndOfTextHeaderProcessing(!v.isEmpty());
               });
    // The stored text is trimmed first; text of only spaces clears the patterns and turns ignoring
    // off.
    b.BindText(TagsIgnoreUnicodeEdit, QStringLiteral("Mark-up to ignore"), Wdef::IgnoreTagUnits,
               [] { return Wdef::IgnoreTag_TypeToString(*VEDRIX5::GetTextSettings()); },
               [](const QString &v) {
                   Wdef::text_settings_rec32 *settings = VEDRIX5::GetTextSettings();
                   Wdef::StringToIgnoreTag_Type(v.trimmed(), *settings);
                   settings->ignore_tags_activated = !v.trimmed().isEmpty();
               });

    dialog_stuff::SetFileEditInitialDirs(this);
    Logging_utilities::LogIfKeeping(QStringLiteral("Initial Directory for Tags = ") + userFolder());
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    // The lists marked for automatic loading are held by the page from the
    // start (loaded, never toggled: a list already loaded stays).
    silent = true;
    // Indexed by kind, so the initialiser follows tlInclude, tlExclude, tlTranslate even though
    // the loop visits exclude first. The TagList check matters because LoadClick on a held list
    // would clear it.
    const bool autoload[] = {inifileU::autoload_tag_file, inifileU::autoload_tags_to_exclude,
                             inifileU::autoload_tags_to_translate};
    for (const int kind : {int(tlExclude), int(tlInclude), int(tlTranslate)})
        if (autoload[kind] && !TagList(kind))
            LoadClick(kind);
    silent = false;
    components_and_ControlsU::ApplyFormStyles(this);
}

TFormTagSettings::~TFormTagSettings()
{
    if (FormTagSettings == this)
        FormTagSettings = nullptr;
}

// Any kind other than tlInclude or tlExclude yields the translate edit.
TElFileNameEdit *TFormTagSettings::edit(int kind) const
{
    return kind == tlInclude ? ElFileNameEditTagInclude : kind == tlExclude ? ElFileNameEditTagExclude
                                                                            : ElFilenameEditTagTranslate;
}

QPushButton *TFormTagSettings::loadButton(int kind) const
{
    return kind == tlInclude ? ButtonTagFileLoad : kind == tlExclude ? ElPopupButtonTagFileExcludeLoad
                                                                     : ButtonTagTranslateLoad;
}

// The default index is reset before the fill, so a missing or refused file leaves no stale
// default. The edits are set before selectDefaultCustomSet because its fallback matches the
// include edit's file name.
void TFormTagSettings::LoadSpecial()
{
    default_comboTagSettings_index = -1;
    fillCustomSettings();
    ElFilenameEditTagTranslate->setText(inifileU::tags_to_translate_file_name);
    ElFileNameEditTagInclude->setText(inifileU::tag_file_name);
    ElFileNameEditTagExclude->setText(inifileU::tags_to_exclude_file_name);
    selectDefaultCustomSet();
    ColourSelectionButtons();
}

// names is indexed by kind in TTagListKind order. A name is stored only if its file exists, so a
// blank or mistyped entry keeps the earlier name.
void TFormTagSettings::StoreSpecial()
{
    QString *names[] = {&inifileU::tag_file_name, &inifileU::tags_to_exclude_file_name,
                        &inifileU::tags_to_translate_file_name};
    for (const int kind : {int(tlExclude), int(tlInclude), int(tlTranslate)})
        if (File_utils::DriveAndFileExist(edit(kind)->text()))
            *names[kind] = edit(kind)->text();
}

// The static flag is shared by every kind and every page instance. While one load runs, no other
// LoadClick can start, including the calls made by ComboBoxCustomTagSettingsChange.
void TFormTagSettings::LoadClick(int kind)
{
    // Loading yields to the event loop: a second press meanwhile is turned away.
    static Mykpsmall::TReentryFlag busy;
    Mykpsmall::TReentryGuard guard(busy);
    if (!guard.entered())
        return;
    const auto setModified = [kind] {
        (kind == tlInclude ? VEDRIX5::SetTagModified : kind == tlExclude ? VEDRIX5::SetTagsExcludeModified
                                                                         : VEDRIX5::SetTagTranslateModified)(true);
    };
    const auto setWanted = [kind](bool wanted) {
        (kind == tlInclude ? VEDRIX5::SetTagsWanted : kind == tlExclude ? VEDRIX5::SetTagsExcludeWanted
                                                                        : VEDRIX5::SetTagsTranslateWanted)(wanted);
    };
    QPushButton *button = loadButton(kind);
    // Held list: mark the list modified, turn the button back to Load, drop the list and mark it
    // unwanted. This path returns before the yield.
    if (fLists[size_t(kind)]) {
        setModified();
        list_loading::OfferLoad(button);
        fLists[size_t(kind)].reset();
        setWanted(false);
        return;
    }
    const QString file = edit(kind)->text();
    if (File_utils::DriveAndFileExist(file)) {
        const Wdef::fixed_lang_details_rec32 &language = VEDRIX5::GetTextSettings()->current_language;
        // The current language's sort setting and code page are handed to whichever list type is
        // built.
        const quint32 lcid = quint32(language.sort_as_in);
        const quint16 codepage = language.windows_codepage;
        std::unique_ptr<TBaseSwapList> list;
        if (kind == tlInclude)
            list = std::make_unique<TTagsToKeepList>(My_types_mini::tt_controller, lcid, codepage);
        else if (kind == tlExclude)
            list = std::make_unique<TTagsToDeleteList>(My_types_mini::tt_controller, lcid, codepage);
        else
            list = std::make_unique<TTagsToTranslateList>(My_types_mini::tt_controller, lcid, codepage);
        // Read into a list of its own: a failure leaves the list in use and
        // the tools' exchange file as they were.
        if (!list->ReadFromUserSpecifiedFile(file)) {
            Qvane_error_dlgs::FailedToRead(file);
            return;
        }
        // On either failure the new list is destroyed on return; nothing is marked modified and no
        // file name is stored.
        if (!list->SavedToTempfile()) {
            Qvane_error_dlgs::FailedToSave(list->TempFilename());
            return;
        }
        setModified();
        // The name is recorded at once, not left to StoreSpecial, so a list loaded here keeps its
        // file name even if the page is never stored.
        QString *names[] = {&inifileU::tag_file_name, &inifileU::tags_to_exclude_file_name,
                            &inifileU::tags_to_translate_file_name};
        *names[kind] = file;
        fLists[size_t(kind)] = std::move(list);
        // Silent loads (autoload and custom sets) skip the dialog that shows the list.
        if (!silent)
            showList(kind);
        // An empty file still gives a held list, but the tools are told it is not wanted.
        setWanted(fLists[size_t(kind)]->Count() > 0);
        list_loading::OfferClear(button, fLists[size_t(kind)]->Count());
    }
    Mykpsmall::MyYieldProcess();
}

// Shows at most 1001 rows for the include list and 201 for the others, followed by "..." when more
// exist; for example, 250 exclude tags give 201 rows and "...". The casts rely on the list type
// LoadClick created for each kind, and callers must call this only while a list is held.
void TFormTagSettings::showList(int kind)
{
    const TBaseSwapList *list = TagList(kind);
    Wmessage::EnsureMessageDialogue();
    Wmessage::TWMessageDialogue *dialogue = Wmessage::WMessageDialogue;
    const int count = list->Count();
    dialogue->SetParams(
        HelpContextTagList, true,
        kind == tlTranslate ? Wingenok::CountText(_QV1TagToTranslateFound, _QVNTagsToTranslateFound, count)
                            : Wingenok::CountText(_QV1TagFileEntryFound, _QVNTagFileEntriesFound, count),
        kind == tlTranslate);
    const int shown = kind == tlInclude ? 1001 : 201;
    for (int i = 0; i < std::min(count, shown); ++i) {
        if (kind == tlTranslate) {
            const TTranslateTagRec rec = static_cast<const TTagsToTranslateList *>(list)->GetTagRec(i);
            // Translate rows read as "long form = c", where c is the short form's single
            // character.
            dialogue->AddToListbox(rec.long_form + QStringLiteral(" = ") + QChar(rec.short_form), -1, -1);
            continue;
        }
        const auto *tags = static_cast<const TTagsToKeepList *>(list);
        const TStoredTagRec rec = tags->GetTagRec(i);
        if (kind == tlExclude) {
            dialogue->AddToListbox(rec.tag, -1, -1);
            continue;
        }
        QString line = u'"' + rec.tag + QStringLiteral("\"\t") + rec.description + u' ';
        if (rec.tag_type == on_tag)
            line += QStringLiteral("(on");
        else if (rec.tag_type == off_tag)
            line += QStringLiteral("(off");
        // partner is an index into the same list, so its tag is fetched from there; a negative
        // value means no partner.
        if (rec.partner >= 0)
            line += (rec.tag_type == on_tag ? QStringLiteral("; off = ") : QStringLiteral("; on = ")) +
                    tags->GetTagRec(rec.partner).tag + u')';
        // Media tags pass -2 as the foreground; rows of the other kinds pass -1 for both colours.
        dialogue->AddToListbox(line, rec.isMediaTag ? -2 : rec.foreground_colour, rec.background_colour);
    }
    if (count > shown)
        dialogue->AddToListbox(QStringLiteral("..."), -1, -1);
    // A flag of its own, separate from the one in LoadClick, keeps a second list dialog from
    // opening while one is shown.
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(dialogue, busy);
}

void TFormTagSettings::EditClick(int kind)
{
    file_editing::EditInNotepad(this, edit(kind)->text(), userFolder());
}

// A missing file is silent and a refused file is reported. The static name remembers the last file
// and reason reported, so the same fault is reported only once per run. When no set is read
// (missing, refused, or no valid numbered element), the built-in sets are offered. The index is
// left at -1 so no set looks chosen until selectDefaultCustomSet runs.
void TFormTagSettings::fillCustomSettings()
{
    ComboBoxCustomTagSettings->clear();
    TCustomTagArray.clear();
    QByteArray bytes;
    QString why;
    const QString file = QDir(userFolder()).filePath(customSettingsFile);
    switch (File_utils::ReadFileBytes(file, File_utils::SettingsFileMaxBytes, bytes, &why)) {
    case File_utils::TReadOutcome::Read: {
        int defaultIndex = -1;
        TCustomTagArray = ParseCustomTagSettings(qvcodepages::DecodeText(bytes), defaultIndex);
        default_comboTagSettings_index = defaultIndex;
        break;
    }
    case File_utils::TReadOutcome::Missing: break;
    case File_utils::TReadOutcome::Refused: {
        // The page is loaded again each time the window opens: the same
        // fault is named once.
        static QString named;
        if (named != file + why) {
            named = file + why;
            Qvane_error_dlgs::CannotUseFile(file, why, Text(_QVBuiltInTagSetsOffered));
        }
        break;
    }
    }
    if (TCustomTagArray.isEmpty()) {
        TCustomTagArray = BuiltInCustomTagSets();
        default_comboTagSettings_index = -1;  // only a set read from the file can be the default
    }
    for (const TCustomTag &set : TCustomTagArray)
        ComboBoxCustomTagSettings->addItem(set[tct_prompt]);
    ComboBoxCustomTagSettings->setCurrentIndex(-1);
}

// A valid default from the file wins. Otherwise the include file's name is matched
// case-insensitively against each set's tag file, and the last match is selected. For example,
// ".../BNC.tag" becomes "bnc.tag" and selects the built-in set at index 1. With no match, the
// combo keeps the -1 set by the fill.
void TFormTagSettings::selectDefaultCustomSet()
{
    if (default_comboTagSettings_index >= 0 && default_comboTagSettings_index < ComboBoxCustomTagSettings->count()) {
        ComboBoxCustomTagSettings->setCurrentIndex(default_comboTagSettings_index);
        return;
    }
    const QString include = QFileInfo(ElFileNameEditTagInclude->text()).fileName().toLower();
    for (int i = 0; i < TCustomTagArray.size(); ++i)
        if (!include.isEmpty() && TCustomTagArray[i][tct_tag_file].toLower() == include)
            ComboBoxCustomTagSettings->setCurrentIndex(i);
}

// Held lists are cleared first because LoadClick toggles: without this step a held list would be
// dropped instead of reloaded from the new set's file.
void TFormTagSettings::ComboBoxCustomTagSettingsChange(int index)
{
    if (index < 0 || index >= TCustomTagArray.size())
        return;
    const TCustomTag set = TCustomTagArray[index];
    for (int kind = 0; kind < 3; ++kind)
        if (fLists[size_t(kind)])
            LoadClick(kind);  // clears it
    const QString folder = userFolder();
    // A file name that would leave the user folder becomes an empty edit.
    ElFilenameEditTagTranslate->setText(FileInUserFolder(folder, set[tct_translate_file]));
    ElFileNameEditTagInclude->setText(FileInUserFolder(folder, set[tct_tag_file]));
    ElFileNameEditTagExclude->setText(FileInUserFolder(folder, set[tct_tag_exclude_file]));
    silent = true;
    for (const int kind : {int(tlInclude), int(tlExclude), int(tlTranslate)})
        LoadClick(kind);
    silent = false;
    TagsIgnoreUnicodeEdit->setText(set[tct_ignore_string]);
    DocHeaderEndsUnicodeEdit->setText(set[tct_header_string]);
    // The eight kinds from tct_sentence_begin to tct_section_end go to eight consecutive marker
    // slots. A value of "auto" sets the automatic flag.
    for (int i = 0; i < 8; ++i) {
        const QString &value = set[size_t(tct_sentence_begin + i)];
        qvane_minimal::SetTextMarker(value == QLatin1String("auto"), Wdef::FirstTextMarkerSlot + i, value);
    }
}

void TFormTagSettings::ButtonSelectWithinClick()
{
    // Created once, parented to the top-level window and reused. The page is recoloured afterwards
    // because the dialog may have switched selecting on or off.
    if (!Selwithn::SelectWithinDlg)
        Selwithn::SelectWithinDlg = new Selwithn::TSelectWithinDlg(window());
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(Selwithn::SelectWithinDlg, busy);
    ColourSelectionButtons();
}

void TFormTagSettings::ButtonSelectBetweenClick()
{
    if (!Selbetw::SelectBetweenDlg)
        Selbetw::SelectBetweenDlg = new Selbetw::TSelectBetweenDlg(window());
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(Selbetw::SelectBetweenDlg, busy);
    ColourSelectionButtons();
}

void TFormTagSettings::ButtonMediaTagsClick()
{
    // Created once and reused like the selection dialogs. Its outcome does not affect button
    // colours, so nothing is recoloured.
    if (!SelectMediaTagsU::FormSelectMediaTags)
        SelectMediaTagsU::FormSelectMediaTags = new SelectMediaTagsU::TFormSelectMediaTags(window());
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(SelectMediaTagsU::FormSelectMediaTags, busy);
}

// Only the button text colour is changed, and it is set from the current state on every call, so
// calling it twice gives the same result.
void TFormTagSettings::ColourSelectionButtons()
{
    const auto colour = [](QPushButton *button, bool on) {
        QPalette palette = button->palette();
        // Off: the desktop palette's button text, made for the button colour
        // it stands on (the style's own palette is light whatever the desktop).
        palette.setColor(QPalette::ButtonText,
                         on ? QColor(Qt::red)
                            : QApplication::palette(button).color(QPalette::ButtonText));
        button->setPalette(palette);
    };
    colour(ButtonSelectWithin, VEDRIX5::GetTextSelectingWithin());
    colour(ButtonSelectBetween, VEDRIX5::GetTextSelectingAtAll());
}

}  // namespace Tag_settingsU

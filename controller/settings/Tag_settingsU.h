#pragma once
// The "Tags" page of the Settings window: which mark-up the tools ignore and
// how far they look for its end, where a document header ends, the user's
// three tag files (mark-up to include, mark-up to exclude, entities to
// translate) handed to the tools through exchange files, ready-made custom
// sets that fill all of these at once, and the text-selection and media-tags
// dialogs.

#include "settings_page.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace myTagSwapLists {
class TBaseSwapList;
}
namespace settings_name_edits {
class TElFileNameEdit;
}

namespace Tag_settingsU {

constexpr int HelpContextTags = 1800;
constexpr int HelpContextTagList = 1850;

// The elements of a custom tag set, in file order.
enum TCustomtagtype : int {
    tct_prompt, tct_default, tct_translate_file, tct_tag_file, tct_tag_exclude_file, tct_ignore_string,
    tct_header_string, tct_sentence_begin, tct_sentence_end, tct_paragraph_begin, tct_paragraph_end,
    tct_heading_begin, tct_heading_end, tct_section_begin, tct_section_end, tct_lemma_file,
    tct_matchlist_file, tct_stoplist_file, tct_count
};
using TCustomTag = std::array<QString, tct_count>;
// The element name of each kind ("label", "default", "entity_file", ...).
const std::array<const char *, tct_count> &CustomTagElementNames();
// The sets of the last fill of the custom-settings box.
extern QList<TCustomTag> TCustomTagArray;

// The sets read from the text of "custom_tag_settings.txt" (at most 21,
// numbered 0 to 20); defaultIndex is the last set that has a "default"
// element, -1 when none.
QList<TCustomTag> ParseCustomTagSettings(const QString &text, int &defaultIndex);
// The three built-in sets.
QList<TCustomTag> BuiltInCustomTagSets();
// A file name of a custom set inside the user folder; empty when the name
// is empty or would lead out of the folder.
QString FileInUserFolder(const QString &folder, const QString &name);

// The three tag lists of the page, in the order the page loads them.
enum TTagListKind : int { tlInclude = 0, tlExclude = 1, tlTranslate = 2 };

class TFormTagSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormTagSettings(QWidget *parent = nullptr);
    ~TFormTagSettings() override;

    QLineEdit *TagsIgnoreUnicodeEdit = nullptr, *DocHeaderEndsUnicodeEdit = nullptr;
    QSpinBox *ElSpinEditTagSpan = nullptr;
    settings_name_edits::TElFileNameEdit *ElFileNameEditTagInclude = nullptr, *ElFileNameEditTagExclude = nullptr,
                                         *ElFilenameEditTagTranslate = nullptr;
    QPushButton *ButtonTagFileLoad = nullptr, *ButtonTagFileEdit = nullptr,
                *ElPopupButtonTagFileExcludeLoad = nullptr, *ElPopupButtonTagFileExcludeEdit = nullptr,
                *ButtonTagTranslateLoad = nullptr, *ButtonTagTranslateEdit = nullptr;
    QPushButton *ButtonSelectBetween = nullptr, *ButtonSelectWithin = nullptr, *ButtonMediaTags = nullptr;
    QComboBox *ComboBoxCustomTagSettings = nullptr;
    QPushButton *ElPopupButtonCustomTags = nullptr;

    // The lists the page holds (nullptr until loaded).
    myTagSwapLists::TBaseSwapList *TagList(int kind) const { return fLists.at(size_t(kind)).get(); }
    int default_comboTagSettings_index = -1;

    // Load or clear a list. A missing file does nothing; a file that cannot
    // be read or handed to the tools is reported and the list, its exchange
    // file and its button stay as they were.
    void LoadClick(int kind);
    void EditClick(int kind);
    void ComboBoxCustomTagSettingsChange(int index);
    void ButtonSelectWithinClick();
    void ButtonSelectBetweenClick();
    void ButtonMediaTagsClick();
    // Red while the selection of each dialog is on.
    void ColourSelectionButtons();

protected:
    void LoadSpecial() override;
    void StoreSpecial() override;

private:
    void fillCustomSettings();
    void selectDefaultCustomSet();
    void showList(int kind);
    settings_name_edits::TElFileNameEdit *edit(int kind) const;
    QPushButton *loadButton(int kind) const;
    std::array<std::unique_ptr<myTagSwapLists::TBaseSwapList>, 3> fLists;
};

// The page while it exists.
extern TFormTagSettings *FormTagSettings;

}  // namespace Tag_settingsU

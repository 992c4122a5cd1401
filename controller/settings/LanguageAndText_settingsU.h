#pragma once
// The Languages page of the Settings window: the language of the texts
// (one of the user's favourite languages), the characters allowed within
// words, hyphen and number handling, the display typeface and size, the
// text format and the eight structure markers of texts.
//
// Like every page, it changes the shared state only on OK: the language
// chosen, then the edits of its details.

#include "settings_page.h"

#include "Wdef.h"

#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace LanguageAndText_settingsU {

class TFormLanguageAndTextSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormLanguageAndTextSettings(QWidget *parent = nullptr);
    ~TFormLanguageAndTextSettings() override;

    QGroupBox *GroupBoxLanguagename;
    QComboBox *ComboBoxUserLanguages;
    QLabel *LabelLanguageSubType;
    QPushButton *ButtonChangeLanguage;
    QLineEdit *EditCharsWithinWord;
    QCheckBox *CheckBoxMiddleCharsAtStart;
    QCheckBox *ElCheckBoxMiddleCharsToEnd;
    QCheckBox *CheckBoxHyphenbreaks;
    QCheckBox *CheckBoxNumbersInTallyset;
    QLabel *FontSampleLabel;
    QListWidget *FontListBox;
    QSpinBox *ElSpinEditFontSize;
    QRadioButton *PlainTextRadio;
    QRadioButton *HTMLRadio;
    QRadioButton *SGMLRadio;
    QComboBox *ElComboBoxStartOfSentence;
    QComboBox *ElComboBoxEndOfSentence;
    QComboBox *ElComboBoxStartOfPara;
    QComboBox *ElComboBoxEndOfPara;
    QComboBox *ElComboBoxStartOfHeading;
    QComboBox *ElComboBoxEndOfHeading;
    QComboBox *ElComboBoxStartOfSection;
    QComboBox *ElComboBoxEndOfSection;

    // False until the page is made: typeface-list and size events wait.
    bool created = false;

    void FillComboboxUserLanguages();
    void UpdateLanguageInfoDisplay();
    void ButtonChangeLanguageClick();
    void ComboBoxUserLanguagesChange();
    void FontListBoxClick();
    void ElSpinEditFontSizeChange();
    void RadioTextFormatClick(int format);

    // The marker combo of a slot (14 to 21).
    QComboBox *MarkerCombo(int slot) const;

    void EffectChanges() override;

protected:
    void HostChanged() override;
    void LoadSpecial() override;
    bool ValidateSpecial(QString &error) override;
    void StoreSpecial() override;

private:
    void FormCreate();
    void FormShow();
    void showCountry(quint32 lcid);
    // Fills the typeface list for the locale's charset.
    void fillFontList(quint32 lcid);
    void setSampleFont(const QString &name, int size);
    QButtonGroup *formatGroup;
    // The favourite language chosen since the page was loaded, made the
    // language in effect on OK; the page shows its details meanwhile.
    std::optional<Wdef::fixed_lang_details_rec32> chosenLanguage;
    std::array<QComboBox *, 8> markerCombos{};
};

// The page while it exists.
extern TFormLanguageAndTextSettings *FormLanguageAndTextSettings;

// The installed typefaces that serve a charset byte (read from the font
// database once and kept); never empty: the system font stands in.
QStringList FontsForCharset(quint8 charset);

}  // namespace LanguageAndText_settingsU

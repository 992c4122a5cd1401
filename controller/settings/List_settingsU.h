#pragma once
// The "Lists" page of the Settings window: for each list-using tool
// (Siftline, Prominor, Tallyset) its stop, lemma and match lists, loaded
// into the lemmatiser from here, and how the match list is applied.
//
// The file edits and their Load and Edit buttons carry a Tag naming tool
// and list: 1-3 Siftline, 4-6 Prominor, 7-9 Tallyset; within each, stop,
// lemma, match.

#include "settings_page.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace settings_name_edits {
class TElFileNameEdit;
}

namespace List_settingsU {

constexpr int HelpContextLists = 1330;
constexpr int FirstListTag = 1;
constexpr int LastListTag = 9;

// The tool and list kind of a Tag; false for a Tag outside 1-9.
bool ToolAndKindOfTag(int tag, int &tool, int &kind);

class TFormListSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormListSettings(QWidget *parent = nullptr);
    ~TFormListSettings() override;

    QTabWidget *ElPageControlLists = nullptr;
    QWidget *ElTabSheetSiftlineLists = nullptr, *ElTabSheetProminorLists = nullptr,
            *ElTabSheetTallysetLists = nullptr;
    QCheckBox *ElCheckBoxContinuousStoplist = nullptr, *ElCheckBoxSubtractStoplistWordLengths = nullptr;

    settings_name_edits::TElFileNameEdit *FileEdit(int tag) const { return fEdits.at(size_t(tag - 1)); }
    QPushButton *LoadButton(int tag) const { return fLoads.at(size_t(tag - 1)); }
    // Per tool (0-2): the match template, the basis radios.
    QLineEdit *TemplateEdit(int tool) const { return fTools.at(size_t(tool)).templateEdit; }
    QRadioButton *TextFileRadio(int tool) const { return fTools.at(size_t(tool)).textFile; }
    QRadioButton *TemplateRadio(int tool) const { return fTools.at(size_t(tool)).templateRadio; }
    QWidget *TabOf(int tool) const { return fTools.at(size_t(tool)).tab; }

    quint8 ftool_which_called = 3;
    int fLemmasMatchStopNInFile = 0;  // lines of the list file being loaded

    // Activates the tab of tool 0, 1 or 2; other tools leave the tab.
    void SetTool_Which_Called(quint8 tool);
    // Load or clear the list of the button's Tag.
    void ButtonLoadClick(int tag);
    void ButtonEditClick(int tag);
    // Enables the match file or the template of the tool by its basis.
    void RadioMatchClick(int tool);

protected:
    void HostChanged() override;
    void LoadSpecial() override;
    bool ValidateSpecial(QString &error) override;
    void StoreSpecial() override;

private:
    struct ToolControls {
        QWidget *tab = nullptr;
        QLineEdit *templateEdit = nullptr;
        QRadioButton *textFile = nullptr, *templateRadio = nullptr;
        QButtonGroup *basis = nullptr, *actions = nullptr;
    };
    QWidget *buildTab(int tool, int firstTag);
    std::array<settings_name_edits::TElFileNameEdit *, LastListTag> fEdits{};
    std::array<QPushButton *, LastListTag> fLoads{};
    std::array<ToolControls, 3> fTools{};
};

// The page while it exists.
extern TFormListSettings *FormListSettings;

}  // namespace List_settingsU

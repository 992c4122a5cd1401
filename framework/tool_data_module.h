#pragma once
// The data module every program of the suite creates: the main menu its
// results windows use (command numbers in the items' Tags), the context-help
// pop-up, and the list of menu items whose shortcuts the user may customise.

#include "customise_menuU.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;

namespace tool_data_module {

// Whether a localizer with more than one language is present.
extern bool localizer_present;

// One stored custom shortcut of the shared state.
struct TCustomShortCutEntry {
    QString text;  // at most 31 units
    int tag = 0;
};

class TDataModule2 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule2(QObject *parent = nullptr);
    ~TDataModule2() override;

    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr, *Edit1 = nullptr, *View1 = nullptr, *Compute1 = nullptr,
          *Settings1 = nullptr, *Windows1 = nullptr, *Help1 = nullptr;
    QAction *Exit1 = nullptr, *FastExit1 = nullptr, *Specific1 = nullptr;
    QMenu *PopupActionBar1 = nullptr;
    QAction *WhatsThis1 = nullptr;

    std::unique_ptr<customise_menuU::TCustomisableMenuItemsList> CustomisableMenuItems;

    // The menu item of that object name, or nullptr.
    QAction *MenuItem(const QString &name) const;

    using TInterfaceLangSwitched = std::function<void()>;
    // Initialises translation when the interfaces folder and the native
    // language file exist; otherwise leaves the program untranslated.
    void CheckLocalisation(const QString &interfacesFolder, const QString &nativeLanguageFile,
                           TInterfaceLangSwitched callback);
    void CheckMenuCompatibility(QString &entry);
    void UpdatefromCustomMenuShortcutAndTags(const std::vector<TCustomShortCutEntry> &entries);
    QString TagToPlainMenuCaption(int tag) const;
    int TagFromPlainMenuCaption(const QString &caption) const;

    void Exit1Click();
    void FastExit1Click();
    // Takes the help context of the control under the mouse (walking up its
    // parents while it has none) for the "context help" item.
    void PopupActionBar1Popup();
    void WhatsThis1Click();

    // Shows a help context; assigned by the program that has a help system.
    std::function<void(int)> OnShowHelpContext;

private:
    void DataModuleCreate();
    TInterfaceLangSwitched fOnInterfaceLangHasSwitched;
    int whatsThisContext = 0;
};

// The program's data module (made before its main form), or nullptr.
TDataModule2 *DataModule2();

// Help context of a control: its "HelpContext" property.
int HelpContextOf(const QObject *control);

}  // namespace tool_data_module

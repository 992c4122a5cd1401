#pragma once
// The look and the input settings every settings page shares.
//
// Interface level: a control's style name is the dynamic property
// StyleProperty. ".basic" controls always look normal; advanced controls
// (marked with MarkAdvanced) carry ".advanced_in_use" at the advanced level
// and ".advanced_not_in_use" (subdued) at the basic level. One built-in
// style sheet, set on the Settings window by LoadSettingStyles, draws them;
// no style file is read.

#include <QString>

class QPalette;
class QWidget;

namespace components_and_ControlsU {

inline constexpr char StyleProperty[] = "qvStyleName";
inline const QString BasicStyle = QStringLiteral(".basic");
inline const QString AdvancedInUseStyle = QStringLiteral(".advanced_in_use");
inline const QString AdvancedNotInUseStyle = QStringLiteral(".advanced_not_in_use");

// ".advanced_not_in_use" at the basic level (GetSettingsSimple), else
// ".advanced_in_use".
QString LevelStyle();
// The built-in style sheet of the three style names: the texts of advanced
// controls at the basic level in the palette's text colour of disabled
// controls where it reads on the window colour, else halfway between the
// text and the window colour.
QString SettingStyleSheet(const QPalette &palette);

// Marks a control (and so its children) as belonging to the advanced level.
void MarkAdvanced(QWidget *control);
QString StyleNameOf(const QWidget *control);

// Gives the window the built-in style sheet of the palette in use, and again
// whenever the palette changes.
void LoadSettingStyles(QWidget *window);
// Gives every control of the form its style name: a control marked advanced
// (a short name) and every child of it take the level style, long names
// stay, the rest become ".basic".
void ApplyFormStyles(QWidget *form);
// Switches the form's advanced controls (names beginning ".a") to the
// current level style; ".basic" controls are left alone.
void ApplyInterfaceLevel(QWidget *form);
// The input settings of a form: the user's own dead keys (loaded once from
// DeadKeysFileName while GetDeadKeyListCustomised) and the initial view of
// file dialogs (GetOpenAndSaveDialogOption) for every name edit on it.
void ApplyInputSettings(QWidget *form);
// The file of the user's own dead keys in the user folder.
QString DeadKeysFileName();

}  // namespace components_and_ControlsU

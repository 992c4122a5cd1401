#pragma once
// The Colours page of the Settings window: the colours and typeface styles
// of the 21 elements the tools draw their lists with, the gradient of the
// tools' main windows, and the ruler and plot colours (through their
// dialog, which applies at once). The page edits its own copy of the
// colours; OK makes it the program's and the shared state's, and applies
// a "Reset" (of the ruler and plot colours too).

#include "settings_page.h"

#include "Wdef_mini.h"

class QFrame;
class QLabel;
class QListWidget;
class QPainter;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ColourListbox {
class TColourListBox;
}

namespace Colour_settingsU {

class TFormColourSettings : public settings_page::SettingsPage {
    Q_OBJECT
public:
    explicit TFormColourSettings(QWidget *parent = nullptr);
    ~TFormColourSettings() override;

    QListWidget *ColourListboxMain;
    QRadioButton *ForeRadioButton;
    QRadioButton *BackRadioButton;
    ColourListbox::TColourListBox *ColourListBox1;
    QToolButton *SpeedButtonBold;
    QToolButton *SpeedButtonItalics;
    QToolButton *SpeedButtonUnderline;
    QToolButton *SpeedButtonStrikeout;
    QPushButton *ButtonResetColour;
    QPushButton *ButtonRulerAndPlotColours;
    QRadioButton *RadioButtonLeftColour;
    QRadioButton *RadioButtonRightColour;
    QFrame *ElPanel2;
    ColourListbox::TColourListBox *ColourListBox2;

    // The colours and typefaces being edited.
    Wdef_mini::colour_and_typeface_rec colours{};
    // The gradient: [0] end colour (right side), [1] start colour (left).
    quint32 gradient_colours[2] = {0, 0};
    int current_colour_num = 0;

    // Draws element index into rect (focused: the row has the focus).
    void ColourListboxMainDrawItem(QPainter *painter, int index, const QRect &rect, bool focused);
    void MainColourListboxClick();
    void SetOfColourListBoxClick(QObject *sender);
    void SpeedButtonClick(QToolButton *button);
    void ColourRadioButtonClick();
    void ButtonResetColourClick();
    void ButtonRulerAndPlotColoursClick();

protected:
    void LoadSpecial() override;
    void StoreSpecial() override;

private:
    void FormCreate();
    // The working copy and the gradient from the shared state.
    void loadColours();
    // The working copy and the gradient back to the factory colours.
    void factoryColours();
    void showGradient();
    // The selected element, -1 when none.
    int selectedElement() const;
    // "Reset" was pressed: OK resets the ruler and plot colours as well.
    bool rulerReset = false;
};

// The page while it exists.
extern TFormColourSettings *FormColourSettings;

// The names of the 21 elements, in index order.
QString ColourElementName(int index);

}  // namespace Colour_settingsU

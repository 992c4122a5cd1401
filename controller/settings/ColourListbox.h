#pragma once
// Lists of named colours: the standard colours of the suite, each shown as a
// swatch and its name. TColourListBox is a list with a foreground flag (it
// says which side of a colour pair a choice is for); TColorBox is a drop-down
// list that also holds a colour outside the standard ones as "r,g,b".

#include <QComboBox>
#include <QListWidget>

namespace ColourListbox {

class TColourListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TColourListBox(QWidget *parent = nullptr);

    // The colour of the selected line; false when none is selected.
    bool SelectedColour(quint32 &colour) const;
    // The colour of line i (0 outside the list).
    quint32 GetAColour(int i) const;
    // The first line of that colour, -1 when none.
    int IndexOfColour(quint32 colour) const;
    bool IsForeground() const { return foreground; }
    void SetIsForeground(bool flag) { foreground = flag; }

private:
    bool foreground = true;
};

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget *parent = nullptr);

    quint32 Selected() const;
    // Selects the colour, adding it as "r,g,b" when it is not listed.
    void SetSelected(quint32 colour);
};

// A square swatch of the colour, for list items.
QIcon ColourSwatch(quint32 colour);

}  // namespace ColourListbox

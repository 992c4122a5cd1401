#pragma once
// The Characters tab of the main window: the characters of one Unicode
// block, eight to a row, in a typeface that suits the text language. A
// click on a letter sends it to the active tool (command 4620), the status
// bar names the character, and "copy" puts it on the clipboard. Also the
// choice of the controller's display typefaces for the text language and a
// few small text routines of the settings pages.

#include "Mykpsmall.h"
#include "Wdef.h"
#include "font_basicsU.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QMenu;
class QAction;
class QPainter;
class QRadioButton;
class QStatusBar;
class QTableView;

namespace characters_tab {

// A character dragged out of the grid: the shared current character (also
// offered as plain text).
inline const QString CharacterDragMime = QStringLiteral("application/x-quorvane-character");

class TCharactersTab : public QWidget {
    Q_OBJECT
public:
    TCharactersTab(QWidget *parent, QStatusBar *statusBar);

    // ---- controls --------------------------------------------------------
    QTableView *DrawGridUnicode = nullptr;
    QMenu *PopupMenuDrawgrid = nullptr;
    QAction *Drawgridcopy1 = nullptr;
    QWidget *ListBoxOneChar = nullptr;
    QComboBox *ComboBoxUnicodeBlocks = nullptr;
    QRadioButton *ElRadioButtonUnicodeAlpha = nullptr, *ElRadioButtonUnicodeNumerical = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // ---- state -----------------------------------------------------------
    int current_Unicode_start = 32;
    bool Getting_Library_info = false;
    bool drawg_dragging = false;

    // ---- handlers --------------------------------------------------------
    void ComboBoxUnicodeBlocksChange();
    void DrawGridUnicodeDrawCell(QPainter *painter, int column, int row, const QRect &rect,
                                 bool selected);
    void DrawGridUnicodeKeyUp();
    void DrawGridUnicodeMouseDown(Qt::MouseButton button, const QPoint &position);
    int ListBoxOneCharMeasureItem() const;
    void ListBoxOneCharDrawItem(QPainter *painter, const QRect &rect);
    void Drawgridcopy1Click();
    void UnicodeResort();
    void TabSheetAccentsShow();

    // The code of a cell, made the shared current character.
    quint32 CellCode(int column, int row);
    // The code a cell shows (nothing is stored).
    quint32 CodeOfCell(int column, int row) const;
    // s := the current character; whether it is a letter.
    bool CurrentCharInfo(QString &s) const;
    void ShowUnicodeName(quint32 code);
    int RowCount() const { return rows; }

    // The typefaces of the sayings label, the grid and the one-character
    // box for the text language of the shared text settings.
    void UpdateAccentDisplay(QWidget *sayingsLabel);
    // The font of a control from the shared text settings' display typeface
    // and the typefaces installed for the charset group.
    static void SetInterfaceFont(QWidget *control, font_basicsU::charsets_set group, bool withSize);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void LoadBlocks();
    void StartCharacterDrag();
    int rows = 1;
    Mykpsmall::TReentryFlag character_dragging;
};

// The one-unit string of a code below U+10000, else "?".
QString CodePointToString(quint32 code);
// The text between "<name>" and "</name>" when the opening tag comes first.
void ExtractTagContents(const QString &name, const QString &text, bool &found, QString &contents);
void ExtractTrimmedTagContents(const QString &name, const QString &text, bool &found,
                               QString &contents);
// Inserts number into a list of numbers kept in order, unless it is there.
void AddNumberToItems(QStringList &items, int number);

}  // namespace characters_tab

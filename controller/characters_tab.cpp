/*
 * Builds the Characters tab: a block chooser, a sort choice for the block list, an eight-column
 * grid showing one Unicode block, and a box showing the current character large. The grid model
 * stores no data. Each cell's code is worked out from its column, its row and
 * current_Unicode_start, and the delegate asks the tab to paint it. The current character lives in
 * the shared VEDRIX5 one-character slot: a click or key release in the grid sets it, and the large
 * box, copy and drag read it. Choosing a block or a sort order recomputes the start and the row
 * count and resets the model. Small helpers for tag text and ordered number lists close the file.
 */
#include "characters_tab.h"

#include "MyClipboardU.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "fixed_text.h"
#include "myUnicodeNew.h"
#include "qvane_minimal.h"
#include "qvcharnames.h"
#include "qvchartypes.h"
#include "unicode_name_ranges.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDrag>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace characters_tab {

namespace {

// Cells per row. CodeOfCell, the model's column count and the row count worked out in
// ComboBoxUnicodeBlocksChange all depend on it.
constexpr int GridColumns = 8;

// Rows of eight empty cells: the tab paints them.
class TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(const TCharactersTab *tab) : tab(tab) {}
    // The row count comes from the tab. Child indexes get zero rows, as a flat table needs.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : tab->RowCount(); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : GridColumns; }
    // No role is served, because TCellPainter draws each cell from its code and the view never
    // needs a stored value.
    QVariant data(const QModelIndex &, int) const override { return {}; }
    // Tells the view that the row count changed after a new block was chosen. With no stored data,
    // an empty begin/end pair is enough.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const TCharactersTab *tab;
};

// Forwards each cell's painting to the tab with its column, row, rectangle and selection state.
class TCellPainter : public QStyledItemDelegate {
public:
    explicit TCellPainter(TCharactersTab *tab) : QStyledItemDelegate(tab), tab(tab) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        tab->DrawGridUnicodeDrawCell(painter, index.column(), index.row(), option.rect,
                                     option.state & QStyle::State_Selected);
    }

private:
    TCharactersTab *tab;
};

// The current character shown large.
class TOneCharBox : public QWidget {
public:
    explicit TOneCharBox(TCharactersTab *tab) : QWidget(tab), tab(tab) {}

protected:
    // Paints a strip as tall as ListBoxOneCharMeasureItem (the contents height) with the widget's
    // font; the tab then chooses the large size.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        tab->ListBoxOneCharDrawItem(&p, QRect(0, 0, width(), tab->ListBoxOneCharMeasureItem()));
    }

private:
    TCharactersTab *tab;
};


// A code counts as a letter when the C1_ALPHA bit of its CTYPE1 type is set. Codes above 0xFFFF
// are never letters, because the short-circuit uses the one truncated unit only when the code
// fits.
bool IsLetter(quint32 code)
{
    const char16_t unit = char16_t(code);
    QList<quint16> type;
    return code <= 0xFFFF &&
           myUnicodeNew::MyGetStringTypeEx(true, 0x0400, qvchartypes::CT_CTYPE1, &unit, 1, type) &&
           !type.isEmpty() && (type[0] & qvchartypes::C1_ALPHA);
}

}  // namespace

// Signals are connected after LoadBlocks and after the radio buttons are set, so the first block
// is set up by the explicit ComboBoxUnicodeBlocksChange call at the end.
TCharactersTab::TCharactersTab(QWidget *parent, QStatusBar *statusBar)
    : QWidget(parent), StatusBar1(statusBar)
{
    setObjectName(QStringLiteral("CharactersTab"));
    auto *layout = new QVBoxLayout(this);
    ComboBoxUnicodeBlocks = new QComboBox(this);
    ComboBoxUnicodeBlocks->setObjectName(QStringLiteral("ComboBoxUnicodeBlocks"));
    layout->addWidget(ComboBoxUnicodeBlocks);
    auto *sorting = new QHBoxLayout;
    ElRadioButtonUnicodeAlpha = new QRadioButton(QStringLiteral("alphabetical"), this);
    ElRadioButtonUnicodeAlpha->setObjectName(QStringLiteral("ElRadioButtonUnicodeAlpha"));
    ElRadioButtonUnicodeNumerical = new QRadioButton(QStringLiteral("numerical"), this);
    ElRadioButtonUnicodeNumerical->setObjectName(QStringLiteral("ElRadioButtonUnicodeNumerical"));
    sorting->addWidget(ElRadioButtonUnicodeAlpha);
    sorting->addWidget(ElRadioButtonUnicodeNumerical);
    layout->addLayout(sorting);

    auto *cells = new QHBoxLayout;
    DrawGridUnicode = new QTableView(this);
    DrawGridUnicode->setObjectName(QStringLiteral("DrawGridUnicode"));
    DrawGridUnicode->setModel(new TGridModel(this));
    DrawGridUnicode->setItemDelegate(new TCellPainter(this));
    DrawGridUnicode->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGridUnicode->horizontalHeader()->hide();
    DrawGridUnicode->verticalHeader()->hide();
    DrawGridUnicode->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DrawGridUnicode->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter takes mouse presses, moves and releases for selection and dragging. The
    // view's own filter sees key releases, which go to the view rather than to its viewport.
    DrawGridUnicode->viewport()->installEventFilter(this);
    DrawGridUnicode->installEventFilter(this);
    cells->addWidget(DrawGridUnicode, 4);
    ListBoxOneChar = new TOneCharBox(this);
    ListBoxOneChar->setObjectName(QStringLiteral("ListBoxOneChar"));
    ListBoxOneChar->setMinimumSize(48, 48);
    cells->addWidget(ListBoxOneChar, 1);
    layout->addLayout(cells);

    PopupMenuDrawgrid = new QMenu(this);
    PopupMenuDrawgrid->setObjectName(QStringLiteral("PopupMenuDrawgrid"));
    Drawgridcopy1 = PopupMenuDrawgrid->addAction(QStringLiteral("copy"));
    Drawgridcopy1->setObjectName(QStringLiteral("Drawgridcopy1"));
    connect(Drawgridcopy1, &QAction::triggered, this, &TCharactersTab::Drawgridcopy1Click);
    connect(DrawGridUnicode, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The menu position arrives in viewport coordinates, so it is mapped from the viewport to
        // global coordinates.
        PopupMenuDrawgrid->popup(DrawGridUnicode->viewport()->mapToGlobal(p));
    });

    LoadBlocks();
    ElRadioButtonUnicodeAlpha->setChecked(unicode_name_ranges::UnicodeBlockList().Sorted());
    ElRadioButtonUnicodeNumerical->setChecked(!unicode_name_ranges::UnicodeBlockList().Sorted());
    connect(ComboBoxUnicodeBlocks, &QComboBox::currentIndexChanged, this,
            &TCharactersTab::ComboBoxUnicodeBlocksChange);
    connect(ElRadioButtonUnicodeAlpha, &QRadioButton::clicked, this, &TCharactersTab::UnicodeResort);
    connect(ElRadioButtonUnicodeNumerical, &QRadioButton::clicked, this, &TCharactersTab::UnicodeResort);
    ComboBoxUnicodeBlocksChange();
}

void TCharactersTab::LoadBlocks()
{
    // Blocks signals so that clearing and refilling does not call ComboBoxUnicodeBlocksChange
    // midway. Callers call it themselves afterwards.
    const QSignalBlocker block(ComboBoxUnicodeBlocks);
    ComboBoxUnicodeBlocks->clear();
    ComboBoxUnicodeBlocks->addItems(unicode_name_ranges::UnicodeBlockList().Keys());
    ComboBoxUnicodeBlocks->setCurrentIndex(0);
}

quint32 TCharactersTab::CodeOfCell(int column, int row) const
{
    // Row-major order. For example, start 0x41, column 3 and row 2 give 3 + 16 + 0x41 = 0x54.
    return quint32(column + GridColumns * row + current_Unicode_start);
}

quint32 TCharactersTab::CellCode(int column, int row)
{
    const quint32 code = CodeOfCell(column, row);
    // Stores the code as the shared current character, which the large box, copy, drag and
    // CurrentCharInfo read.
    VEDRIX5::SetTempOne32char(code);
    return code;
}

bool TCharactersTab::CurrentCharInfo(QString &s) const
{
    const quint32 code = VEDRIX5::GetTempOne32char();
    s = QString(QChar(char16_t(code)));
    return IsLetter(code);
}

void TCharactersTab::ComboBoxUnicodeBlocksChange()
{
    const auto &blocks = unicode_name_ranges::UnicodeBlockList();
    const int i = ComboBoxUnicodeBlocks->currentIndex();
    // The start never goes below 32, so control codes are never shown. For example, a block
    // 0x0000..0x007F starts at 32 and gives (127-32)/8+1 = 12 rows, covering 32..127.
    current_Unicode_start = std::max(32, blocks.StartCodeAt(i));
    // There is at least one row even when the stop lies before the raised start.
    rows = std::max(1, (blocks.StopCodeAt(i) - current_Unicode_start) / GridColumns + 1);
    // The reset makes the view ask for the row count again. The two updates repaint the large box
    // and the grid for the new block.
    static_cast<TGridModel *>(DrawGridUnicode->model())->Reset();
    ListBoxOneChar->update();
    DrawGridUnicode->viewport()->update();
}

void TCharactersTab::DrawGridUnicodeDrawCell(QPainter *painter, int column, int row,
                                             const QRect &rect, bool selected)
{
    // Painting shows each cell's own code and leaves the current character
    // alone: only the user's choice changes it.
    const quint32 code = CodeOfCell(column, row);
    QString text = CodePointToString(code);
    // Codes above 0xFFFF are drawn in red (their text is "?"), non-letters in grey, and letters in
    // the normal or selected text colour.
    quint32 colour = selected ? Wdef_mini::clHighlightText : Wdef_mini::clWindowText;
    if (code > 0xFFFF)
        colour = 0x0000FF;  // red
    else if (!IsLetter(code))
        colour = Wdef_mini::clGrayText;
    if (selected)
        painter->fillRect(rect, Wdef_mini::MyColourToQColor(Wdef_mini::clHighlight));
    painter->save();
    painter->setFont(DrawGridUnicode->font());
    painter->setPen(Wdef_mini::MyColourToQColor(colour));
    // Centres the text by its measured extent. drawText takes a baseline, so the ascent is added
    // to the top of the centred box.
    const QSize extent = myUnicodeNew::GetTextExtentW(painter, text, int(text.size()));
    painter->drawText(QPointF(rect.left() + (rect.width() - extent.width()) / 2.0,
                              rect.top() + (rect.height() - extent.height()) / 2.0 +
                                  painter->fontMetrics().ascent()),
                      text);
    painter->restore();
}

void TCharactersTab::DrawGridUnicodeKeyUp()
{
    const QModelIndex i = DrawGridUnicode->currentIndex();
    if (!i.isValid())
        return;
    ShowUnicodeName(CellCode(i.column(), i.row()));
    ListBoxOneChar->update();
}

void TCharactersTab::DrawGridUnicodeMouseDown(Qt::MouseButton button, const QPoint &position)
{
    if (button != Qt::LeftButton)
        return;
    int column = DrawGridUnicode->columnAt(position.x());
    int row = DrawGridUnicode->rowAt(position.y());
    // A press outside any cell (columnAt or rowAt gives -1) is taken as the last column or row, so
    // a click in empty grid space still selects a cell.
    column = std::clamp(column < 0 ? GridColumns - 1 : column, 0, GridColumns - 1);
    row = std::clamp(row < 0 ? rows - 1 : row, 0, rows - 1);
    DrawGridUnicode->setCurrentIndex(DrawGridUnicode->model()->index(row, column));
    ShowUnicodeName(CellCode(column, row));
    QString s;
    // Only letters are posted, to the active window of the active tool's list. The tool index is
    // taken modulo ToolCount to stay inside the array.
    if (CurrentCharInfo(s)) {
        const auto &list = Shellvar::program_tool_windows[qvane_minimal::active_tool %
                                                          My_types_mini::ToolCount];
        if (list)
            qvane_minimal::PostToolCommand(list->ActiveWindow(), qvane_minimal::cmdCharacterPicked);
    }
    // Dragging the character out begins at once.
    drawg_dragging = true;
    ListBoxOneChar->update();
}

int TCharactersTab::ListBoxOneCharMeasureItem() const
{
    return ListBoxOneChar->contentsRect().height();
}

void TCharactersTab::ListBoxOneCharDrawItem(QPainter *painter, const QRect &rect)
{
    // The field colours of the desktop palette, as the character grid beside it.
    const QPalette &pal = ListBoxOneChar->palette();
    painter->fillRect(rect, pal.color(QPalette::Base));
    painter->setPen(pal.color(QPalette::Text));
    // Large: its typeface (the interface one) at three quarters of the
    // box's height or width, whichever is less (a wide glyph still fits),
    // never below the typeface's own size.
    QFont large = painter->font();
    // For example, a 60x40 box gives 40*3/4 = 30 pixels, and the font grows to 30 only if its
    // pixel size is smaller.
    const int pixels = std::min(rect.height(), rect.width()) * 3 / 4;
    if (pixels > QFontInfo(large).pixelSize())
        large.setPixelSize(pixels);
    painter->setFont(large);
    painter->drawText(rect, Qt::AlignCenter, CodePointToString(VEDRIX5::GetTempOne32char()));
}

void TCharactersTab::Drawgridcopy1Click()
{
    // Copies the shared current character, not the cell under the mouse. A code above 0xFFFF
    // copies as "?".
    MyClipboardU::Clipboard().SetAsWideText(CodePointToString(VEDRIX5::GetTempOne32char()));
}

void TCharactersTab::UnicodeResort()
{
    auto &blocks = unicode_name_ranges::UnicodeBlockList();
    // Sorting reorders the shared block list itself, so the combo is refilled and the block at
    // index 0 is shown.
    if (ElRadioButtonUnicodeAlpha->isChecked())
        blocks.SortByKey();
    else
        blocks.SortNumerically();
    LoadBlocks();
    ComboBoxUnicodeBlocksChange();
}

void TCharactersTab::TabSheetAccentsShow() { DrawGridUnicode->setFocus(); }

void TCharactersTab::ShowUnicodeName(quint32 code)
{
    // The flag stops a nested call while a name lookup is running. Without a status bar nothing is
    // shown.
    if (Getting_Library_info || !StatusBar1)
        return;
    Getting_Library_info = true;
    const QString name = qvcharnames::CardinalToUnicodeName(code);
    if (!name.isEmpty())
        StatusBar1->showMessage(name + QStringLiteral(" (") +
                                QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper() +
                                QStringLiteral(")(") + DrawGridUnicode->font().family() +
                                QStringLiteral(")"));
    Getting_Library_info = false;
}

void TCharactersTab::SetInterfaceFont(QWidget *control, font_basicsU::charsets_set group,
                                      bool withSize)
{
    if (!control)
        return;
    // The typeface name is read from a fixed-size field of the current language's font record.
    const Wdef::fixed_character_format_rec32 &rec = VEDRIX5::GetTextSettings()->current_language.font;
    const QString typeface = fixed_text::Read(rec.name, int(std::size(rec.name)));
    const font_basicsU::TFontNameList &fonts = font_basicsU::charsetinfo[size_t(group)].fonts;
    QFont font = control->font();
    // The stored typeface is used when the group lists no fonts or lists it; otherwise the group's
    // first font is used. The size is clamped to 8..16 points, so 20 becomes 16.
    if (fonts.Count() == 0 || fonts.IndexOf(typeface) >= 0)
        font.setFamily(typeface);
    else
        font.setFamily(fonts.Names().first());
    if (withSize)
        font.setPointSize(std::clamp(int(rec.size), 8, 16));
    control->setFont(font);
}

void TCharactersTab::UpdateAccentDisplay(QWidget *sayingsLabel)
{
    // The charset group comes from the language's sort_as_in LCID, through its charset byte.
    const auto group = font_basicsU::CharsetTypeFromCharsetByte(font_basicsU::CharsetByteFromLCID(
        quint32(VEDRIX5::GetTextSettings()->current_language.sort_as_in)));
    SetInterfaceFont(sayingsLabel, group, true);
    SetInterfaceFont(DrawGridUnicode, group, true);
    // The large box gets the family only, because its size is set when it paints.
    SetInterfaceFont(ListBoxOneChar, group, false);
    // Resets and repaints the grid and the large box in the new fonts.
    ComboBoxUnicodeBlocksChange();
}

void TCharactersTab::StartCharacterDrag()
{
    // exec runs a nested event loop, and the guard stops a mouse move during that loop from
    // starting a second drag.
    Mykpsmall::TReentryGuard guard(character_dragging);
    if (!guard.entered())
        return;
    // Cleared first, so moves after this drag do not start another one.
    drawg_dragging = false;
    // setMimeData hands the data to the drag, and the drag is parented to the grid.
    auto *data = new QMimeData;
    const QString character = CodePointToString(VEDRIX5::GetTempOne32char());
    data->setData(CharacterDragMime, character.toUtf8());
    data->setText(character);
    auto *drag = new QDrag(DrawGridUnicode);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

bool TCharactersTab::eventFilter(QObject *watched, QEvent *event)
{
    // The press is consumed, so the view's own selection handling does not run;
    // DrawGridUnicodeMouseDown sets the current cell itself.
    if (watched == DrawGridUnicode->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        DrawGridUnicodeMouseDown(e->button(), e->position().toPoint());
        return true;
    }
    if (watched == DrawGridUnicode->viewport() && event->type() == QEvent::MouseButtonRelease)
        drawg_dragging = false;
    // A drag starts on the first move with the left button held after a press; a release clears
    // the flag.
    if (watched == DrawGridUnicode->viewport() && event->type() == QEvent::MouseMove && drawg_dragging &&
        (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
        StartCharacterDrag();
        return true;
    }
    if (watched == DrawGridUnicode && event->type() == QEvent::KeyRelease)
        DrawGridUnicodeKeyUp();
    return QWidget::eventFilter(watched, event);
}

QString CodePointToString(quint32 code)
{
    // Codes from U+10000 up become "?", because only one UTF-16 unit is built.
    return code < 0x10000 ? QString(QChar(char16_t(code))) : QStringLiteral("?");
}

void ExtractTagContents(const QString &name, const QString &text, bool &found, QString &contents)
{
    found = false;
    contents.clear();
    const QString open = u'<' + name + u'>';
    const QString close = QStringLiteral("</") + name + u'>';
    // Uses only the first opening tag and the first closing tag. For example, name b in "x<b> hi
    // </b>" gives " hi ", which ExtractTrimmedTagContents trims to "hi". A closing tag before the
    // opening one gives not found and empty contents.
    const qsizetype a = text.indexOf(open);
    const qsizetype b = text.indexOf(close);
    if (a >= 0 && b >= 0 && a < b) {
        found = true;
        contents = text.mid(a + open.size(), b - a - open.size());
    }
}

void ExtractTrimmedTagContents(const QString &name, const QString &text, bool &found,
                               QString &contents)
{
    ExtractTagContents(name, text, found, contents);
    contents = contents.trimmed();
}

// Inserts before the first entry greater than number, so 5 into 2,4,8 gives 2,4,5,8. A number
// above every entry is appended, and one already present is left alone. Entries that are not
// numbers read as 0 through toInt.
void AddNumberToItems(QStringList &items, int number)
{
    if (items.contains(QString::number(number)))
        return;
    int previous = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int value = items[i].toInt();
        if (value > number && previous < number) {
            items.insert(i, QString::number(number));
            return;
        }
        previous = value;
    }
    items.append(QString::number(number));
}

}  // namespace characters_tab

/*
 * Fills a list widget and a combo box with the suite's standard colours, after refreshing the
 * system colours, and shows each one as a 16-pixel swatch beside its name. The list keeps each
 * colour in a custom item role. The combo box keeps it as item data, which Selected reads and
 * SetSelected searches, adding an entry for a colour not in the list.
 */
#include "ColourListbox.h"

#include "Wdef_mini.h"
#include "colour_consts.h"
#include "colour_utils.h"

#include <QPainter>
#include <QPixmap>

namespace ColourListbox {

namespace {
// The role under which TColourListBox items store their quint32 colour.
constexpr int ColourRole = Qt::UserRole + 1;

void addColours(const std::function<void(const QString &, quint32)> &add)
{
    // The refresh runs on every fill, so each list built later reflects the values it sets.
    colour_consts::RefreshSystemColours();
    for (const colour_consts::tStandardColourRec &c : colour_consts::Standard_Colours)
        add(c.name, c.colour);
}
}  // namespace

QIcon ColourSwatch(quint32 colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Wdef_mini::MyColourToQColor(colour));
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    // The 1-pixel gray frame spans pixels 0 to 15, the whole 16-pixel square, so even a white
    // swatch shows an outline.
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

TColourListBox::TColourListBox(QWidget *parent) : QListWidget(parent)
{
    addColours([this](const QString &name, quint32 colour) {
        auto *item = new QListWidgetItem(ColourSwatch(colour), name, this);
        item->setData(ColourRole, colour);
    });
}

bool TColourListBox::SelectedColour(quint32 &colour) const
{
    if (currentRow() < 0)
        return false;
    colour = GetAColour(currentRow());
    return true;
}

quint32 TColourListBox::GetAColour(int i) const
{
    const QListWidgetItem *it = item(i);
    // A missing row gives 0, the same as a stored colour 0.
    return it ? it->data(ColourRole).toUInt() : 0;
}

int TColourListBox::IndexOfColour(quint32 colour) const
{
    for (int i = 0; i < count(); ++i)
        if (GetAColour(i) == colour)
            return i;
    return -1;
}

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent)
{
    addColours([this](const QString &name, quint32 colour) {
        addItem(ColourSwatch(colour), name, colour);
    });
}

quint32 TColorBox::Selected() const { return currentData().toUInt(); }

void TColorBox::SetSelected(quint32 colour)
{
    // A colour added below stays in the box, so a later SetSelected with the same value finds it
    // instead of adding it again.
    int i = findData(colour);
    if (i < 0) {
        addItem(ColourSwatch(colour), colour_utils::LongintToColourStr(colour), colour);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

}  // namespace ColourListbox

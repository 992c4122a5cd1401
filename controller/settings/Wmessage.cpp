/*
 * Holds the one shared message dialogue, made on demand by EnsureMessageDialogue and dropped from
 * the global pointer when it is destroyed. Callers first call SetParams, which empties the list.
 * They then add lines with AddToListbox, which puts each line both in the coloured string list and
 * in the list widget, so row i of the widget always matches entry i of the coloured list. A
 * delegate paints every row through the coloured list. ShowListInMessageDialogue fills the
 * dialogue from a tool's loaded list and runs it modally.
 */
#include "Wmessage.h"

#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "Qvane_error_dlgs.h"
#include "Wingenok.h"
#include "qvresourcestrings.h"
#include "settings_dialog_parts.h"
#include "unicode_displayU.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace Wmessage {

TWMessageDialogue *WMessageDialogue = nullptr;

namespace {

// Each line drawn by the coloured list in its own colours.
class TLineDelegate : public QStyledItemDelegate {
public:
    TLineDelegate(TWMessageDialogue *owner) : QStyledItemDelegate(owner), owner(owner) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row index goes straight into the coloured list, so this depends on AddToListbox and
        // SetParams keeping the two lists in step.
        owner->colourstrings->DrawItem(0, p, index.row(), 68, owner->ListBox1->viewport()->width() / 2,
                                       option.rect, option.state & QStyle::State_Selected,
                                       owner->layoutDirection() == Qt::RightToLeft);
    }
    // The coloured list draws a line 2 pixels below the row's top and keeps
    // 1 pixel free at its foot: a row holds that much more than the font's
    // height, descenders included.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // With a font 13.2 pixels high, the row is at least qCeil(13.2) + 3 = 17 pixels, or the
        // default hint if that is taller.
        return {hint.width(), std::max(hint.height(), qCeil(QFontMetricsF(option.font).height()) + 3)};
    }

private:
    TWMessageDialogue *owner;
};

// The singular and plural caption texts and the help context of one list kind. Each entry is
// looked up by its kind number.
struct TListKind {
    const qvlocalizer::TResourceString &one, &more;
    int help;
};
namespace RS = qvresourcestrings;
// The order must follow kinds 0 to 3 (lemma, match, stop, relation), because kinds[kind] is
// indexed directly once the range check has passed.
constexpr TListKind kinds[] = {{RS::_QV1LemmaFound, RS::_QVNLemmasFound, 2780},
                               {RS::_QV1MatchListEntryFound, RS::_QVNMatchListEntriesFound, 1330},
                               {RS::_QV1StopListEntryFound, RS::_QVNStopListEntriesFound, 1460},
                               {RS::_QV1RelationListEntryFound, RS::_QVNRelationListEntriesFound, 1330}};

}  // namespace

// The coloured list must exist before any row is painted, since the delegate reads it on every
// paint.
TWMessageDialogue::TWMessageDialogue(QWidget *parent)
    : QDialog(parent), colourstrings(std::make_unique<unicode_displayU::TColourWideStringList>())
{
    setObjectName(QStringLiteral("WMessageDialogue"));
    setWindowTitle(Qvane_error_dlgs::Caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setItemDelegate(new TLineDelegate(this));
    outer->addWidget(ListBox1, 1);
    // The helper fills ButtonOK and ButtonHelp, and the connects below need both of them.
    outer->addLayout(settings_dialog_parts::OkHelpRow(this, HelpContext, ButtonOK, ButtonHelp));
    // Each message brings its own help context (SetParams): Help shows the
    // current one rather than the one the row was made with.
    ButtonHelp->disconnect(this);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, &TWMessageDialogue::ButtonHelpClick);
    resize(480, 360);
}

TWMessageDialogue::~TWMessageDialogue()
{
    // Only clears the global when it points at this instance, so deleting any other dialogue
    // leaves the shared one in place.
    if (WMessageDialogue == this)
        WMessageDialogue = nullptr;
}

void TWMessageDialogue::SetParams(int helpContext, bool listVisible, const QString &caption, bool withNumbers)
{
    HelpContext = helpContext;
    setWindowTitle(caption);
    colourstrings->with_numbers = withNumbers;
    ListBox1->setVisible(listVisible);
    // Both lists are emptied together, so their indices start out aligned again.
    colourstrings->Clear();
    ListBox1->clear();
}

void TWMessageDialogue::AddToListbox(const QString &text, qint32 foreground, qint32 background)
{
    auto colours = std::make_unique<unicode_displayU::TColourWideStringList::TItemColours>();
    colours->foreground = foreground;
    colours->background = background;
    // The colours object moves into the coloured list, which then owns it. The same text then goes
    // into the widget as the matching row.
    colourstrings->Add(text, std::move(colours));
    ListBox1->addItem(text);
}

QStringList TWMessageDialogue::Lines() const
{
    QStringList out;
    // Reads from the coloured list, not from the widget.
    for (int i = 0; i < colourstrings->Count(); ++i)
        out << colourstrings->Strings(i);
    return out;
}

void TWMessageDialogue::ButtonHelpClick() { settings_dialog_parts::ShowHelp(HelpContext); }

void EnsureMessageDialogue()
{
    if (!WMessageDialogue)
        WMessageDialogue = new TWMessageDialogue;
}

int ShowListInMessageDialogue(int tool, int kind)
{
    // Kinds outside 0..3 return 0 before kinds[] is indexed, and no dialogue is created.
    if (kind < 0 || kind > 3)
        return 0;
    const QV5QuorvaneLemmatiser::TLoadedList *list = QV5QuorvaneLemmatiser::LoadedList(tool, kind);
    // A missing list counts as 0. Lemma lists count their lemmas, and the other kinds count their
    // entries.
    const int count = !list ? 0 : kind == 0 ? list->LemmaCount() : int(list->entries.size());
    EnsureMessageDialogue();
    // The dialogue already exists at this point, even when nothing is shown and 0 or less is
    // returned.
    if (count <= 0)
        return count;
    WMessageDialogue->SetParams(kinds[kind].help, true, Wingenok::CountText(kinds[kind].one, kinds[kind].more, count),
                                false);
    for (int i = 0; i < std::min(count, 50); ++i) {
        // A lemma line is its head followed by its forms, comma-joined in parentheses, e.g. "go
        // (goes,went)".
        const QString line = kind == 0 ? list->Head(i) + QStringLiteral(" (") + list->Forms(i).join(u',') + u')'
                                       : list->entries[i];
        WMessageDialogue->AddToListbox(line, -1, -1);
    }
    if (count > 50)
        WMessageDialogue->AddToListbox(qvlocalizer::Text(qvresourcestrings::_QVEtc), -1, -1);
    // Static, so every call shares one flag, which goes to ExecGuarded together with the dialogue.
    static Mykpsmall::TReentryFlag busy;
    settings_dialog_parts::ExecGuarded(WMessageDialogue, busy);
    return count;
}

}  // namespace Wmessage

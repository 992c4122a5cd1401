/*
 * Keeps menu customisation for one program: which actions may be customised, how their shortcuts
 * turn into text and back, and how popup entries are stored as one string each. An action's tag
 * lives in a dynamic property on the QAction, and TCustomisableMenuItemsList wraps the
 * customisable actions by index. TCustomPopupList holds parsed popup entries; CustomPopupList
 * gives one shared instance. Each entry is the escaped caption, then the separator, then shortcut
 * text in portable form, and the split and join helpers read and write that form. The consistency
 * rules check an entry's shortcut against the item list and copy item shortcuts onto submenu
 * actions whose text matches.
 */
#include "customise_menuU.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace customise_menuU {

namespace {
// The tag is a dynamic property under this name; an action never given one reads as 0, because an
// invalid QVariant converts to 0.
const char kTagProperty[] = "Tag";

// Ranges of customisable Tags, inclusive.
constexpr int kCustomisable[][2] = {
    {0, 26},    {28, 55},   {59, 66},   {69, 70},   {72, 72},   {77, 87},
    {89, 91},   {95, 104},  {110, 111}, {114, 121}, {126, 127}, {130, 131},
    {141, 145}, {150, 151}, {164, 166},
};
}  // namespace

int MenuItemTag(const QAction *item)
{
    // A null action reads as 0, the same as an untagged one.
    return item ? item->property(kTagProperty).toInt() : 0;
}

void SetMenuItemTag(QAction *item, int tag)
{
    item->setProperty(kTagProperty, tag);
}

bool IsCustomisableTag(int tag)
{
    // Tag 27 falls between {0, 26} and {28, 55}, so it is not customisable; 72 matches the
    // one-value range {72, 72}.
    return std::any_of(std::begin(kCustomisable), std::end(kCustomisable),
                       [tag](const int *r) { return tag >= r[0] && tag <= r[1]; });
}

QKeySequence TextToShortCut(const QString &text)
{
    // PortableText keeps stored shortcut text independent of the user's locale. Empty text parses
    // to a zero-length sequence and returns empty here, as does a chord such as "Ctrl+K, Ctrl+C".
    const QKeySequence seq = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // A shortcut is one key combination; anything else is not a shortcut.
    if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown)
        return {};
    return QKeySequence(seq[0]);
}

QString ShortCutToText(const QKeySequence &shortcut)
{
    return shortcut.toString(QKeySequence::PortableText);
}

QString StripHotkey(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    // "&&" becomes one literal "&", and a single "&" (the hotkey marker) is dropped, so "Save &&
    // &Exit" gives "Save & Exit".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

// ---- TCustomisableMenuItemsList ------------------------------------------

void TCustomisableMenuItemsList::AddOne(const TMenuItemAndIntegerRec &rec)
{
    items.push_back(std::make_unique<TMyMenuItemHolder>(rec));
}

QAction *TCustomisableMenuItemsList::MenuItemAt(int i) const
{
    // An out-of-range index gives nullptr, so CaptionAt, ShortCutAt and SetShortCutAt return empty
    // values or do nothing on bad indices.
    return i >= 0 && i < Count() ? items[i]->data.m : nullptr;
}

QString TCustomisableMenuItemsList::CaptionAt(int i) const
{
    const QAction *a = MenuItemAt(i);
    return a ? a->text() : QString();
}

void TCustomisableMenuItemsList::SetShortCutAt(int i, const QKeySequence &shortcut)
{
    if (QAction *a = MenuItemAt(i))
        a->setShortcut(shortcut);
}

QKeySequence TCustomisableMenuItemsList::ShortCutAt(int i) const
{
    const QAction *a = MenuItemAt(i);
    return a ? a->shortcut() : QKeySequence();
}

int TCustomisableMenuItemsList::TagIndexOf(int tag) const
{
    // Linear search; the first item with the tag wins, and -1 means none.
    for (int i = 0; i < Count(); ++i)
        if (MenuItemTag(items[i]->data.m) == tag)
            return i;
    return -1;
}

void TCustomisableMenuItemsList::SortByCaption()
{
    // stable_sort keeps captions that differ only in letter case in the order they were added.
    // Hotkey ampersands are compared as they stand.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        return a->data.m->text().compare(b->data.m->text(), Qt::CaseInsensitive) < 0;
    });
}

// ---- TCustomPopupList ----------------------------------------------------

void TCustomPopupList::AddAString(const QString &s, const TCustomisableMenuItemsList &items)
{
    TMyMenuInfoRec rec;
    QString shortcutText;
    SplitPopupEntry(s, rec.capcao, shortcutText);
    // Only the first key combination is kept, split into a key code and a modifier mask;
    // GetEntryShortCutText rebuilds the combination from them.
    if (const QKeySequence sc = TextToShortCut(shortcutText); !sc.isEmpty()) {
        rec.shortkey = int(sc[0].key());
        rec.shortshift = int(sc[0].keyboardModifiers().toInt());
    }
    // The tag and image index come from the first item whose caption equals the entry's caption
    // exactly. With no match the record keeps its defaults, so the tag stays as set in
    // TMyMenuInfoRec.
    for (int i = 0; i < items.Count(); ++i) {
        if (items.CaptionAt(i) == rec.capcao) {
            rec.tag = MenuItemTag(items.MenuItemAt(i));
            rec.imageindex = items.MenuItemAt(i)->property("ImageIndex").toInt();
            break;
        }
    }
    AddOne(std::make_unique<TPopupItemHolder>(rec));
}

void TCustomPopupList::AddOne(std::unique_ptr<TPopupItemHolder> holder)
{
    entries.push_back(std::move(holder));
}

void TCustomPopupList::Delete(int i)
{
    if (i >= 0 && i < Count())
        entries.erase(entries.begin() + i);
}

void TCustomPopupList::Exchange(int i, int j)
{
    if (i >= 0 && i < Count() && j >= 0 && j < Count())
        std::swap(entries[size_t(i)], entries[size_t(j)]);
}

const TMyMenuInfoRec *TCustomPopupList::Entry(int i) const
{
    return i >= 0 && i < Count() ? &entries[size_t(i)]->data : nullptr;
}

QString TCustomPopupList::GetEntryText(int i) const
{
    // The shortcut text is rebuilt from the stored key, so the text may differ from what was read,
    // though it names the same shortcut.
    return i >= 0 && i < Count() ? StorePopupEntry(GetEntryCaption(i), GetEntryShortCutText(i))
                                 : QString();
}

namespace {

QString escaped(const QString &text, QChar separator)
{
    QString out;
    for (const QChar c : text) {
        // With ':' as separator, a:b\c becomes a\:b\\c.
        if (c == u'\\' || c == separator)
            out += u'\\';
        out += c;
    }
    return out;
}

// The items of text split at unescaped separators, at most maxParts of
// them (the last takes the rest as it stands); escapes are undone in the
// items before the last.
QStringList splitAt(const QString &text, QChar separator, int maxParts)
{
    QStringList out;
    QString item;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Once maxParts-1 items are collected, the rest is taken raw with its escapes. For
        // example, splitAt("a\:b:Ctrl+:", ':', 2) gives "a:b" and "Ctrl+:".
        if (int(out.size()) == maxParts - 1) {
            item += text.mid(i);
            break;
        }
        // A backslash at the very end has nothing to escape and is kept as a plain character.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            item += text[++i];
        } else if (text[i] == separator) {
            out << item;
            item.clear();
        } else {
            item += text[i];
        }
    }
    // The last item is always added, so text without separators, or empty text, yields one item.
    out << item;
    return out;
}

}  // namespace

QString StorePopupEntry(const QString &caption, const QString &shortcutText, QChar separator)
{
    QString out = escaped(caption, separator);
    // The shortcut text goes last and is not escaped; splitAt takes the final part as it stands.
    if (!shortcutText.isEmpty())
        out += separator + shortcutText;
    return out;
}

void SplitPopupEntry(const QString &entry, QString &caption, QString &shortcutText,
                     QChar separator)
{
    const QStringList parts = splitAt(entry, separator, 2);
    caption = parts.value(0);
    shortcutText = parts.value(1);
}

QString JoinEscaped(const QStringList &items, QChar separator)
{
    QStringList parts;
    for (const QString &item : items)
        parts << escaped(item, separator);
    return parts.join(separator);
}

QStringList SplitEscaped(const QString &text, QChar separator)
{
    if (text.isEmpty())
        return {};
    return splitAt(text, separator, std::numeric_limits<int>::max());
}

QString TCustomPopupList::GetEntryCaption(int i) const
{
    return i >= 0 && i < Count() ? entries[i]->data.capcao : QString();
}

int TCustomPopupList::GetEntryTag(int i) const
{
    return i >= 0 && i < Count() ? entries[i]->data.tag : 0;
}

QString TCustomPopupList::GetEntryShortCutText(int i) const
{
    // A shortkey of 0 means the entry has no shortcut.
    if (i < 0 || i >= Count() || entries[i]->data.shortkey == 0)
        return {};
    const TMyMenuInfoRec &r = entries[i]->data;
    return ShortCutToText(QKeySequence(
        QKeyCombination(Qt::KeyboardModifiers(r.shortshift), Qt::Key(r.shortkey))));
}

TCustomPopupList &CustomPopupList()
{
    // A function-local static: one list shared by every caller, built on first use.
    static TCustomPopupList list;
    return list;
}

// ---- consistency rules ---------------------------------------------------

int FindShortCutConflict(const QString &caption, const QKeySequence &shortcut,
                         const TCustomisableMenuItemsList &list)
{
    // A conflict is another caption using the same shortcut. An empty sequence also matches every
    // item without a shortcut.
    for (int i = 0; i < list.Count(); ++i)
        if (list.ShortCutAt(i) == shortcut && list.CaptionAt(i) != caption)
            return i;
    return -1;
}

int FindShortCutMismatch(const QString &caption, const QKeySequence &shortcut,
                         const TCustomisableMenuItemsList &list)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.CaptionAt(i) == caption && list.ShortCutAt(i) != shortcut)
            return i;
    return -1;
}

void MakePopupEntryCompatible(QChar separator, QString &entry, QWidget *,
                              const TCustomisableMenuItemsList &list)
{
    QString caption, shortcutText;
    SplitPopupEntry(entry, caption, shortcutText, separator);
    if (shortcutText.isEmpty())
        return;
    const QKeySequence shortcut = TextToShortCut(shortcutText);
    // Shortcut text that does not parse becomes an empty sequence. That matches any other item
    // that has no shortcut, so the entry's shortcut is then dropped.
    if (FindShortCutConflict(caption, shortcut, list) >= 0)
        entry = StorePopupEntry(caption, QString(), separator);
    // This runs after the conflict check, so the menu item's own shortcut wins over both the
    // entry's shortcut and a removal.
    const int mismatch = FindShortCutMismatch(caption, shortcut, list);
    if (mismatch >= 0)  // the menu item's own shortcut, none included ("caption:")
        entry = escaped(caption, separator) + separator + ShortCutToText(list.ShortCutAt(mismatch));
}

void ApplyShortCutToMenu(QAction *item, QWidget *menu)
{
    if (!item || !menu)
        return;
    // Only one level of submenus is searched, and top-level actions without a submenu are skipped.
    // Matching uses the full text, ampersands included, and only the first match in each submenu
    // is updated.
    for (QAction *top : menu->actions()) {
        const QMenu *sub = top->menu();
        if (!sub)
            continue;
        for (QAction *a : sub->actions()) {
            if (a->text() == item->text()) {
                if (a->shortcut() != item->shortcut())
                    a->setShortcut(item->shortcut());
                break;
            }
        }
    }
}

void ApplyShortCutsToMenu(QWidget *menu, const TCustomisableMenuItemsList &list)
{
    // Items whose shortcut is empty are skipped, so only set shortcuts are copied onto the menu.
    for (int i = 0; i < list.Count(); ++i)
        if (!list.ShortCutAt(i).isEmpty())
            ApplyShortCutToMenu(list.MenuItemAt(i), menu);
}

}  // namespace customise_menuU

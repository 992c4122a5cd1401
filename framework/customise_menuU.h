#pragma once
// Menu items whose keyboard shortcuts the user may customise, the user's own
// pop-up entries, and the rules that keep a pop-up entry consistent with the
// main menu. A menu item is a QAction; its command number (Tag) is kept in
// the action's "Tag" property.

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace customise_menuU {

// Command number of a menu item (0 when none was set).
int MenuItemTag(const QAction *item);
void SetMenuItemTag(QAction *item, int tag);

// Tags the user may give shortcuts of their own to.
bool IsCustomisableTag(int tag);

// Shortcut <-> text in the portable form ("Ctrl+S", "Alt+X"); an empty or
// unknown text gives an empty shortcut.
QKeySequence TextToShortCut(const QString &text);
QString ShortCutToText(const QKeySequence &shortcut);
// A caption without its hot-key marks ("&Print..." -> "Print...").
QString StripHotkey(const QString &caption);

struct TMenuItemAndIntegerRec {
    QAction *m = nullptr;
    int n = 0;  // running number when collected
};

class TMyMenuItemHolder {
public:
    explicit TMyMenuItemHolder(const TMenuItemAndIntegerRec &rec) : data(rec) {}
    TMenuItemAndIntegerRec data;
};

class TCustomisableMenuItemsList {
public:
    void AddOne(const TMenuItemAndIntegerRec &rec);
    void Clear() { items.clear(); }
    int Count() const { return int(items.size()); }
    QAction *MenuItemAt(int i) const;
    QString CaptionAt(int i) const;  // empty out of range
    void SetShortCutAt(int i, const QKeySequence &shortcut);
    QKeySequence ShortCutAt(int i) const;
    int TagIndexOf(int tag) const;
    // Sorts by caption, case-insensitively; equal captions keep their order.
    void SortByCaption();

private:
    std::vector<std::unique_ptr<TMyMenuItemHolder>> items;
};

struct TMyMenuInfoRec {
    QString capcao;
    int shortkey = 0;  // Qt key code, 0 = no shortcut
    int shortshift = 0;  // Qt keyboard modifiers
    int tag = 0;
    int imageindex = 0;
};

class TPopupItemHolder {
public:
    explicit TPopupItemHolder(const TMyMenuInfoRec &rec) : data(rec) {}
    TMyMenuInfoRec data;
};

class TCustomPopupList {
public:
    // Parses "caption" or "caption:shortcut" and appends it; Tag and image
    // come from the first customisable item of the same caption.
    void AddAString(const QString &s, const TCustomisableMenuItemsList &items);
    void AddOne(std::unique_ptr<TPopupItemHolder> holder);
    void Clear() { entries.clear(); }
    // Removes entry i; exchanges entries i and j (out of range: nothing).
    void Delete(int i);
    void Exchange(int i, int j);
    // The entry's record (nullptr out of range).
    const TMyMenuInfoRec *Entry(int i) const;
    // "caption" or "caption:shortcut" as StorePopupEntry writes it.
    QString GetEntryText(int i) const;
    int Count() const { return int(entries.size()); }
    QString GetEntryCaption(int i) const;
    int GetEntryTag(int i) const;
    QString GetEntryShortCutText(int i) const;

private:
    std::vector<std::unique_ptr<TPopupItemHolder>> entries;
};

// A stored pop-up entry: the caption, then the separator and the shortcut's
// portable text when there is one. A separator or a backslash inside the caption
// is escaped with a backslash, so any caption keeps its place.
QString StorePopupEntry(const QString &caption, const QString &shortcutText,
                        QChar separator = u':');
// Splits a stored entry at its first unescaped separator (the shortcut text
// is empty when there is none).
void SplitPopupEntry(const QString &entry, QString &caption, QString &shortcutText,
                     QChar separator = u':');
// A list as one text: each item with its separators and backslashes escaped
// by a backslash, joined by the separator; empty items keep their places.
// SplitEscaped is its inverse (an empty text gives an empty list).
QString JoinEscaped(const QStringList &items, QChar separator);
QStringList SplitEscaped(const QString &text, QChar separator);

// The program's list of custom pop-up entries.
TCustomPopupList &CustomPopupList();

// Index of the first item using shortcut under another caption, else -1.
int FindShortCutConflict(const QString &caption, const QKeySequence &shortcut,
                         const TCustomisableMenuItemsList &list);
// Index of the first item of that caption with another shortcut, else -1.
int FindShortCutMismatch(const QString &caption, const QKeySequence &shortcut,
                         const TCustomisableMenuItemsList &list);
// Makes "caption<separator>shortcut" agree with the menu: a shortcut taken by
// another item is dropped; an item of the same caption imposes its own.
void MakePopupEntryCompatible(QChar separator, QString &entry, QWidget *menu,
                              const TCustomisableMenuItemsList &list);

// Gives a tool's own menu the shortcuts of the list (items matched by caption).
void ApplyShortCutsToMenu(QWidget *menu, const TCustomisableMenuItemsList &list);
void ApplyShortCutToMenu(QAction *item, QWidget *menu);

}  // namespace customise_menuU

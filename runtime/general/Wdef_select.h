#pragma once
// Selection of texts and of parts of texts: one record per condition the
// user types in the selection dialogs, handed to the tools through the
// shared state. A condition is a text (a string a file must contain, or the
// mark-up that starts or ends a section) and the way it joins the condition
// before it.

#include <QString>

#include <cstddef>

namespace Wdef {

constexpr int SelectTextLength = 80;  // UTF-16 units of a condition's text

#pragma pack(push, 1)
// One condition, 496 bytes.
struct TSelectTextFile_RecW {
    char16_t text[SelectTextLength + 1];  // 0: zero-terminated
    quint8 reserved162[330];
    quint8 select_type;                   // 492: how it joins (below)
    quint8 reserved493[3];
};
#pragma pack(pop)
static_assert(sizeof(TSelectTextFile_RecW) == 496);
static_assert(offsetof(TSelectTextFile_RecW, select_type) == 492);

// How a condition joins the one before it.
enum TSelectType : quint8 {
    st_plus = 0,         // starts a set (all sets must be met) / a section to keep
    st_or = 1,           // another choice of the same set / the end of that section
    st_but_not = 2,      // starts what must not be there / a section to cut out
    st_or_but_not = 3,   // another choice of that / the end of the section to cut
};

// Slots of the two dialogs: 12 section boxes (1-6 cut, 7-12 keep; odd
// "from", even "to") and 15 string boxes (1-3, 4-6, 7-12 the three sets
// that add up, 13-15 the strings to exclude).
constexpr int SelectWithinSlots = 12;
constexpr int SelectAtAllSlots = 15;

// The record of text: zeros with the text in place. The text must fit
// (SelectTextLength units); callers refuse longer ones before they get here,
// so the assertion only guards against a programming error.
TSelectTextFile_RecW StringToTSelectTextFile_RecW(const QString &text);
QString SelectTextFile_RecWToString(const TSelectTextFile_RecW &rec);

// The type of the condition in slot number (1-based) of each dialog;
// st_plus for a number outside the slots.
TSelectType SelectWithinTypeFromNumber(int number);
TSelectType SelectAtAllTypeFromNumber(int number);

}  // namespace Wdef

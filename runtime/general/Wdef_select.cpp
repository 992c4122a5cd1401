/*
 * Converts selection conditions between texts and their fixed-size records, and tells which way
 * the condition in each numbered slot of the two selection dialogs joins the one before it.
 */
#include "Wdef_select.h"

#include "fixed_text.h"

#include <QtGlobal>

#include <cstring>

namespace Wdef {

TSelectTextFile_RecW StringToTSelectTextFile_RecW(const QString &text)
{
    Q_ASSERT(text.size() <= SelectTextLength);
    TSelectTextFile_RecW rec;
    // The record is zero-filled first, so the reserved bytes are zero and select_type starts as 0,
    // which is st_plus.
    std::memset(&rec, 0, sizeof rec);
    fixed_text::Write(rec.text, SelectTextLength + 1, text);
    return rec;
}

QString SelectTextFile_RecWToString(const TSelectTextFile_RecW &rec)
{
    return fixed_text::Read(rec.text, SelectTextLength + 1);
}

TSelectType SelectWithinTypeFromNumber(int number)
{
    if (number < 1 || number > SelectWithinSlots)
        return st_plus;
    // Slot 3 is odd and within the first six, so it gives st_but_not; slot 8 is even and above
    // six, so it gives st_or.
    const bool from = number % 2 == 1;
    if (number <= 6)
        return from ? st_but_not : st_or_but_not;
    return from ? st_plus : st_or;
}

TSelectType SelectAtAllTypeFromNumber(int number)
{
    switch (number) {
    case 1:
    case 4:
    case 7: return st_plus;
    case 13: return st_but_not;
    case 14:
    case 15: return st_or_but_not;
    // Slots 2-3, 5-6 and 8-12 give st_or; zero and negative numbers fall to st_plus.
    default: return number > 1 && number < 13 ? st_or : st_plus;
    }
}

}  // namespace Wdef

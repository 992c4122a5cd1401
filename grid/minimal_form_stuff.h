#pragma once
// Interface typeface on every form, and dialogs placed beside the main
// window.

#include "Wdef.h"

#include <QString>

class QWidget;

namespace minimal_form_stuff {

// The parameter a tool was started with (set and read by the tools).
extern QString tool_parameter;

// Gives a control the typeface name and the text colour of entry 15 of the
// program-wide colours and typefaces. The charset has no counterpart in a
// Qt font and is not used.
void SetAFont(QWidget *control, quint8 charset, const QString &name);

// Applies the interface typeface to every top-level window of the program
// and, recursively, to every control in it:
//   tree views with a font of their own: typeface, size max(8, size);
//   spin boxes with a non-zero "Tag" property: value := size;
//   labels with a font of their own, line edits and combo boxes: typeface;
//   text editors with a font of their own: typeface, size max(8, size).
// A control "with a font of its own" is one that does not take its parent's
// font.
void ForceAllFonts(const Wdef::fixed_character_format_rec32 &typeface);

// Places form beside mainForm (left when there is more room to the left,
// else right), at mainForm's top when it fits there, else above or below.
// Nothing happens while mainForm is hidden.
void PositionNearMainForm(QWidget *form, QWidget *mainForm);

}  // namespace minimal_form_stuff

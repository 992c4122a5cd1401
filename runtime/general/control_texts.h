#pragma once
// The texts a program sets on a control from code besides its caption, in
// the interface language: a hint (the tool tip, "short|long" as hint_text
// splits it), a placeholder, a "What's This?" text. Each is an entry of the
// suite's table of texts, kept with the control, so that after a switch of
// the language Retranslate shows it again in the new one.

#include "qvlocalizer.h"

class QLineEdit;
class QObject;
class QWidget;

namespace control_texts {

// control: a widget or an action.
void SetHint(QObject *control, const qvlocalizer::TResourceString &hint);
void SetPlaceholder(QLineEdit *edit, const qvlocalizer::TResourceString &text);
void SetWhatsThis(QWidget *control, const qvlocalizer::TResourceString &text);

// Sets again, in the current interface language, every text set above on
// form and the controls and actions inside it.
void Retranslate(QWidget *form);

}  // namespace control_texts

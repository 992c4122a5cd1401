#pragma once
// Hints in two parts, "short|long": the short part is the control's tool
// tip, the long part goes to the status bar. A hint without "|" is both.
// Controls keep the whole text as their tool tip; the splitter, an event
// filter on the application, shows only the short part as the tool tip
// (none when it is empty) and gives the control the long part as its
// status tip when it has none of its own.

#include <QString>

namespace hint_text {

QString ShortHint(const QString &hint);
QString LongHint(const QString &hint);

// Installs the splitter on the running application (once; later calls do
// nothing). Every program's application object installs it.
void InstallHintSplitter();

}  // namespace hint_text

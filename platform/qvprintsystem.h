#pragma once
// What the print system (CUPS) says of a queue and of the last job handed
// to it. Qt prints through the print system but passes on neither a queue
// that refuses jobs nor a job the system turned down; these ask the print
// system's own library, when the program has it loaded, and say nothing
// (empty answers) where there is none.

#include <QString>

namespace qvplatform {

// Why the queue would not take a job now ("not accepting jobs", "stopped",
// with the system's reason when it gives one), or empty.
QString PrintQueueRefusal(const QString &queue);
// Why the print system turned down the last job handed to it by this
// thread, or empty when it took it (or there is no print system).
QString LastPrintJobRefusal();
// The rule of PrintQueueRefusal over the queue's attributes as the print
// system writes them: accepting "true"/"false", state "3" idle, "4"
// printing, "5" stopped, and its state message.
QString PrintQueueRefusalFrom(const QString &accepting, const QString &state, const QString &message);

}  // namespace qvplatform

#pragma once
// What the print system (CUPS) says of a queue and of the last job handed
// to it. Qt prints through the print system but passes on neither a queue
// that refuses jobs nor a job the system turned down; these ask the print
// system's own library, when the program has it loaded, and say nothing
// (empty answers) where there is none.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qvplatform {

// Why the queue would not take a job now ("not accepting jobs", with the
// system's reason when it gives one), or empty. A paused queue takes jobs.
QString PrintQueueRefusal(const QString &queue);
// Whether the queue is paused: it takes jobs and holds them until it is
// resumed.
bool PrintQueuePaused(const QString &queue);
// Why the print system turned down the last job handed to it by this
// thread, or empty when it took it (or there is no print system).
QString LastPrintJobRefusal();
// Hands a finished PDF file to the queue as one job titled title, with the
// print system's options (name, value). Empty when the system took it, else
// why not (also when the print system's library is not loaded); afterwards
// LastPrintJobRefusal says the same.
using TPrintOptions = QList<QPair<QByteArray, QByteArray>>;
QString PrintFileToQueue(const QString &queue, const QString &file, const QString &title,
                         const TPrintOptions &options);
// The rules of PrintQueueRefusal and PrintQueuePaused over the queue's
// attributes as the print system writes them: accepting "true"/"false",
// state "3" idle, "4" printing, "5" stopped (paused), and its state message.
QString PrintQueueRefusalFrom(const QString &accepting, const QString &state, const QString &message);
bool PrintQueuePausedFrom(const QString &accepting, const QString &state);

}  // namespace qvplatform

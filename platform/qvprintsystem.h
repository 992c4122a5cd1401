#pragma once
// What the print system (CUPS) says of a queue and of a job handed to
// it. Qt prints through the print system but passes on neither a queue
// that refuses jobs nor a job the system turned down; these ask the print
// system's own library, when the program has it loaded, and say nothing
// (empty answers) where there is none.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qvplatform {

// What the print system says of a queue now: why it would not take a job
// ("not accepting jobs", with the system's reason when it gives one, or
// empty), and whether it is paused (it takes jobs and holds them until it
// is resumed; a paused queue refuses nothing). Empty and not paused where
// the print system does not know the queue. One question to the system.
struct TPrintQueueState {
    QString refusal;
    bool paused = false;
};
TPrintQueueState PrintQueueState(const QString &queue);
// Hands a finished PDF file to the queue as one job titled title, with the
// print system's options (name, value). Empty when the system took it, else
// why not (also when the print system's library is not loaded).
using TPrintOptions = QList<QPair<QByteArray, QByteArray>>;
QString PrintFileToQueue(const QString &queue, const QString &file, const QString &title,
                         const TPrintOptions &options);
// The rules of PrintQueueState over the queue's
// attributes as the print system writes them: accepting "true"/"false",
// state "3" idle, "4" printing, "5" stopped (paused), and its state message.
QString PrintQueueRefusalFrom(const QString &accepting, const QString &state, const QString &message);
bool PrintQueuePausedFrom(const QString &accepting, const QString &state);

}  // namespace qvplatform

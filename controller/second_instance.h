#pragma once
// Hand-over of a second start to the running controller.
//
// A second start writes the file it was given into an exchange file of its
// own in the swap folder ("<pid>.handover"), asks the controller to come
// forward and to look, and waits for the acknowledgement: the controller
// takes the exchange file away. The controller takes exchange files from
// the moment it holds its lock, and opens what they name once it is ready.
// Whichever side removes an exchange file first decides: a second start
// that gives up withdraws its own, and then the file is never opened. A
// second start whose controller ends before it has taken the file goes on
// as the controller.

#include "qvmessages.h"
#include "qvnamedmutex.h"

#include <QString>
#include <QStringList>

namespace second_instance {

// How long a second start waits for the acknowledgement.
constexpr int HandOverWaitMs = 10000;

// Asks the running controller (its main window shell) to bring that window
// forward, restored when minimised; it does so itself. False when nothing
// could be posted.
bool ActivateRunningInstance(qvplatform::HWND shell);

enum class THandOver {
    Taken,           // the controller took the file
    NotTaken,        // it did not in time, or could not be given it
    ControllerGone,  // it ended first: this start holds the suite's lock now
};

// The second start's side: hands file (empty: none, the controller only
// comes forward) to the running controller. Taken once the controller has
// taken it; NotTaken, with the reason in *error, when it did not within
// waitMs (the hand-over is withdrawn) or the exchange file could not be
// written. While the controller waits on a box the user answers (the shared
// state names it), the start waits on, and waitMs counts from the answer.
// With suiteLock (the suite's lock, not held), the start takes it as soon
// as the controller has let it go, having ended: the hand-over is withdrawn
// and ControllerGone returned, for the start to go on as the controller
// itself. Two such starts never both do: one takes the lock, the other
// hands its file to it.
THandOver HandOverFile(const QString &file, int waitMs, QString *error,
                       qvplatform::NamedMutex *suiteLock = nullptr);

// The controller's side: takes every waiting exchange file (the
// acknowledgement) and keeps the file names until TakeAcceptedFiles.
// Exchange files older than a second start can wait are left over from a
// start that was killed: they are removed and not opened.
void AcceptHandOvers();
// The files accepted so far, oldest first (empty names left out); the list
// is cleared.
QStringList TakeAcceptedFiles();

}  // namespace second_instance

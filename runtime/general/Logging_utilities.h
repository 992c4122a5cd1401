#pragma once
// The suite's log: one text file shared by every program ("QVlog.txt" in the
// swap folder unless the user chose another), lines appended in UTF-8.

#include <QString>

namespace Logging_utilities {

// True while this program keeps the log.
extern bool keeping_log;

// Appends one line; with withTime the line starts with the date and time.
// Does nothing when no log file is set; a file that cannot be written is
// skipped silently (logging never stops the work).
void AddToLogFile(const QString &text, bool withTime = false);
// AddToLogFile while keeping_log is set; nothing otherwise.
void LogIfKeeping(const QString &text, bool withTime = false);
void SetLogFilename(const QString &fileName);
QString GetLogFilename();
// The log file's name in the file system's encoding, kept in a fixed buffer
// so that a crash handler can append to the log without allocating; empty
// when no log is set (or its name is too long for the buffer).
const char *NativeLogFilename();
// A blank line and a dated heading naming the program.
void StartNewLogSection();
// Empties the log file.
bool ClearLogFile();

}  // namespace Logging_utilities

#pragma once
// Which tool opens a file that is dropped on the main window or chosen in a
// previous-results list: a batch zip of results goes to the button of the
// tool that made them, a results file to its tool by its extension, a plain
// text to the Viewer & Aligner; anything else is not opened.

#include <QString>

namespace ShellMainNewest {

struct TFileOpener {
    enum Action { None, PressButton, Launch };
    Action action = None;
    // The tool whose button is pressed or that is launched.
    int tool = -1;
    bool operator==(const TFileOpener &) const = default;
};

// A zip archive of one main tool's results, written by a batch run: its
// list type (0, 1 or 10), else -1 (not a zip, unreadable, results of
// several kinds or none).
int BatchZipListType(const QString &file);

TFileOpener FileOpenerFor(const QString &file);

}  // namespace ShellMainNewest

#pragma once
// The window a running print shows: the pages drawn so far and a Stop
// (which Esc presses too). It belongs to the window the print was started
// from (the print preview, which waits meanwhile, or the grid's window), so
// it stays in front of that window and takes the keys there, however that
// window is clicked. Stop asks the work to end through the program's stop
// flag (panic mode).

#include <QProgressDialog>

namespace MultiPurposeDrawgridU {

class TPrintProgress : public QProgressDialog {
public:
    // Shown at once over owner, the window the print was started from.
    TPrintProgress(QWidget *owner, int pages);
    // Pages drawn so far.
    void Done(int pages);

protected:
    // Esc (and closing the window) stop the print as Stop does.
    void reject() override;
};

}  // namespace MultiPurposeDrawgridU

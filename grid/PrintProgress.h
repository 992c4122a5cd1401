#pragma once
// The window a running print shows: the pages drawn so far and a Stop
// (which Esc presses too). It opens in front of every window of the
// program, so it takes the keys also when the print was started from a
// window that must wait meanwhile (the print preview). Stop asks the work
// to end through the program's stop flag (panic mode).

#include <QProgressDialog>

namespace MultiPurposeDrawgridU {

class TPrintProgress : public QProgressDialog {
public:
    TPrintProgress(QWidget *owner, int pages);
    // Pages drawn so far.
    void Done(int pages);

protected:
    // Esc (and closing the window) stop the print as Stop does.
    void reject() override;
};

}  // namespace MultiPurposeDrawgridU

#pragma once
// The window a running print shows: the pages drawn so far and a Stop
// (which Esc presses too). It belongs to the window the print was started
// from (the print preview, or the grid's window), so it stays in front of
// that window. Stop asks the work to end through the program's stop flag
// (panic mode).

#include <QProgressDialog>

namespace MultiPurposeDrawgridU {

class TPrintProgress : public QProgressDialog {
public:
    // Shown at once over owner, the window the print was started from.
    // waiting, when given, is a window that waits for the print (disabled
    // meanwhile, as the preview is): Esc there stops the print too, since a
    // disabled window takes no keys of its own, and a click on it makes it
    // the window the keys go to.
    TPrintProgress(QWidget *owner, int pages, QWidget *waiting = nullptr);
    // Pages drawn so far.
    void Done(int pages);

protected:
    // Esc (and closing the window) stop the print as Stop does.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *fWaiting;
};

}  // namespace MultiPurposeDrawgridU

#pragma once
// The window shown while the controller starts: one line per step. It stays
// above every other window, and steps aside while a message box is open.

#include <QWidget>

class QLabel;

namespace qvane_Splash {

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    TSplashForm();
    // Appends "<n>:<s>   " to the label and repaints at once.
    void AddString(const QString &s);

    int n = 0;
    QLabel *Label1 = nullptr;
};

// The splash of the running start-up, nullptr when there is none.
extern TSplashForm *SplashForm;
// Adds a line to the splash when there is one.
void SplashLine(const QString &s);

}  // namespace qvane_Splash

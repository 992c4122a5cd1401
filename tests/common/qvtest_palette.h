#pragma once
// A dark desktop palette for the whole program while one of these lives:
// the window, base and button colours near black, their texts near white.
// The palette before it comes back when it goes, also when a failed
// assertion ends the test early.

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace qvtest {

class TDarkDesktop {
public:
    explicit TDarkDesktop(QColor back = QColor(0x1E, 0x1E, 0x1E), QColor ink = QColor(0xEE, 0xEE, 0xEE))
        : before_(QApplication::palette())
    {
        QPalette dark = before_;
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            dark.setColor(role, back);
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, ink);
        QApplication::setPalette(dark);
    }
    ~TDarkDesktop() { QApplication::setPalette(before_); }
    TDarkDesktop(const TDarkDesktop &) = delete;
    TDarkDesktop &operator=(const TDarkDesktop &) = delete;

private:
    QPalette before_;
};

}  // namespace qvtest

#pragma once
// The cursor shows work in progress until the scope ends (only in a
// program with widgets).

#include <QApplication>

namespace grid_hourglass {

struct THourglass {
    bool on = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    THourglass() { if (on) QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { if (on) QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;
};

}  // namespace grid_hourglass

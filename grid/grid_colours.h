#pragma once
// The suite keeps colours as 0x00BBGGRR values; the grid paints with QColor.

#include <QColor>

namespace grid_colours {

inline QColor QColourOf(quint32 colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

}  // namespace grid_colours

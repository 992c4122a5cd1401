/*
 * Holds the program-wide colour table and turns stored colour values into RGB or QColor, resolving
 * system colours through the application palette. It also reads and writes the progress record's
 * fixed-size message.
 */
#include "Wdef_mini.h"

#include "fixed_text.h"

#include <QGuiApplication>
#include <QPalette>

namespace Wdef_mini {

colour_and_typeface_rec colours_and_typefaces{};

// 201 is the message array's full size, terminator included.
QString tProgressParams::Message() const { return fixed_text::Read(message, 201); }

void tProgressParams::SetMessage(const QString &text) { fixed_text::Write(message, 201, text); }

quint32 MyColourToRGB(quint32 colour)
{
    // Any value without all of the top byte set is plain RGB, and the top byte is dropped.
    if ((colour & clSystemColor) != clSystemColor)
        return colour & 0xFFFFFF;
    QPalette::ColorRole role;
    QPalette::ColorGroup group = QPalette::Active;
    switch (colour) {
    case clWindow: role = QPalette::Base; break;
    case clWindowText: role = QPalette::Text; break;
    case clHighlight: role = QPalette::Highlight; break;
    case clHighlightText: role = QPalette::HighlightedText; break;
    case clBtnFace: role = QPalette::Button; break;
    case clGrayText: role = QPalette::Text; group = QPalette::Disabled; break;
    default: return 0;
    }
    const QColor c = QGuiApplication::palette().color(group, role);
    // Repacked as 0x00BBGGRR so palette colours compare equal to plain stored RGB values.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QColor MyColourToQColor(quint32 colour)
{
    colour = MyColourToRGB(colour);
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

}  // namespace Wdef_mini

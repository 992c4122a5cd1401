#pragma once
// Small shared records of the suite: the progress record that tools hand to
// the controller, and the program-wide colours and typefaces. Both live in
// the shared state and are exchanged whole, so their layout is fixed.

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Wdef_mini {

#pragma pack(push, 1)

// Progress record handed over with SetProgressParams / GetProgressParams.
struct tProgressParams {
    quint8 kind;             // 0 this-bar %, 1 overall %, 2 message, 3 speed, 4 memory,
                             // 5 clear all, 6 clear bars, 7 number, 8 error box, 9 fatal box
    quint16 kinds;           // bit k = kind k (command 6108)
    quint8 pad1;
    qint32 this_percent;
    qint32 overall_percent;
    qint32 number;           // words done (kind 3) or the number to show (kind 7)
    char16_t message[201];   // at most 200 units, zero-terminated
    quint8 pad2[2];

    QString Message() const;
    void SetMessage(const QString &text);  // cut to 200 units
};
static_assert(sizeof(tProgressParams) == 420);
static_assert(offsetof(tProgressParams, kinds) == 1);
static_assert(offsetof(tProgressParams, this_percent) == 4);
static_assert(offsetof(tProgressParams, overall_percent) == 8);
static_assert(offsetof(tProgressParams, number) == 12);
static_assert(offsetof(tProgressParams, message) == 16);

constexpr int ColourElementCount = 21;

// The 21 colour-and-typeface elements: foreground and background of element
// i at 8i and 8i + 4, then one typeface byte per element from byte 168.
struct colour_and_typeface_rec {
    quint32 colours[ColourElementCount][2];  // [i][0] foreground, [i][1] background
    quint8 typefaces[ColourElementCount];
    quint8 pad[3];
};
static_assert(sizeof(colour_and_typeface_rec) == 192);
static_assert(offsetof(colour_and_typeface_rec, typefaces) == 168);

#pragma pack(pop)

// The program-wide working copy, filled at start-up from the shared state.
extern colour_and_typeface_rec colours_and_typefaces;

// System colours: 0xFF000000 + the desktop colour index; every other value
// is an RGB colour 0x00BBGGRR.
constexpr quint32 clSystemColor = 0xFF000000;
constexpr quint32 clWindow = clSystemColor | 5;
constexpr quint32 clWindowText = clSystemColor | 8;
constexpr quint32 clHighlight = clSystemColor | 13;
constexpr quint32 clHighlightText = clSystemColor | 14;
constexpr quint32 clBtnFace = clSystemColor | 15;
constexpr quint32 clGrayText = clSystemColor | 17;

// An RGB colour as it is; a system colour resolved through the
// application's palette (black for an index the palette has no role for).
quint32 MyColourToRGB(quint32 colour);
// The same as a QColor.
QColor MyColourToQColor(quint32 colour);

}  // namespace Wdef_mini

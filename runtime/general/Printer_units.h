#pragma once
// The page-setup record, kept in the shared state and copied whole.

#include <QtGlobal>

#include <cstddef>

namespace Printer_units {

#pragma pack(push, 1)

struct print_settings_rec {
    quint8 header_wanted;       // 0
    quint8 footer_wanted;       // 1
    char16_t header_text[81];   // 2: zero-terminated, at most 80 units
    char16_t footer_text[81];   // 164
    quint8 reserved326[2];
    float left_margin;          // 328, in the current units
    float right_margin;         // 332
    float top_margin;           // 336
    float bottom_margin;        // 340
    quint8 units;               // 344: 0 inches, 1 centimetres, 2 pixels
    quint8 monochrome;          // 345
    quint8 orientation;         // 346: 0 portrait, 1 landscape
    quint8 reserved347;
};
static_assert(sizeof(print_settings_rec) == 348);
static_assert(offsetof(print_settings_rec, footer_text) == 164);
static_assert(offsetof(print_settings_rec, left_margin) == 328);
static_assert(offsetof(print_settings_rec, units) == 344);

#pragma pack(pop)

// The page setup of a fresh start, the one set of defaults: the shared
// state starts with it and so does every grid of a program without one.
// Header and footer lines printed, margins of one inch all round.
inline print_settings_rec DefaultPrintSettings()
{
    print_settings_rec s{};
    s.header_wanted = 1;
    s.footer_wanted = 1;
    s.left_margin = s.right_margin = s.top_margin = s.bottom_margin = 1.0f;
    s.units = 0;
    return s;
}

// A length converted between units (0 inches, 1 centimetres, 2 pixels of a
// screen with pixelsPerInch).
inline double PrintMarginValue(quint8 oldUnits, quint8 newUnits, double value, int pixelsPerInch)
{
    auto toInches = [&](quint8 u, double v) { return u == 0 ? v : u == 1 ? v / 2.54 : v / pixelsPerInch; };
    const double inches = toInches(oldUnits, value);
    return newUnits == 0 ? inches : newUnits == 1 ? inches * 2.54 : inches * pixelsPerInch;
}

// Centimetres in an inch.
constexpr double inch_to_cm = 2.54;

}  // namespace Printer_units

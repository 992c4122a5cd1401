#pragma once
// Every yield runs a pass while a TEveryYieldAPass lives: the yield's clock
// moves on 20 ms at every look, so that what a test does at the n-th pass
// happens at a known point of the work, however fast the machine is. The
// clock goes when the TEveryYieldAPass does, also when a failed assertion
// or a throw ends the test early. Header-only: the runtime it sets is not
// part of the test library.

#include "Mykpsmall.h"

struct TEveryYieldAPass {
    qint64 ms = 0;
    TEveryYieldAPass() { Mykpsmall::SetYieldClock([this] { return ms += 20; }); }
    ~TEveryYieldAPass() { Mykpsmall::SetYieldClock({}); }
    TEveryYieldAPass(const TEveryYieldAPass &) = delete;
    TEveryYieldAPass &operator=(const TEveryYieldAPass &) = delete;
};

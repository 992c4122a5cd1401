#pragma once
// The suite's resource strings: every text a program sets from code (a
// message, a status line, a reason a file could not be used), one constant
// each, named as a language file's [ResourceStrings] section names it. The
// one table is qvresourcestrings.inc; a text is shown through
// qvlocalizer::Text(constant), in the interface language. It lives with the
// localizer, below every unit that words a text.

#include "qvlocalizer.h"

#include <span>

namespace qvresourcestrings {

#define QV_TEXT(name, text) inline constexpr qvlocalizer::TResourceString name{#name, u"" text};
#include "qvresourcestrings.inc"
#undef QV_TEXT

// Every entry of the table, in its order.
std::span<const qvlocalizer::TResourceString *const> All();

}  // namespace qvresourcestrings

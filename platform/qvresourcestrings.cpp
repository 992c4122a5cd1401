/*
 * Expands the same .inc list again, this time into an array of pointers to each constant.
 */
#include "qvresourcestrings.h"

namespace qvresourcestrings {

namespace {
#define QV_TEXT(name, text) &name,
const qvlocalizer::TResourceString *const kAll[] = {
#include "qvresourcestrings.inc"
};
#undef QV_TEXT
}  // namespace

std::span<const qvlocalizer::TResourceString *const> All() { return kAll; }

}  // namespace qvresourcestrings

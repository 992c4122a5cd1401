/*
 * Holds the running program's tool index, starting as the controller's.
 */
#include "My_types_mini.h"

namespace My_types_mini {

std::uint8_t current_tool_var = tt_controller;

}  // namespace My_types_mini

#pragma once
// Tool identities: the 22 tool indices of the suite and the running
// program's own index.

#include <cstdint>

namespace My_types_mini {

// A tool index, 0 to 21 (one window list each in the controller).
enum tool_type : std::uint8_t {
    tt_tallyset = 0,
    tt_siftline = 1,
    tt_prominor = 2,
    tt_controller = 3,
    tt_tool4 = 4,
    tt_text_converter = 5,
    tt_linkgram = 6,
    tt_tool7 = 7,
    tt_tool8 = 8,
    tt_languages_chooser = 9,
    tt_data_converter = 10,
    tt_viewer_aligner = 11,
    tt_netfetcher = 12,
    tt_glyphtally = 13,
    tt_twinspell = 14,
    tt_file_utilities = 15,
    tt_tool16 = 16,
    tt_file_viewer = 17,
    tt_scathefind = 18,
    tt_tool19 = 19,
    tt_none = 20,
    tt_tool21 = 21,
};
constexpr int ToolCount = 22;

// The running program's tool index (set by My_types::SetCurrentTool).
extern std::uint8_t current_tool_var;

}  // namespace My_types_mini

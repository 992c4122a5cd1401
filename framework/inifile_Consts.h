#pragma once
// Names of the settings file that more than one program needs: colour
// entries, tool sections and keys, list files and option words.

#include <array>

namespace inifile_Consts {

// One per colour entry 0 to 20 of the colours-and-typefaces record.
inline constexpr std::array<const char16_t *, 21> colour_entry_names = {
    u"normal text", u"highlight", u"tags", u"search word", u"main sort word",
    u"second sort word", u"context word", u"deleted", u"tags highlighted",
    u"search word highlighted", u"main sort highlighted", u"second sort highlighted",
    u"context word highlighted", u"most frequent collocate", u"viewing texts keywords",
    u"viewing texts", u"lemma colour", u"spare colour", u"spare_colour2", u"spare_colour3",
    u"spare_colour4"};

// By tool index 0 to 2.
inline constexpr std::array<const char16_t *, 3> tool_section_names = {u"TALLYSET", u"SIFTLINE",
                                                                       u"PROMINOR"};
inline constexpr std::array<const char16_t *, 3> tool_key_names = {u"Tallyset", u"Siftline",
                                                                   u"Prominor"};

// By list kind 0 to 3.
inline constexpr std::array<const char16_t *, 4> list_file_keys = {
    u"lemma match list file", u"match list file", u"stop list file", u"relation word file"};

// By bit.
inline constexpr std::array<const char16_t *, 4> display_option_words = {
    u"hide tagfile tags", u"hide words", u"cut spaces", u"sentence only"};
inline constexpr std::array<const char16_t *, 5> hide_option_words = {
    u"hide undefined tags", u"hide sentence tags", u"hide paragraph tags", u"hide heading tags",
    u"hide section tags"};
inline constexpr std::array<const char16_t *, 6> convert_option_keys = {
    u"convert text files in place",
    u"convert text files into temporary folder",
    u"convert text files without confirimation",
    u"convert text files confirm each one",
    u"convert text files UTF8 to Unicode",
    u"convert text files other"};

}  // namespace inifile_Consts

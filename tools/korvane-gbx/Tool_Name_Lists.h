#pragma once

#include <set>
#include <cstdint>
#include <string>
#include <vector>

// Writing the editor's block name list files (TMF_Block_Name_Lists): sorted byte for byte, LF ends.

using TName_Set = std::set<std::string>;

// Adds the names of the text (lines ending at CR LF, LF or CR; empty lines skipped) to Names.
void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names);

// The bytes of a list holding Names, one a line.
[[nodiscard]] std::vector<std::uint8_t> Tool_Name_List_Bytes(const TName_Set& Names);

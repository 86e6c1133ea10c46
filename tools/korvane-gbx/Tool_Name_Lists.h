#pragma once

#include <set>
#include <string>

// Writing the editor's block name list files (TMF_Block_Name_Lists): sorted byte for byte, LF ends.

using TName_Set = std::set<std::string>;

// Adds the names of the text (lines ending at CR LF, LF or CR; empty lines skipped) to Names.
void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names);

// Writes Names, one a line, to Path, replacing it only once written whole. False with the
// reason in Error when it cannot be written.
[[nodiscard]] bool Tool_Write_Name_List(const std::string& Path, const TName_Set& Names, std::string& Error);

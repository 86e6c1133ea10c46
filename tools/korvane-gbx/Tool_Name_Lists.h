#pragma once

#include <set>
#include <string>

// Writing the editor's block name list files (TMF_Block_Name_Lists): sorted byte for byte, LF ends.

using TName_Set = std::set<std::string>;

// Whether an environment name read from a map may be put into the name of a list the tool writes:
// usable for the editor, and neither "." nor holding ':'.
[[nodiscard]] bool Tool_Environment_Is_Safe(const std::string& Environment);

// Whether a block name can stand on a line of its own: not empty, no control character.
[[nodiscard]] bool Tool_Name_Is_Listable(const std::string& Name);

// Adds the names of the text (lines ending at CR LF, LF or CR; empty lines skipped) to Names.
void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names);

// Writes Names, one a line, to Path, replacing it only once written whole. False with the
// reason in Error when it cannot be written.
[[nodiscard]] bool Tool_Write_Name_List(const std::string& Path, const TName_Set& Names, std::string& Error);

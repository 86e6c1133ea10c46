#pragma once

#include <set>
#include <string>

// The editor's block name list files, "Blocks-" + environment + ".Lst": one name a line, read
// with CR LF, LF or CR line ends and written sorted byte for byte with LF ends.

using TName_Set = std::set<std::string>;

// Whether an environment name read from a map may be put into a file name: not empty, not "."
// or "..", and free of '/', '\\', ':', NUL, control characters and "..".
[[nodiscard]] bool Tool_Environment_Is_Safe(const std::string& Environment);

// Whether a block name can stand on a line of its own: not empty, no control character.
[[nodiscard]] bool Tool_Name_Is_Listable(const std::string& Name);

[[nodiscard]] std::string Tool_Name_List_File_Name(const std::string& Environment);

// Adds the names of the text (lines ending at CR LF, LF or CR; empty lines skipped) to Names.
void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names);

// Writes Names, one a line, to Path, replacing it only once written whole. False with the
// reason in Error when it cannot be written.
[[nodiscard]] bool Tool_Write_Name_List(const std::string& Path, const TName_Set& Names, std::string& Error);

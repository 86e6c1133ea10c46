#pragma once

#include <string>
#include <vector>

// The block name list of an environment: a text file "Blocks-" + environment + ".Lst", one name a
// line, each line ending at CR LF, LF or CR. The editor reads these lists; the command-line tool
// writes them.

[[nodiscard]] std::string TMF_Name_List_File_Name(const std::string& Environment);

// Whether an environment name read from a map may stand in that file name. It comes from the file,
// so it must never steer the path out of its folder: not empty, no "..", no '/' or '\\', no NUL
// nor any other control character (DEL included).
[[nodiscard]] bool TMF_Environment_Is_Usable(const std::string& Environment);

// Whether an environment name may name a list that korvane-gbx writes: usable, and neither "." nor
// holding ':', which on Windows names a drive or a stream (the lists travel with the editor).
[[nodiscard]] bool TMF_Environment_Is_Writable(const std::string& Environment);

// Whether a block name can stand on a line of a list: not empty, no control character.
[[nodiscard]] bool TMF_Name_Is_Listable(const std::string& Name);

// The lines of a name list. A last line without its line end still counts, a line end at the very
// end adds no empty line, and empty lines in the middle are kept.
[[nodiscard]] std::vector<std::string> TMF_Split_Name_Lines(const std::string& Text);

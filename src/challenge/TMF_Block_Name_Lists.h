#pragma once

#include <string>
#include <string_view>
#include <vector>

// The block name list of an environment: a text file "Blocks-" + environment + ".Lst", one name a
// line, each line ending at CR LF, LF or CR. The editor reads these lists; the command-line tool
// writes them.

[[nodiscard]] std::string TMF_Name_List_File_Name(const std::string& Environment);

// The name of the program's own data folder, installed under share/ and in the user's data folder.
inline constexpr char TMF_Data_Folder_Name[] = "korvane-light";

// The folders a name list is looked for in, in this order: the folder of the program's executable
// (as in a build folder), the installed data folder relative to it (../share/korvane-light), and the
// user's data folder (e.g. ~/.local/share/korvane-light), where korvane-gbx names writes its lists.
[[nodiscard]] std::vector<std::string> TMF_Name_List_Folders(const std::string& Program_Folder,
                                                             const std::string& User_Folder);

// Where a name list was found: the first of the folders holding the file, and every path looked at.
class TTMF_Name_List_Search
{
public:
  std::string Path; // empty when no folder holds the file
  std::vector<std::string> Tried;
};

// Looks for the environment's list in each folder in turn. The environment must be usable.
[[nodiscard]] TTMF_Name_List_Search TMF_Find_Name_List(const std::vector<std::string>& Folders,
                                                       const std::string& Environment);

// Whether an environment name read from a map may stand in that file name. It comes from the file,
// so it must never steer the path out of its folder: no "..", no '/' or '\\', no NUL nor any other
// control character (DEL included). The empty name is usable: "Blocks-.Lst" is an ordinary file name.
[[nodiscard]] bool TMF_Environment_Is_Usable(const std::string& Environment);

// Whether an environment name may name a list that korvane-gbx writes: usable, and neither "." nor
// holding ':', which on Windows names a drive or a stream (the lists travel with the editor).
[[nodiscard]] bool TMF_Environment_Is_Writable(const std::string& Environment);

// Whether a block name can stand on a line of a list: not empty, no control character.
[[nodiscard]] bool TMF_Name_Is_Listable(std::string_view Name);

// The lines of a name list. A last line without its line end still counts, a line end at the very
// end adds no empty line, and empty lines in the middle are kept.
[[nodiscard]] std::vector<std::string> TMF_Split_Name_Lines(const std::string& Text);

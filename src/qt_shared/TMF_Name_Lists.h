#pragma once

#include <QString>
#include <QStringList>

#include <string>

// One block name list file as read: its names, one per line, or why it could not be opened.
class TTMF_Name_List
{
public:
  bool Opened = false;
  QStringList Names;
  QString Path;   // full path of the file, as shown to the user
  QString Reason; // why it could not be opened, empty when Opened
};

// The folders the editor looks for its name lists in, in order (TMF_Name_List_Folders): beside its
// executable, ../share/korvane-light relative to it, and the user's data folder.
[[nodiscard]] QStringList TMF_Editor_Name_List_Folders();

// The user's folder of name lists, where korvane-gbx names writes (~/.local/share/korvane-light).
[[nodiscard]] QString TMF_User_Name_List_Folder();

// The full path of "Blocks-" + Environment + ".Lst" in the first of Folders that holds it, as the
// user is shown it; empty when none does, or when the environment is no usable file name.
[[nodiscard]] QString TMF_Found_Name_List_Path(const QStringList& Folders, const std::string& Environment);

// Reads "Blocks-" + Environment + ".Lst" whole from the first of Folders that holds it; lines end at CR
// LF, LF or CR, and each byte becomes one character (Latin-1). When the last folder (the user's) holds
// a list too, its names that the first list lacks follow, so names a user added are offered as well.
// When no folder holds it, Path is the first one looked at and Reason names the others. An
// environment name that is empty or holds '/', '\\', "..", a NUL or another control character is
// never used as a path: the list is then not opened, Reason says why, and Path shows the name with its
// control characters as '?'.
[[nodiscard]] TTMF_Name_List TMF_Read_Name_List(const QStringList& Folders, const std::string& Environment);

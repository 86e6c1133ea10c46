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

// Reads "Blocks-" + Environment + ".Lst" from Folder whole; lines end at CR LF, LF or CR, and each byte
// becomes one character (Latin-1). An environment name that is empty or holds '/', '\\', "..", a NUL or
// another control character is never used as a path: the list is then not opened, Reason says why, and
// Path shows the name with its control characters as '?'.
[[nodiscard]] TTMF_Name_List TMF_Read_Name_List(const QString& Folder, const std::string& Environment);

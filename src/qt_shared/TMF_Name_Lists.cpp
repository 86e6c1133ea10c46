/*
 * Finds the block name list of an environment in an ordered set of folders and reads it for
 * display, turning file bytes and local paths into QStrings on the way. The environment name is
 * checked before any path is searched with it. The first list found decides Path, Opened and
 * Reason, and the list in the last folder can only add names to it. A failure is reported through
 * Reason, with Opened left false.
 */
#include "qt_shared/TMF_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Text.h"
#include "qt_shared/File_Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The names of a list file; false, with the reason, when it cannot be read whole.
bool Read_Names(const std::string& Path, QStringList& Names, QString& Reason)
{
  const TGbx_File_Read Read = Gbx_Read_File(Path);
  if (Read.Status != TGbx_File_Read_Status::Ok)
  {
    Reason = QString::fromLocal8Bit(Gbx_File_Read_Reason(Read));
    // Indexing an empty QString is not allowed, hence the test before the first letter is raised.
    if (!Reason.isEmpty())
      Reason[0] = Reason[0].toUpper();
    return false;
  }
  for (const std::string& Line : TMF_Split_Name_Lines(Read.Text()))
    Names.append(From_File_Bytes(Line));
  return true;
}

std::vector<std::string> Local_Paths(const QStringList& Folders)
{
  std::vector<std::string> Paths;
  for (const QString& Folder : Folders)
    Paths.push_back(Local_Path(Folder));
  return Paths;
}

// Starts at index 1 because the first path tried is already shown as the list's Path. With one
// path tried the text is empty.
QString Also_Looked_In(const std::vector<std::string>& Tried)
{
  QStringList Others;
  for (std::size_t Place = 1; Place < Tried.size(); ++Place)
    Others.append(QStringLiteral("\"") + From_Local_Path(Tried[Place]) + QStringLiteral("\""));
  return Others.isEmpty() ? QString() : QStringLiteral(" (looked for it in %1 too)").arg(Others.join(QStringLiteral(", ")));
}
}

QStringList TMF_Editor_Name_List_Folders()
{
  QStringList Folders;
  for (const std::string& Folder :
       TMF_Name_List_Folders(Local_Path(QCoreApplication::applicationDirPath()), Local_Path(TMF_User_Name_List_Folder())))
    Folders.append(From_Local_Path(Folder));
  return Folders;
}

QString TMF_User_Name_List_Folder()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
         QString::fromLatin1(TMF_Data_Folder_Name);
}

QString TMF_Found_Name_List_Path(const QStringList& Folders, const std::string& Environment)
{
  if (!TMF_Environment_Is_Usable(Environment))
    return QString();
  const std::string Path = TMF_Find_Name_List(Local_Paths(Folders), Environment).Path;
  return Path.empty() ? QString() : From_Local_Path(Path);
}

TTMF_Name_List TMF_Read_Name_List(const QStringList& Folders, const std::string& Environment)
{
  TTMF_Name_List List;
  if (!TMF_Environment_Is_Usable(Environment))
  {
    // Control characters would garble the message that shows the path.
    std::string Shown_Environment = Environment;
    for (char& Character : Shown_Environment)
      if (Gbx_Is_Control_Byte(Character))
        Character = '?';
    // value(0) gives an empty string when there are no folders, where operator[] would need an
    // element.
    List.Path = QDir(Folders.value(0)).filePath(From_File_Bytes(TMF_Name_List_File_Name(Shown_Environment)));
    List.Reason = QStringLiteral("The environment name is not a usable file name");
    return List;
  }

  const std::vector<std::string> Local_Folders = Local_Paths(Folders);
  const TTMF_Name_List_Search Search = TMF_Find_Name_List(Local_Folders, Environment);
  if (Search.Path.empty())
  {
    List.Path = From_Local_Path(Search.Tried.front());
    List.Reason = QString::fromLocal8Bit(std::strerror(ENOENT)) + Also_Looked_In(Search.Tried);
    return List;
  }
  List.Path = From_Local_Path(Search.Path);
  if (!Read_Names(Search.Path, List.Names, List.Reason))
    return List;
  // Set only after the whole file was read; what follows can no longer turn the result into a
  // failure.
  List.Opened = true;

  // The user's own list adds the names the first list lacks, when the search stopped before it.
  const std::string User_Path = Search.Tried.size() < Local_Folders.size()
                                  ? TMF_Find_Name_List({Local_Folders.back()}, Environment).Path
                                  : std::string();
  QStringList User_Names;
  // A user list that cannot be read leaves the first list as it is, so its reason is dropped.
  QString Ignored;
  if (!User_Path.empty() && Read_Names(User_Path, User_Names, Ignored))
    for (const QString& Name : User_Names)
      if (!Name.isEmpty() && !List.Names.contains(Name))
        List.Names.append(Name);
  return List;
}

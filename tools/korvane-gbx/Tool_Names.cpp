#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Name_Lists.h"
#include "Tool_Report.h"

#include "challenge/TMF_Block_Name_Lists.h"
#include "challenge/TMF_Block_Record.h"
#include "gbx/Gbx_Text.h"
#include "qt_shared/File_Text.h"
#include "qt_shared/TMF_Name_Lists.h"

#include <QDir>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace
{
using TNames_Per_Environment = std::map<std::string, TName_Set>;

// The maps named: files as given, and every *.Gbx file of a folder and its subfolders, sorted.
QStringList Maps_Of(const QStringList& Sources, int& Exit_Code)
{
  QStringList Maps;
  for (const QString& Source : Sources)
  {
    // Walked by the names' bytes: Qt's listings leave out the names that are not UTF-8.
    std::error_code Error;
    if (!std::filesystem::is_directory(Tool_Path_Of(Source), Error))
    {
      Maps.append(Source);
      continue;
    }
    QStringList Found;
    const auto Options = std::filesystem::directory_options::skip_permission_denied;
    for (auto Entry = std::filesystem::recursive_directory_iterator(Tool_Path_Of(Source), Options, Error);
         !Error && Entry != std::filesystem::recursive_directory_iterator(); Entry.increment(Error))
    {
      std::string Extension = Entry->path().extension().string();
      std::transform(Extension.begin(), Extension.end(), Extension.begin(),
                     [](unsigned char Letter) { return static_cast<char>(std::tolower(Letter)); });
      std::error_code Kind_Error;
      if (Extension == ".gbx" && Entry->is_regular_file(Kind_Error))
        Found << From_Local_Path(Entry->path().string());
    }
    Found.sort();
    if (Found.isEmpty())
      Exit_Code = Tool_Fail(Tool_Path_Of(Source), "holds no *.Gbx file");
    Maps.append(Found);
  }
  return Maps;
}

// Adds the block names of one map; false after the failure line.
bool Collect(const QString& Map, TNames_Per_Environment& Names, std::uint8_t Xor_Key)
{
  const std::string Path = Tool_Path_Of(Map);
  const std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Path, true, Xor_Key);
  if (!Challenge)
    return false;
  const std::string& Environment = Challenge->List.Environment;
  if (!TMF_Environment_Is_Writable(Environment))
  {
    Tool_Fail(Path, "the environment name \"" + Gbx_Escaped_Text(Environment) +
                      "\" cannot name a list file; its blocks were skipped");
    return false;
  }
  TName_Set& Found = Names[Environment];
  for (std::uint32_t Block = 0; Block < Challenge->List.Block_Count(); ++Block)
  {
    const TGbx_Indexed_String Name = TMF_Read_Block_Name(Challenge->File.Image, Challenge->List, Block, Xor_Key);
    // A back-reference past the table resolves to an empty name, and a name with a line end would
    // split into two lines of the list: neither is listable.
    const std::string_view Text = Gbx_Resolve_Indexed_String(Challenge->List, Name);
    if (TMF_Name_Is_Listable(Text))
      Found.emplace(Text);
  }
  return true;
}

// Merges the names found with the list already in Folder and writes it back.
bool Write_List(const QString& Folder, const std::string& Environment, const TName_Set& Names)
{
  const std::string List_Path = Tool_Path_Of(QDir(Folder).filePath(QString::fromLatin1(TMF_Name_List_File_Name(Environment).c_str())));
  Tool_Working_On(List_Path);
  // A link planted in the folder would have the list read from and written to wherever it points.
  if (Gbx_Is_Symbolic_Link(List_Path))
  {
    Tool_Fail(List_Path, "is a symbolic link: a name list is never read or written through one; it was left as "
                         "it is");
    return false;
  }
  // From before the list is read until the merge is written: two runs at once would lose one's names.
  const std::optional<TGbx_Save_Lock> Lock = Tool_Lock_For_Saving(List_Path);
  if (!Lock)
    return false;
  TName_Set Merged;
  const TGbx_File_Read Read = Gbx_Read_File(List_Path);
  if (Read.Status == TGbx_File_Read_Status::Ok)
    Tool_Add_Name_Lines(Read.Text(), Merged);
  else if (Read.Status != TGbx_File_Read_Status::No_Such_File)
  {
    Tool_Fail(List_Path, "cannot be read: " + Gbx_File_Read_Reason(Read) + "; it was left as it is");
    return false;
  }
  const std::size_t Before = Merged.size();
  Merged.insert(Names.begin(), Names.end());
  if (!Tool_Write_Output(List_Path, Tool_Name_List_Bytes(Merged)))
    return false;
  Tool_Print(Tool_Shown_Path(List_Path) + ": " + std::to_string(Merged.size()) + " names, " + std::to_string(Merged.size() - Before) +
             " new\n");
  return true;
}
}

int Tool_Names(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("names", "Collects the block names of maps per environment and writes or merges the "
                                   "editor's name lists \"Blocks-<environment>.Lst\", sorted, one name a line. "
                                   "Folders are searched for *.Gbx files, also in their subfolders.");
  const QCommandLineOption Output_Option(
    QStringList{QStringLiteral("o"), QStringLiteral("output")},
    QStringLiteral("Folder of the lists, made when missing (default: the user's folder of name lists, where the "
                   "editor finds them: ~/.local/share/korvane-light)."),
    QStringLiteral("DIR"));
  Line.Parser.addOption(Output_Option);
  Line.Positional("FILE_OR_DIR", "Challenge files or folders holding them; - reads one map from standard input.",
                  "FILE_OR_DIR...");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, -1))
    return *Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(false))
    return *Exit;

  int Exit_Code = Tool_Exit::Ok;
  TNames_Per_Environment Names;
  for (const QString& Map : Maps_Of(Line.Positionals(), Exit_Code))
    if (!Collect(Map, Names, Xor_Key))
      Exit_Code = Tool_Exit::Failure;
  const QString Output = Line.Is_Set(Output_Option) ? Line.Value(Output_Option) : TMF_User_Name_List_Folder();
  if (!Names.empty())
  {
    std::error_code Error;
    std::filesystem::create_directories(Tool_Path_Of(Output), Error);
    if (!std::filesystem::is_directory(Tool_Path_Of(Output), Error))
      return Tool_Fail(Tool_Path_Of(Output), "the folder cannot be made");
  }
  for (const auto& [Environment, Found] : Names)
    if (!Write_List(Output, Environment, Found))
      Exit_Code = Tool_Exit::Failure;
  return Exit_Code;
}

#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "gbx/Gbx_IO.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{
class TExpansion
{
public:
  QString Source;
  std::string Path;   // the file read
  std::string Target; // the file written
  bool In_Place = false;
};

std::optional<int> Parse(const QStringList& Arguments, std::vector<TExpansion>& Expansions)
{
  TTool_Command_Line Line("expand", "Decompresses the LZO1X body of maps saved by the game and writes them as the "
                                    "editor writes them (one literal run), which both the editor and the game read. "
                                    "A file that is overwritten is first copied to the first free FILE.bak1 ... "
                                    "FILE.bak9.");
  const QCommandLineOption Output_Option(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                         QStringLiteral("Write to OUT: a file for one FILE, - for standard output, "
                                                        "or an existing folder."),
                                         QStringLiteral("OUT"));
  const QCommandLineOption In_Place_Option(QStringLiteral("in-place"),
                                           QStringLiteral("Replace each FILE, after a backup copy."));
  Line.Parser.addOption(Output_Option);
  Line.Parser.addOption(In_Place_Option);
  Line.Positional("FILE", "Challenge files saved by the game; - reads one from standard input.", "FILE...");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, -1))
    return Exit;
  const bool In_Place = Line.Is_Set(In_Place_Option);
  // Neither is the default on purpose: the tool never guesses where to write a map.
  if (In_Place == Line.Is_Set(Output_Option))
    return Line.Usage_Error("give either -o OUT or --in-place");
  if (const std::optional<int> Exit = Line.Check_Standard_Input(In_Place))
    return Exit;
  const QString Output = Line.Value(Output_Option);
  // Asked of the file system by the name's bytes: Qt would lose those of a name that is not UTF-8.
  std::error_code Error;
  const bool Into_Folder = !In_Place && std::filesystem::is_directory(Tool_Path_Of(Output), Error);
  if (!In_Place && Line.Positionals().size() > 1 && !Into_Folder)
    return Line.Usage_Error("with several FILEs, -o must name an existing folder");
  const QStringList Sources = Line.Positionals();
  if (Into_Folder && std::any_of(Sources.begin(), Sources.end(), [](const QString& Source) {
        return Tool_Is_Standard_Stream(Tool_Path_Of(Source));
      }))
    return Line.Usage_Error("- (standard input) has no file name to write in a folder: give -o OUT");
  for (const QString& Source : Line.Positionals())
  {
    const QString Target =
      In_Place ? Source : Into_Folder ? QDir(Output).filePath(QFileInfo(Source).fileName()) : Output;
    Expansions.push_back({Source, Tool_Path_Of(Source), Tool_Path_Of(Target), In_Place});
  }
  return std::nullopt;
}

// A map already in the editor's form: in place nothing is touched; with -o the copy is made unchanged,
// so that OUT holds the openable map either way.
int Copy_Plain(const TExpansion& Expansion)
{
  std::error_code Error;
  if (Expansion.In_Place || std::filesystem::equivalent(Expansion.Target, Expansion.Path, Error))
  {
    Tool_Print(Tool_Shown_Path(Expansion.Path) + ": already plain literal runs, left as it is\n");
    return Tool_Exit::Ok;
  }
  Tool_Working_On(Expansion.Target);
  const TTool_Backup Backup = Tool_Back_Up(Expansion.Target);
  if (Backup.Refusal == TTool_Backup_Refusal::All_Names_Taken)
    return Tool_Fail(Expansion.Target, "cannot make a backup copy before replacing it; nothing was written");
  if (Backup.Refusal == TTool_Backup_Refusal::Copy_Failed)
    return Tool_Fail(Expansion.Target, "cannot make a backup copy before replacing it (" + Backup.Reason +
                                         "); nothing was written");
  try
  {
    if (!Gbx_Replace_With_Copy(Expansion.Path, Expansion.Target))
      return Tool_Fail(Expansion.Target, std::string("cannot be written: ") + Tool_Short_Write_Reason);
  }
  catch (const EIn_Out_Error& Failure)
  {
    return Tool_Fail(Expansion.Target, std::string("cannot be written: ") + Failure.what());
  }
  Tool_Print(Tool_Shown_Path(Expansion.Path) + ": already plain literal runs, copied unchanged to " +
             Tool_Shown_Path(Expansion.Target) +
             Tool_Save_Note(Backup.Name, false) + '\n');
  return Tool_Exit::Ok;
}

int Expand(const TExpansion& Expansion, std::uint8_t Xor_Key)
{
  // The target's lock from before the map is read: in place, the map read is the one replaced.
  const std::optional<TGbx_Save_Lock> Lock = Tool_Lock_For_Saving(Expansion.Target);
  if (!Lock)
    return Tool_Exit::Failure;
  const std::optional<TGbx_Loaded_File> File = Tool_Load_File(Expansion.Path, Xor_Key);
  if (!File)
    return Tool_Exit::Failure;
  if (!File->Opened())
    return Tool_Fail(Expansion.Path, Tool_Load_Error(*File));
  // A plain map read from or written to a stream is saved from its image, which gives the same bytes.
  const bool Streamed = Tool_Is_Standard_Stream(Expansion.Path) || Tool_Is_Standard_Stream(Expansion.Target);
  if (!File->Expanded_From_Lzo && !Streamed)
    return Copy_Plain(Expansion);
  const std::optional<std::string> Backup = Tool_Save_File(Expansion.Target, File->Image, Xor_Key);
  if (!Backup)
    return Tool_Exit::Failure;
  // Standard output holds the map itself; otherwise the line says "expanded" already, and needs no
  // note that the body is now stored plain.
  if (Tool_Is_Standard_Stream(Expansion.Target))
    return Tool_Exit::Ok;
  if (!File->Expanded_From_Lzo)
    Tool_Print(Tool_Shown_Path(Expansion.Path) + ": already plain literal runs, copied unchanged to " +
             Tool_Shown_Path(Expansion.Target) +
               Tool_Save_Note(*Backup, false) + '\n');
  else
    Tool_Print(Tool_Shown_Path(Expansion.Path) + ": expanded " + std::to_string(File->Info.Compressed_Size) +
               " body bytes to " + std::to_string(File->Info.Uncompressed_Size) + ", written to " +
               Tool_Shown_Path(Expansion.Target) + Tool_Save_Note(*Backup, false) + '\n');
  return Tool_Exit::Ok;
}
}

int Tool_Expand(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  std::vector<TExpansion> Expansions;
  if (const std::optional<int> Exit = Parse(Arguments, Expansions))
    return *Exit;
  int Exit_Code = Tool_Exit::Ok;
  for (const TExpansion& Expansion : Expansions)
    if (Expand(Expansion, Xor_Key) != Tool_Exit::Ok)
      Exit_Code = Tool_Exit::Failure;
  return Exit_Code;
}

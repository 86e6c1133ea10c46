#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_Text.h"

namespace
{
// The header's facts; then, for a file that opened, its body form, environment and block count.
int Describe(const std::string& Path, const TGbx_Loaded_File& File, std::uint8_t Xor_Key)
{
  Tool_Print("File: " + Path + "\nFile type: " + std::to_string(File.File_Type) + " (" +
             Tool_File_Type_Name(File.File_Type) + ")\nFile length: " + std::to_string(File.File_Length) +
             "\nData offset: " + std::to_string(File.Info.Data_Offset) +
             "\nUncompressed size: " + std::to_string(File.Info.Uncompressed_Size) +
             "\nCompressed size: " + std::to_string(File.Info.Compressed_Size) + '\n');
  if (!File.Opened())
  {
    Tool_Print("Body: unreadable\n");
    return Tool_Fail(Path, Tool_Load_Error(File));
  }
  Tool_Print(File.Expanded_From_Lzo ? "Body: LZO1X compressed (the editor opens it expanded)\n"
                                    : "Body: plain literal runs (the editor opens it)\n");
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(File.Image, Xor_Key);
  Tool_Print("Environment: " + Gbx_Escaped_Text(List.Environment) + "\nBlocks: " +
             std::to_string(List.Block_Count()) + '\n');
  return List.Walk_Cut_Short ? Tool_Fail(Path, Tool_Cut_Short_Error(List.Block_Count())) : Tool_Exit::Ok;
}
}

int Tool_Info(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("info", "Shows the header, the body's form, the environment and the block count of each file.");
  Line.Positional("FILE", "Challenge files (or other GBX files) to describe.", "FILE...");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, -1))
    return *Exit;

  int Exit_Code = Tool_Exit::Ok;
  bool First = true;
  for (const QString& Argument : Line.Positionals())
  {
    const std::string Path = Tool_Path_Of(Argument);
    const std::optional<TGbx_Loaded_File> File = Tool_Load_File(Path, Xor_Key);
    if (!File || File->File_Type == Gbx_File_Type::Unknown)
    {
      Exit_Code = File ? Tool_Fail(Path, Tool_Load_Error(*File)) : Tool_Exit::Failure;
      continue;
    }
    Tool_Print(First ? "" : "\n");
    First = false;
    if (Describe(Path, *File, Xor_Key) != Tool_Exit::Ok)
      Exit_Code = Tool_Exit::Failure;
  }
  return Exit_Code;
}

#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/Gbx_Challenge_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_Text.h"

namespace
{
// Output is handed on in pieces of about this size, so that a big map's lines are never all held.
constexpr std::size_t Piece_Size = 1 << 20;

void Flush_Piece(std::string& Text, bool Last)
{
  if (Last || Text.size() >= Piece_Size)
  {
    Tool_Print(Text);
    Text.clear();
  }
}

// The editor's lines, one a line: a byte that could break the line or reach the terminal is escaped.
void Print_Lines(const TTool_Challenge& Challenge, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  const TFlexible_Byte_Array& Image = Challenge.File.Image;
  std::string Text = TMF_Block_Count_Line(Challenge.List.Block_Count()) + '\n';
  for (std::uint32_t Block = 0; Block < Challenge.List.Block_Count(); ++Block)
  {
    Gbx_Append_Escaped_Text(Text, TMF_Block_List_Line(Image, Challenge.List, Block, Size_Delta, Xor_Key));
    Text += '\n';
    Flush_Piece(Text, false);
  }
  Flush_Piece(Text, true);
}

void Print_Json(const TTool_Challenge& Challenge, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  static constexpr const char* Keys[] = {"direction", "x", "z", "y", "v1", "v2", "v3", "v4"};
  const TFlexible_Byte_Array& Image = Challenge.File.Image;
  const TTMF_Challenge_Block_Address_List& List = Challenge.List;
  std::string Text = "[";
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    const TGbx_Indexed_String Name = TMF_Read_Block_Name(Image, List, Block, Xor_Key);
    Text += Block == 0 ? "\n  {\"index\": " : ",\n  {\"index\": ";
    Text += std::to_string(Block) + ", \"offset\": " +
            std::to_string(List.Block_Offsets[Block] + static_cast<std::uint32_t>(Size_Delta)) + ", \"name\": ";
    Tool_Append_Json_String(Text, TMF_Shown_Name(List, Name));
    Text += Name.Index == 0 ? ", \"name_in_record\": true" : ", \"name_in_record\": false";
    if (TMF_Block_Record_Fits(Image, List, Block, Xor_Key))
    {
      const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
      for (std::size_t Place = 0; Place < Bytes.size(); ++Place)
        Text += std::string(", \"") + Keys[Place] + "\": " + std::to_string(Bytes[Place]);
    }
    Text += "}";
    Flush_Piece(Text, false);
  }
  Text += List.Block_Count() == 0 ? "]\n" : "\n]\n";
  Flush_Piece(Text, true);
}
}

int Tool_Blocks(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("blocks", "Prints the block list exactly as the editor shows it: the count line, then one "
                                    "line per block with its offset in the file as the editor saves it. A compressed "
                                    "map is expanded in memory first, so its offsets are those of the file that "
                                    "korvane-gbx expand writes. A byte of a name that could break a line is written "
                                    "\\n, \\r, \\t or \\xNN, and a backslash \\\\.");
  const QCommandLineOption Json_Option(QStringLiteral("json"),
                                       QStringLiteral("One JSON object per block instead of the editor's lines."));
  Line.Parser.addOption(Json_Option);
  Line.Positional("FILE", "The challenge file.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  const std::string Path = Tool_Path_Of(Line.Positionals().front());

  const std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Path, false, Xor_Key);
  if (!Challenge)
    return Tool_Exit::Failure;
  const std::int32_t Size_Delta = Gbx_Packed_Size_Delta(Challenge->File.Image, Xor_Key);
  if (Line.Is_Set(Json_Option))
    Print_Json(*Challenge, Size_Delta, Xor_Key);
  else
    Print_Lines(*Challenge, Size_Delta, Xor_Key);
  if (Challenge->List.Walk_Cut_Short)
    return Tool_Fail(Path, Tool_Cut_Short_Error(Challenge->List.Block_Count()));
  return Tool_Exit::Ok;
}

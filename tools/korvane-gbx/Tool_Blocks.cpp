#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <array>
#include <string_view>

namespace
{
// Output is handed on in pieces of about this size, so that a big map's lines are never all held.
constexpr std::size_t Piece_Size = 256 << 10;
// Lines are made this many at a time between the checks for a full piece; with the room that
// making them takes on top, they fit in the margin kept above a piece, so the text never regrows.
constexpr std::uint32_t Lines_Per_Step = 256;
constexpr std::size_t Piece_Margin = 64 << 10;

void Flush_Piece(std::string& Text, bool Last)
{
  if (Last || Text.size() >= Piece_Size)
  {
    Tool_Print(Text);
    Text.clear();
  }
}

// The editor's lines, one a line, as the window shows them.
void Print_Lines(const TTool_Challenge& Challenge, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  const TFlexible_Byte_Array& Image = Challenge.File.Image;
  std::string Text;
  Text.reserve(Piece_Size + Piece_Margin);
  TMF_Append_Block_Count_Line(Text, Challenge.List.Block_Count());
  Text += '\n';
  const TTMF_Block_Lines Lines(Challenge.List, Size_Delta);
  for (std::uint32_t Block = 0; Block < Challenge.List.Block_Count(); Block += Lines_Per_Step)
  {
    Lines.Append_Lines(Text, Image, Xor_Key, Block, Block + Lines_Per_Step);
    Flush_Piece(Text, false);
  }
  Flush_Piece(Text, true);
}

// One object a block, in an array, streamed out in pieces.
void Print_Json(const TTool_Challenge& Challenge, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  static constexpr std::array<std::string_view, 8> Byte_Keys = {"direction", "x", "z", "y", "v1", "v2", "v3", "v4"};
  const TFlexible_Byte_Array& Image = Challenge.File.Image;
  const TTMF_Challenge_Block_Address_List& List = Challenge.List;
  const TImage_Reader Reader(Image, Xor_Key);
  std::string Name;
  std::string Text = "{\n  \"format\": " + std::to_string(Tool_Json_Format) + ",\n  \"blocks\": [";
  Text.reserve(Piece_Size + 4096);
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    Text += Block == 0 ? "\n    " : ",\n    ";
    TTool_Json_Object Object = TTool_Json_Object::Streamed_Into(Text);
    Object.Number("index", Block).Number("offset", List.Block_Offsets[Block] + static_cast<std::uint32_t>(Size_Delta));
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Block);
    if (!Record)
    {
      // A listed block always lies inside the image it was walked from; say so if it ever does not.
      Object.Json("name", "null").Json("name_in_record", "null");
      Object.End();
      continue;
    }
    Name.clear();
    TMF_Append_Shown_Name(Name, Reader, List, Record->Name);
    Object.Bytes("name", Name).Boolean("name_in_record", Record->Name.Index == 0);
    const TTMF_Block_Bytes Bytes = TMF_Block_Bytes_At(Image, *Record, Xor_Key);
    for (std::size_t Place = 0; Place < Byte_Keys.size(); ++Place)
      Object.Number(Byte_Keys[Place], std::uint64_t{Bytes[Place]});
    Object.End();
    Flush_Piece(Text, false);
  }
  Text += List.Block_Count() == 0 ? "]\n}\n" : "\n  ]\n}\n";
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
  const QCommandLineOption Json_Option(
    QStringLiteral("json"), QStringLiteral("A JSON object instead of the editor's lines: its format and one object "
                                           "per block."));
  Line.Parser.addOption(Json_Option);
  Line.Positional("FILE", "The challenge file; - reads it from standard input.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(false))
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

#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/Gbx_Challenge_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <array>
#include <charconv>
#include <cstring>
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

// The parts of a block's JSON object around its name are each put together in a buffer and
// appended at once: a million blocks make some tens of millions of pieces otherwise.
char* Put(char* Out, std::string_view Text)
{
  std::memcpy(Out, Text.data(), Text.size());
  return Out + Text.size();
}

char* Put_Decimal(char* Out, std::uint32_t Value)
{
  return std::to_chars(Out, Out + 10, Value).ptr;
}

void Print_Json(const TTool_Challenge& Challenge, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  static constexpr std::array<std::string_view, 8> Keys = {
    ", \"direction\": ", ", \"x\": ", ", \"z\": ", ", \"y\": ", ", \"v1\": ", ", \"v2\": ", ", \"v3\": ", ", \"v4\": "};
  constexpr std::string_view Index_Key = ",\n  {\"index\": ";
  constexpr std::string_view Offset_Key = ", \"offset\": ";
  constexpr std::string_view Name_Key = ", \"name\": ";
  constexpr std::string_view Held_Name = ", \"name_in_record\": true";
  constexpr std::string_view Referred_Name = ", \"name_in_record\": false";
  // Room for the longest head and the longest tail: a 32-bit number has at most 10 digits, a byte
  // 3, and the direction's key is the longest of the eight.
  constexpr std::size_t Longest_Head = Index_Key.size() + 10 + Offset_Key.size() + 10 + Name_Key.size();
  constexpr std::size_t Longest_Tail = Referred_Name.size() + 8 * (Keys[0].size() + 3) + 1;
  const TFlexible_Byte_Array& Image = Challenge.File.Image;
  const TTMF_Challenge_Block_Address_List& List = Challenge.List;
  const TImage_Reader Reader(Image, Xor_Key);
  std::string Name;
  std::string Text = "[";
  Text.reserve(Piece_Size + 4096);
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    char Head[Longest_Head];
    // The first object follows the opening bracket without a comma.
    char* Out = Put(Head, Block == 0 ? Index_Key.substr(1) : Index_Key);
    Out = Put(Put_Decimal(Out, Block), Offset_Key);
    Out = Put(Put_Decimal(Out, List.Block_Offsets[Block] + static_cast<std::uint32_t>(Size_Delta)), Name_Key);
    Text.append(Head, Out);
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Block);
    if (!Record)
    {
      // A listed block always lies inside the image it was walked from; say so if it ever does not.
      Text += "null, \"name_in_record\": null}";
      continue;
    }
    Name.clear();
    TMF_Append_Shown_Name(Name, Reader, List, Record->Name);
    Tool_Append_Json_String(Text, Name);
    char Tail[Longest_Tail];
    Out = Put(Tail, Record->Name.Index == 0 ? Held_Name : Referred_Name);
    const TTMF_Block_Bytes Bytes = TMF_Block_Bytes_At(Image, *Record, Xor_Key);
    for (std::size_t Place = 0; Place < Keys.size(); ++Place)
      Out = Put_Decimal(Put(Out, Keys[Place]), Bytes[Place]);
    *Out++ = '}';
    Text.append(Tail, Out);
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

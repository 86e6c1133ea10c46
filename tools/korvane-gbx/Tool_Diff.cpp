/*
 * Compares two maps and prints their differences as text or as one JSON object. Tool_Diff parses
 * the command line, loads the old map and then the new, and hands both to TMF_Compare_Maps; one of
 * two printers then walks the result, header differences first, blocks next, counts last. Both
 * printers gather output in a string that is printed and emptied as it grows, so each must end
 * with a forced flush. The exit code comes from the comparison, whichever printer ran.
 */
#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Map_Compare.h"

namespace
{
// diff(1)'s exit codes: the maps differ, or there was trouble (a usage error, a file that does not load).
constexpr int Maps_Differ = 1;
// Shares its value with the usage error, so a caller cannot tell a map that failed to load from a
// bad command line by the exit code alone.
constexpr int Trouble = Tool_Exit::Usage;

// Output is handed on in pieces of about this size, so that a long list is never held whole twice.
constexpr std::size_t Piece_Size = 256 << 10;

// Callers append first and call this afterwards, so a piece can pass 262144 bytes by the length of
// the last entry. Last prints whatever is left, however short; without that call the tail of the
// output would be lost.
void Flush_Piece(std::string& Text, bool Last)
{
  if (Last || Text.size() >= Piece_Size)
  {
    Tool_Print(Text);
    Text.clear();
  }
}

// A map that loads and whose block list is whole; nothing after the failure line.
std::optional<TTool_Challenge> Load_Whole(const std::string& Path, std::uint8_t Xor_Key)
{
  std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Path, false, Xor_Key);
  if (!Challenge)
    return std::nullopt;
  // A list cut short would answer for part of the map only.
  if (Challenge->List.Walk_Cut_Short)
  {
    Tool_Fail(Path, Tool_Cut_Short_Error(Challenge->List.Block_Count()) + "; nothing was compared");
    return std::nullopt;
  }
  return Challenge;
}

void Print_Text(const TTMF_Map_Comparison& Comparison)
{
  // Header lines are not flushed in their own loop; they wait in Text for the first block's size
  // check or the final flush.
  std::string Text;
  for (const TTMF_Header_Difference& Difference : Comparison.Header)
    Text += TMF_Header_Difference_Line(Difference) + '\n';
  for (const TTMF_Block_Difference& Difference : Comparison.Blocks)
  {
    Text += TMF_Block_Difference_Line(Comparison, Difference);
    Text += '\n';
    Flush_Piece(Text, false);
  }
  Text += TMF_Comparison_Count_Line(Comparison) + '\n';
  Flush_Piece(Text, true);
}

std::string Json_Block(const TTMF_Compared_Block& Block)
{
  return TTool_Json_Object(6)
    .Number("block", Block.Block)
    .Number("direction", Block.Direction)
    .Number("x", Block.X)
    .Number("z", Block.Z)
    .Number("y", Block.Y)
    .Number("flags", Block.Flags)
    .Text();
}

// Time fields are written as JSON numbers and the others as strings, so a reader must look at
// "field" before taking "old" and "new".
std::string Json_Header_Difference(const TTMF_Header_Difference& Difference)
{
  TTool_Json_Object Object(4);
  Object.Bytes("kind", "header").Bytes("field", TMF_Header_Field_Key(Difference.Field));
  if (TMF_Is_Time_Field(Difference.Field))
    return Object.Number("old", Difference.Old_Time).Number("new", Difference.New_Time).Text();
  return Object.Utf8("old", Difference.Old_Text).Utf8("new", Difference.New_Text).Text();
}

// A side that the difference lacks is left out rather than written as null, so a reader must test
// for the "old" and "new" keys.
std::string Json_Block_Difference(const TTMF_Map_Comparison& Comparison, const TTMF_Block_Difference& Difference)
{
  TTool_Json_Object Object(4);
  Object.Bytes("kind", TMF_Block_Change_Key(Difference.Change)).Bytes("name", Comparison.Name(Difference));
  if (Difference.Has_Old())
    Object.Json("old", Json_Block(Difference.Old));
  if (Difference.Has_New())
    Object.Json("new", Json_Block(Difference.New));
  return Object.Text();
}

void Print_Json(const TTMF_Map_Comparison& Comparison, const std::string& Old_Argument,
                const std::string& New_Argument)
{
  std::string Text = "{\n  \"format\": " + std::to_string(Tool_Json_Format) + ",\n  \"old\": ";
  Tool_Append_Json_Utf8(Text, Old_Argument);
  Text += ",\n  \"new\": ";
  Tool_Append_Json_Utf8(Text, New_Argument);
  Text += ",\n  \"differences\": [";
  // Carried through both loops, so the comma depends on whether anything came before, in either
  // list. With one header and one block difference, the header entry gets only the line break and
  // the block gets the comma. It lives outside Text, so a flush between entries does not reset it.
  const char* Separator = "\n    ";
  for (const TTMF_Header_Difference& Difference : Comparison.Header)
  {
    Text += Separator + Json_Header_Difference(Difference);
    Separator = ",\n    ";
  }
  for (const TTMF_Block_Difference& Difference : Comparison.Blocks)
  {
    Text += Separator + Json_Block_Difference(Comparison, Difference);
    Separator = ",\n    ";
    Flush_Piece(Text, false);
  }
  // With no differences the array closes at once as "[]"; otherwise the bracket goes on a line of
  // its own after the last entry.
  Text += Comparison.Same() ? "],\n  \"counts\": " : "\n  ],\n  \"counts\": ";
  Text += TTool_Json_Object(2)
            .Number("header", Comparison.Header.size())
            .Number("moved", Comparison.Count(TTMF_Block_Change::Moved))
            .Number("turned", Comparison.Count(TTMF_Block_Change::Turned))
            .Number("changed", Comparison.Count(TTMF_Block_Change::Changed))
            .Number("removed", Comparison.Count(TTMF_Block_Change::Removed))
            .Number("added", Comparison.Count(TTMF_Block_Change::Added))
            .Text();
  Text += ",\n  \"unchanged_blocks\": " + std::to_string(Comparison.Unchanged_Blocks) + "\n}\n";
  Flush_Piece(Text, true);
}
}

int Tool_Diff(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("diff",
                          "Compares two versions of a map (either body form): the header's name, author, UID, "
                          "environment, mood and medal times, and the blocks, whatever their order in the list. "
                          "One line per difference (moved, turned, changed, removed, added, or a header field), "
                          "then a count line. Exit codes, as diff(1): 0 the maps are the same, 1 they differ, 2 a "
                          "usage error or a file that does not load.");
  const QCommandLineOption Json_Option(
    QStringLiteral("json"), QStringLiteral("One JSON object: every difference as an object, the counts, the blocks "
                                           "unchanged."));
  Line.Parser.addOption(Json_Option);
  Line.Positional("OLD", "The map as it was (a backup, say); - is standard input.");
  Line.Positional("NEW", "The map as it is now; - is standard input.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 2, 2))
    return *Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(false))
    return *Exit;

  const QStringList Files = Line.Positionals();
  // The old map is loaded first and a failure ends the command, so when neither file loads only
  // the old one is reported.
  const std::optional<TTool_Challenge> Old = Load_Whole(Tool_Path_Of(Files[0]), Xor_Key);
  if (!Old)
    return Trouble;
  const std::optional<TTool_Challenge> New = Load_Whole(Tool_Path_Of(Files[1]), Xor_Key);
  if (!New)
    return Trouble;
  // Both maps are held while they are compared, read as the comparison goes.
  const TTMF_Map_Comparison Comparison =
    TMF_Compare_Maps({Old->File.Image, Old->List, Xor_Key}, {New->File.Image, New->List, Xor_Key});
  // Printing starts only once both maps have loaded and been compared, so a failed load never
  // leaves a half-written JSON object behind. The JSON names the files as they were given on the
  // command line, so "-" stays "-".
  if (Line.Is_Set(Json_Option))
    Print_Json(Comparison, Files[0].toStdString(), Files[1].toStdString());
  else
    Print_Text(Comparison);
  return Comparison.Same() ? Tool_Exit::Ok : Maps_Differ;
}

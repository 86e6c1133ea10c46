/*
 * Edits a chosen group of blocks in one challenge file: moves, turns, duplicates or deletes them.
 * Tool_Run_Group_Command is the whole path of a command: it adds the options, parses the
 * arguments, has Tool_Parse_Group turn them into a TTool_Group_Request and passes that to
 * Tool_Run_Group_Edit. There the map is loaded, the ranges or the name become block numbers, and
 * the edit is applied to an image in memory, which is then saved or, in a dry run, only described.
 * The options must be added before the line is parsed, and the line parsed before Tool_Parse_Group
 * reads it.
 */
#include "Tool_Block_Group.h"

#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Block_Lines.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "gbx/Gbx_Text.h"
#include "qt_shared/Block_Group_Text.h"

#include <charconv>

namespace
{
// The whole text must be one decimal number. from_chars takes no sign or leading space for an
// unsigned value and stops at the first other character, so "12x" is caught by comparing End, and
// 4294967296 by Error.
std::optional<std::uint32_t> Block_Number(std::string_view Text)
{
  std::uint32_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
    return std::nullopt;
  return Value;
}

// "DX,DZ,DY", each from -255 to 255.
std::optional<TTMF_Block_Step> Parse_Step(const std::string& Text)
{
  int Values[3] = {};
  std::size_t Start = 0;
  for (int Axis = 0; Axis < 3; ++Axis)
  {
    // The last number runs to the end of the text instead of to a comma. With "1,2,3,4" the third
    // part is "3,4", which is not read to its end, so a fourth number is refused; "1,2" fails
    // earlier for want of a second comma.
    const std::size_t Comma = Axis < 2 ? Text.find(',', Start) : Text.size();
    if (Comma == std::string::npos)
      return std::nullopt;
    const std::string_view Part(Text.data() + Start, Comma - Start);
    // from_chars accepts a minus but no plus, so a leading plus is stepped over. A lone "+" is
    // left in place and fails to parse.
    const char* Begin = Part.data() + (Part.size() > 1 && Part.front() == '+' ? 1 : 0);
    const auto [End, Error] = std::from_chars(Begin, Part.data() + Part.size(), Values[Axis]);
    if (Part.empty() || Error != std::errc() || End != Part.data() + Part.size() ||
        Values[Axis] < -TMF_Largest_Block_Step || Values[Axis] > TMF_Largest_Block_Step)
      return std::nullopt;
    Start = Comma + 1;
  }
  return TTMF_Block_Step{Values[0], Values[1], Values[2]};
}

// The selected blocks of the loaded map, or the failure line.
std::optional<std::vector<std::uint32_t>> Selected_Blocks(const TTool_Group_Request& Request,
                                                          const TTool_Challenge& Challenge, std::uint8_t Xor_Key)
{
  const TTMF_Challenge_Block_Address_List& List = Challenge.List;
  if (Request.Named)
  {
    std::vector<std::uint32_t> Blocks = TMF_Blocks_Named(Challenge.File.Image, List, *Request.Named, Xor_Key);
    // A name that matches nothing is a failure, not an edit of no blocks.
    if (Blocks.empty())
      Tool_Fail(Request.Path, "no block is named \"" + Gbx_Escaped_Text(*Request.Named) + "\"; nothing was written");
    return Blocks.empty() ? std::nullopt : std::optional(std::move(Blocks));
  }
  std::vector<std::uint32_t> Blocks;
  for (const auto& [First, Last] : Request.Ranges)
  {
    // Checking Last is enough, because Tool_Parse_Block_Ranges refuses a range whose end is below
    // its start. It also bounds the loop below by the size of the map, whatever number was typed.
    if (Last >= List.Block_Count())
    {
      Tool_Fail(Request.Path, "no block " + std::to_string(Last) + ": the map has " +
                                std::to_string(List.Block_Count()) + " blocks (0 to " +
                                std::to_string(List.Block_Count()) + " - 1); nothing was written");
      return std::nullopt;
    }
    for (std::uint32_t Block = First; Block <= Last; ++Block)
      Blocks.push_back(Block);
  }
  // The ranges may come in any order and overlap: "7-9,8" has pushed 7, 8, 9, 8 by now.
  return TMF_Sorted_Selection(std::move(Blocks));
}

// Gives the coordinates as X, Z, Y, the same order in which --by takes its step.
std::string Coordinates_Text(const TTMF_Block_Bytes& Bytes)
{
  return "(" + std::to_string(Bytes[TMF_Block_Byte::X]) + ", " + std::to_string(Bytes[TMF_Block_Byte::Z]) + ", " +
         std::to_string(Bytes[TMF_Block_Byte::Y]) + ")";
}

// List must be the one read from this Image, since it tells where the block's data lies in it.
std::string Block_Text(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                       std::uint32_t Block, std::uint8_t Xor_Key)
{
  return "block " + std::to_string(Block) + " (" +
         Gbx_Escaped_Text(TMF_Shown_Name(List, TMF_Read_Block_Name(Image, List, Block, Xor_Key))) + ")";
}

// One line per block the edit changes, as the map reads before (Image, List) and after it.
std::string Changes_Text(const TTool_Group_Request& Request, const std::vector<std::uint32_t>& Blocks,
                         const TTMF_Group_Outcome& Outcome, const TFlexible_Byte_Array& Image,
                         const TTMF_Challenge_Block_Address_List& List, const TFlexible_Byte_Array& Result,
                         std::uint8_t Xor_Key)
{
  // The edited image needs a list of its own: the old one knows nothing of appended copies.
  const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Result, Xor_Key);
  std::string Text;
  switch (Request.Edit.Kind)
  {
  case TTMF_Group_Edit_Kind::Move:
  case TTMF_Group_Edit_Kind::Turn:
    // The same number is read in both images, which relies on a move or turn leaving the numbering
    // alone. After several turns the line shows the first and the final state, not the steps
    // between.
    for (const std::uint32_t Block : Outcome.Selection)
    {
      const TTMF_Block_Bytes Old = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
      const TTMF_Block_Bytes New = TMF_Read_Block_Bytes(Result, After, Block, Xor_Key);
      Text += Block_Text(Image, List, Block, Xor_Key) + ": " + Coordinates_Text(Old) + " -> " + Coordinates_Text(New);
      if (Old[TMF_Block_Byte::Direction] != New[TMF_Block_Byte::Direction])
        Text += ", direction " + std::to_string(Old[TMF_Block_Byte::Direction]) + " -> " +
                std::to_string(New[TMF_Block_Byte::Direction]);
      Text += '\n';
    }
    break;
  case TTMF_Group_Edit_Kind::Duplicate:
    // Copies and originals are paired by place: the first entry of Outcome.Selection is the copy
    // of Blocks[0], and so on.
    for (std::size_t Copy = 0; Copy < Outcome.Selection.size() && Copy < Blocks.size(); ++Copy)
      Text += Block_Text(Result, After, Outcome.Selection[Copy], Xor_Key) + ": copy of block " +
              std::to_string(Blocks[Copy]) + " at " +
              Coordinates_Text(TMF_Read_Block_Bytes(Result, After, Outcome.Selection[Copy], Xor_Key)) + '\n';
    break;
  case TTMF_Group_Edit_Kind::Delete:
    // Deleted blocks can only be named from the image before the edit.
    for (const std::uint32_t Block : Blocks)
      Text += Block_Text(Image, List, Block, Xor_Key) + ": deleted\n";
    break;
  }
  return Text;
}
}

// For "3,7-12" the first item ends at the comma and gives 3 to 3; the second ends at the end of
// the text and gives 7 to 12, after which Start is 7, past the size of 6, and the loop ends. An
// empty item is refused, so "", "3," and "7-" yield nothing, and a returned list has at least one
// range.
std::optional<TTool_Block_Ranges> Tool_Parse_Block_Ranges(const std::string& List)
{
  TTool_Block_Ranges Ranges;
  std::size_t Start = 0;
  while (Start <= List.size())
  {
    const std::size_t Comma = std::min(List.find(',', Start), List.size());
    const std::string_view Item(List.data() + Start, Comma - Start);
    const std::size_t Dash = Item.find('-');
    const std::optional<std::uint32_t> First = Block_Number(Item.substr(0, Dash));
    const std::optional<std::uint32_t> Last =
        Dash == std::string_view::npos ? First : Block_Number(Item.substr(Dash + 1));
    if (!First || !Last || *Last < *First)
      return std::nullopt;
    Ranges.emplace_back(*First, *Last);
    Start = Comma + 1;
  }
  return Ranges;
}

// An empty By_Default leaves --by without a default, and Tool_Parse_Group then insists that it is
// given.
void Tool_Add_Group_Options(TTool_Command_Line& Line, bool With_Step, const char* By_Default)
{
  Line.Parser.addOption(QCommandLineOption(
    QStringLiteral("blocks"),
    QStringLiteral("The blocks, by their numbers as the block list shows them (from 0) and inclusive ranges, "
                   "comma-separated: 3,7-12,40."),
    QStringLiteral("LIST")));
  Line.Parser.addOption(QCommandLineOption(
    QStringLiteral("named"), QStringLiteral("Every block with this name, instead of --blocks."), QStringLiteral("TEXT")));
  if (With_Step)
  {
    const QString Help = QStringLiteral("The step in the record's order: X, then the height, then Y, each -255 to 255") +
                         (By_Default[0] ? QStringLiteral(" (default ") + QString::fromLatin1(By_Default) +
                                            QStringLiteral(").")
                                        : QStringLiteral("."));
    Line.Parser.addOption(By_Default[0] ? QCommandLineOption(QStringLiteral("by"), Help, QStringLiteral("DX,DZ,DY"),
                                                             QString::fromLatin1(By_Default))
                                        : QCommandLineOption(QStringLiteral("by"), Help, QStringLiteral("DX,DZ,DY")));
  }
  Line.Parser.addOption(QCommandLineOption(QStringLiteral("dry-run"),
                                           QStringLiteral("Print what would change, and write nothing.")));
}

// True also when both options are given; that clash is left for Tool_Parse_Group to report.
bool Tool_Group_Selected(const TTool_Command_Line& Line)
{
  return Line.Is_Set("blocks") || Line.Is_Set("named");
}

// Returns nothing when Request is ready and an exit code when the command must end, in which case
// Request may be half filled. Line must hold at least one positional, the file. The kind of edit
// is not set here; that is up to the caller.
std::optional<int> Tool_Parse_Group(const TTool_Command_Line& Line, bool With_Step, TTool_Group_Request& Request)
{
  // The map is replaced in place, so it cannot come from standard input.
  if (const std::optional<int> Exit = Line.Check_Standard_Input(true))
    return Exit;
  // Equal means both or neither, and each case gets its own message.
  if (Line.Is_Set("blocks") == Line.Is_Set("named"))
    return Line.Usage_Error(Line.Is_Set("blocks") ? "give --blocks or --named, not both"
                                                  : "--blocks LIST or --named TEXT is required");
  if (Line.Is_Set("blocks"))
  {
    const std::string Text = Line.Parser.value(QStringLiteral("blocks")).toStdString();
    std::optional<TTool_Block_Ranges> Ranges = Tool_Parse_Block_Ranges(Text);
    if (!Ranges)
      return Line.Usage_Error("--blocks takes block numbers and ranges such as 3,7-12,40, not \"" + Text + "\"");
    Request.Ranges = std::move(*Ranges);
  }
  else
  {
    // Names are bytes; each character given stands for one Latin-1 byte.
    const QString Text = Line.Parser.value(QStringLiteral("named"));
    const QByteArray Bytes = Text.toLatin1();
    // toLatin1 cannot keep a character outside Latin-1, so the text that comes back differs from
    // the one given. Without this comparison the search would run for a different name.
    if (QString::fromLatin1(Bytes) != Text)
      return Line.Usage_Error("--named holds a character outside Latin-1, which a block name cannot store");
    Request.Named = Bytes.toStdString();
  }
  if (With_Step)
  {
    // Empty when the option is missing and has no default, or was given an empty value.
    if (Line.Parser.value(QStringLiteral("by")).isEmpty())
      return Line.Usage_Error("--by DX,DZ,DY is required");
    const std::string Text = Line.Parser.value(QStringLiteral("by")).toStdString();
    const std::optional<TTMF_Block_Step> Step = Parse_Step(Text);
    if (!Step)
      return Line.Usage_Error("--by takes three whole numbers from -255 to 255, DX,DZ,DY, not \"" + Text + "\"");
    Request.Edit.Step = *Step;
  }
  Request.Dry_Run = Line.Is_Set("dry-run");
  Request.Path = Tool_Path_Of(Line.Positionals().front());
  return std::nullopt;
}

int Tool_Run_Group_Edit(const TTool_Group_Request& Request, long Times, std::uint8_t Xor_Key)
{
  // As Tool_Edit_Map holds it: from before the map is read until it is replaced, so that another
  // program's save in between is never lost. A dry run writes nothing and takes none.
  std::optional<TGbx_Save_Lock> Lock;
  // Lock is declared outside this branch so that it is held until the function returns, after the
  // save.
  if (!Request.Dry_Run)
  {
    Tool_Working_On(Request.Path);
    Lock = Tool_Lock_For_Saving(Request.Path);
    if (!Lock)
      return Tool_Exit::Failure;
  }
  std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Request.Path, true, Xor_Key);
  if (!Challenge)
    return Tool_Exit::Failure;
  const std::optional<std::vector<std::uint32_t>> Blocks = Selected_Blocks(Request, *Challenge, Xor_Key);
  if (!Blocks)
    return Tool_Exit::Failure;
  // The edits go into Result; the loaded image stays as the state before them, which the refusal
  // text and the dry run's list of changes read.
  TFlexible_Byte_Array Result = Challenge->File.Image;
  TTMF_Group_Outcome Outcome;
  for (long Time = 0; Time < Times; ++Time)
  {
    // Only a turn is repeated, and it keeps every offset: the list walked at first still holds.
    Outcome = TMF_Edit_Block_Group(Result, Challenge->List, *Blocks, Request.Edit, Xor_Key);
    // A refusal at any repetition ends the run before the save, so the file never receives only
    // some of the turns.
    if (!Outcome.Done())
      return Tool_Fail(Request.Path, Block_Group_Refusal_Text(Request.Edit, Outcome, Challenge->File.Image,
                                                              Challenge->List, Xor_Key));
  }
  std::string Done = Block_Group_Done_Text(Request.Edit, Outcome);
  if (Times > 1)
    Done += " " + std::to_string(Times) + " times";
  // Placed after the edit, so that a dry run meets the same refusals as a real one.
  if (Request.Dry_Run)
  {
    Tool_Print(Changes_Text(Request, *Blocks, Outcome, Challenge->File.Image, Challenge->List, Result, Xor_Key) +
               Tool_Shown_Path(Request.Path) + ": dry run, nothing written: " + Done + '\n');
    return Tool_Exit::Ok;
  }
  const std::optional<std::string> Backup = Tool_Save_File(Request.Path, Result, Xor_Key);
  if (!Backup)
    return Tool_Exit::Failure;
  Tool_Print(Tool_Shown_Path(Request.Path) + ": " + Done + Tool_Save_Note(*Backup, Challenge->File.Expanded_From_Lzo) +
             '\n');
  return Tool_Exit::Ok;
}

// By has three cases: null for a command without a step, "" for a step that must be given, and any
// other text as the default step.
int Tool_Run_Group_Command(const QStringList& Arguments, std::uint8_t Xor_Key, const char* Command,
                           const char* Description, TTMF_Group_Edit_Kind Kind, const char* By)
{
  TTool_Command_Line Line(Command, Description);
  Tool_Add_Group_Options(Line, By != nullptr, By ? By : "");
  Line.Positional("FILE", "The challenge file.");
  // Exactly one positional is asked for, which Tool_Parse_Group relies on when it takes the first
  // as the path.
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  TTool_Group_Request Request;
  Request.Edit.Kind = Kind;
  if (const std::optional<int> Exit = Tool_Parse_Group(Line, By != nullptr, Request))
    return *Exit;
  return Tool_Run_Group_Edit(Request, 1, Xor_Key);
}

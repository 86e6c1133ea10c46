/*
 * Changes the name or any of eight bytes of one block in a challenge, or prints the names that may
 * be offered for it. Parse fills a request in which an unset value means "keep what the map has",
 * and makes sure that it asks for either a change or a listing, never both. A listing only loads
 * the map. A change runs in a callback given to Tool_Edit_Map, which lays the request over the
 * block's present bytes, saves the block, and words the outcome through Refusal_Text or Done_Text.
 */
#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Block_Save.h"
#include "gbx/Gbx_Text.h"

#include <array>

namespace
{
// A place in this list is also the place in Byte_Meanings, in the request's Bytes and in the bytes
// read from the block, so all four must keep one order. Note that z comes before y: --y is place
// 3.
constexpr const char* Byte_Options[] = {"direction", "x", "z", "y", "v1", "v2", "v3", "v4"};
constexpr const char* Byte_Meanings[] = {"Direction, 0 to 3.", "X coordinate, 0 to 255.", "Z coordinate, 0 to 255.",
                                         "Y coordinate, 0 to 255.", "Variation byte 1, 0 to 255.",
                                         "Variation byte 2, 0 to 255.", "Variation byte 3, 0 to 255.",
                                         "Variation byte 4, 0 to 255."};

// The request as parsed. An empty optional is different from a zero: --x 0 writes 0, while no --x
// leaves the block's own value.
class TSet_Block_Request
{
public:
  std::string Path;
  std::uint32_t Block = 0;
  std::optional<std::string> Name;
  std::array<std::optional<std::uint8_t>, 8> Bytes;
  bool List_Names = false;
};

constexpr const char* Description =
  "Changes one block as the editor's block save does, and saves the map after a backup copy to the first free "
  "FILE.bak1 ... FILE.bak9. A block that refers to its name by the string table is pointed at the first entry that "
  "reads TEXT; a block whose record holds the name is renamed in place, which renames every block of that type. A "
  "change that would make the block list read differently (a block named like the author the game writes, "
  "\"Nadeo\") is refused and nothing is written.";

void Add_Options(TTool_Command_Line& Line)
{
  Line.Parser.addOption(QCommandLineOption(QStringLiteral("name"), QStringLiteral("The block's new name."),
                                           QStringLiteral("TEXT")));
  Line.Parser.addOption(QCommandLineOption(QStringLiteral("list-names"),
                                           QStringLiteral("Print the names the editor offers for the block, one a "
                                                          "line, and change nothing.")));
  // The count 8 is repeated in each loop over the byte options and in the size of Bytes; they must
  // change together.
  for (std::size_t Place = 0; Place < 8; ++Place)
    Line.Parser.addOption(QCommandLineOption(QString::fromLatin1(Byte_Options[Place]),
                                             QString::fromLatin1(Byte_Meanings[Place]), QStringLiteral("VALUE")));
  Line.Positional("FILE", "The challenge file.");
  Line.Positional("INDEX", "The block's number, as the block list shows it (from 0).");
}

// Gives the exit code when the command has to stop here, and nullopt when Request is complete.
// Request may be partly filled when an exit code comes back, so it must not be used then.
std::optional<int> Parse(const QStringList& Arguments, TSet_Block_Request& Request)
{
  TTool_Command_Line Line("set-block", Description);
  Add_Options(Line);
  if (const std::optional<int> Exit = Line.Parse(Arguments, 2, 2))
    return Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(true))
    return Exit;
  bool Is_Number = false;
  // The conversion fails for text such as "12a" and for numbers above 4294967295. Whether the map
  // has such a block can only be told once it is loaded, so that is left for later.
  Request.Block = Line.Positionals()[1].toUInt(&Is_Number);
  if (!Is_Number)
    return Line.Usage_Error("INDEX must be a block number from 0, not \"" + Line.Positionals()[1].toStdString() +
                            "\"");
  for (std::size_t Place = 0; Place < 8; ++Place)
  {
    if (!Line.Is_Set(Byte_Options[Place]))
      continue;
    // The editor's direction edit holds 0 to 3; the tool refuses what the editor could not write.
    const std::optional<long> Value = Line.Number(Byte_Options[Place], 0, Place == TMF_Block_Byte::Direction ? 3 : 255);
    if (!Value)
      return Tool_Exit::Usage;
    // The cast loses nothing, as the range check has already held the value to 255 or less.
    Request.Bytes[Place] = static_cast<std::uint8_t>(*Value);
  }
  if (Line.Is_Set("name"))
  {
    // Names are bytes; each character given stands for one Latin-1 byte.
    const QString Text = Line.Parser.value(QStringLiteral("name"));
    const QByteArray Bytes = Text.toLatin1();
    // A character outside Latin-1 does not survive the conversion, so turning the bytes back and
    // comparing finds it. "é" comes back the same and passes; a Cyrillic letter comes back as
    // something else and is refused instead of being stored wrongly.
    if (QString::fromLatin1(Bytes) != Text)
      return Line.Usage_Error("--name holds a character outside Latin-1, which a block name cannot store");
    // A --name given with empty text still sets Name, and so counts as a change.
    Request.Name = Bytes.toStdString();
  }
  Request.List_Names = Line.Is_Set("list-names");
  const bool Anything = Request.Name || std::any_of(Request.Bytes.begin(), Request.Bytes.end(),
                                                    [](const auto& Byte) { return Byte.has_value(); });
  // Equal values are the two wrong cases: both true is a change together with --list-names, both
  // false is a command that asks for nothing. --x 5 alone gives true and false, and goes on.
  if (Anything == Request.List_Names)
    return Line.Usage_Error(Request.List_Names ? "--list-names changes nothing: give it alone"
                                               : "nothing to change: give --name or one of the byte options");
  Request.Path = Tool_Path_Of(Line.Positionals()[0]);
  return std::nullopt;
}
}

namespace
{
// Shared by the listing and the refused save, so both word a bad index alike.
std::string No_Such_Block_Text(std::uint32_t Block, std::uint32_t Block_Count)
{
  // An empty map needs its own text: the count is unsigned, and 0 - 1 below would wrap to
  // 4294967295. With 5 blocks the range reads "0 to 4".
  if (Block_Count == 0)
    return "no block " + std::to_string(Block) + ": the map has no blocks";
  return "no block " + std::to_string(Block) + ": the map has " + std::to_string(Block_Count) + " blocks (0 to " +
         std::to_string(Block_Count - 1) + ")";
}

// Words the reason why a save was not kept; it is meant for an outcome whose Kept() is false.
std::string Refusal_Text(const TTMF_Block_Save_Outcome& Outcome, const TSet_Block_Request& Request,
                         std::uint32_t Block_Count)
{
  const std::string Block = "block " + std::to_string(Request.Block);
  // The name is missing when only bytes were asked for, so an empty text stands in; reading the
  // optional directly would be undefined or throw.
  const std::string Name = Gbx_Escaped_Text(Request.Name.value_or(std::string()));
  switch (Outcome.Refusal)
  {
  case TTMF_Edit_Refusal::No_Such_Block:
    return No_Such_Block_Text(Request.Block, Block_Count);
  case TTMF_Edit_Refusal::No_Such_Entry:
    return Block + ": no entry of the string table reads \"" + Name + "\"; nothing was written";
  case TTMF_Edit_Refusal::Entry_Past_Index_Word:
    return Block + ": entry " + std::to_string(Outcome.Entry) +
           " of the string table is past what a block can name; nothing was written";
  case TTMF_Edit_Refusal::Image_Too_Large:
    return Block + ": the renamed map would be larger than 4 GiB; nothing was written";
  case TTMF_Edit_Refusal::Sizes_Not_Before_Block:
    return Block + ": the body sizes do not lie before the block; nothing was written";
  case TTMF_Edit_Refusal::Blocks_Would_Move:
    return Block + ": with the name \"" + Name +
           "\" the block list would no longer read the same blocks (the name is taken for an author); nothing "
           "was written";
  // Every refusal without a case above ends up here, so a new kind needs its own case or it will
  // be reported as a block outside the file.
  default:
    return Block + " does not lie wholly inside the file; nothing was written";
  }
}

// Gives the part of the success message about the name, starting with its own comma so that it can
// follow "saved" directly.
std::string Done_Text(const TTMF_Block_Save_Outcome& Outcome, const TSet_Block_Request& Request)
{
  const std::string Name = Gbx_Escaped_Text(Request.Name.value_or(std::string()));
  switch (Outcome.Name_Change)
  {
  case TTMF_Name_Change::Pointed:
    return ", name \"" + Name + "\"";
  case TTMF_Name_Change::Renamed:
    return ", renamed \"" + Gbx_Escaped_Text(Outcome.Old_Name) + "\" to \"" + Name +
           "\" for every block of that type";
  // Neither pointed nor renamed: a name that was given is reported as unchanged, and without
  // --name nothing is added.
  default:
    return Request.Name ? ", name \"" + Name + "\" unchanged" : std::string();
  }
}

int List_Names(const TSet_Block_Request& Request, std::uint8_t Xor_Key)
{
  const std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Request.Path, true, Xor_Key);
  if (!Challenge)
    return Tool_Exit::Failure;
  const TTMF_Challenge_Block_Address_List& List = Challenge->List;
  // The index has to be checked before the block's name is read below.
  if (Request.Block >= List.Block_Count())
    return Tool_Fail(Request.Path, No_Such_Block_Text(Request.Block, List.Block_Count()));
  // Index 0 marks a name held in the block's own record instead of the string table, so there are
  // no entries to offer. This ends as a failure with an explanation, not as an empty list.
  if (TMF_Read_Block_Name(Challenge->File.Image, List, Request.Block, Xor_Key).Index == 0)
    return Tool_Fail(Request.Path, "block " + std::to_string(Request.Block) +
                                     " holds its own name: any name may be given, and renames every block of "
                                     "that type");
  std::string Text;
  // The offered values are places in the string table, not names, and are looked up there. A block
  // with nothing to offer prints nothing and still succeeds.
  for (const std::uint32_t Entry : TMF_Offered_Name_Entries(List, Request.Block))
    Text += Gbx_Escaped_Text(List.String_Table[Entry]) + '\n';
  Tool_Print(Text);
  return Tool_Exit::Ok;
}
}

int Tool_Set_Block(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TSet_Block_Request Request;
  if (const std::optional<int> Exit = Parse(Arguments, Request))
    return *Exit;
  if (Request.List_Names)
    return List_Names(Request, Xor_Key);
  return Tool_Edit_Map(Request.Path, Xor_Key, [&Request, Xor_Key](TTool_Challenge& Challenge) {
    TTMF_Block_Save_Request Save;
    // The save takes all eight bytes, so the request starts from the block's present ones and only
    // those given replace them. With --x 12 alone, place 1 becomes 12 and the other seven are
    // written back as read.
    Save.Block = Request.Block;
    Save.Name = Request.Name;
    Save.Bytes = TMF_Read_Block_Bytes(Challenge.File.Image, Challenge.List, Request.Block, Xor_Key);
    for (std::size_t Place = 0; Place < 8; ++Place)
      Save.Bytes[Place] = Request.Bytes[Place].value_or(Save.Bytes[Place]);
    // Unlike the editor, which still writes the eight bytes, a name no entry holds stops the whole
    // change: a script learns of it and the file stays as it was.
    Save.Write_Bytes_Without_Entry = false;
    const TTMF_Block_Save_Outcome Outcome = TMF_Save_Block(Challenge.File.Image, Challenge.List, Save, Xor_Key);
    if (!Outcome.Kept())
    {
      // The failure line is written here because only this callback knows the outcome. The empty
      // optional returned after it tells Tool_Edit_Map that there is no result to report, where a
      // kept save returns its message.
      Tool_Fail(Request.Path, Refusal_Text(Outcome, Request, Challenge.List.Block_Count()));
      return std::optional<std::string>();
    }
    return std::optional<std::string>("block " + std::to_string(Request.Block) + " saved" +
                                      Done_Text(Outcome, Request) + Tool_Checkpoint_Note(Outcome.Checkpoints));
  });
}

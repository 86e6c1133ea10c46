/*
 * Turns blocks of a challenge in steps of 90 degrees, either all of them in a square zone or a
 * chosen group within its bounding box. Parse settles which: a filled Group sends the run to the
 * group edit; without one, a dry run only counts the blocks, and a real run edits the loaded map
 * in a callback given to Tool_Edit_Map. The sign of the turn count carries the direction, its
 * absolute value the number of turns.
 */
#include "Tool_Commands.h"

#include "Tool_Block_Group.h"
#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Map_Turn.h"

namespace
{
class TRotate_Request
{
public:
  // Path, Zone and Dry_Run are filled for a turn of the whole map only. With a Group they keep
  // their defaults, and Tool_Rotate returns before it would read them.
  std::string Path;
  std::uint8_t Zone = 0;
  long Turns = 1; // -90 degree turns; a negative number turns +90 degrees in the zone of 31
  bool Dry_Run = false;
  std::optional<TTool_Group_Request> Group; // with --blocks or --named: those blocks within their box
};

// Gives the exit code when the command has to stop here, and nullopt when Request is ready to run.
// Request is written only after the checks have passed, so a stopped parse leaves it as it was.
std::optional<int> Parse(const QStringList& Arguments, TRotate_Request& Request)
{
  TTool_Command_Line Line("rotate", "Turns every block of the map as the editor's rotation does, and saves the map "
                                    "after a backup copy to the first free FILE.bak1 ... FILE.bak9. With --blocks "
                                    "or --named, turns those blocks within their bounding box instead, anchored at "
                                    "its smallest X and Y, and needs no --zone.");
  Tool_Add_Group_Options(Line, false, "");
  Line.Parser.addOption(QCommandLineOption(
    QStringLiteral("zone"), QStringLiteral("Size N of the square zone, 0 to 255 (the editor offers 0 to 150)."),
    QStringLiteral("N")));
  Line.Parser.addOption(QCommandLineOption(QStringLiteral("turns"),
                                           QStringLiteral("Number K of -90 degree turns (default 1). A negative K "
                                                          "turns +90 degrees, which the editor does in its fixed zone "
                                                          "of 31 only, so it needs --zone 31."),
                                           QStringLiteral("K"), QStringLiteral("1")));
  Line.Positional("FILE", "The challenge file.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return Exit;
  if (const std::optional<int> Exit = Line.Check_Standard_Input(true))
    return Exit;
  if (Tool_Group_Selected(Line))
  {
    if (Line.Is_Set("zone"))
      return Line.Usage_Error("--zone turns the whole map; the blocks of --blocks or --named turn within their "
                              "bounding box");
    const std::optional<long> Turns = Line.Number("turns", -1000, 1000);
    if (!Turns)
      return Tool_Exit::Usage;
    if (*Turns == 0)
      return Line.Usage_Error("--turns 0 would change nothing");
    TTool_Group_Request Group;
    Group.Edit.Kind = TTMF_Group_Edit_Kind::Turn;
    // The direction is stored here because Tool_Rotate passes the count on without its sign:
    // --turns -3 becomes Plus_90 with a count of 3. No zone is involved, so a negative count is
    // allowed for every group.
    Group.Edit.Turn = *Turns > 0 ? TTMF_Group_Turn::Minus_90 : TTMF_Group_Turn::Plus_90;
    if (const std::optional<int> Exit = Tool_Parse_Group(Line, false, Group))
      return Exit;
    Request.Turns = *Turns;
    Request.Group = std::move(Group);
    return std::nullopt;
  }
  if (!Line.Is_Set("zone"))
    return Line.Usage_Error("--zone N is required");
  const std::optional<long> Zone = Line.Number("zone", 0, 255);
  // The turns are read only when the zone was good, so the one test of Turns below covers both,
  // and Zone may be dereferenced after it.
  const std::optional<long> Turns = Zone ? Line.Number("turns", -1000, 1000) : std::nullopt;
  if (!Turns)
    return Tool_Exit::Usage;
  if (*Turns == 0)
    return Line.Usage_Error("--turns 0 would change nothing");
  // --turns -2 passes with --zone 31 and is a usage error with --zone 40; a positive count goes
  // with every zone from 0 to 255.
  if (*Turns < 0 && *Zone != TMF_Plus90_Zone_Size)
    return Line.Usage_Error("a negative --turns (+90 degrees) works in the zone of 31 only");
  // The values are matched to the members by position, so a member added to or moved in
  // TRotate_Request has to be followed here. The cast loses nothing, since the zone was held to 0
  // to 255.
  Request = {Tool_Path_Of(Line.Positionals().front()), static_cast<std::uint8_t>(*Zone), *Turns,
             Line.Is_Set("dry-run"), std::nullopt};
  return std::nullopt;
}
}

int Tool_Rotate(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TRotate_Request Request;
  if (const std::optional<int> Exit = Parse(Arguments, Request))
    return *Exit;
  if (Request.Group)
    return Tool_Run_Group_Edit(*Request.Group, Request.Turns > 0 ? Request.Turns : -Request.Turns, Xor_Key);
  if (Request.Dry_Run)
  {
    // The map is still loaded, for its block count, so a file that cannot be loaded fails a dry
    // run too.
    const std::optional<TTool_Challenge> Challenge = Tool_Load_Challenge(Request.Path, true, Xor_Key);
    if (!Challenge)
      return Tool_Exit::Failure;
    Tool_Print(Tool_Shown_Path(Request.Path) + ": dry run, nothing written: " + std::to_string(Challenge->List.Block_Count()) +
               " blocks would turn\n");
    return Tool_Exit::Ok;
  }
  return Tool_Edit_Map(Request.Path, Xor_Key, [&Request, Xor_Key](TTool_Challenge& Challenge) {
    // A turn rewrites bytes in place and never changes a length, so one walk serves every turn.
    const long Count = Request.Turns > 0 ? Request.Turns : -Request.Turns;
    // The signed count goes in, since nothing else passed here tells the direction; Count serves
    // the message only.
    const TTMF_Checkpoint_Outcome Checkpoints =
      TMF_Turn_Map(Challenge.File.Image, Challenge.List, Request.Zone, Request.Turns, Xor_Key);
    // For 12 blocks and --turns -2 the text begins "12 blocks turned 2 time(s) +90 degrees in the
    // zone of 31".
    return std::optional<std::string>(
      std::to_string(Challenge.List.Block_Count()) + " blocks turned " + std::to_string(Count) +
      (Request.Turns > 0 ? " time(s) -90 degrees in a zone of " + std::to_string(Request.Zone)
                         : std::string(" time(s) +90 degrees in the zone of 31")) +
      Tool_Checkpoint_Note(Checkpoints));
  });
}

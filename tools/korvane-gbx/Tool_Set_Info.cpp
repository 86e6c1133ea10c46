/*
 * Carries out the set-info command, which changes a map's name, medal times or UID in one edit.
 * Parse turns the arguments into a request and rejects bad or conflicting options before the map
 * is touched. Tool_Set_Info then hands Tool_Edit_Map a callback that builds one identity change
 * from that request, reading the map's header only when medals are involved. TMF_Set_Identity
 * applies the change to the image in memory or names a refusal, and the callback returns either
 * the text of what was done or an empty optional after reporting the failure.
 */
#include "Tool_Commands.h"

#include "Tool_Command_Line.h"
#include "Tool_Files.h"
#include "Tool_Report.h"

#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Challenge_Identity.h"
#include "challenge/TMF_Medal_Targets.h"
#include "gbx/Gbx_Text.h"

#include <array>

namespace
{
// Holds what the user asked for, before the map is read. Parse fills it, and the edit callback
// combines it with the map's own times.
class TSet_Info_Request
{
public:
  std::string Path;
  // Unset means the name stays. An empty text given with --name is still a set value, so it goes
  // on to be refused as Name_Empty instead of counting as no change.
  std::optional<std::string> Name;
  // Gold, silver, bronze; a medal not given keeps the time the map has.
  std::array<std::optional<std::uint32_t>, 3> Medals;
  bool Medals_From_Author = false;
  bool New_Uid = false;

  // True when the medal times must be written at all, whether they were typed in or are to be
  // derived from the author time.
  [[nodiscard]] bool Any_Medal() const
  {
    return Medal_Set(0) || Medal_Set(1) || Medal_Set(2) || Medals_From_Author;
  }
  // Tests presence, not value, so a time of 0 would still count as given.
  [[nodiscard]] bool Medal_Set(std::size_t Place) const { return Medals[Place].has_value(); }
};

// The order is shared with TSet_Info_Request::Medals: Parse uses one index for both, and the edit
// callback reads 0, 1 and 2 as gold, silver and bronze. Reordering one without the others would
// swap medals.
constexpr const char* Medal_Options[] = {"gold", "silver", "bronze"};

constexpr const char* Description =
  "Changes the map's name, its gold, silver and bronze times, or its UID, in every place the map stores each "
  "(the header, its XML description and the body), and saves the map after a backup copy to the first free "
  "FILE.bak1 ... FILE.bak9. The author time is never changed: only driving the map sets it. Medals are refused "
  "unless author <= gold <= silver <= bronze holds afterwards; a medal not given keeps its time. A refused change "
  "writes nothing.";

void Add_Options(TTool_Command_Line& Line)
{
  Line.Parser.addOption(QCommandLineOption(
    QStringLiteral("name"),
    QStringLiteral("The map's new name, with the game's $ codes ($o, $f00...): 1 to 255 bytes of UTF-8."),
    QStringLiteral("TEXT")));
  for (const char* Medal : Medal_Options)
    Line.Parser.addOption(QCommandLineOption(QString::fromLatin1(Medal),
                                             QStringLiteral("The %1 time T: milliseconds (24540) or m:ss.cc "
                                                            "(0:24.54).")
                                               .arg(QString::fromLatin1(Medal)),
                                             QStringLiteral("T")));
  Line.Parser.addOption(QCommandLineOption(QStringLiteral("medals-from-author"),
                                           QStringLiteral("Gold, silver and bronze from the author time as the game "
                                                          "proposes them: x 1.06, x 1.2 and x 1.5, each rounded up "
                                                          "to a whole second.")));
  Line.Parser.addOption(QCommandLineOption(QStringLiteral("new-uid"),
                                           QStringLiteral("A fresh random UID of 27 characters, for a copy the game "
                                                          "and servers tell apart from the original; the author "
                                                          "stays.")));
  Line.Positional("FILE", "The challenge file.");
}

// Returns an exit code when the command must stop here, and nullopt when Request is complete and
// the edit can go on.
std::optional<int> Parse(const QStringList& Arguments, TSet_Info_Request& Request)
{
  TTool_Command_Line Line("set-info", Description);
  Add_Options(Line);
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return Exit;
  if (Line.Is_Set("name"))
    Request.Name = Line.Parser.value(QStringLiteral("name")).toStdString();
  for (std::size_t Place = 0; Place < 3; ++Place)
  {
    if (!Line.Is_Set(Medal_Options[Place]))
      continue;
    const std::string Text = Line.Parser.value(QString::fromLatin1(Medal_Options[Place])).toStdString();
    // Both notations end up as milliseconds: 0:24.54 and 24540 give the same time. Text that
    // cannot be parsed leaves the medal empty, which the next check turns into a usage error.
    Request.Medals[Place] = TMF_Parse_Time_Text(Text);
    if (!Request.Medals[Place])
      return Line.Usage_Error(std::string("--") + Medal_Options[Place] +
                              " takes milliseconds (24540) or m:ss.cc (0:24.54), not \"" + Gbx_Escaped_Text(Text) +
                              "\"");
  }
  Request.Medals_From_Author = Line.Is_Set("medals-from-author");
  // Tests the three places one by one, since Any_Medal() is already true from the flag alone.
  if (Request.Medals_From_Author && (Request.Medal_Set(0) || Request.Medal_Set(1) || Request.Medal_Set(2)))
    return Line.Usage_Error("--medals-from-author sets all three medals: give no --gold, --silver or --bronze with it");
  Request.New_Uid = Line.Is_Set("new-uid");
  if (!Request.Name && !Request.Any_Medal() && !Request.New_Uid)
    return Line.Usage_Error("nothing to change: give --name, a medal, --medals-from-author or --new-uid");
  Request.Path = Tool_Path_Of(Line.Positionals().front());
  return std::nullopt;
}

// Turns a refusal into the sentence shown to the user. Medals must be the full set that was tried,
// including times taken from the map, because the out-of-order message prints all three.
std::string Refusal_Text(const TTMF_Identity_Outcome& Outcome, const TSet_Info_Request& Request,
                         const TTMF_Medal_Targets& Medals)
{
  // The fallback to an empty string matters because a refusal can concern medals or the UID when
  // no name was given.
  const std::string Name = Gbx_Escaped_Text(Request.Name.value_or(std::string()));
  const std::string Nothing = "; nothing was written";
  switch (Outcome.Refusal)
  {
  case TTMF_Identity_Refusal::Name_Empty:
    return "the name is empty" + Nothing;
  case TTMF_Identity_Refusal::Name_Too_Long:
    // Reads Request.Name without a check: a name can only be too long if one was given.
    return "the name \"" + Name + "\" is " + std::to_string(Request.Name->size()) + " bytes long, over the " +
           std::to_string(TMF_Most_Name_Bytes) + " the game takes" + Nothing;
  case TTMF_Identity_Refusal::Name_Has_Nul:
  case TTMF_Identity_Refusal::Name_Has_Control:
    return "the name \"" + Name + "\" holds a control character, which a map's name cannot hold" + Nothing;
  case TTMF_Identity_Refusal::Name_Not_Utf8:
    return "the name is not UTF-8" + Nothing;
  case TTMF_Identity_Refusal::Medals_Out_Of_Order:
    // The author time comes from the outcome because the request has no such field.
    return "medals out of order: author " + TMF_Time_Or_None_Text(Outcome.Author_Time) + " <= gold " +
           TMF_Time_Or_None_Text(Medals.Gold) + " <= silver " + TMF_Time_Or_None_Text(Medals.Silver) + " <= bronze " +
           TMF_Time_Or_None_Text(Medals.Bronze) + " must hold" + Nothing;
  case TTMF_Identity_Refusal::Place_Not_Found:
    return "not every place can be written: " + Gbx_Escaped_Text(Outcome.Reason) + Nothing;
  case TTMF_Identity_Refusal::Image_Too_Large:
    return "the changed map would be larger than its sizes can count" + Nothing;
  default:
    return "the change was refused" + Nothing;
  }
}

std::string Done_Text(const TTMF_Identity_Request& Change)
{
  std::string Text;
  // Puts a comma before each part except the first, so a name and a UID give: name "A", new UID B.
  const auto Add = [&Text](const std::string& Part) { Text += (Text.empty() ? "" : ", ") + Part; };
  if (Change.Name)
    Add("name \"" + Gbx_Escaped_Text(*Change.Name) + "\"");
  if (Change.Medals)
    Add("gold " + TMF_Time_Text(Change.Medals->Gold) + ", silver " + TMF_Time_Text(Change.Medals->Silver) +
        ", bronze " + TMF_Time_Text(Change.Medals->Bronze));
  if (Change.Uid)
    Add("new UID " + *Change.Uid);
  return Text + " written in every place";
}
}

int Tool_Set_Info(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TSet_Info_Request Request;
  if (const std::optional<int> Exit = Parse(Arguments, Request))
    return *Exit;
  return Tool_Edit_Map(Request.Path, Xor_Key, [&Request, Xor_Key](TTool_Challenge& Challenge) {
    TTMF_Identity_Request Change;
    Change.Name = Request.Name;
    // Stays at its defaults when no medal was requested, and Change.Medals is then left unset so
    // the map's times are not part of the change.
    TTMF_Medal_Targets Medals;
    if (Request.Any_Medal())
    {
      // The medals not given are taken as the description gives them, as info shows them.
      const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Challenge.File.Image, Xor_Key);
      if (Request.Medals_From_Author)
      {
        // A missing author time is passed on as TMF_No_Time, and an empty result stops the edit
        // before anything is changed.
        const std::optional<TTMF_Medal_Targets> Suggested =
          TMF_Suggested_Medal_Times(Header.Author_Time.value_or(TMF_No_Time));
        if (!Suggested)
        {
          Tool_Fail(Request.Path, "the map has no author time to take the medals from (drive it in the game "
                                  "first); nothing was written");
          return std::optional<std::string>();
        }
        Medals = *Suggested;
      }
      else
        Medals = {Request.Medals[0].value_or(Header.Gold_Time.value_or(TMF_No_Time)),
                  Request.Medals[1].value_or(Header.Silver_Time.value_or(TMF_No_Time)),
                  Request.Medals[2].value_or(Header.Bronze_Time.value_or(TMF_No_Time))};
      // Medals travel as a complete set. With --gold 24540 on a map whose silver is 30000 and
      // bronze 40000, the change holds 24540, 30000 and 40000, so the order can be checked across
      // all of them.
      Change.Medals = Medals;
    }
    if (Request.New_Uid)
      Change.Uid = TMF_Random_Uid();
    const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Challenge.File.Image, Change, Xor_Key);
    if (!Outcome.Done())
    {
      // The failure is reported here, where the reason is known; the empty optional returned next
      // carries no text.
      Tool_Fail(Request.Path, Refusal_Text(Outcome, Request, Medals));
      return std::optional<std::string>();
    }
    return std::optional<std::string>(Done_Text(Change));
  });
}

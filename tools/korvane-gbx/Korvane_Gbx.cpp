#include "Tool_Command_Line.h"
#include "Tool_Commands.h"
#include "Tool_Report.h"

#include "Korvane_Version.h"
#include "qt_shared/File_Text.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>
#include <random>
#include <string>
#include <vector>

namespace
{
class TCommand_Entry
{
public:
  const char* Name;
  const char* Summary;
  TTool_Command Run;
};

int Help(const QStringList& Arguments, std::uint8_t Xor_Key);

// Every command, in the order the overview lists them. A command joins the overview, help COMMAND,
// the suggestions for a mistyped name and the bash completion (made from the overview and each
// command's --help) by its line here.
constexpr TCommand_Entry Commands[] = {
  {"info", "header, body form, block count, name, author, UID and medal times of each file", Tool_Info},
  {"blocks", "the block list as the editor shows it, or as JSON", Tool_Blocks},
  {"expand", "store maps saved by the game in the editor's form", Tool_Expand},
  {"rotate", "turn every block of a map, as the editor's -90 and +90 do, or a group of blocks", Tool_Rotate},
  {"move", "move a group of blocks by a step", Tool_Move},
  {"duplicate", "append copies of a group of blocks", Tool_Duplicate},
  {"delete", "remove a group of blocks", Tool_Delete},
  {"set-block", "change one block's name, direction, coordinates or variations", Tool_Set_Block},
  {"set-info", "change the map's name, medal times or UID in every place it stores them", Tool_Set_Info},
  {"names", "write or merge the editor's block name lists from maps", Tool_Names},
  {"thumbnail", "write the map's thumbnail as an upright JPEG", Tool_Thumbnail},
  {"preview", "draw the map seen from above into a PNG, as the editor's Map page", Tool_Preview},
  {"check", "find what would break a map: checkpoint list, blocks outside, times, identity, CRC", Tool_Check},
  {"diff", "list what differs between two versions of a map (exit 1 when they differ)", Tool_Diff},
  {"help", "describe a command, or list them all", Help},
};

std::string Overview()
{
  std::string Text = "Usage: korvane-gbx COMMAND [options] [arguments]\n"
                     "Korvane Light's command-line companion for TrackMania Forever challenge files.\n\n"
                     "Commands:\n";
  for (const TCommand_Entry& Command : Commands)
    Text += "  " + std::string(Command.Name) + std::string(12 - std::string(Command.Name).size(), ' ') +
            Command.Summary + '\n';
  return Text + "\nkorvane-gbx help COMMAND (or korvane-gbx COMMAND --help) describes a command; a FILE given as - is "
                "standard input, and -o - standard output. Exit codes: 0 success, 1 a file or its content failed, 2 "
                "a usage error.\n";
}

const TCommand_Entry* Find_Command(const QString& Name)
{
  for (const TCommand_Entry& Command : Commands)
    if (Name == QLatin1String(Command.Name))
      return &Command;
  return nullptr;
}

// The usage error of a name that is no command, with the nearest ones when some are near.
int Unknown_Command(const QString& Name)
{
  std::vector<std::string> Names;
  for (const TCommand_Entry& Command : Commands)
    Names.emplace_back(Command.Name);
  const std::string Typed = Name.toStdString();
  std::string Message = "unknown command \"" + Typed + "\"";
  const std::vector<std::string> Nearest = Tool_Nearest_Names(Typed, Names);
  for (std::size_t Place = 0; Place < Nearest.size(); ++Place)
    Message += (Place == 0 ? "; did you mean " : Place + 1 == Nearest.size() ? " or " : ", ") + Nearest[Place];
  Tool_Fail("korvane-gbx", Message + (Nearest.empty() ? "" : "?") + " (see korvane-gbx --help)");
  return Tool_Exit::Usage;
}

int Run_Command(const TCommand_Entry& Command, QStringList Own, std::uint8_t Xor_Key)
{
  Own.prepend(QStringLiteral("korvane-gbx ") + QLatin1String(Command.Name));
  return Command.Run(Own, Xor_Key);
}

int Help(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("help", "Describes COMMAND as korvane-gbx COMMAND --help does; without one, lists every "
                                  "command.");
  Line.Positional("COMMAND", "The command to describe.", "[COMMAND]");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 0, 1))
    return *Exit;
  if (Line.Positionals().isEmpty())
  {
    Tool_Print(Overview());
    return Tool_Exit::Ok;
  }
  const TCommand_Entry* Command = Find_Command(Line.Positionals().front());
  if (!Command)
    return Unknown_Command(Line.Positionals().front());
  return Run_Command(*Command, {QStringLiteral("--help")}, Xor_Key);
}

int Run(const QStringList& All)
{
  if (All.size() < 2)
  {
    std::fputs(Overview().c_str(), stderr);
    return Tool_Exit::Usage;
  }
  const QString Name = All[1];
  if (Name == QLatin1String("--help") || Name == QLatin1String("-h"))
  {
    Tool_Print(Overview());
    return Tool_Exit::Ok;
  }
  if (Name == QLatin1String("--version"))
  {
    Tool_Print(std::string("korvane-gbx ") + Korvane_Version + '\n');
    return Tool_Exit::Ok;
  }
  const TCommand_Entry* Command = Find_Command(Name);
  if (!Command)
    return Unknown_Command(Name);
  // Images in memory are scrambled as in the editor, with a byte drawn once per run (0 to 254).
  std::random_device Seed;
  const auto Xor_Key = static_cast<std::uint8_t>(Seed() % 255);
  return Run_Command(*Command, All.mid(2), Xor_Key);
}
}

int main(int Argument_Count, char* Arguments[])
{
  // Under a file-size limit a write must fail with EFBIG, which the save reports, rather than kill
  // the program halfway through a temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication Application(Argument_Count, Arguments);
  QCoreApplication::setApplicationName(QStringLiteral("korvane-gbx"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(Korvane_Version));
  // Whatever a command throws ends it with one line naming the file it was working on; results that
  // never reached standard output (a full disk) fail the run as well.
  try
  {
    // The arguments as the system gave them: a file name that is not UTF-8 keeps its bytes.
    return Tool_Finish(Run(From_Local_Arguments(Argument_Count, Arguments)));
  }
  catch (const std::exception& Failure)
  {
    const std::string& File = Tool_Current_File();
    return Tool_Finish(Tool_Fail(File.empty() ? std::string("korvane-gbx") : File, Failure.what()));
  }
  catch (...)
  {
    const std::string& File = Tool_Current_File();
    return Tool_Finish(Tool_Fail(File.empty() ? std::string("korvane-gbx") : File, "failed for an unknown reason"));
  }
}

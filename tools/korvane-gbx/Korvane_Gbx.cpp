#include "Tool_Commands.h"

#include "Korvane_Version.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <random>

namespace
{
class TCommand
{
public:
  const char* Name;
  const char* Summary;
  int (*Run)(const QStringList&, std::uint8_t);
};

constexpr TCommand Commands[] = {
    {"info", "header, body form, environment and block count of each file", Tool_Info},
    {"blocks", "the block list as the editor shows it, or as JSON", Tool_Blocks},
    {"expand", "make maps saved by the game openable in the editor", Tool_Expand},
    {"rotate", "turn every block of a map, as the editor's -90 and +90 do", Tool_Rotate},
    {"set-block", "change one block's name, direction, coordinates or variations", Tool_Set_Block},
    {"names", "write or merge the editor's block name lists from maps", Tool_Names},
};

void Print_Overview(std::ostream& Out)
{
  Out << "Usage: korvane-gbx COMMAND [options] [arguments]\n"
         "Korvane Light's command-line companion for TrackMania Forever challenge files.\n\n"
         "Commands:\n";
  for (const TCommand& Command : Commands)
    Out << "  " << Command.Name << std::string(12 - std::string(Command.Name).size(), ' ') << Command.Summary << '\n';
  Out << "\nkorvane-gbx COMMAND --help describes a command. Exit codes: 0 success, 1 a file or its content failed, "
         "2 a usage error.\n";
}
}

int main(int Argument_Count, char* Arguments[])
{
  QCoreApplication Application(Argument_Count, Arguments);
  QCoreApplication::setApplicationName(QStringLiteral("korvane-gbx"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(Korvane_Version));
  const QStringList All = QCoreApplication::arguments();
  if (All.size() < 2)
  {
    Print_Overview(std::cerr);
    return Tool_Exit::Usage;
  }
  const QString Name = All[1];
  if (Name == QLatin1String("--help") || Name == QLatin1String("-h") || Name == QLatin1String("help"))
  {
    Print_Overview(std::cout);
    return Tool_Exit::Ok;
  }
  if (Name == QLatin1String("--version"))
  {
    std::cout << "korvane-gbx " << Korvane_Version << '\n';
    return Tool_Exit::Ok;
  }
  // Images in memory are scrambled as in the editor, with a byte drawn once per run (0 to 254).
  std::random_device Seed;
  const auto Xor_Key = static_cast<std::uint8_t>(Seed() % 255);
  for (const TCommand& Command : Commands)
  {
    if (Name != QLatin1String(Command.Name))
      continue;
    QStringList Own = All.mid(2);
    Own.prepend(QStringLiteral("korvane-gbx ") + Name);
    return Command.Run(Own, Xor_Key);
  }
  std::cerr << "korvane-gbx: unknown command \"" << Name.toStdString() << "\" (see korvane-gbx --help)\n";
  return Tool_Exit::Usage;
}

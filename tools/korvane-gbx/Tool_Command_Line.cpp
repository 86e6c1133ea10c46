/*
 * Wraps Qt's command-line parser so that the commands share one form of help, usage error and exit
 * code. A command adds its options and positional names first, then calls Parse, and only
 * afterwards reads values, since those calls look at what the parser found. An optional exit code
 * carries the outcome, and an empty one means go on. Separate from the class, an edit distance
 * serves to suggest names close to a mistyped word.
 */
#include "Tool_Command_Line.h"

#include "Tool_Report.h"

#include "qt_shared/File_Text.h"

#include <algorithm>

// Qt's own help option also lists --help-all, for Qt's options, which a command-line tool without a
// window has none of: the commands offer -h and --help alone.
TTool_Command_Line::TTool_Command_Line(const char* Command, const char* Description)
    : Command(Command),
      Help_Option(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."))
{
  Parser.addOption(Help_Option);
  Parser.setApplicationDescription(QString::fromUtf8(Description));
  // A single dash before several letters is then one long option: -zone means --zone, not -z -o -n
  // -e.
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

void TTool_Command_Line::Positional(const char* Name, const char* Description, const char* Syntax)
{
  Parser.addPositionalArgument(QString::fromLatin1(Name), QString::fromUtf8(Description),
                               Syntax ? QString::fromLatin1(Syntax) : QString());
  // Kept a second time for the messages in Parse about a wrong count.
  Positional_Names.append(QString::fromLatin1(Name));
}

std::optional<int> TTool_Command_Line::Parse(const QStringList& Arguments, int Least, int Most)
{
  if (!Parser.parse(Arguments))
    return Usage_Error(Parser.errorText().toStdString());
  // Looked at before the count, so that --help works without a FILE.
  if (Parser.isSet(Help_Option))
  {
    // The parser names the program by its path; the usage line names the command as typed.
    std::string Help = Parser.helpText().toStdString();
    // Only what stands between "Usage: " (7 characters) and " [options]" is replaced; a help text
    // of another form is printed as it is.
    const std::size_t Options = Help.find(" [options]");
    if (Help.rfind("Usage: ", 0) == 0 && Options != std::string::npos)
      Help.replace(7, Options - 7, "korvane-gbx " + Command);
    Tool_Print(Help);
    return Tool_Exit::Ok;
  }
  const auto Count = Parser.positionalArguments().size();
  if (Count < Least || (Most >= 0 && Count > Most))
  {
    const std::string Names = Positional_Names.join(QStringLiteral(" and ")).toStdString();
    if (Least == Most && Least == 1)
      return Usage_Error("give exactly one " + Names);
    if (Most < 0)
      return Usage_Error("give at least one " + Names);
    return Usage_Error("give " + Names);
  }
  return std::nullopt;
}

std::optional<int> TTool_Command_Line::Check_Standard_Input(bool Replaces_In_Place) const
{
  const QStringList Arguments = Parser.positionalArguments();
  const auto Count = std::count_if(Arguments.begin(), Arguments.end(),
                                   [](const QString& Argument) { return Tool_Is_Standard_Stream(Tool_Path_Of(Argument)); });
  // For a command that replaces its files a single - is already refused; otherwise only a second
  // one is.
  if (Count > 0 && Replaces_In_Place)
    return Usage_Error("- (standard input) cannot be replaced in place: give a file");
  if (Count > 1)
    return Usage_Error("- (standard input) can be read only once");
  return std::nullopt;
}

std::optional<long> TTool_Command_Line::Number(const char* Option, long Lowest, long Highest) const
{
  const QString Text = Parser.value(QString::fromLatin1(Option));
  bool Is_Number = false;
  // For text that is no whole number, or too big for long, Value is 0, which may lie in the range,
  // so the flag has to be tested too.
  const long Value = Text.toLong(&Is_Number);
  if (Is_Number && Value >= Lowest && Value <= Highest)
    return Value;
  Usage_Error(std::string("--") + Option + " takes a whole number from " + std::to_string(Lowest) + " to " +
              std::to_string(Highest) + ", not \"" + Text.toStdString() + "\"");
  return std::nullopt;
}

int TTool_Command_Line::Usage_Error(const std::string& Message) const
{
  Tool_Fail("korvane-gbx " + Command, Message + " (see korvane-gbx " + Command + " --help)");
  return Tool_Exit::Usage;
}

namespace
{
// The optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbours, each one edit, as git counts them for its own suggestions.
std::size_t Edit_Distance(const std::string& From, const std::string& To)
{
  std::vector<std::vector<std::size_t>> Cost(From.size() + 1, std::vector<std::size_t>(To.size() + 1));
  for (std::size_t I = 0; I <= From.size(); ++I)
    Cost[I][0] = I;
  for (std::size_t J = 0; J <= To.size(); ++J)
    Cost[0][J] = J;
  for (std::size_t I = 1; I <= From.size(); ++I)
    for (std::size_t J = 1; J <= To.size(); ++J)
    {
      const std::size_t Changed = From[I - 1] == To[J - 1] ? 0 : 1;
      Cost[I][J] = std::min({Cost[I - 1][J] + 1, Cost[I][J - 1] + 1, Cost[I - 1][J - 1] + Changed});
      // A swap builds on the cost two letters back: "chekc" to "check" costs 1 this way, where two
      // substitutions would cost 2.
      if (I > 1 && J > 1 && From[I - 1] == To[J - 2] && From[I - 2] == To[J - 1])
        Cost[I][J] = std::min(Cost[I][J], Cost[I - 2][J - 2] + 1);
    }
  return Cost[From.size()][To.size()];
}
}

std::vector<std::string> Tool_Nearest_Names(const std::string& Word, const std::vector<std::string>& Names)
{
  // Two edits turn any two-letter word into any other: the bound is below the word's length.
  const std::size_t Most_Edits = std::min<std::size_t>(2, Word.empty() ? 0 : Word.size() - 1);
  // One above the bound, so the first name within it starts the list.
  std::size_t Fewest = Most_Edits + 1;
  std::vector<std::string> Nearest;
  for (const std::string& Name : Names)
  {
    const std::size_t Edits = Edit_Distance(Word, Name);
    if (Edits > Most_Edits)
      continue;
    // A closer name drops those found before it, and an equal one joins them, which keeps ties in
    // the order of Names.
    if (Edits < Fewest)
    {
      Fewest = Edits;
      Nearest.clear();
    }
    if (Edits == Fewest)
      Nearest.push_back(Name);
  }
  if (!Nearest.empty() || Word.size() < 2)
    return Nearest;
  // "rot" is 3 edits from "rotate", above the bound of 2, but begins it and so is found here.
  for (const std::string& Name : Names)
    if (Name.rfind(Word, 0) == 0)
      Nearest.push_back(Name);
  return Nearest;
}

std::string Tool_Path_Of(const QString& Argument)
{
  return Local_Path(Argument);
}

#include "Tool_Command_Line.h"

#include "Tool_Report.h"

#include "qt_shared/File_Text.h"

TTool_Command_Line::TTool_Command_Line(const char* Command, const char* Description)
    : Command(Command), Help_Option(Parser.addHelpOption())
{
  Parser.setApplicationDescription(QString::fromUtf8(Description));
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

void TTool_Command_Line::Positional(const char* Name, const char* Description, const char* Syntax)
{
  Parser.addPositionalArgument(QString::fromLatin1(Name), QString::fromUtf8(Description),
                               Syntax ? QString::fromLatin1(Syntax) : QString());
  Positional_Names.append(QString::fromLatin1(Name));
}

std::optional<int> TTool_Command_Line::Parse(const QStringList& Arguments, int Least, int Most)
{
  if (!Parser.parse(Arguments))
    return Usage_Error(Parser.errorText().toStdString());
  if (Parser.isSet(Help_Option))
  {
    // The parser names the program by its path; the usage line names the command as typed.
    std::string Help = Parser.helpText().toStdString();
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

std::optional<long> TTool_Command_Line::Number(const char* Option, long Lowest, long Highest) const
{
  const QString Text = Parser.value(QString::fromLatin1(Option));
  bool Is_Number = false;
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

std::string Tool_Path_Of(const QString& Argument)
{
  return Local_Path(Argument);
}

#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// A command's own command line: its options and positional arguments, --help, and the usage
// errors, each one line naming the command and exit code 2.
class TTool_Command_Line
{
public:
  TTool_Command_Line(const char* Command, const char* Description);

  // A positional argument as the help shows it.
  void Positional(const char* Name, const char* Description, const char* Syntax = nullptr);

  // After Parse: "-" among the positional arguments is standard input. Refused with a usage error when
  // the command replaces its files in place (Replaces_In_Place), or when it comes twice, since standard
  // input is read once. Nothing when the command should go on; 2 after the usage error.
  [[nodiscard]] std::optional<int> Check_Standard_Input(bool Replaces_In_Place) const;

  // Parses Arguments (the first being the name the command is called by) and checks that between
  // Least and Most positional arguments came (Most -1: no limit). Nothing when the command should
  // go on; 0 once the help was printed; 2 after a usage error.
  [[nodiscard]] std::optional<int> Parse(const QStringList& Arguments, int Least, int Most);

  [[nodiscard]] QStringList Positionals() const { return Parser.positionalArguments(); }
  [[nodiscard]] bool Is_Set(const QCommandLineOption& Option) const { return Parser.isSet(Option); }
  [[nodiscard]] bool Is_Set(const char* Option) const { return Parser.isSet(QString::fromLatin1(Option)); }
  [[nodiscard]] QString Value(const QCommandLineOption& Option) const { return Parser.value(Option); }

  // An option's value as a whole number from Lowest to Highest; nothing, after the usage error
  // line, otherwise.
  [[nodiscard]] std::optional<long> Number(const char* Option, long Lowest, long Highest) const;

  // Prints the one usage line; returns Tool_Exit::Usage.
  int Usage_Error(const std::string& Message) const;

  QCommandLineParser Parser;

private:
  std::string Command;
  QStringList Positional_Names;
  QCommandLineOption Help_Option;
};

// The names nearest to a word typed wrongly, in their order among Names, for "did you mean ...?": those
// the fewest edits away (a letter added, dropped, changed, or two neighbours swapped), when that is at
// most two and less than the word's length; else those the word begins, when at least two letters
// long. Empty when none is near.
[[nodiscard]] std::vector<std::string> Tool_Nearest_Names(const std::string& Word,
                                                          const std::vector<std::string>& Names);

// A command-line argument as a path in the system's file-name encoding: the bytes it was given as.
[[nodiscard]] std::string Tool_Path_Of(const QString& Argument);

#include "gui/About.h"
#include "gui/Korvane_Start.h"
#include "gui/Main.h"
#include "qt_shared/File_Text.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>
#include <optional>

int main(int Argument_Count, char** Arguments)
{
  // Under a file-size limit a write must fail with EFBIG, which the save reports, rather than kill
  // the editor halfway through a temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  // --version and --help need no window: answered before the GUI application, which needs a display.
  if (const std::optional<int> Answered = Korvane_Answer_Without_Window(From_Local_Arguments(Argument_Count, Arguments)))
    return *Answered;
  QApplication Application(Argument_Count, Arguments);
  Korvane_Describe_Application();
  QCommandLineParser Parser;
  Korvane_Describe_Command_Line(Parser);
  // What the application left of the command line once it took its own options, a file name's
  // bytes kept.
  Parser.process(From_Local_Arguments(Argument_Count, Arguments));

  TMainForm Window;
  TAboutBox About;
  Korvane_Show_Window(Window, About, Parser);
  return QApplication::exec();
}

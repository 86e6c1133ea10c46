#include "gui/About.h"
#include "gui/Korvane_Start.h"
#include "gui/Main.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>

int main(int Argument_Count, char** Arguments)
{
  // Under a file-size limit a write must fail with EFBIG, which the save reports, rather than kill
  // the editor halfway through a temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication Application(Argument_Count, Arguments);
  Korvane_Describe_Application();
  QCommandLineParser Parser;
  Korvane_Describe_Command_Line(Parser);
  Parser.process(Application);

  TMainForm Window;
  TAboutBox About;
  Korvane_Show_Window(Window, About, Parser);
  return QApplication::exec();
}

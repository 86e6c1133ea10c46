#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;
class TAboutBox;
class TMainForm;

// What the editor's program entry sets up around its window: the application's names, version and
// icon, its command line, and the window's start.

// The application's name, version, desktop file name and window icon.
void Korvane_Describe_Application();

// The command line, by Qt's conventions: [FILE], --help, --version.
void Korvane_Describe_Command_Line(QCommandLineParser& Parser);

// What the command line (From_Local_Arguments, argv[0] first) asks that needs no window: --version
// or --help, their text on standard output, as Qt words it; the exit code then (0, or 1 when standard
// output cannot be written), or nothing when the window is to start. Made to be called before the GUI
// application exists, so that it answers without a display (over ssh, in a package's scripts). A
// command line that holds an option of Qt's GUI application (-platform...) or an unknown one is left
// to the window's start, which reads and reports it.
[[nodiscard]] std::optional<int> Korvane_Answer_Without_Window(const QStringList& Arguments);

// The challenge named on the command line, as an absolute path that keeps its bytes (File_Text);
// empty when none was.
[[nodiscard]] QString Korvane_File_Argument(const QCommandLineParser& Parser);

// Makes Window and About the run's main window and about box (MainForm, AboutBox), shows Window and
// opens the challenge the command line names, as Open does. Both must outlive the event loop.
void Korvane_Show_Window(TMainForm& Window, TAboutBox& About, const QCommandLineParser& Parser);

#pragma once

#include <QString>

class QCommandLineParser;
class TAboutBox;
class TMainForm;

// What the editor's program entry sets up around its window: the application's names, version and
// icon, its command line, and the window's start.

// The application's name, version, desktop file name and window icon.
void Korvane_Describe_Application();

// The command line, by Qt's conventions: [FILE], --help, --version.
void Korvane_Describe_Command_Line(QCommandLineParser& Parser);

// The challenge named on the command line, as an absolute path; empty when none was.
[[nodiscard]] QString Korvane_File_Argument(const QCommandLineParser& Parser);

// Makes Window and About the run's main window and about box (MainForm, AboutBox), shows Window and
// opens the challenge the command line names, as Open does. Both must outlive the event loop.
void Korvane_Show_Window(TMainForm& Window, TAboutBox& About, const QCommandLineParser& Parser);

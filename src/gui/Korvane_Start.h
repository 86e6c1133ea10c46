#pragma once

#include <QString>

class QCommandLineParser;

// What the editor's program entry sets up before its window: the application's names, version and
// icon, and its command line.

// The application's name, version, desktop file name and window icon.
void Korvane_Describe_Application();

// The command line, by Qt's conventions: [FILE], --help, --version.
void Korvane_Describe_Command_Line(QCommandLineParser& Parser);

// The challenge named on the command line, as an absolute path; empty when none was.
[[nodiscard]] QString Korvane_File_Argument(const QCommandLineParser& Parser);

#pragma once

// The main window with a challenge open, for the benchmarks that drive the window. Header-only:
// only the window's benchmarks link the window.
#include "Main_Test_Support.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A window with the challenge open, from a file in a folder of its own; the name list it needs is
// written first and removed at the end.
class TOpen_Window
{
public:
  explicit TOpen_Window(const TChallenge_Fixture& Fixture)
  {
    Write_Test_Name_List({QStringLiteral("StadiumBlockType0")});
    Path = Folder.filePath(QStringLiteral("Big.Challenge.Gbx"));
    Write_Challenge(Path, Fixture);
    Test.Open(Path);
  }
  TOpen_Window(const TOpen_Window&) = delete;
  TOpen_Window& operator=(const TOpen_Window&) = delete;
  ~TOpen_Window() { QFile::remove(Test_Name_List_Path()); }

  QTemporaryDir Folder;
  QString Path;
  TWindow_Under_Test Test;
};

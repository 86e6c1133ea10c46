#include "Challenge_Fixture.h"
#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// korvane-gbx on files whose names are not UTF-8, as a shell passes them: the bytes of argv reach
// the files unchanged, and every line names the file readably.

namespace
{
// "Café" in Latin-1 (E9), as old map archives unpack it; the shell's printf writes the byte.
const std::string Latin_1_Name = "Caf\xE9.Challenge.Gbx";
const std::string Shown_Name = "Caf\\xE9.Challenge.Gbx";

class TRun
{
public:
  int Exit_Code = -1;
  std::string Out;
  std::string Err;
};

class Tool_File_Names : public ::testing::Test
{
protected:
  QTemporaryDir Folder;

  // Emptied through the file system itself: Qt's folder listings, and so QTemporaryDir, leave out
  // the names that are not UTF-8.
  void TearDown() override
  {
    for (const auto& Entry : std::filesystem::directory_iterator(Folder_Path()))
      std::filesystem::remove_all(Entry.path());
  }

  std::string Folder_Path() const { return Folder.path().toStdString(); }

  // korvane-gbx run in the folder by the shell with Arguments, a shell text in which printf puts
  // the bytes that are no UTF-8 (e.g. "info \"$(printf 'Caf\\351.Challenge.Gbx')\"").
  TRun Run_In_Shell(const std::string& Arguments) const
  {
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    Process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString("exec \"$0\" " + Arguments),
                                            QStringLiteral(KORVANE_GBX_PATH)});
    TRun Result;
    if (!Process.waitForFinished(60000) || Process.exitStatus() != QProcess::NormalExit)
      return Result;
    Result.Exit_Code = Process.exitCode();
    Result.Out = Process.readAllStandardOutput().toStdString();
    Result.Err = Process.readAllStandardError().toStdString();
    return Result;
  }

  // The names in the folder as the system holds them, sorted.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> Found;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder_Path()))
      Found.push_back(Entry.path().filename().string());
    std::sort(Found.begin(), Found.end());
    return Found;
  }
};

const char* const Game_Map_Argument = "\"$(printf 'Caf\\351.Challenge.Gbx')\"";

TEST_F(Tool_File_Names, Reading_Commands_Open_The_File_And_Name_It_Readably)
{
  Write_File_Bytes(Folder_Path() + '/' + Latin_1_Name, Game_Map_Challenge().Game_File());
  const std::string Map = Game_Map_Argument;
  const TRun Info = Run_In_Shell("info " + Map);
  ASSERT_EQ(Info.Exit_Code, 0) << Info.Err;
  EXPECT_EQ(Info.Out.rfind("File: " + Shown_Name + "\n", 0), 0u) << Info.Out;
  EXPECT_NE(Info.Out.find("\nBlocks: 300\n"), std::string::npos) << Info.Out;

  const TRun Json = Run_In_Shell("info --json " + Map);
  ASSERT_EQ(Json.Exit_Code, 0) << Json.Err;
  EXPECT_NE(Json.Out.find("\"file\": \"Caf\\\\xE9.Challenge.Gbx\""), std::string::npos) << Json.Out;

  const TRun Blocks = Run_In_Shell("blocks " + Map);
  ASSERT_EQ(Blocks.Exit_Code, 0) << Blocks.Err;
  EXPECT_EQ(Blocks.Out.rfind("Block Number : 300\n", 0), 0u);

  const TRun Missing = Run_In_Shell("info \"$(printf 'Nope\\351\\033[2J.Gbx')\"");
  EXPECT_EQ(Missing.Exit_Code, 1);
  EXPECT_EQ(Missing.Err.rfind("Nope\\xE9\\x1B[2J.Gbx: Error (1001) loading file", 0), 0u) << Missing.Err;
  EXPECT_EQ(Names(), std::vector<std::string>{Latin_1_Name});
}

// Each way of writing keeps the names' bytes: the output named on the command line, the backup
// beside the file replaced, and the lines that report them.
TEST_F(Tool_File_Names, Writing_Commands_Keep_The_Names_Bytes)
{
  const std::vector<std::uint8_t> Game_File = Game_Map_Challenge().Game_File();
  Write_File_Bytes(Folder_Path() + '/' + Latin_1_Name, Game_File);
  const std::string Map = Game_Map_Argument;

  const TRun Copy = Run_In_Shell("expand " + Map + " -o \"$(printf 'Copie \\351t\\351.Challenge.Gbx')\"");
  ASSERT_EQ(Copy.Exit_Code, 0) << Copy.Err;
  EXPECT_EQ(Copy.Out.rfind(Shown_Name + ": expanded ", 0), 0u) << Copy.Out;
  EXPECT_NE(Copy.Out.find(", written to Copie \\xE9t\\xE9.Challenge.Gbx\n"), std::string::npos) << Copy.Out;
  EXPECT_EQ(Read_File_Bytes(Folder_Path() + "/Copie \xE9t\xE9.Challenge.Gbx"), Rewrite_As_Literal_Run(Game_File));

  const TRun In_Place = Run_In_Shell("expand --in-place " + Map);
  ASSERT_EQ(In_Place.Exit_Code, 0) << In_Place.Err;
  EXPECT_NE(In_Place.Out.find(", backup " + Shown_Name + ".bak1"), std::string::npos) << In_Place.Out;
  EXPECT_EQ(Read_File_Bytes(Folder_Path() + '/' + Latin_1_Name + ".bak1"), Game_File);

  const TRun Turned = Run_In_Shell("rotate " + Map + " --zone 31");
  ASSERT_EQ(Turned.Exit_Code, 0) << Turned.Err;
  EXPECT_EQ(Turned.Out.rfind(Shown_Name + ": ", 0), 0u) << Turned.Out;
  const TRun Changed = Run_In_Shell("set-block " + Map + " 0 --x 7");
  ASSERT_EQ(Changed.Exit_Code, 0) << Changed.Err;
  const TRun Preview = Run_In_Shell("preview " + Map + " -o \"$(printf 'Vue \\351.png')\" --size 64");
  ASSERT_EQ(Preview.Exit_Code, 0) << Preview.Err;
  EXPECT_NE(Preview.Out.find(" cells drawn to Vue \\xE9.png\n"), std::string::npos) << Preview.Out;

  EXPECT_EQ(Names(), (std::vector<std::string>{Latin_1_Name, Latin_1_Name + ".bak1", Latin_1_Name + ".bak2",
                                               Latin_1_Name + ".bak3", "Copie \xE9t\xE9.Challenge.Gbx",
                                               "Vue \xE9.png"}));
}

// Folders too are named by their bytes: expand several maps into one, and names walks one and writes
// its lists into another, finding the maps whose names are not UTF-8 inside.
TEST_F(Tool_File_Names, Folders_Keep_The_Names_Bytes)
{
  const std::vector<std::uint8_t> Game_File = Game_Map_Challenge().Game_File();
  // A name only the map named in Latin-1 holds: the walk must find that map.
  const std::vector<std::uint8_t> Cafe_File = Game_Map_Challenge(10).Add_Block("StadiumOnlyInCafe").Game_File();
  std::filesystem::create_directory(Folder_Path() + "/Cartes \xE9t\xE9");
  Write_File_Bytes(Folder_Path() + "/Cartes \xE9t\xE9/" + Latin_1_Name, Cafe_File);
  Write_File_Bytes(Folder_Path() + "/Cartes \xE9t\xE9/Other.Challenge.Gbx", Game_File);
  std::filesystem::create_directory(Folder_Path() + "/Sortie \xE9");

  const TRun Expand = Run_In_Shell("expand \"$(printf 'Cartes \\351t\\351')\"/*.Gbx -o \"$(printf 'Sortie \\351')\"");
  ASSERT_EQ(Expand.Exit_Code, 0) << Expand.Err;
  EXPECT_NE(Expand.Out.find("Cartes \\xE9t\\xE9/" + Shown_Name + ": expanded "), std::string::npos) << Expand.Out;
  EXPECT_EQ(Read_File_Bytes(Folder_Path() + "/Sortie \xE9/" + Latin_1_Name), Rewrite_As_Literal_Run(Cafe_File));
  EXPECT_EQ(Read_File_Bytes(Folder_Path() + "/Sortie \xE9/Other.Challenge.Gbx"), Rewrite_As_Literal_Run(Game_File));

  const TRun Names = Run_In_Shell("names \"$(printf 'Cartes \\351t\\351')\" -o \"$(printf 'Listes \\351')\"");
  ASSERT_EQ(Names.Exit_Code, 0) << Names.Err;
  EXPECT_EQ(Names.Out, "Listes \\xE9/Blocks-Stadium.Lst: 7 names, 7 new\n");
  const std::vector<std::uint8_t> List = Read_File_Bytes(Folder_Path() + "/Listes \xE9/Blocks-Stadium.Lst");
  EXPECT_NE(std::string(List.begin(), List.end()).find("StadiumOnlyInCafe\n"), std::string::npos);
}
}

/*
 * Runs the built korvane-gbx as a child process and checks its exit code, its two output streams
 * and the files it leaves. Run_Tool and Run_Tool_Fed start it, and Result_Of gathers the outcome
 * in a TRun. Maps come from the fixture builders, in the game's compressed form or as the editor
 * saves them, or are real maps. Edits are mostly checked by building the expected map with a
 * fixture, saving it through the core library and comparing whole files. Parameterised suites hold
 * the usage errors, damaged maps, stream conventions and diff lines.
 */
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_Save_Lock.h"
#include "qt_shared/Image_Bytes.h"
#include "qt_shared/Map_Thumbnail.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Game_Map_Fixture.h"
#include "Header_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

// korvane-gbx run as a process on copies in a temporary folder, the way a map builder's script
// runs it.

namespace
{
using Bytes = std::vector<std::uint8_t>;
// The XOR key of the images these tests hold in memory. An image made with it has to be read,
// packed and saved with the same key, or its bytes come out wrong.
constexpr std::uint8_t Key = 0x3C;

// What one run left behind: its exit code and the full text of both streams, read after the
// process has ended.
class TRun
{
public:
  // No process that ends normally reports -1, so a crash, a timeout or a failed start cannot be
  // taken for the expected 0, 1 or 2.
  int Exit_Code = -1;
  std::string Out;
  std::string Err;
};

// A started korvane-gbx, run to its end. Exit_Code stays -1 when it does not end normally.
TRun Result_Of(QProcess& Process)
{
  TRun Result;
  // A wait for its input to be written may have seen it end already.
  const bool Ended = Process.state() == QProcess::NotRunning || Process.waitForFinished(120000);
  // A run that was killed or timed out returns with empty texts, so whatever it had printed by
  // then is not part of the result. The caller's QProcess kills a child that is still running when
  // it is destroyed.
  if (!Ended || Process.exitStatus() != QProcess::NormalExit)
    return Result;
  Result.Exit_Code = Process.exitCode();
  Result.Out = Process.readAllStandardOutput().toStdString();
  Result.Err = Process.readAllStandardError().toStdString();
  return Result;
}

// korvane-gbx run to its end; Standard_Output names a file its standard output goes to instead of
// being kept in Out.
TRun Run_Tool(const QStringList& Arguments,
              const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment(),
              const QString& Standard_Output = QString())
{
  QProcess Process;
  Process.setProcessEnvironment(Environment);
  // The redirection has to be set before start. With it the output bypasses the pipe, so Out stays
  // empty and a test can only look at the exit code, at Err or at the file itself.
  if (!Standard_Output.isEmpty())
    Process.setStandardOutputFile(Standard_Output);
  Process.start(QStringLiteral(KORVANE_GBX_PATH), Arguments);
  return Result_Of(Process);
}

// Short form for passing paths and texts, taken as UTF-8, to the Qt calls; the tests hold most of
// them as std::string.
QString Q(const std::string& Text)
{
  return QString::fromStdString(Text);
}

// Splits at line feeds, where a line feed ends a line rather than separating two: "a\nb\n" and
// "a\nb" both give two lines, "a\n\n" gives "a" and an empty line, and an empty text gives none.
// Line counts in the tests rely on that.
std::vector<std::string> Lines_Of(const std::string& Text)
{
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  while (Start < Text.size())
  {
    const std::size_t End = Text.find('\n', Start);
    // With no further line feed End is npos, and the oversized length is clamped by substr, so the
    // rest of the text is taken before the loop stops.
    Lines.push_back(Text.substr(Start, End - Start));
    if (End == std::string::npos)
      break;
    Start = End + 1;
  }
  return Lines;
}

// The shape expected of the tool's error reports: exactly one line, holding File_Name somewhere. A
// second line, even an empty one, fails the check, as does an empty Err.
bool Is_One_Line_Naming(const std::string& Err, const std::string& File_Name)
{
  return Lines_Of(Err).size() == 1 && Err.find(File_Name) != std::string::npos;
}

// Base of most tests here. GoogleTest makes a new object for each test, so each starts with an
// empty folder of its own, and the exact file lists that tests compare hold nothing from another
// test.
class Tool : public ::testing::Test
{
protected:
  QTemporaryDir Folder;

  // Gives the full path of Name in the folder; nothing is created, so it serves for files that
  // must stay missing too.
  std::string Path(const std::string& Name) const { return Folder.filePath(Q(Name)).toStdString(); }

  // Lets a test edit a real map without touching the original, which is only read. A file already
  // there under Name is overwritten, which loops over several maps make use of.
  std::string Copy_Of(const std::string& Source, const std::string& Name) const
  {
    Write_File_Bytes(Path(Name), Read_File_Bytes(Source));
    return Path(Name);
  }

  // A map that the fixture builder makes, written under Name as the game saves it (compressed).
  std::string Game_Map(const std::string& Name, std::uint32_t Block_Count = 300) const
  {
    Write_File_Bytes(Path(Name), Game_Map_Challenge(Block_Count).Game_File());
    return Path(Name);
  }

  // The last part of a path, under which expand stores a map in an output folder.
  static std::string Base_Name(const std::string& File) { return std::filesystem::path(File).filename().string(); }

  // Lists hidden files and folders too, so a temporary or lock file left behind by the tool makes
  // a comparison fail. The names are sorted because the directory gives them in no fixed order.
  std::vector<std::string> Files_In_Folder() const
  {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.path().toStdString()))
      Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
};

// --- usage --------------------------------------------------------------------------------------

class Usage_Error : public ::testing::TestWithParam<std::vector<const char*>>
{
};

// The placeholder FILE becomes the path of a valid map, so an exit code of 2 comes from the
// command line and not from a file that cannot be read. The map's bytes and the count of files
// show that nothing was written.
TEST_P(Usage_Error, Exits_2_With_One_Line_And_Writes_Nothing)
{
  QTemporaryDir Folder;
  const std::string File = Folder.filePath(QStringLiteral("Map.Challenge.Gbx")).toStdString();
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain");
  Write_File_Bytes(File, Fixture.Plain_File());
  QStringList Arguments;
  for (const char* Argument : GetParam())
    Arguments << (std::string(Argument) == "FILE" ? Q(File) : QString::fromUtf8(Argument));

  const TRun Result = Run_Tool(Arguments);

  EXPECT_EQ(Result.Exit_Code, 2) << Result.Err;
  EXPECT_EQ(Lines_Of(Result.Err).size(), 1u) << Result.Err;
  EXPECT_EQ(Result.Out, "");
  // Compared with a fresh build of the fixture, which gives the same bytes each time.
  EXPECT_EQ(Read_File_Bytes(File), Fixture.Plain_File());
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files).size(), 1);
}

// Several cases sit just past a limit: 256 for a zone, for v4 and for a step of move, 4 for a
// direction, 60 for seconds. A turn count of -1 is refused here with --zone 44, while
// Four_Turns_Restore_Every_Real_Map uses it with --zone 31. The name R followed by C5 91 is a
// UTF-8 character outside Latin-1, so it has no single byte to be stored as.
INSTANTIATE_TEST_SUITE_P(
    Command_Lines, Usage_Error,
    ::testing::Values(std::vector<const char*>{"frobnicate"}, std::vector<const char*>{"info"},
                      std::vector<const char*>{"info", "--bogus", "FILE"}, std::vector<const char*>{"blocks"},
                      std::vector<const char*>{"blocks", "FILE", "FILE"}, std::vector<const char*>{"expand", "FILE"},
                      std::vector<const char*>{"expand", "FILE", "--in-place", "-o", "Out.Gbx"},
                      std::vector<const char*>{"expand", "FILE", "FILE", "-o", "No_Such_Folder"},
                      std::vector<const char*>{"rotate", "FILE"},
                      std::vector<const char*>{"rotate", "FILE", "--zone", "256"},
                      std::vector<const char*>{"rotate", "FILE", "--zone", "x"},
                      std::vector<const char*>{"rotate", "FILE", "--zone", "44", "--turns", "-1"},
                      std::vector<const char*>{"rotate", "FILE", "--zone", "44", "--turns", "0"},
                      std::vector<const char*>{"set-block", "FILE", "0"},
                      std::vector<const char*>{"set-block", "FILE", "zero", "--x", "1"},
                      std::vector<const char*>{"set-block", "FILE", "0", "--direction", "4"},
                      std::vector<const char*>{"set-block", "FILE", "0", "--v4", "256"},
                      std::vector<const char*>{"set-block", "FILE", "0", "--name", "R\xC5\x91"},
                      std::vector<const char*>{"set-info"}, std::vector<const char*>{"set-info", "FILE"},
                      std::vector<const char*>{"set-info", "FILE", "--gold", "0:24,54"},
                      std::vector<const char*>{"set-info", "FILE", "--silver", "0:60.00"},
                      std::vector<const char*>{"set-info", "FILE", "--medals-from-author", "--gold", "30000"},
                      std::vector<const char*>{"move", "FILE", "--by", "1,0,0"},
                      std::vector<const char*>{"move", "FILE", "--blocks", "0"},
                      std::vector<const char*>{"move", "FILE", "--blocks", "0", "--named", "A", "--by", "1,0,0"},
                      std::vector<const char*>{"move", "FILE", "--blocks", "2-1", "--by", "1,0,0"},
                      std::vector<const char*>{"move", "FILE", "--blocks", "0,,1", "--by", "1,0,0"},
                      std::vector<const char*>{"move", "FILE", "--blocks", "0", "--by", "1,0"},
                      std::vector<const char*>{"move", "FILE", "--blocks", "0", "--by", "256,0,0"},
                      std::vector<const char*>{"duplicate", "FILE", "--blocks", "x"},
                      std::vector<const char*>{"delete", "FILE"},
                      std::vector<const char*>{"rotate", "FILE", "--blocks", "0", "--zone", "31"},
                      std::vector<const char*>{"rotate", "FILE", "--blocks", "0", "--turns", "0"},
                      std::vector<const char*>{"names"}, std::vector<const char*>{"check"},
                      std::vector<const char*>{"check", "--fixed", "FILE"}),
    [](const auto& Info) {
      // The case's name spells its command line, with every character that cannot stand in a name as "_".
      std::string Name = std::to_string(Info.index);
      // The index in front keeps names apart when two command lines flatten to the same letters.
      // Case 2, info --bogus FILE, becomes 2_info___bogus_FILE: one underscore between arguments
      // and one for each dash.
      for (const char* Argument : Info.param)
      {
        Name += '_';
        for (const char* Character = Argument; *Character != 0; ++Character)
          Name += std::isalnum(static_cast<unsigned char>(*Character)) ? *Character : '_';
      }
      return Name;
    });

// The commands are listed by hand, so a new one has to be added here to be covered. Help goes to
// standard output with exit code 0, while a run without arguments is a usage error.
TEST(Help, Is_Offered_By_Every_Command)
{
  for (const char* Command : {"info", "blocks", "expand", "rotate", "move", "duplicate", "delete", "set-block",
                              "set-info", "names", "thumbnail", "preview", "check", "diff"})
  {
    const TRun Result = Run_Tool({QString::fromLatin1(Command), QStringLiteral("--help")});
    EXPECT_EQ(Result.Exit_Code, 0) << Command;
    EXPECT_NE(Result.Out.find("Usage:"), std::string::npos) << Command;
    // Qt's --help-all is for Qt's own options, which the tool has none of.
    EXPECT_EQ(Result.Out.find("--help-all"), std::string::npos) << Command;
  }
  const TRun Overview = Run_Tool({QStringLiteral("--help")});
  EXPECT_EQ(Overview.Exit_Code, 0);
  EXPECT_NE(Overview.Out.find("set-block"), std::string::npos);
  EXPECT_NE(Overview.Out.find("set-info"), std::string::npos);
  // No arguments at all is a wrong command line, unlike an explicit --help.
  EXPECT_EQ(Run_Tool({}).Exit_Code, 2);
}

// --- the real maps --------------------------------------------------------------------------------

// Every real map expands into a file the editor's own loader opens, whose block list lies inside it.
TEST_F(Tool, Expands_Every_Real_Map_Into_A_File_Whose_Blocks_Lie_Inside_It)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::vector<std::string> Maps = Real_Map_Paths();
  ASSERT_FALSE(Maps.empty());
  for (const std::string& Map : Maps)
  {
    SCOPED_TRACE(Map);
    const std::string Expanded = Path(Base_Name(Map));
    // The output goes under the map's own name in the test's folder, so the real map is read and
    // stays as it is.
    const TRun Expand = Run_Tool({QStringLiteral("expand"), Q(Map), QStringLiteral("-o"), Q(Expanded)});
    ASSERT_EQ(Expand.Exit_Code, 0) << Expand.Err;

    TFlexible_Byte_Array Image;
    ASSERT_EQ(Gbx_Load_File(Expanded, Image, Key), Gbx_Code::Ok);
    // Both bodies are expanded by liblzo2 before they are compared, since the stored forms differ:
    // one is the game's compressed stream, the other a literal run.
    EXPECT_EQ(Lzo_Decompress_Body(Read_File_Bytes(Expanded)), Lzo_Decompress_Body(Read_File_Bytes(Map)));

    const TRun Blocks = Run_Tool({QStringLiteral("blocks"), Q(Expanded)});
    ASSERT_EQ(Blocks.Exit_Code, 0) << Blocks.Err;
    const std::vector<std::string> Lines = Lines_Of(Blocks.Out);
    ASSERT_FALSE(Lines.empty());
    // The first line states the count and one line per block follows, so the count must be one
    // less than the number of lines.
    ASSERT_EQ(Lines[0], "Block Number : " + std::to_string(Lines.size() - 1));
    EXPECT_GT(Lines.size(), 1u);
    const std::uint64_t File_Length = std::filesystem::file_size(Expanded);
    for (std::size_t Line = 1; Line < Lines.size(); ++Line)
    {
      const std::string& Text = Lines[Line];
      const std::string Head = "Block " + std::to_string(Line - 1) + " (";
      ASSERT_EQ(Text.compare(0, Head.size(), Head), 0) << Text;
      // Fixed columns: after "Block 0 (", 9 characters long, come 8 hexadecimal digits at 9, then
      // the 6 characters of the kind at 17, then the name from 23 on. Head grows with the number
      // of digits of the index, so the columns are counted from its end.
      const std::uint64_t Offset = std::stoull(Text.substr(Head.size(), 8), nullptr, 16);
      // At least 12 bytes must lie between a block's offset and the end of the file, so an offset
      // that is right for the unpacked image but not for the file would show up near the end.
      EXPECT_LE(Offset + 12, File_Length) << Text;
      const std::string Kind = Text.substr(Head.size() + 8, 6);
      EXPECT_TRUE(Kind == ")-@ : " || Kind == ")-P : ") << Text;
      const std::string Name = Text.substr(Head.size() + 14);
      EXPECT_FALSE(Name.empty()) << Text;
      // The range from 0x20 to 0x7E is printable ASCII; a wrongly placed offset would tend to read
      // other bytes as a name.
      EXPECT_TRUE(std::all_of(Name.begin(), Name.end(), [](char C) { return C >= 0x20 && C < 0x7F; })) << Text;
    }

    // A second expand finds nothing to do and leaves the file as it is.
    const TRun Again = Run_Tool({QStringLiteral("expand"), QStringLiteral("--in-place"), Q(Expanded)});
    EXPECT_EQ(Again.Exit_Code, 0);
    EXPECT_NE(Again.Out.find("already plain"), std::string::npos) << Again.Out;
    // A run with nothing to change must not use up one of the backup names.
    EXPECT_FALSE(Gbx_File_Exists(Expanded + ".bak1"));
  }
}

// The expanded file survives the editor's load and save: liblzo2 still reads the same body.
TEST_F(Tool, Expanded_Real_Maps_Survive_The_Editors_Load_And_Save)
{
  SKIP_WITHOUT_REAL_MAPS();
  for (const std::string& Map : Real_Map_Paths())
  {
    SCOPED_TRACE(Map);
    const std::string Copy = Copy_Of(Map, "Map.Challenge.Gbx");
    // Expanding in place makes two files to check: the backup has to be the compressed original
    // and the map itself the single literal run.
    ASSERT_EQ(Run_Tool({QStringLiteral("expand"), QStringLiteral("--in-place"), Q(Copy)}).Exit_Code, 0);
    EXPECT_EQ(Read_File_Bytes(Copy + ".bak1"), Read_File_Bytes(Map));
    EXPECT_EQ(Read_File_Bytes(Copy), Rewrite_As_Literal_Run(Read_File_Bytes(Map)));

    TFlexible_Byte_Array Image;
    ASSERT_EQ(Gbx_Load_File(Copy, Image, Key), Gbx_Code::Ok);
    const std::string Saved = Path("Saved.Challenge.Gbx");
    // Saved under another name, so the expanded copy stays apart from what the editor's own save
    // makes of it.
    ASSERT_EQ(Gbx_Save_File(Saved, Image, 0, Key), Gbx_Code::Ok);
    // The bodies are compared, not the files: the save may lay out its stream differently, and
    // what has to survive is what the game's codec reads from it.
    EXPECT_EQ(Lzo_Decompress_Body(Read_File_Bytes(Saved)), Lzo_Decompress_Body(Read_File_Bytes(Map)));
    // The copy's name is used again for the next map, whose backup must once more be .bak1.
    std::filesystem::remove(Copy + ".bak1");
  }
}

// Four turns restore every real map byte for byte, also when the input is still compressed.
TEST_F(Tool, Four_Turns_Restore_Every_Real_Map)
{
  SKIP_WITHOUT_REAL_MAPS();
  for (const std::string& Map : Real_Map_Paths())
  {
    SCOPED_TRACE(Map);
    const std::string Copy = Copy_Of(Map, "Turned.Challenge.Gbx");
    // Four quarter turns bring each block back to its place and direction, so the whole file can
    // be compared. It is compared with the literal run form because rotate writes the map expanded
    // even when it came in compressed.
    const TRun Turned = Run_Tool({QStringLiteral("rotate"), Q(Copy), QStringLiteral("--zone"), QStringLiteral("44"),
                             QStringLiteral("--turns"), QStringLiteral("4")});
    ASSERT_EQ(Turned.Exit_Code, 0) << Turned.Err;
    EXPECT_EQ(Read_File_Bytes(Copy), Rewrite_As_Literal_Run(Read_File_Bytes(Map)));
    // The first backup is the map as it came in, still in the game's compressed form.
    EXPECT_EQ(Read_File_Bytes(Copy + ".bak1"), Read_File_Bytes(Map));

    const TRun Once = Run_Tool({QStringLiteral("rotate"), Q(Copy), QStringLiteral("--zone"), QStringLiteral("31")});
    ASSERT_EQ(Once.Exit_Code, 0) << Once.Err;
    EXPECT_NE(Read_File_Bytes(Copy), Read_File_Bytes(Copy + ".bak1"));
    // A turn count of -1 undoes the single turn before it, which also shows that both directions
    // agree on where a block lands.
    const TRun Back = Run_Tool({QStringLiteral("rotate"), Q(Copy), QStringLiteral("--zone"), QStringLiteral("31"),
                           QStringLiteral("--turns"), QStringLiteral("-1")});
    ASSERT_EQ(Back.Exit_Code, 0) << Back.Err;
    EXPECT_EQ(Read_File_Bytes(Copy), Rewrite_As_Literal_Run(Read_File_Bytes(Map)));
    // Three runs wrote the copy, the four turns, the one turn and the turn back, and left three
    // backups. They are removed so that the next map under the same name starts again at .bak1.
    for (int Number = 1; Number <= 3; ++Number)
      std::filesystem::remove(Copy + ".bak" + std::to_string(Number));
  }
}

// One way of breaking a game map. Name ends up in the test's name, so it has to be made of
// letters, digits and underscores. Damage gets its own copy of the file's bytes and returns the
// broken ones.
class TCorruption
{
public:
  const char* Name;
  Bytes (*Damage)(Bytes);
};

// GoogleTest finds this function by its name and argument type and prints the parameter with it;
// otherwise it would show the raw bytes of the two pointers.
void PrintTo(const TCorruption& Corruption, std::ostream* Out)
{
  *Out << Corruption.Name;
}

// Separate from Tool because its tests take a parameter and make a new folder for each size of
// map.
class Corrupted_Map : public ::testing::TestWithParam<TCorruption>
{
};

// A damaged game map, small or large, is refused with one line naming it, exit 1, and nothing is
// written: no output, no backup, the file itself unchanged.
TEST_P(Corrupted_Map, Is_Refused_And_Nothing_Is_Written)
{
  for (const std::uint32_t Block_Count : {40u, 3000u})
  {
    SCOPED_TRACE(Block_Count);
    QTemporaryDir Folder;
    const std::string File = Folder.filePath(QStringLiteral("Broken.Challenge.Gbx")).toStdString();
    // The damaged bytes are kept so that the file can be compared with them after the commands
    // have run.
    const Bytes Damaged = GetParam().Damage(Game_Map_Challenge(Block_Count).Game_File());
    Write_File_Bytes(File, Damaged);
    const std::string Out = Folder.filePath(QStringLiteral("Out.Challenge.Gbx")).toStdString();

    // Four commands that write and one that reads are run on the same broken file in turn.
    // Whatever one of them wrote would be seen by the checks after the loop.
    for (const QStringList& Arguments :
         {QStringList{QStringLiteral("expand"), Q(File), QStringLiteral("-o"), Q(Out)},
          QStringList{QStringLiteral("expand"), QStringLiteral("--in-place"), Q(File)},
          QStringList{QStringLiteral("rotate"), Q(File), QStringLiteral("--zone"), QStringLiteral("44")},
          QStringList{QStringLiteral("set-block"), Q(File), QStringLiteral("0"), QStringLiteral("--x"),
                      QStringLiteral("1")},
          QStringList{QStringLiteral("blocks"), Q(File)}})
    {
      const TRun Result = Run_Tool(Arguments);
      EXPECT_EQ(Result.Exit_Code, 1) << Arguments.join(QLatin1Char(' ')).toStdString();
      // Only the file's name is looked for, because the wording differs with the kind of damage.
      EXPECT_TRUE(Is_One_Line_Naming(Result.Err, "Broken.Challenge.Gbx")) << Result.Err;
    }
    EXPECT_EQ(Read_File_Bytes(File), Damaged);
    // The folder must hold the broken file alone, which rules out an output file, a backup and a
    // visible temporary file in one comparison.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Broken.Challenge.Gbx")});
  }
}

// Takes the last 10 bytes off, so the file stops before its compressed body does while the
// header's sizes stay as they were.
Bytes Truncated(Bytes File)
{
  File.resize(File.size() - 10);
  return File;
}

// The uncompressed-size field read one greater: the body no longer expands to the declared size.
Bytes Flipped_Size_Field(Bytes File)
{
  // The two size fields lie directly before the data, low byte first: the uncompressed size at
  // Data_Offset - 8 to - 5 and the compressed size at - 4 to - 1. The byte changed is the low byte
  // of the first.
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(File), 0);
  File.at(Info.Data_Offset - 8) ^= 0x01;
  return File;
}

// Flips the top bit of the uncompressed size, at its highest byte. A size below 2 GiB grows by
// 2147483648, so a reader that trusts the field would ask for that much memory.
Bytes Huge_Size_Field(Bytes File)
{
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(File), 0);
  File.at(Info.Data_Offset - 5) ^= 0x80;
  return File;
}

// Removes 64 bytes from the middle on and joins the rest, so the header's sizes no longer fit the
// bytes that follow. The file has to be longer than 128 bytes for the range to lie inside it,
// which the fixture's maps are.
Bytes Middle_Cut_Out(Bytes File)
{
  const std::size_t Middle = File.size() / 2;
  File.erase(File.begin() + static_cast<std::ptrdiff_t>(Middle), File.begin() + static_cast<std::ptrdiff_t>(Middle) + 64);
  return File;
}

INSTANTIATE_TEST_SUITE_P(Damages, Corrupted_Map,
                         ::testing::Values(TCorruption{"Truncated", Truncated},
                                           TCorruption{"Flipped_Size_Field", Flipped_Size_Field},
                                           TCorruption{"Huge_Size_Field", Huge_Size_Field},
                                           TCorruption{"Middle_Cut_Out", Middle_Cut_Out}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Several maps go into a folder under their own names; a map already plain is copied unchanged,
// and a map already there is backed up before it is replaced.
TEST_F(Tool, Expands_Several_Maps_Into_A_Folder)
{
  const std::vector<std::string> Maps = {Game_Map("First.Challenge.Gbx", 300), Game_Map("Second.Challenge.Gbx", 120)};
  const std::string Plain = Path("Plain.Challenge.Gbx");
  // A map that is already in the editor's form, so that one run covers a map to expand and a map
  // to copy.
  Write_File_Bytes(Plain, Rewrite_As_Literal_Run(Read_File_Bytes(Maps[0])));
  const std::string Out = Path("Out");
  std::filesystem::create_directories(Out);
  // A one-byte stand in at the second map's target forces a backup and is easily told from a map
  // afterwards.
  Write_File_Bytes(Out + "/" + Base_Name(Maps[1]), {0x42});

  const TRun Result = Run_Tool({QStringLiteral("expand"), Q(Maps[0]), Q(Maps[1]), Q(Plain), QStringLiteral("-o"), Q(Out)});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  // One line is printed for each of the three maps, the copied one included.
  EXPECT_EQ(Lines_Of(Result.Out).size(), 3u) << Result.Out;
  EXPECT_EQ(Read_File_Bytes(Out + "/" + Base_Name(Maps[0])), Rewrite_As_Literal_Run(Read_File_Bytes(Maps[0])));
  EXPECT_EQ(Read_File_Bytes(Out + "/" + Base_Name(Maps[1])), Rewrite_As_Literal_Run(Read_File_Bytes(Maps[1])));
  EXPECT_EQ(Read_File_Bytes(Out + "/" + Base_Name(Maps[1]) + ".bak1"), Bytes{0x42});
  EXPECT_EQ(Read_File_Bytes(Out + "/Plain.Challenge.Gbx"), Read_File_Bytes(Plain));
  // Three maps and the one backup. The first and the plain map had nothing at their targets, so
  // they leave no backup.
  EXPECT_EQ(QDir(Q(Out)).entryList(QDir::Files).size(), 4);
}

// The file never exists. The whole message is compared: the path, the core's code 1001 and the
// system's own words for ENOENT, which are asked from strerror so that the test holds in another
// language too.
TEST_F(Tool, A_Missing_File_Gives_The_Cores_Code)
{
  const TRun Result = Run_Tool({QStringLiteral("info"), Q(Path("Track.Challenge.Gbx"))});
  EXPECT_EQ(Result.Exit_Code, 1);
  EXPECT_EQ(Result.Err, Path("Track.Challenge.Gbx") + ": Error (1001) loading file: " + std::strerror(ENOENT) + "\n");
}

// info --json holds the header's layout and the map's own description.
TEST_F(Tool, Info_Json_Describes_A_Real_Map)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::string Map = Real_Map_Path("A01-Race");
  // The map is given twice to see that files gets an entry for each argument, in one document, and
  // that the second reading gives the same object as the first.
  const TRun Result = Run_Tool({QStringLiteral("info"), QStringLiteral("--json"), Q(Map), Q(Map)});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  QJsonParseError Error;
  const QJsonObject Output = QJsonDocument::fromJson(QByteArray::fromStdString(Result.Out), &Error).object();
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Result.Out;
  EXPECT_EQ(Output[QStringLiteral("format")].toInt(), 1);
  const QJsonArray Files = Output[QStringLiteral("files")].toArray();
  ASSERT_EQ(Files.size(), 2);
  // The values checked from here on belong to this one real map; another map under a name holding
  // A01-Race would need other numbers.
  const QJsonObject Info = Files[0].toObject();
  EXPECT_EQ(Info[QStringLiteral("file")].toString(), Q(Map));
  EXPECT_EQ(Info[QStringLiteral("file_type")].toInt(), 2);
  EXPECT_EQ(Info[QStringLiteral("body")].toString(), QStringLiteral("LZO1X compressed"));
  EXPECT_EQ(Info[QStringLiteral("environment")].toString(), QStringLiteral("Stadium"));
  EXPECT_EQ(Info[QStringLiteral("blocks")].toInt(), 397);
  EXPECT_EQ(Info[QStringLiteral("name")].toString(), QStringLiteral("A01-Race"));
  EXPECT_EQ(Info[QStringLiteral("author")].toString(), QStringLiteral("Nadeo"));
  EXPECT_EQ(Info[QStringLiteral("mood")].toString(), QStringLiteral("Sunset"));
  // Times are plain milliseconds in JSON. The text form below shows the same 24540 as 0:24.54, in
  // hundredths of a second.
  EXPECT_EQ(Info[QStringLiteral("times")].toObject()[QStringLiteral("author")].toInt(), 24540);
  EXPECT_EQ(Info[QStringLiteral("times")].toObject()[QStringLiteral("bronze")].toInt(), 38030);
  EXPECT_EQ(Info[QStringLiteral("thumbnail")].toObject()[QStringLiteral("width")].toInt(), 256);
  EXPECT_TRUE(Info[QStringLiteral("header_problems")].toArray().isEmpty());
  EXPECT_EQ(Files[1].toObject(), Info);

  const TRun Text = Run_Tool({QStringLiteral("info"), Q(Map)});
  // The four lines are searched for as one text, so their order and the absence of other lines
  // between them are checked as well.
  EXPECT_NE(Text.Out.find("\nName: A01-Race\nAuthor: Nadeo\nUID: BeySZdnfuSh4nHY5xztiXLmlrXe\nMood: Sunset\n"),
            std::string::npos)
    << Text.Out;
  EXPECT_NE(Text.Out.find("\nAuthor time: 0:24.54\n"), std::string::npos) << Text.Out;
  EXPECT_NE(Text.Out.find("\nThumbnail: 256 x 256, "), std::string::npos) << Text.Out;
}

// thumbnail writes the picture upright, as the editor's Summary page shows it.
TEST_F(Tool, Thumbnail_Writes_The_Upright_Picture)
{
  SKIP_WITHOUT_REAL_MAPS();
  for (const std::string& Map : Real_Map_Paths())
  {
    SCOPED_TRACE(Map);
    const std::string Out = Path("Thumbnail.jpg");
    const TRun Result = Run_Tool({QStringLiteral("thumbnail"), Q(Map), QStringLiteral("-o"), Q(Out)});
    ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
    const QImage Written(Q(Out), "JPG");
    ASSERT_EQ(Written.size(), QSize(256, 256));
    TFlexible_Byte_Array Image;
    // Builds the reference picture without the tool: the body is rewritten as a literal run,
    // scrambled and unpacked, and the JPEG is then taken from the header and turned upright by the
    // function the editor shares.
    const TFlexible_Byte_Array File = Stored_Image(Rewrite_As_Literal_Run(Read_File_Bytes(Map)), Key);
    ASSERT_EQ(Gbx_Unpack(File, Image, Key), Gbx_Code::Ok);
    const QImage Upright =
      TMF_Upright_Thumbnail(TMF_Read_Challenge_Header(Image, Key).Thumbnail_Jpeg).convertToFormat(QImage::Format_RGB32);
    // Encoded again, the picture differs from the upright one only by JPEG's small losses.
    double Difference = 0;
    const QImage Read = Written.convertToFormat(QImage::Format_RGB32);
    // Looks at each fourth pixel in both directions, 64 by 64 = 4096 samples, which is enough to
    // tell an upright picture from a flipped one.
    for (int Y = 0; Y < 256; Y += 4)
      for (int X = 0; X < 256; X += 4)
        Difference += std::abs(qGray(Read.pixel(X, Y)) - qGray(Upright.pixel(X, Y)));
    // The mean difference per sample must stay under 6 of 256 grey levels. Dividing by 64 * 64 has
    // to follow the step of 4 in the loops above.
    EXPECT_LT(Difference / (64 * 64), 6.0);
  }
}

TEST_F(Tool, Thumbnail_Refuses_A_Map_Without_One)
{
  // The fixture's header holds no chunks at all.
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain");
  const std::string Without = Path("Fixture.Challenge.Gbx");
  Write_File_Bytes(Without, Fixture.Plain_File());
  // The map loads well, so the failure is about the missing picture and is exit code 1, not a
  // usage error. No file may be left at the output path.
  const TRun None = Run_Tool({QStringLiteral("thumbnail"), Q(Without), QStringLiteral("-o"), Q(Path("None.jpg"))});
  EXPECT_EQ(None.Exit_Code, 1);
  EXPECT_TRUE(Is_One_Line_Naming(None.Err, Without)) << None.Err;
  EXPECT_FALSE(std::filesystem::exists(Path("None.jpg")));
}

// preview draws the map from above at the size asked, and the picture turns with the map.
TEST_F(Tool, Preview_Draws_The_Map_And_Follows_A_Turn)
{
  const std::string Copy = Game_Map("Map.Challenge.Gbx");
  const std::string Before = Path("Before.png");
  const TRun Drawn = Run_Tool({QStringLiteral("preview"), Q(Copy), QStringLiteral("-o"), Q(Before),
                               QStringLiteral("--size"), QStringLiteral("300")});
  ASSERT_EQ(Drawn.Exit_Code, 0) << Drawn.Err;
  const QImage First(Q(Before), "PNG");
  EXPECT_EQ(First.size(), QSize(300, 300));

  ASSERT_EQ(Run_Tool({QStringLiteral("rotate"), Q(Copy), QStringLiteral("--zone"), QStringLiteral("31")}).Exit_Code, 0);
  const std::string After = Path("After.png");
  ASSERT_EQ(Run_Tool({QStringLiteral("preview"), Q(Copy), QStringLiteral("-o"), Q(After), QStringLiteral("--size"),
                      QStringLiteral("300")})
              .Exit_Code,
            0);
  const QImage Turned(Q(After), "PNG");
  EXPECT_EQ(Turned.size(), QSize(300, 300));
  // Shows that the picture follows the turn, since both are drawn from the same file at the same
  // size. Where each block is drawn is not checked here.
  EXPECT_NE(Turned, First);

  const TRun Default = Run_Tool({QStringLiteral("preview"), Q(Copy), QStringLiteral("-o"), Q(Path("Default.png"))});
  ASSERT_EQ(Default.Exit_Code, 0) << Default.Err;
  // Without --size the picture is 1024 pixels wide and high.
  EXPECT_EQ(QImage(Q(Path("Default.png")), "PNG").size(), QSize(1024, 1024));
  // A size of 9 is refused as a usage error, so the exit code is 2 rather than 1.
  EXPECT_EQ(Run_Tool({QStringLiteral("preview"), Q(Copy), QStringLiteral("-o"), Q(After), QStringLiteral("--size"),
                      QStringLiteral("9")})
              .Exit_Code,
            2);
}

// The same map is looked at in both forms. Expanding in place turns the body from compressed into
// literal runs, and the line about the body must change with it.
TEST_F(Tool, Info_Tells_A_Compressed_Body_From_A_Plain_One)
{
  const std::string Map = Game_Map("Game.Challenge.Gbx");
  const TRun Compressed = Run_Tool({QStringLiteral("info"), Q(Map)});
  ASSERT_EQ(Compressed.Exit_Code, 0) << Compressed.Err;
  EXPECT_NE(Compressed.Out.find("File type: 2 (challenge"), std::string::npos) << Compressed.Out;
  EXPECT_NE(Compressed.Out.find("Body: LZO1X compressed"), std::string::npos) << Compressed.Out;
  EXPECT_NE(Compressed.Out.find("Environment: Stadium"), std::string::npos) << Compressed.Out;

  const std::string Copy = Copy_Of(Map, "Plain.Challenge.Gbx");
  ASSERT_EQ(Run_Tool({QStringLiteral("expand"), QStringLiteral("--in-place"), Q(Copy)}).Exit_Code, 0);
  const TRun Plain = Run_Tool({QStringLiteral("info"), Q(Copy)});
  EXPECT_NE(Plain.Out.find("Body: plain literal runs"), std::string::npos) << Plain.Out;
}

// --- fixtures -------------------------------------------------------------------------------------

TChallenge_Fixture Road_Map(const std::string& First_Name = "RoadMain")
{
  // Four blocks, their bytes given as direction, x, z, y and then v1 to v4, with z the height.
  // Block 0 holds its name in its record and block 2, of the same name, refers back to it, so
  // tests can try a rename on either kind. Block 1 carries a skin, which puts extra data between
  // the records.
  TChallenge_Fixture Fixture;
  Fixture.Add_Block(First_Name, {0, 10, 1, 20, 1, 2, 3, 4})
      .Add_Block("Checkpoint", {1, 11, 2, 21})
      .With_Skin()
      .Add_Block(First_Name, {2, 12, 3, 22})
      .Add_Block("Finish", {3, 13, 4, 23});
  return Fixture;
}

// Writes the fixture through the core's own save and returns File, so the call can stand where a
// path is needed. Saving the same fixture twice gives the same bytes, which is what lets tests
// compare an edited map with a freshly built one.
std::string Saved_By_The_Editor(const TChallenge_Fixture& Fixture, const std::string& File)
{
  if (Gbx_Save_File(File, Fixture.Expanded_Image(Key), 0, Key) != Gbx_Code::Ok)
    throw std::runtime_error("cannot save " + File);
  return File;
}

TEST_F(Tool, Blocks_Prints_The_Editors_Lines_And_Json)
{
  const TChallenge_Fixture Fixture = Road_Map();
  const std::string File = Saved_By_The_Editor(Fixture, Path("Road.Challenge.Gbx"));
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  TFlexible_Byte_Array Packed;
  ASSERT_EQ(Gbx_Pack(Image, Packed, 0, Key), Gbx_Code::Ok);
  // Block addresses are counted in the unpacked image, while the tool prints where a block lies in
  // the file. The difference of the two lengths moves one to the other, and it can be negative, so
  // it is signed.
  const auto Size_Delta = static_cast<std::int32_t>(Packed.Length() - Image.Length());
  std::string Expected;
  // The expected text comes from the function that makes the editor's lines, so the tool and the
  // editor cannot drift apart unnoticed.
  for (const std::string& Line :
       Shown_Block_Lines(Image, Gbx_Read_Block_Address_List(Image, Key), Size_Delta, Key))
    Expected += Line + "\n";

  const TRun Lines = Run_Tool({QStringLiteral("blocks"), Q(File)});
  ASSERT_EQ(Lines.Exit_Code, 0) << Lines.Err;
  EXPECT_EQ(Lines.Out, Expected);
  EXPECT_EQ(Lines_Of(Lines.Out)[3].substr(0, 9), "Block 2 (");
  EXPECT_NE(Lines.Out.find(")-@ : RoadMain"), std::string::npos);

  const TRun Json = Run_Tool({QStringLiteral("blocks"), Q(File), QStringLiteral("--json")});
  ASSERT_EQ(Json.Exit_Code, 0) << Json.Err;
  QJsonParseError Error;
  const QJsonObject Output = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out), &Error).object();
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Json.Out;
  EXPECT_EQ(Output[QStringLiteral("format")].toInt(), 1);
  const QJsonArray Blocks = Output[QStringLiteral("blocks")].toArray();
  ASSERT_EQ(Blocks.size(), 4);
  const QJsonObject Third = Blocks[2].toObject();
  EXPECT_EQ(Third[QStringLiteral("index")].toInt(), 2);
  // The JSON offset is moved by the same difference as the offsets in the text lines.
  EXPECT_EQ(Third[QStringLiteral("offset")].toInteger(), Fixture.Facts().Block_Offsets[2] + Size_Delta);
  EXPECT_EQ(Third[QStringLiteral("name")].toString(), QStringLiteral("RoadMain"));
  // Block 2 uses the name block 0 introduced, so its own record holds a reference and not the
  // letters.
  EXPECT_FALSE(Third[QStringLiteral("name_in_record")].toBool());
  EXPECT_TRUE(Blocks[0].toObject()[QStringLiteral("name_in_record")].toBool());
  // Follows the order of the fixture's bytes {2, 12, 3, 22}: direction 2, x 12, z 3, y 22.
  EXPECT_EQ(Third[QStringLiteral("direction")].toInt(), 2);
  EXPECT_EQ(Third[QStringLiteral("x")].toInt(), 12);
  EXPECT_EQ(Third[QStringLiteral("z")].toInt(), 3);
  EXPECT_EQ(Third[QStringLiteral("y")].toInt(), 22);
  EXPECT_EQ(Blocks[0].toObject()[QStringLiteral("v4")].toInt(), 4);
}

// A block whose record holds its name is renamed in place, for every block of its type, and
// the bytes given are written after it: the file is the one the editor saves for the same map.
TEST_F(Tool, Set_Block_Renames_In_Place_And_Writes_The_Bytes)
{
  const std::string File = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  // Block 0 holds the letters of its name, and the new name is longer, so everything after it in
  // the file moves. The direction and y given have to be written at the places that hold after
  // that move.
  const TRun Result = Run_Tool({QStringLiteral("set-block"), Q(File), QStringLiteral("0"), QStringLiteral("--name"),
                           QStringLiteral("RoadMainLonger"), QStringLiteral("--direction"), QStringLiteral("3"),
                           QStringLiteral("--y"), QStringLiteral("200")});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;

  TChallenge_Fixture Expected;
  // Blocks 0 and 2 both read RoadMainLonger, because block 2 refers to the entry that was renamed.
  // In block 0 the direction goes from 0 to 3 and y from 20 to 200, and the other bytes stay.
  Expected.Add_Block("RoadMainLonger", {3, 10, 1, 200, 1, 2, 3, 4})
      .Add_Block("Checkpoint", {1, 11, 2, 21})
      .With_Skin()
      .Add_Block("RoadMainLonger", {2, 12, 3, 22})
      .Add_Block("Finish", {3, 13, 4, 23});
  EXPECT_EQ(Read_File_Bytes(File), Read_File_Bytes(Saved_By_The_Editor(Expected, Path("Expected.Challenge.Gbx"))));
  // The backup is compared with a new save of the unchanged fixture, as the old bytes were not
  // kept.
  EXPECT_EQ(Read_File_Bytes(File + ".bak1"), Read_File_Bytes(Saved_By_The_Editor(Road_Map(), Path("Old.Gbx"))));
}

TEST_F(Tool, Set_Block_Points_A_Back_Reference_At_Another_Entry)
{
  const std::string File = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  // Block 2 has a reference in place of a name, and Finish is a name that another block of the map
  // holds, so the reference can be pointed at it.
  const TRun Result = Run_Tool({QStringLiteral("set-block"), Q(File), QStringLiteral("2"), QStringLiteral("--name"),
                           QStringLiteral("Finish"), QStringLiteral("--v1"), QStringLiteral("7")});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  const TRun Json = Run_Tool({QStringLiteral("blocks"), Q(File), QStringLiteral("--json")});
  const QJsonObject Third =
    QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out))[QStringLiteral("blocks")].toArray()[2].toObject();
  EXPECT_EQ(Third[QStringLiteral("name")].toString(), QStringLiteral("Finish"));
  EXPECT_FALSE(Third[QStringLiteral("name_in_record")].toBool());
  EXPECT_EQ(Third[QStringLiteral("v1")].toInt(), 7);
  // A byte not named on the command line keeps its value.
  EXPECT_EQ(Third[QStringLiteral("x")].toInt(), 12);
  // A reference is replaced by another of the same length and no text is added, so the size of the
  // file stays.
  EXPECT_EQ(std::filesystem::file_size(File), std::filesystem::file_size(File + ".bak1"));
}

TEST_F(Tool, Set_Block_Refuses_A_Name_No_Entry_Holds_And_A_Block_Past_The_List)
{
  const std::string File = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  const Bytes Before = Read_File_Bytes(File);
  // The first command joins a name the map does not hold with a valid change of x, and the x must
  // not be written either. The second asks for block 4 where the blocks are 0 to 3.
  for (const QStringList& Arguments :
       {QStringList{QStringLiteral("set-block"), Q(File), QStringLiteral("2"), QStringLiteral("--name"),
                    QStringLiteral("NoSuchBlock"), QStringLiteral("--x"), QStringLiteral("1")},
        QStringList{QStringLiteral("set-block"), Q(File), QStringLiteral("4"), QStringLiteral("--x"),
                    QStringLiteral("1")}})
  {
    const TRun Result = Run_Tool(Arguments);
    EXPECT_EQ(Result.Exit_Code, 1);
    EXPECT_TRUE(Is_One_Line_Naming(Result.Err, File)) << Result.Err;
  }
  EXPECT_EQ(Read_File_Bytes(File), Before);
  // Neither refusal may leave a backup.
  EXPECT_EQ(Files_In_Folder(), std::vector<std::string>{"Road.Challenge.Gbx"});
}

// --- saves of one map at once ----------------------------------------------------------------------

// The road map with block 0's x and block 3's x set as the two edits below set them, each or both.
std::string Road_Map_Edited(bool First_Edit, bool Second_Edit, const std::string& File)
{
  // Builds one of the four states the race below can end in. The first edit sets x of block 0 from
  // 10 to 100 and the second sets x of block 3 from 13 to 200, so the edits touch different bytes
  // and their order does not matter for the final map.
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain", {0, First_Edit ? std::uint8_t{100} : std::uint8_t{10}, 1, 20, 1, 2, 3, 4})
      .Add_Block("Checkpoint", {1, 11, 2, 21})
      .With_Skin()
      .Add_Block("RoadMain", {2, 12, 3, 22})
      .Add_Block("Finish", {3, Second_Edit ? std::uint8_t{200} : std::uint8_t{13}, 4, 23});
  return Saved_By_The_Editor(Fixture, File);
}

// Two set-block runs started together on one map, each changing another block, again and again: each
// edit is either in the map or its run failed with the line that says why, and the backups hold what
// each run replaced, under names of their own. Never do both succeed with one edit lost.
TEST_F(Tool, Two_Saves_Of_One_Map_At_Once_Both_Land_Or_One_Says_Why)
{
  // The four possible outcomes are made beforehand by the core's save, so that each result can be
  // told by comparing whole files.
  const Bytes Original = Read_File_Bytes(Road_Map_Edited(false, false, Path("Original.Gbx")));
  const Bytes First_Only = Read_File_Bytes(Road_Map_Edited(true, false, Path("First.Gbx")));
  const Bytes Second_Only = Read_File_Bytes(Road_Map_Edited(false, true, Path("Second.Gbx")));
  const Bytes Both = Read_File_Bytes(Road_Map_Edited(true, true, Path("Both.Gbx")));
  const std::string Map = Path("Road.Challenge.Gbx");
  const std::string Busy = Map + ": another program is saving it; nothing was written\n";
  const QStringList First{QStringLiteral("set-block"), Q(Map), QStringLiteral("0"), QStringLiteral("--x"),
                          QStringLiteral("100")};
  const QStringList Second{QStringLiteral("set-block"), Q(Map), QStringLiteral("3"), QStringLiteral("--x"),
                           QStringLiteral("200")};
  for (int Pair = 0; Pair < 50; ++Pair)
  {
    SCOPED_TRACE(Pair);
    // Each round starts from the unedited map and without backups; otherwise the names .bak1 and
    // .bak2 would belong to an earlier round.
    Write_File_Bytes(Map, Original);
    std::filesystem::remove(Map + ".bak1");
    std::filesystem::remove(Map + ".bak2");
    QProcess Runs[2];
    // Both are started without waiting in between, so that their loads and saves can overlap.
    // Fifty rounds give different timings a chance to occur.
    Runs[0].start(QStringLiteral(KORVANE_GBX_PATH), First);
    Runs[1].start(QStringLiteral(KORVANE_GBX_PATH), Second);
    bool Landed[2] = {false, false};
    for (int Run = 0; Run < 2; ++Run)
    {
      ASSERT_TRUE(Runs[Run].waitForFinished(60000));
      ASSERT_EQ(Runs[Run].exitStatus(), QProcess::NormalExit);
      Landed[Run] = Runs[Run].exitCode() == 0;
      if (!Landed[Run])
      {
        // The one failure allowed is that the other run held the map. Any other message, such as a
        // full list of backups, fails the test.
        EXPECT_EQ(Runs[Run].readAllStandardError().toStdString(), Busy);
      }
    }
    const Bytes Now = Read_File_Bytes(Map);
    // The expected bytes follow from the two exit codes: both succeeded means both edits, one
    // means that edit alone, none means the original. A lost edit would show as two successes with
    // a file that holds one.
    EXPECT_TRUE(Now == (Landed[0] ? (Landed[1] ? Both : First_Only) : (Landed[1] ? Second_Only : Original)))
      << "first " << (Landed[0] ? "succeeded" : "failed") << ", second " << (Landed[1] ? "succeeded" : "failed")
      << ", but the map holds " << (Now == Original ? "neither edit" : Now == First_Only ? "the first edit only"
                                   : Now == Second_Only ? "the second edit only" : Now == Both ? "both" : "neither form");
    // The first save's backup is the original; the second's is the map as the first left it.
    const int Saves = int{Landed[0]} + int{Landed[1]};
    if (Saves >= 1)
    {
      EXPECT_EQ(Read_File_Bytes(Map + ".bak1"), Original);
    }
    if (Saves == 2)
    {
      // Either run may come first, so the map between the two saves may hold either single edit.
      const Bytes Between = Read_File_Bytes(Map + ".bak2");
      EXPECT_TRUE(Between == First_Only || Between == Second_Only);
    }
    // A run that failed must not have made a backup, so the second backup exists exactly when both
    // saved.
    EXPECT_EQ(std::filesystem::exists(Map + ".bak2"), Saves == 2);
  }
  // Shows that no lock or temporary file is left in the folder. Both backups are listed, so the
  // last round is expected to have landed both edits.
  EXPECT_EQ(Files_In_Folder(), (std::vector<std::string>{"Both.Gbx", "First.Gbx", "Original.Gbx",
                                                         "Road.Challenge.Gbx", "Road.Challenge.Gbx.bak1",
                                                         "Road.Challenge.Gbx.bak2", "Second.Gbx"}));
}

// While another program holds a map's save lock, every command that would replace it waits, then
// fails with one line saying so and writes nothing; once the lock is let go, the same command works.
TEST_F(Tool, A_Command_That_Would_Replace_A_Map_Being_Saved_Waits_Then_Says_So)
{
  const std::string Map = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  const std::string Target = Saved_By_The_Editor(Road_Map(), Path("Target.Challenge.Gbx"));
  const std::string Source = Saved_By_The_Editor(Road_Map(), Path("Source.Challenge.Gbx"));
  const Bytes Before = Read_File_Bytes(Map);
  // Three commands replace Map itself and the last writes onto Target, so a lock on the output
  // counts as well as one on the input. Source is not locked.
  const std::vector<QStringList> Commands = {
    {QStringLiteral("set-block"), Q(Map), QStringLiteral("0"), QStringLiteral("--x"), QStringLiteral("1")},
    {QStringLiteral("rotate"), Q(Map), QStringLiteral("--zone"), QStringLiteral("44")},
    {QStringLiteral("expand"), Q(Map), QStringLiteral("--in-place")},
    {QStringLiteral("expand"), Q(Source), QStringLiteral("-o"), Q(Target)},
  };
  std::vector<std::string> Expected_Files = Files_In_Folder();
  {
    // The two locks are held by this test's own process and are let go where the block ends, when
    // the objects are destroyed.
    const TGbx_Save_Lock Map_Lock = Gbx_Lock_For_Saving(Map);
    const TGbx_Save_Lock Target_Lock = Gbx_Lock_For_Saving(Target);
    ASSERT_TRUE(Map_Lock.Held() && Target_Lock.Held());
    // The list is taken again with the locks held, so that whatever a lock itself keeps in the
    // folder counts as expected.
    Expected_Files = Files_In_Folder();
    // Started together, they wait side by side.
    std::vector<std::unique_ptr<QProcess>> Runs;
    // Each process waits for the lock for some time before it gives up; started together, they
    // take about as long as one. They are held by pointer because a QProcess can be neither copied
    // nor moved.
    for (const QStringList& Arguments : Commands)
    {
      Runs.push_back(std::make_unique<QProcess>());
      Runs.back()->start(QStringLiteral(KORVANE_GBX_PATH), Arguments);
    }
    for (std::size_t Run = 0; Run < Runs.size(); ++Run)
    {
      SCOPED_TRACE(Commands[Run].join(QLatin1Char(' ')).toStdString());
      ASSERT_TRUE(Runs[Run]->waitForFinished(60000));
      EXPECT_EQ(Runs[Run]->exitCode(), 1);
      // Run 3 is the expand from Source, whose message names the file to be replaced, Target.
      const std::string Written = Run == 3 ? Target : Map;
      EXPECT_EQ(Runs[Run]->readAllStandardError().toStdString(),
                Written + ": another program is saving it; nothing was written\n");
      EXPECT_EQ(Runs[Run]->readAllStandardOutput().toStdString(), "");
    }
    EXPECT_EQ(Read_File_Bytes(Map), Before);
    // All three maps were saved from the same fixture, so one copy of the bytes serves for both.
    EXPECT_EQ(Read_File_Bytes(Target), Before);
    EXPECT_EQ(Files_In_Folder(), Expected_Files);
  }
  // The first command again, now with the locks gone: the same command line that failed has to
  // succeed.
  const TRun After = Run_Tool(Commands[0]);
  EXPECT_EQ(After.Exit_Code, 0) << After.Err;
  // One backup, from the command that succeeded, and no trace of the four that were refused.
  EXPECT_EQ(Files_In_Folder(), (std::vector<std::string>{"Road.Challenge.Gbx", "Road.Challenge.Gbx.bak1",
                                                         "Source.Challenge.Gbx", "Target.Challenge.Gbx"}));
}

TEST_F(Tool, Refuses_To_Write_When_All_Nine_Backup_Names_Are_Taken)
{
  const std::string File = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  const Bytes Before = Read_File_Bytes(File);
  // Takes the names .bak1 to .bak9 with a one-byte file each, so no free name is left.
  for (int Number = 1; Number <= 9; ++Number)
    Write_File_Bytes(File + ".bak" + std::to_string(Number), {0x42});
  const TRun Result = Run_Tool({QStringLiteral("rotate"), Q(File), QStringLiteral("--zone"), QStringLiteral("44")});
  EXPECT_EQ(Result.Exit_Code, 1);
  EXPECT_TRUE(Is_One_Line_Naming(Result.Err, File)) << Result.Err;
  EXPECT_NE(Result.Err.find("backup"), std::string::npos);
  EXPECT_EQ(Read_File_Bytes(File), Before);
  // The last backup must not be overwritten to make room.
  EXPECT_EQ(Read_File_Bytes(File + ".bak9"), Bytes{0x42});

  // Frees a name in the middle. The next run has to find the gap, so it looks for the first free
  // name and does not count on from the highest.
  std::filesystem::remove(File + ".bak4");
  ASSERT_EQ(Run_Tool({QStringLiteral("rotate"), Q(File), QStringLiteral("--zone"), QStringLiteral("44")}).Exit_Code, 0);
  EXPECT_EQ(Read_File_Bytes(File + ".bak4"), Before);
}

// A body with real matches, as the game writes it, expands to the editor's single literal run.
TEST_F(Tool, Expands_A_Body_With_Real_Matches)
{
  TChallenge_Fixture Fixture;
  // Two names in turn and records that differ by one byte make a body that repeats itself, which
  // the compressor turns into matches. The counter stays below 200 and so fits into a byte.
  for (int Block = 0; Block < 200; ++Block)
    Fixture.Add_Block(Block % 2 ? "RoadMain" : "Curve", {0, static_cast<std::uint8_t>(Block), 1, 2});
  const Bytes Expanded = Fixture.Plain_Expanded();
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(Expanded), 0);
  // The body lies between Data_Offset and the last three bytes, which are the end marker 11 00 00
  // and are not part of what gets compressed.
  const Bytes Body(Expanded.begin() + Info.Data_Offset, Expanded.end() - 3);
  const Bytes Game_File = Lzo_Compress_Body_File(Body, true);
  // A smaller file shows that the compressor did find matches; without them the test would not
  // cover what it is meant to.
  ASSERT_LT(Game_File.size(), Expanded.size());
  const std::string File = Path("Game.Challenge.Gbx");
  Write_File_Bytes(File, Game_File);

  const TRun Result = Run_Tool({QStringLiteral("expand"), QStringLiteral("--in-place"), Q(File)});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  EXPECT_EQ(Read_File_Bytes(File), Rewrite_As_Literal_Run(Game_File));
  EXPECT_EQ(Read_File_Bytes(File + ".bak1"), Game_File);
  TFlexible_Byte_Array Image;
  ASSERT_EQ(Gbx_Load_File(File, Image, Key), Gbx_Code::Ok);
  // Counting the blocks in the loaded image shows that the expanded file is also a map the core
  // can walk.
  EXPECT_EQ(Gbx_Read_Block_Address_List(Image, Key).Block_Count(), 200u);
}

// --- name lists -----------------------------------------------------------------------------------

TEST_F(Tool, Names_Writes_Sorted_Lists_And_Merges_With_Those_There)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::string Lists = Path("Lists");
  std::filesystem::create_directories(Lists);
  // The list already there is unsorted and uses all three line endings, CR LF, CR alone and LF
  // alone. A reader that knew only some of them would join names or leave a CR in the output.
  Write_File_Bytes(Lists + "/Blocks-Stadium.Lst", Text_Bytes("ZzKeptName\r\nAaKeptName\rStadiumRoadMain\n"));
  const TRun Result = Run_Tool({QStringLiteral("names"), Q(Real_Maps_Folder()), QStringLiteral("-o"), Q(Lists)});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;

  // The real maps have to include some of both environments, or reading one of the two lists
  // fails.
  for (const char* Environment : {"Stadium", "Alpine"})
  {
    SCOPED_TRACE(Environment);
    const Bytes Written = Read_File_Bytes(Lists + "/Blocks-" + Environment + ".Lst");
    const std::string Text(Written.begin(), Written.end());
    ASSERT_FALSE(Text.empty());
    EXPECT_EQ(Text.back(), '\n');
    EXPECT_EQ(Text.find('\r'), std::string::npos);
    // The final line feed is left off before splitting; it was checked on its own above.
    const std::vector<std::string> Names = Lines_Of(Text.substr(0, Text.size() - 1));
    EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
    // In a sorted list equal names stand side by side, so looking at neighbours is enough to show
    // that no name occurs twice.
    EXPECT_EQ(std::adjacent_find(Names.begin(), Names.end()), Names.end());
    EXPECT_GT(Names.size(), 10u);
  }
  const Bytes Stadium = Read_File_Bytes(Lists + "/Blocks-Stadium.Lst");
  const std::string Text(Stadium.begin(), Stadium.end());
  // Searching backwards from place 0 can match at the start alone, so a result of 0 means the text
  // begins with that line. AaKeptName stood second in the old list and comes first once it is
  // sorted.
  EXPECT_EQ(Text.rfind("AaKeptName\n", 0), 0u);
  EXPECT_NE(Text.find("\nZzKeptName\n"), std::string::npos);
  // The name was in the old list before the maps were read, and the check on neighbours above
  // shows that it did not come in twice.
  EXPECT_NE(Text.find("\nStadiumRoadMain\n"), std::string::npos);
}

// Without -o the lists go to the user's folder of name lists, the last the editor looks in, merged
// with the lists already there.
TEST_F(Tool, Names_Writes_To_The_Users_Folder_By_Default)
{
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // Sends the user's data folder into the test's folder, so the run neither reads nor changes the
  // lists of whoever runs the tests.
  Environment.insert(QStringLiteral("XDG_DATA_HOME"), Q(Path("data")));
  const std::string Lists = Path("data/korvane-light");
  std::filesystem::create_directories(Lists);
  Write_File_Bytes(Lists + "/Blocks-Coast.Lst", Text_Bytes("CoastKept\n"));
  TChallenge_Fixture Coast;
  // The same block twice: the list must take the name once.
  Coast.Environment("Coast").Add_Block("CoastRoad").Add_Block("CoastRoad");
  const std::string File = Saved_By_The_Editor(Coast, Path("Coast.Challenge.Gbx"));

  const TRun Result = Run_Tool({QStringLiteral("names"), Q(File)}, Environment);
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  EXPECT_EQ(Read_File_Bytes(Lists + "/Blocks-Coast.Lst"), Text_Bytes("CoastKept\nCoastRoad\n"));
  // CoastKept was there and CoastRoad is added, hence 2 names of which 1 is new.
  EXPECT_NE(Result.Out.find(Lists + "/Blocks-Coast.Lst: 2 names, 1 new"), std::string::npos) << Result.Out;
}

// A link planted where a list would be written is neither followed nor replaced.
TEST_F(Tool, Names_Refuses_A_List_That_Is_A_Symbolic_Link)
{
  const std::string Lists = Path("Lists");
  std::filesystem::create_directories(Lists);
  const std::string Target = Path("Elsewhere.txt");
  Write_File_Bytes(Target, Text_Bytes("not a list\n"));
  // The link sits exactly where the list for the environment Coast is to go, and its target is a
  // file whose text can be checked afterwards.
  std::filesystem::create_symlink(Target, Lists + "/Blocks-Coast.Lst");
  TChallenge_Fixture Coast;
  Coast.Environment("Coast").Add_Block("CoastRoad");
  const std::string File = Saved_By_The_Editor(Coast, Path("Coast.Challenge.Gbx"));

  const TRun Result = Run_Tool({QStringLiteral("names"), Q(File), QStringLiteral("-o"), Q(Lists)});
  EXPECT_EQ(Result.Exit_Code, 1);
  EXPECT_TRUE(Is_One_Line_Naming(Result.Err, Lists + "/Blocks-Coast.Lst")) << Result.Err;
  EXPECT_NE(Result.Err.find("symbolic link"), std::string::npos) << Result.Err;
  // The target's text is unchanged, so the link was not followed, and the check after it shows
  // that the link itself was not replaced by a list.
  EXPECT_EQ(Read_File_Bytes(Target), Text_Bytes("not a list\n"));
  EXPECT_TRUE(std::filesystem::is_symlink(Lists + "/Blocks-Coast.Lst"));
}

// Writing onto a FIFO or a device node is refused, and the node stays what it was.
TEST_F(Tool, Expand_Refuses_To_Replace_A_Fifo)
{
  const std::string Fifo = Path("Out.Challenge.Gbx");
  // Nothing reads from the FIFO. A tool that opened it for writing in the ordinary way would wait
  // for a reader, so the refusal has to come before such an open.
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0644), 0);
  const TRun Result = Run_Tool({QStringLiteral("expand"), Q(Game_Map("Game.Challenge.Gbx")), QStringLiteral("-o"), Q(Fifo)});
  EXPECT_EQ(Result.Exit_Code, 1);
  EXPECT_TRUE(Is_One_Line_Naming(Result.Err, Fifo)) << Result.Err;
  EXPECT_NE(Result.Err.find("it is not a regular file (a FIFO)"), std::string::npos) << Result.Err;
  EXPECT_TRUE(std::filesystem::is_fifo(Fifo));
  // No backup and no temporary file appear beside the FIFO.
  EXPECT_EQ(Files_In_Folder(), (std::vector<std::string>{"Game.Challenge.Gbx", "Out.Challenge.Gbx"}));
}

TEST_F(Tool, Names_Skips_An_Environment_That_Cannot_Name_A_File)
{
  TChallenge_Fixture Hostile;
  // The environment becomes part of a list's file name, and with this one the path would lead out
  // of the name's own folder.
  Hostile.Environment("../Escape").Add_Block("RoadMain");
  const std::string File = Saved_By_The_Editor(Hostile, Path("Hostile.Challenge.Gbx"));
  TChallenge_Fixture Good;
  Good.Environment("Coast").Add_Block("CoastRoad").Add_Block("CoastRoad").Add_Block("CoastCurve");
  const std::string Good_File = Saved_By_The_Editor(Good, Path("Good.Challenge.Gbx"));
  // Neither Out nor Lists exists yet, so the run has to create both levels.
  const std::string Lists = Path("Out/Lists");

  const TRun Result = Run_Tool({QStringLiteral("names"), Q(File), Q(Good_File), QStringLiteral("-o"), Q(Lists)});
  // One map that is refused makes the exit code 1, but the list of the good map after it is still
  // written.
  EXPECT_EQ(Result.Exit_Code, 1);
  EXPECT_TRUE(Is_One_Line_Naming(Result.Err, "Hostile.Challenge.Gbx")) << Result.Err;
  // CoastRoad was added before CoastCurve and twice; the list holds each name once, in sorted
  // order.
  EXPECT_EQ(Read_File_Bytes(Lists + "/Blocks-Coast.Lst"), Text_Bytes("CoastCurve\nCoastRoad\n"));
  // The folder above Lists is looked at as well, because that is where a name with ../ could have
  // put something.
  EXPECT_EQ(QDir(Q(Path("Out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Lists")});
  EXPECT_EQ(QDir(Q(Lists)).entryList(QDir::Files), QStringList{QStringLiteral("Blocks-Coast.Lst")});
}

// --- one rule with the editor -----------------------------------------------------------------------

// On every real map, pointing the first block that refers to its name at "Nadeo" would make the walk
// take it for an author and lose the rest of the list: refused, one line, the map untouched.
TEST_F(Tool, Set_Block_Refuses_A_Name_That_Would_Cut_The_List_Short)
{
  SKIP_WITHOUT_REAL_MAPS();
  int Maps_Tried = 0;
  for (const std::string& Map : Real_Map_Paths())
  {
    SCOPED_TRACE(Map);
    const std::string Copy = Copy_Of(Map, "Map.Challenge.Gbx");
    const TRun Blocks = Run_Tool({QStringLiteral("blocks"), Q(Copy)});
    ASSERT_EQ(Blocks.Exit_Code, 0) << Blocks.Err;
    const std::vector<std::string> Lines = Lines_Of(Blocks.Out);
    // The mark )-@ stands for a block whose record refers to its name. The first such line is
    // taken; a map without one is passed over and not counted.
    const auto Line = std::find_if(Lines.begin(), Lines.end(),
                                   [](const std::string& Text) { return Text.find(")-@ : ") != std::string::npos; });
    if (Line == Lines.end())
      continue;
    ++Maps_Tried;
    const auto Block = static_cast<int>(Line - Lines.begin()) - 1;
    const TRun Result = Run_Tool({QStringLiteral("set-block"), Q(Copy), QString::number(Block),
                                  QStringLiteral("--name"), QStringLiteral("Nadeo")});
    EXPECT_EQ(Result.Exit_Code, 1);
    EXPECT_TRUE(Is_One_Line_Naming(Result.Err, Copy)) << Result.Err;
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Read_File_Bytes(Copy), Read_File_Bytes(Map));
    EXPECT_EQ(Files_In_Folder(), std::vector<std::string>{"Map.Challenge.Gbx"});
    // With --list-names set-block prints the names that this block could be given and changes
    // nothing. A name that is refused when set must not be offered there.
    const TRun Names = Run_Tool({QStringLiteral("set-block"), Q(Copy), QString::number(Block),
                                 QStringLiteral("--list-names")});
    ASSERT_EQ(Names.Exit_Code, 0) << Names.Err;
    EXPECT_NE(Names.Out, "");
    EXPECT_EQ(Names.Out.find("Nadeo\n"), std::string::npos) << Names.Out;
    // The block list read again after both runs is the one printed at the start, so the blocks are
    // the same in number, place and name.
    EXPECT_EQ(Run_Tool({QStringLiteral("blocks"), Q(Copy)}).Out, Blocks.Out);
    std::filesystem::remove(Copy);
  }
  // Guards against a loop that passes over nearly everything: at least 15 of the real maps must
  // have had a block to try, so a smaller collection of maps fails here.
  EXPECT_GE(Maps_Tried, 15);
}

// A name given that the block already has changes nothing of the name, and says so.
TEST_F(Tool, Set_Block_Says_When_The_Name_Stays)
{
  const std::string File = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  // The name given is the one the block has, so x is all that changes. The message must not speak
  // of a rename, and the file keeps its size.
  const TRun Result = Run_Tool({QStringLiteral("set-block"), Q(File), QStringLiteral("0"), QStringLiteral("--name"),
                                QStringLiteral("RoadMain"), QStringLiteral("--x"), QStringLiteral("99")});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  EXPECT_EQ(Result.Out.find("renamed"), std::string::npos) << Result.Out;
  EXPECT_NE(Result.Out.find("name \"RoadMain\" unchanged"), std::string::npos) << Result.Out;
  EXPECT_EQ(std::filesystem::file_size(File), std::filesystem::file_size(File + ".bak1"));

  // The new name has the same length and differs in the case of one letter. It has to count as a
  // rename, which shows that names are compared by their letters and not by their length.
  const TRun Same_Length = Run_Tool({QStringLiteral("set-block"), Q(File), QStringLiteral("0"),
                                     QStringLiteral("--name"), QStringLiteral("RoadMaiN")});
  ASSERT_EQ(Same_Length.Exit_Code, 0) << Same_Length.Err;
  EXPECT_NE(Same_Length.Out.find("renamed \"RoadMain\" to \"RoadMaiN\""), std::string::npos) << Same_Length.Out;
}

// A file-system failure is one line naming the file and exit 1, never an abort.
TEST_F(Tool, A_File_System_Failure_Is_One_Line)
{
  const std::string Loop = Path("loop");
  // The link points at itself, so opening it fails in the file system with an error other than a
  // missing file. Code that asks about such a path through a throwing call would end in an
  // exception.
  std::filesystem::create_symlink(Loop, Loop);
  for (const char* Command : {"info", "blocks", "expand"})
  {
    SCOPED_TRACE(Command);
    QStringList Arguments{QString::fromLatin1(Command), Q(Loop)};
    // Expand needs to be told where to write; without the option it would fail as a usage error
    // and exit with 2.
    if (std::string(Command) == "expand")
      Arguments << QStringLiteral("--in-place");
    const TRun Result = Run_Tool(Arguments);
    EXPECT_EQ(Result.Exit_Code, 1);
    EXPECT_TRUE(Is_One_Line_Naming(Result.Err, Loop)) << Result.Err;
  }
}

// A device that refuses every write as the disk being full.
const QString Full_Disk = QStringLiteral("/dev/full");

// Results that never reach standard output are a failure, whether the write fails while the blocks
// are printed or only when the last of them are flushed at the end.
TEST_F(Tool, A_Failed_Write_To_Standard_Output_Is_One_Line_And_Exit_1)
{
  // 5 blocks' lines wait in the buffer to the end; 5000 blocks' fill it while they are printed.
  for (const std::uint32_t Block_Count : {5u, 5000u})
  {
    SCOPED_TRACE(Block_Count);
    const std::string Map = Game_Map("Game.Challenge.Gbx", Block_Count);
    // The device takes the place of standard output, so the blocks are written to something that
    // refuses them. The error line still arrives, because standard error keeps its own pipe.
    const TRun Result =
      Run_Tool({QStringLiteral("blocks"), Q(Map)}, QProcessEnvironment::systemEnvironment(), Full_Disk);
    EXPECT_EQ(Result.Exit_Code, 1);
    EXPECT_TRUE(Is_One_Line_Naming(Result.Err, "standard output")) << Result.Err;
  }
}

// Every command's results, short or long, count as written only once they reach standard output.
TEST_F(Tool, Every_Command_Fails_When_Its_Results_Cannot_Be_Written)
{
  const std::string File = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  // Covers the help and version texts, a text report, a JSON report and the list of names. Each is
  // short enough to stay in the output buffer, so the failure shows up when that is flushed at the
  // end.
  for (const QStringList& Arguments :
       {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("--version")},
        QStringList{QStringLiteral("info"), QStringLiteral("--help")}, QStringList{QStringLiteral("info"), Q(File)},
        QStringList{QStringLiteral("blocks"), QStringLiteral("--json"), Q(File)},
        QStringList{QStringLiteral("set-block"), Q(File), QStringLiteral("2"), QStringLiteral("--list-names")}})
  {
    SCOPED_TRACE(Arguments.join(QLatin1Char(' ')).toStdString());
    const TRun Result = Run_Tool(Arguments, QProcessEnvironment::systemEnvironment(), Full_Disk);
    EXPECT_EQ(Result.Exit_Code, 1);
    // The whole line is compared, with the system's words for ENOSPC, the error /dev/full gives to
    // a write.
    EXPECT_EQ(Result.Err, "standard output: cannot be written: " + std::string(std::strerror(ENOSPC)) + "\n");
  }
}

// Each way of replacing a file refuses in its own words when no backup can be made, and writes nothing.
TEST_F(Tool, A_Refused_Backup_Is_Told_In_Each_Commands_Words)
{
  const std::string Game = Game_Map("Game.Challenge.Gbx");
  const std::string Edited = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  const std::string Plain = Path("Plain.Challenge.Gbx");
  // The plain map is there to reach the last case below: expand copies it as it is, by another way
  // than a map it has to expand.
  Write_File_Bytes(Plain, Rewrite_As_Literal_Run(Read_File_Bytes(Game)));
  const std::string Target = Path("Target.Challenge.Gbx");
  Write_File_Bytes(Target, {0x42});
  // Both files that the commands would replace have their nine backup names taken, so no backup
  // can be made for either.
  for (int Number = 1; Number <= 9; ++Number)
  {
    Write_File_Bytes(Edited + ".bak" + std::to_string(Number), {0x42});
    Write_File_Bytes(Target + ".bak" + std::to_string(Number), {0x42});
  }
  const std::string All_Taken =
    ": all nine backup names (.bak1 to .bak9) are taken; move some away, nothing was written\n";
  // Each pair is a command line and its exact error. The first three share one message, and the
  // last one, where a plain map is copied, has words of its own.
  const std::vector<std::pair<QStringList, std::string>> Cases = {
    {{QStringLiteral("rotate"), Q(Edited), QStringLiteral("--zone"), QStringLiteral("44")}, Edited + All_Taken},
    {{QStringLiteral("set-block"), Q(Edited), QStringLiteral("0"), QStringLiteral("--x"), QStringLiteral("1")},
     Edited + All_Taken},
    {{QStringLiteral("expand"), Q(Game), QStringLiteral("-o"), Q(Target)}, Target + All_Taken},
    {{QStringLiteral("expand"), Q(Plain), QStringLiteral("-o"), Q(Target)},
     Target + ": cannot make a backup copy before replacing it; nothing was written\n"},
  };
  const Bytes Edited_Before = Read_File_Bytes(Edited);
  for (const auto& [Arguments, Error] : Cases)
  {
    SCOPED_TRACE(Arguments.join(QLatin1Char(' ')).toStdString());
    const TRun Result = Run_Tool(Arguments);
    EXPECT_EQ(Result.Exit_Code, 1);
    EXPECT_EQ(Result.Err, Error);
    EXPECT_EQ(Result.Out, "");
    // Checked after each case and not once at the end, so a failure names the command that wrote.
    EXPECT_EQ(Read_File_Bytes(Edited), Edited_Before);
    EXPECT_EQ(Read_File_Bytes(Target), Bytes{0x42});
  }
  // Four maps, Game, Road, Plain and Target, and nine backups for each of two of them: 4 + 9 + 9 =
  // 22.
  EXPECT_EQ(Files_In_Folder().size(), 22u);
}

// A block past the list is refused in the same words whether it is to be changed or its names listed.
TEST_F(Tool, A_Block_Past_The_List_Is_Refused_Alike_By_Set_Block_And_List_Names)
{
  const std::string File = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  for (const QString& Option : {QStringLiteral("--list-names"), QStringLiteral("--y")})
  {
    QStringList Arguments{QStringLiteral("set-block"), Q(File), QStringLiteral("4"), Option};
    // The option --y needs a value, while --list-names takes none. Without the value the run would
    // be a usage error and never get to look at the block.
    if (Option == QStringLiteral("--y"))
      Arguments << QStringLiteral("1");
    const TRun Result = Run_Tool(Arguments);
    EXPECT_EQ(Result.Exit_Code, 1);
    // Four blocks are numbered 0 to 3, so 4 is the first number past the end.
    EXPECT_EQ(Result.Err, File + ": no block 4: the map has 4 blocks (0 to 3)\n");
  }
}

// The three classes the editor opens as challenges are challenges to the tool as well.
TEST_F(Tool, Opens_The_Same_Classes_As_The_Editor)
{
  TChallenge_Fixture Fixture = Road_Map();
  for (const std::uint32_t Class : {0x03043000u, 0x240B5000u, 0x03093000u})
  {
    SCOPED_TRACE(Class);
    Bytes File = Fixture.Plain_File();
    const Bytes Class_Bytes = Cardinal_Bytes(Class);
    // The class identifier is the four bytes from offset 9 of the file, and it is overwritten
    // there. The rest of the map stays the same, so the class is the one thing that differs
    // between the rounds.
    std::copy(Class_Bytes.begin(), Class_Bytes.end(), File.begin() + 9);
    const std::string Name = Path("Class.Challenge.Gbx");
    Write_File_Bytes(Name, File);
    TFlexible_Byte_Array Image;
    // The core's own load is tried first, so that the tool is held to what the editor does with
    // the same file.
    ASSERT_EQ(Gbx_Load_File(Name, Image, Key), Gbx_Code::Ok);
    const TRun Blocks = Run_Tool({QStringLiteral("blocks"), Q(Name)});
    EXPECT_EQ(Blocks.Exit_Code, 0) << Blocks.Err;
    EXPECT_EQ(Lines_Of(Blocks.Out).front(), "Block Number : 4");
    EXPECT_EQ(Run_Tool({QStringLiteral("rotate"), Q(Name), QStringLiteral("--zone"), QStringLiteral("44")}).Exit_Code, 0);
    // The file name is the same in each round, so the backup that rotate made is cleared away.
    std::filesystem::remove(Name + ".bak1");
  }
}

// Under a file-size limit the save fails cleanly with 1102 and leaves nothing behind; the signal of
// the limit does not kill the program.
TEST_F(Tool, A_File_Size_Limit_Gives_1102_And_Leaves_Nothing)
{
  const std::string Map = Game_Map("Game.Challenge.Gbx", 1000);
  const std::string Out = Path("Out.Challenge.Gbx");
  QProcess Process;
  // prlimit starts the tool with its files limited to 4096 bytes, which the expanded map of 1000
  // blocks goes beyond. By default the signal sent at that limit ends a process, so a normal exit
  // shows that the tool dealt with it.
  Process.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=4096"), QStringLiteral(KORVANE_GBX_PATH),
                                             QStringLiteral("expand"), Q(Map), QStringLiteral("-o"), Q(Out)});
  ASSERT_TRUE(Process.waitForFinished(60000));
  EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Process.exitCode(), 1);
  const std::string Err = Process.readAllStandardError().toStdString();
  EXPECT_TRUE(Is_One_Line_Naming(Err, Out)) << Err;
  EXPECT_NE(Err.find("Error (1102) saving file"), std::string::npos) << Err;
  // Neither the part that was written nor a temporary file may stay.
  EXPECT_EQ(Files_In_Folder(), std::vector<std::string>{"Game.Challenge.Gbx"});
}

// A header that claims far more than its body holds costs what the body really expands to: under an
// address-space limit smaller than the claim, the file is still read and refused for its lie.
TEST_F(Tool, A_Lying_Size_Costs_What_The_Body_Really_Expands_To)
{
  // 4 MiB of bytes that do not compress, so the real size of the body is large but far below the
  // claim. The generator has a fixed seed and wraps at 32 bits, which gives the same bytes in each
  // run; its top byte is used because the low bits of such a generator repeat quickly.
  std::vector<std::uint8_t> Body(4u << 20);
  std::uint32_t Seed = 2026;
  for (std::uint8_t& Byte : Body)
    Byte = static_cast<std::uint8_t>((Seed = Seed * 1103515245u + 12345u) >> 24);
  Bytes File = Lzo_Compress_Body_File(Body);
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(File), 0);
  // The claim is 1000 MiB, or 1048576000 bytes, against 4194304 that are there.
  const Bytes Claim = Cardinal_Bytes(1000u << 20);
  // Overwrites the uncompressed size, the four bytes that begin 8 before the data. The compressed
  // size after it stays true, so the stream itself can be read.
  std::copy(Claim.begin(), Claim.end(), File.begin() + Info.Data_Offset - 8);
  const std::string Lying = Path("Lying.Challenge.Gbx");
  Write_File_Bytes(Lying, File);

  for (const char* Command : {"info", "expand"})
  {
    SCOPED_TRACE(Command);
    QProcess Process;
    // The limit is 768 MiB or 805306368 bytes of address space, less than the claim. A reader that
    // set the claimed size aside at once would run out of memory and give another message than the
    // one expected.
    QStringList Arguments{QStringLiteral("--as=%1").arg(768u << 20), QStringLiteral(KORVANE_GBX_PATH),
                          QString::fromLatin1(Command), Q(Lying)};
    if (std::string(Command) == "expand")
      Arguments << QStringLiteral("-o") << Q(Path("Out.Challenge.Gbx"));
    Process.start(QStringLiteral("prlimit"), Arguments);
    ASSERT_TRUE(Process.waitForFinished(60000));
    EXPECT_EQ(Process.exitCode(), 1);
    const std::string Err = Process.readAllStandardError().toStdString();
    // The message holds both numbers, so the body must really have been expanded to its end before
    // the file was refused.
    EXPECT_NE(Err.find("the LZO1X body expands to 4194304 bytes, the header declares 1048576000"), std::string::npos)
      << Err;
    EXPECT_FALSE(std::filesystem::exists(Path("Out.Challenge.Gbx")));
  }
}

// Bytes of a name that could break a line or reach the terminal are escaped in the block list.
TEST_F(Tool, Blocks_Escapes_Control_Bytes_Of_Names)
{
  TChallenge_Fixture Fixture;
  // The first name holds a line feed followed by text that looks like another block's line. The
  // second holds an escape sequence, a backslash, a tab and a carriage return.
  Fixture.Add_Block(std::string("Road\nBlock 9 (00000000)-P : Forged")).Add_Block("Esc\x1B[2J\\Tab\tCr\r");
  const std::string File = Saved_By_The_Editor(Fixture, Path("Hostile.Challenge.Gbx"));
  const TRun Result = Run_Tool({QStringLiteral("blocks"), Q(File)});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  const std::vector<std::string> Lines = Lines_Of(Result.Out);
  // The count and two blocks: three lines show that the line feed in the first name did not start
  // a line of its own.
  ASSERT_EQ(Lines.size(), 3u) << Result.Out;
  EXPECT_NE(Lines[1].find(")-P : Road\\nBlock 9 (00000000)-P : Forged"), std::string::npos) << Lines[1];
  // A backslash in a name is doubled, so an escaped byte can be told from a name that really holds
  // those characters.
  EXPECT_NE(Lines[2].find(")-P : Esc\\x1B[2J\\\\Tab\\tCr\\r"), std::string::npos) << Lines[2];
  EXPECT_EQ(Result.Out.find('\x1B'), std::string::npos);
}

// --- group edits ------------------------------------------------------------------------------------

// Blocks of three kinds on a game-like map; the checkpoint's skin is shared by the last block.
TChallenge_Fixture Group_Map(std::array<TTMF_Block_Bytes, 4> Bytes = {TTMF_Block_Bytes{0, 10, 1, 20},
                                                                       TTMF_Block_Bytes{1, 11, 2, 21, 0, 0x80},
                                                                       TTMF_Block_Bytes{2, 12, 3, 22},
                                                                       TTMF_Block_Bytes{3, 13, 4, 23, 0, 0x80}})
{
  // The bytes can be replaced to build the same map after an edit. They are direction, x, z, y,
  // v1, v2, and so on; the two StadiumPlatform blocks, which have the skin, also have v2 set to
  // 0x80.
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
      .Add_Block("StadiumRoadMain", Bytes[0])
      .Add_Block("StadiumPlatform", Bytes[1])
      .With_Skin()
      .Add_Block("StadiumRoadMain", Bytes[2])
      .Add_Block("StadiumPlatform", Bytes[3])
      .With_Skin_Reference(1);
  return Fixture;
}

TEST_F(Tool, Move_Duplicate_And_Delete_Write_What_The_Core_Makes)
{
  const std::string File = Saved_By_The_Editor(Group_Map(), Path("Group.Challenge.Gbx"));
  // Selects blocks 0, 2 and 3 and leaves 1. The three steps are for x, z and y in that order, so
  // {0, 10, 1, 20} becomes {0, 8, 2, 23}.
  const TRun Moved = Run_Tool({QStringLiteral("move"), Q(File), QStringLiteral("--blocks"), QStringLiteral("0,2-3"),
                               QStringLiteral("--by"), QStringLiteral("-2,+1,3")});
  ASSERT_EQ(Moved.Exit_Code, 0) << Moved.Err;
  // The step is printed as it was read, so +1 comes out as 1.
  EXPECT_EQ(Moved.Out, File + ": 3 blocks moved by (-2, 1, 3), backup " + File + ".bak1\n");
  EXPECT_EQ(Read_File_Bytes(File),
            Read_File_Bytes(Saved_By_The_Editor(Group_Map({TTMF_Block_Bytes{0, 8, 2, 23},
                                                           TTMF_Block_Bytes{1, 11, 2, 21, 0, 0x80},
                                                           TTMF_Block_Bytes{2, 10, 4, 25},
                                                           TTMF_Block_Bytes{3, 11, 5, 26, 0, 0x80}}),
                                                 Path("Moved.Challenge.Gbx"))));

  // Without --by the copies stand where their originals do. They are added at the end of the list,
  // so the two copies of blocks 1 and 3 become blocks 4 and 5.
  const TRun Copied = Run_Tool({QStringLiteral("duplicate"), Q(File), QStringLiteral("--named"),
                                QStringLiteral("StadiumPlatform")});
  ASSERT_EQ(Copied.Exit_Code, 0) << Copied.Err;
  EXPECT_EQ(Copied.Out, File + ": 2 blocks duplicated by (0, 0, 0) as blocks 4 to 5, backup " + File + ".bak2\n");
  // Removes the four original blocks, among them those that the copies took their name and skin
  // from, so what the copies refer to has to be carried over to them.
  const TRun Deleted = Run_Tool({QStringLiteral("delete"), Q(File), QStringLiteral("--blocks"), QStringLiteral("0-3")});
  ASSERT_EQ(Deleted.Exit_Code, 0) << Deleted.Err;
  // The first copy receives its original's name and skin node: the map reads as the two copies alone.
  TChallenge_Fixture Expected;
  // Block 3 was moved by the first command, so its copy stands at x 11, z 5, y 26, while the copy
  // of block 1 has the place of the original.
  Expected.Game_Like()
      .Add_Block("StadiumPlatform", {1, 11, 2, 21, 0, 0x80})
      .With_Skin()
      .Add_Block("StadiumPlatform", {3, 11, 5, 26, 0, 0x80})
      .With_Skin_Reference(1);
  EXPECT_EQ(Read_File_Bytes(File), Read_File_Bytes(Saved_By_The_Editor(Expected, Path("Expected.Challenge.Gbx"))));
}

TEST_F(Tool, Dry_Runs_Print_The_Changes_And_Write_Nothing)
{
  const std::string File = Saved_By_The_Editor(Group_Map(), Path("Group.Challenge.Gbx"));
  const Bytes Before = Read_File_Bytes(File);
  const TRun Moved = Run_Tool({QStringLiteral("move"), Q(File), QStringLiteral("--blocks"), QStringLiteral("1"),
                               QStringLiteral("--by"), QStringLiteral("1,0,0"), QStringLiteral("--dry-run")});
  ASSERT_EQ(Moved.Exit_Code, 0) << Moved.Err;
  // One line for each block that would change, with its place before and after, and then the
  // summary. The summary takes the place of the line that names a backup.
  EXPECT_EQ(Moved.Out, "block 1 (StadiumPlatform): (11, 2, 21) -> (12, 2, 21)\n" + File +
                         ": dry run, nothing written: 1 block moved by (1, 0, 0)\n");
  const TRun Turned = Run_Tool({QStringLiteral("rotate"), Q(File), QStringLiteral("--blocks"), QStringLiteral("0-1"),
                                QStringLiteral("--dry-run")});
  ASSERT_EQ(Turned.Exit_Code, 0) << Turned.Err;
  // The box is x 10..11, y 20..21: (10, 20) goes to (10, 21) and (11, 21) to (11, 20).
  EXPECT_EQ(Turned.Out, "block 0 (StadiumRoadMain): (10, 1, 20) -> (10, 1, 21), direction 0 -> 3\n"
                        "block 1 (StadiumPlatform): (11, 2, 21) -> (11, 2, 20), direction 1 -> 0\n" +
                          File + ": dry run, nothing written: 2 blocks turned -90 within their bounding box\n");
  const TRun Deleted = Run_Tool({QStringLiteral("delete"), Q(File), QStringLiteral("--named"),
                                 QStringLiteral("StadiumRoadMain"), QStringLiteral("--dry-run")});
  ASSERT_EQ(Deleted.Exit_Code, 0) << Deleted.Err;
  // Two blocks have this name, so two lines and the summary.
  EXPECT_EQ(Lines_Of(Deleted.Out).size(), 3u) << Deleted.Out;
  EXPECT_EQ(Read_File_Bytes(File), Before);
  EXPECT_EQ(Files_In_Folder(), std::vector<std::string>{"Group.Challenge.Gbx"});
}

TEST_F(Tool, Group_Edits_Refuse_In_One_Line_And_Write_Nothing)
{
  TChallenge_Fixture With_Clip = Group_Map();
  With_Clip.With_Clip();
  // The same group map with a clip added after the blocks. Deleting block 0 is refused for this
  // one and succeeds for the map without a clip below.
  const std::string Clipped = Saved_By_The_Editor(With_Clip, Path("Clipped.Challenge.Gbx"));
  const std::string File = Saved_By_The_Editor(Group_Map(), Path("Group.Challenge.Gbx"));
  const Bytes Clipped_Before = Read_File_Bytes(Clipped);
  const Bytes Before = Read_File_Bytes(File);
  // Each pair is a command line and a part of the error expected. In the second case block 3 has z
  // 4, and 4 + 28 = 32 is one past the greatest height of a map of size 32.
  const std::vector<std::pair<QStringList, std::string>> Cases{
    // Block 0 introduces its name, and block 1's new name comes before the next use of it.
    {{QStringLiteral("delete"), Q(Clipped), QStringLiteral("--blocks"), QStringLiteral("0")},
     "block 0 (StadiumRoadMain) introduces the string \"StadiumRoadMain\""},
    {{QStringLiteral("move"), Q(File), QStringLiteral("--blocks"), QStringLiteral("3"), QStringLiteral("--by"),
      QStringLiteral("0,28,0")},
     "block 3 (StadiumPlatform) would leave the map: its height would be 32 and the map's size is 32"},
    {{QStringLiteral("duplicate"), Q(File), QStringLiteral("--blocks"), QStringLiteral("2-4")}, "no block 4"},
    {{QStringLiteral("rotate"), Q(File), QStringLiteral("--named"), QStringLiteral("Nothing")},
     "no block is named \"Nothing\""}};
  for (const auto& [Arguments, Words] : Cases)
  {
    const TRun Result = Run_Tool(Arguments);
    EXPECT_EQ(Result.Exit_Code, 1) << Result.Err;
    // The file is the second argument in each of these command lines, so it serves as the name to
    // look for.
    EXPECT_TRUE(Is_One_Line_Naming(Result.Err, Arguments[1].toStdString())) << Result.Err;
    EXPECT_NE(Result.Err.find(Words), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
  }
  // Without clips the same delete numbers the later strings anew.
  const TRun Renumbered = Run_Tool({QStringLiteral("delete"), Q(File), QStringLiteral("--blocks"), QStringLiteral("0")});
  EXPECT_EQ(Renumbered.Exit_Code, 0) << Renumbered.Err;
  EXPECT_EQ(Read_File_Bytes(Clipped), Clipped_Before);
  // A check on the test itself: the delete that is allowed did change the map.
  EXPECT_NE(Read_File_Bytes(File), Before);
}

// --- conventions ------------------------------------------------------------------------------------

// One convention of the tool's command line, run on a map the fixture builder makes (four blocks, a
// header as the game writes it, with a real JPEG thumbnail; stored as LZO1X when asked). In Arguments,
// MAP is that map's file, OUT a file to write, MISSING a name with nothing behind it and FOLDER a folder.
class TConvention
{
public:
  // Becomes the last part of the test's name, so it may hold letters, digits and underscores only.
  const char* Name;
  std::vector<const char*> Arguments;
  const char* Standard_Input; // "MAP": the map's bytes; anything else: these bytes; nullptr: nothing
  int Exit_Code;
  // The command line whose result standard output must equal: the bytes it writes to OUT when it
  // writes there, else its standard output, where the map's path reads "-" when the case reads the
  // map from standard input. Empty: standard output must be empty.
  std::vector<const char*> Same_Output_As;
  std::string Error; // standard error exactly, the names above replaced by their paths
  bool Compressed = false;
};

class Convention : public ::testing::TestWithParam<TConvention>
{
protected:
  QTemporaryDir Folder;

  std::string Path(const std::string& Name) const { return Folder.filePath(Q(Name)).toStdString(); }

  // Puts paths in place of the four words in Text, which is a copy. It serves for the arguments
  // and for the expected error alike, so both speak of the same files.
  std::string Named(std::string Text) const
  {
    for (const char* Name : {"MISSING", "FOLDER", "MAP", "OUT"})
    {
      // The paths are searched no further: the folder's own path may hold these letters.
      const std::string Named_Path = Path(std::string(Name) == "FOLDER" ? "Folder" : Name);
      // The search goes on after the path just put in. That path ends in the word itself, so
      // searching from the same place would find it again without end.
      for (std::size_t At = Text.find(Name); At != std::string::npos;
           At = Text.find(Name, At + Named_Path.size()))
        Text.replace(At, std::strlen(Name), Named_Path);
    }
    return Text;
  }

  QStringList Arguments_Of(const std::vector<const char*>& Arguments) const
  {
    QStringList Named_Arguments;
    for (const char* Argument : Arguments)
      Named_Arguments << Q(Named(Argument));
    return Named_Arguments;
  }

  // The map is built new for each case. The thumbnail has to be a real JPEG, because the thumbnail
  // command decodes it; the fixture's default bytes are no picture.
  static Bytes Map_Bytes(bool Compressed)
  {
    QImage Picture(32, 32, QImage::Format_RGB32);
    Picture.fill(QColor(40, 160, 90));
    TChallenge_Fixture Fixture;
    Fixture.User_Data(THeader_Fixture::Game_Like({}, Encoded_Image_Bytes(Picture, "JPG")).User_Data())
        .Add_Block("RoadMain", {0, 10, 1, 20, 1, 2, 3, 4})
        .Add_Block("Checkpoint", {1, 11, 2, 21})
        .Add_Block("RoadMain", {2, 12, 3, 22})
        .Add_Block("Finish", {3, 13, 4, 23});
    if (!Compressed)
      return Fixture.Plain_File();
    const Bytes Expanded = Fixture.Plain_Expanded();
    const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(Expanded), 0);
    // Takes the user data out of the expanded file: it starts at byte 17 and ends 16 bytes before
    // the body, and the last 8 of those 16 are the two sizes. The compressed file gets a new
    // header around it.
    const Bytes User_Data(Expanded.begin() + 17, Expanded.begin() + Info.Data_Offset - 16);
    // The last three bytes, the end marker of the plain form, are left off, since the compressor
    // writes one of its own.
    return Lzo_Compress_Body_File(Bytes(Expanded.begin() + Info.Data_Offset, Expanded.end() - 3), false, User_Data);
  }
};

// korvane-gbx run with Input on its standard input (closed at once when there is none).
TRun Run_Tool_Fed(const QStringList& Arguments, const Bytes& Input)
{
  QProcess Process;
  Process.start(QStringLiteral(KORVANE_GBX_PATH), Arguments);
  // A tool that does not start gives an empty result with exit code -1, which fits none of the
  // expected codes.
  if (!Process.waitForStarted(30000))
    return {};
  // Written whole before the channel is closed: without an event loop, only waiting writes. A command
  // that refuses its input ends without reading it, and the rest is not written.
  Process.write(reinterpret_cast<const char*>(Input.data()), static_cast<qint64>(Input.size()));
  // Ends when the input is written, when the tool has ended, or when nothing could be written for
  // 30 seconds. Looking at the state matters for commands that refuse their input, as they would
  // leave bytes unwritten for good.
  while (Process.bytesToWrite() > 0 && Process.state() == QProcess::Running)
    if (!Process.waitForBytesWritten(30000))
      break;
  // Closing the channel is what gives the tool the end of its input; a command that reads to the
  // end would wait otherwise.
  Process.closeWriteChannel();
  return Result_Of(Process);
}

TEST_P(Convention, Holds)
{
  const TConvention& Case = GetParam();
  const Bytes Map = Map_Bytes(Case.Compressed);
  // The map is on disk in each case, also when it is fed on standard input, because the reference
  // run reads it from there.
  Write_File_Bytes(Path("MAP"), Map);
  std::filesystem::create_directory(Path("Folder"));
  Bytes Input;
  // A null pointer means no input and leaves Input empty. The text MAP stands for the map's bytes,
  // and other texts are sent as they are, without the closing zero.
  if (Case.Standard_Input != nullptr)
    Input = std::string(Case.Standard_Input) == "MAP" ? Map : Bytes(Case.Standard_Input,
                                                                      Case.Standard_Input + std::strlen(Case.Standard_Input));

  const TRun Result = Run_Tool_Fed(Arguments_Of(Case.Arguments), Input);

  EXPECT_EQ(Result.Exit_Code, Case.Exit_Code) << Result.Err;
  EXPECT_EQ(Result.Err, Named(Case.Error));
  EXPECT_EQ(Read_File_Bytes(Path("MAP")), Map) << "the map given was changed";
  // The cases either read the map or are refused, so none of them may back it up.
  EXPECT_FALSE(std::filesystem::exists(Path("MAP.bak1")));
  if (Case.Same_Output_As.empty())
  {
    EXPECT_EQ(Result.Out, "");
    return;
  }
  // The reference is run after the case itself and gets no input, so it has to work from the
  // files.
  const TRun Reference = Run_Tool_Fed(Arguments_Of(Case.Same_Output_As), {});
  ASSERT_EQ(Reference.Exit_Code, 0) << Reference.Err;
  // Each argument is compared with a std::string, so the letters count and not the addresses of
  // the two literals.
  const bool Writes_Out = std::find(Case.Same_Output_As.begin(), Case.Same_Output_As.end(), std::string("OUT")) !=
                          Case.Same_Output_As.end();
  std::string Reference_Out = Reference.Out;
  const std::string Map_Path = Path("MAP");
  // A report names its file, and that name is the path in one run and - in the other. Replacing
  // the path makes the two texts equal if nothing else differs.
  if (Case.Standard_Input != nullptr)
    for (std::size_t At = Reference_Out.find(Map_Path); At != std::string::npos;
         At = Reference_Out.find(Map_Path, At + 1))
      Reference_Out.replace(At, Map_Path.size(), "-");
  const Bytes Expected = Writes_Out ? Read_File_Bytes(Path("OUT")) : Bytes(Reference_Out.begin(), Reference_Out.end());
  // Two empty outputs would be equal as well, so the reference has to have produced something.
  ASSERT_FALSE(Expected.empty());
  // Compared as a whole inside EXPECT_TRUE, with the sizes as the message, because a failed
  // comparison of two pictures would otherwise print their bytes.
  EXPECT_TRUE(Bytes(Result.Out.begin(), Result.Out.end()) == Expected)
      << Result.Out.size() << " bytes on standard output, " << Expected.size() << " expected";
}

// The middle part of the message shared by the commands that replace their file. Each case puts
// the command in front and the pointer to its help behind.
const std::string Refused_In_Place = "- (standard input) cannot be replaced in place: give a file";
const std::string Not_Found = std::strerror(ENOENT);

// The fields are the name, the arguments, the standard input, the exit code, the reference command
// line, the exact error and whether the map is compressed. A missing file gives exit code 2 with
// diff, where 1 already means that the maps differ, and 1 with info. Refusals of standard input
// are usage errors and so 2 as well.
INSTANTIATE_TEST_SUITE_P(
    Command_Line, Convention,
    ::testing::Values(
        // - is standard input for the commands that read a map, and standard output after -o.
        TConvention{"info_reads_standard_input", {"info", "-"}, "MAP", 0, {"info", "MAP"}, ""},
        TConvention{"info_json_reads_standard_input", {"info", "--json", "-"}, "MAP", 0, {"info", "--json", "MAP"}, ""},
        TConvention{"blocks_reads_standard_input", {"blocks", "-"}, "MAP", 0, {"blocks", "MAP"}, ""},
        TConvention{"blocks_json_reads_standard_input", {"blocks", "--json", "-"}, "MAP", 0,
                    {"blocks", "--json", "MAP"}, ""},
        TConvention{"a_compressed_map_on_standard_input", {"blocks", "-"}, "MAP", 0, {"blocks", "MAP"}, "", true},
        TConvention{"diff_reads_standard_input", {"diff", "-", "MAP"}, "MAP", 0, {"diff", "MAP", "MAP"}, ""},
        TConvention{"diff_reads_standard_input_once", {"diff", "-", "-"}, "MAP", 2, {},
                    "korvane-gbx diff: - (standard input) can be read only once (see korvane-gbx diff --help)\n"},
        TConvention{"diff_of_a_missing_file_is_trouble", {"diff", "MAP", "MISSING"}, nullptr, 2, {},
                    "MISSING: Error (1001) loading file: " + Not_Found + "\n"},
        TConvention{"thumbnail_from_and_to_the_standard_streams", {"thumbnail", "-o", "-", "-"}, "MAP", 0,
                    {"thumbnail", "-o", "OUT", "MAP"}, ""},
        TConvention{"preview_to_standard_output", {"preview", "--size", "64", "-o", "-", "MAP"}, nullptr, 0,
                    {"preview", "--size", "64", "-o", "OUT", "MAP"}, ""},
        TConvention{"preview_from_standard_input", {"preview", "--size", "64", "-o", "-", "-"}, "MAP", 0,
                    {"preview", "--size", "64", "-o", "OUT", "MAP"}, ""},
        TConvention{"expand_to_standard_output", {"expand", "-o", "-", "MAP"}, nullptr, 0,
                    {"expand", "-o", "OUT", "MAP"}, "", true},
        TConvention{"expand_between_the_standard_streams", {"expand", "-o", "-", "-"}, "MAP", 0,
                    {"expand", "-o", "OUT", "MAP"}, "", true},
        TConvention{"what_is_no_map_on_standard_input", {"blocks", "-"}, "not a map", 1, {},
                    "standard input: Error (2001) loading file: not a GBX file of the handled layout\n"},
        // A command that replaces its file, and standard input given twice, are usage errors.
        TConvention{"rotate_refuses_standard_input", {"rotate", "-", "--zone", "31"}, "MAP", 2, {},
                    "korvane-gbx rotate: " + Refused_In_Place + " (see korvane-gbx rotate --help)\n"},
        TConvention{"set_block_refuses_standard_input", {"set-block", "-", "0", "--x", "1"}, "MAP", 2, {},
                    "korvane-gbx set-block: " + Refused_In_Place + " (see korvane-gbx set-block --help)\n"},
        TConvention{"expand_in_place_refuses_standard_input", {"expand", "--in-place", "-"}, "MAP", 2, {},
                    "korvane-gbx expand: " + Refused_In_Place + " (see korvane-gbx expand --help)\n"},
        TConvention{"standard_input_is_read_once", {"info", "-", "MAP", "-"}, "MAP", 2, {},
                    "korvane-gbx info: - (standard input) can be read only once (see korvane-gbx info --help)\n"},
        // An unknown command names the nearest ones.
        TConvention{"a_swap_suggests_the_command", {"blokcs", "MAP"}, nullptr, 2, {},
                    "korvane-gbx: unknown command \"blokcs\"; did you mean blocks? (see korvane-gbx --help)\n"},
        TConvention{"a_beginning_suggests_the_command", {"thumb", "MAP"}, nullptr, 2, {},
                    "korvane-gbx: unknown command \"thumb\"; did you mean thumbnail? (see korvane-gbx --help)\n"},
        TConvention{"a_far_name_suggests_nothing", {"frobnicate"}, nullptr, 2, {},
                    "korvane-gbx: unknown command \"frobnicate\" (see korvane-gbx --help)\n"},
        // help COMMAND is the command's --help; help alone the overview.
        TConvention{"help_describes_a_command", {"help", "set-block"}, nullptr, 0, {"set-block", "--help"}, ""},
        TConvention{"help_alone_lists_the_commands", {"help"}, nullptr, 0, {"--help"}, ""},
        TConvention{"help_of_an_unknown_command", {"help", "inof"}, nullptr, 2, {},
                    "korvane-gbx: unknown command \"inof\"; did you mean info? (see korvane-gbx --help)\n"},
        TConvention{"help_all_is_not_an_option", {"info", "--help-all"}, nullptr, 2, {},
                    "korvane-gbx info: Unknown option 'help-all'. (see korvane-gbx info --help)\n"},
        // A file that cannot be read says why, in the system's words.
        TConvention{"a_missing_file_says_why", {"info", "MISSING"}, nullptr, 1, {},
                    "MISSING: Error (1001) loading file: " + Not_Found + "\n"},
        TConvention{"a_folder_says_why", {"blocks", "FOLDER"}, nullptr, 1, {},
                    "FOLDER: Error (1001) loading file: " + std::string(std::strerror(EISDIR)) + "\n"},
        TConvention{"a_block_past_the_list_names_the_last", {"set-block", "MAP", "99999", "--x", "1"}, nullptr, 1, {},
                    "MAP: no block 99999: the map has 4 blocks (0 to 3)\n"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- diff ---------------------------------------------------------------------------------------

// The fixture's map saved by the editor, then changed by one korvane-gbx command, against itself.
class TDiff_Edit_Case
{
public:
  // Follows the suite's prefix in the test's name, so it must be unique and free of spaces.
  const char* Test_Name;
  std::vector<const char*> Edit; // the command and its options; the file goes after the command's name
  // The lines expected on standard output without the summary at the end, which the test takes
  // off.
  std::vector<std::string> Lines;
};

// Adds a parameter to Tool, whose folder and helpers the test needs; Tool itself is not
// parameterised.
class Tool_Diff_Edits : public Tool, public ::testing::WithParamInterface<TDiff_Edit_Case>
{
};

TEST_P(Tool_Diff_Edits, Lists_Exactly_What_The_Edit_Changed)
{
  const TDiff_Edit_Case& Case = GetParam();
  const std::string Old = Saved_By_The_Editor(Road_Map(), Path("Old.Challenge.Gbx"));
  const std::string New = Saved_By_The_Editor(Road_Map(), Path("New.Challenge.Gbx"));
  // Puts the file behind the command's name: {"set-block", "3", "--x", "14"} is run as set-block,
  // the new map, 3, --x, 14.
  QStringList Edit{QString::fromLatin1(Case.Edit.front()), Q(New)};
  for (std::size_t Part = 1; Part < Case.Edit.size(); ++Part)
    Edit << QString::fromLatin1(Case.Edit[Part]);
  ASSERT_EQ(Run_Tool(Edit).Exit_Code, 0);

  const TRun Result = Run_Tool({QStringLiteral("diff"), Q(Old), Q(New)});
  // An exit code of 1 says that the maps differ. It is no failure, so standard error must be
  // empty.
  EXPECT_EQ(Result.Exit_Code, 1) << Result.Err;
  EXPECT_EQ(Result.Err, "");
  std::vector<std::string> Lines = Lines_Of(Result.Out);
  ASSERT_FALSE(Lines.empty());
  // The last line sums the differences up and is left out of the comparison.
  Lines.pop_back();
  EXPECT_EQ(Lines, Case.Lines);
}

// Flags are the bytes v1 to v4 read with the lowest first, so 1, 2, 3, 4 show as 0x04030201 and a
// v1 of 9 as 0x00000009. A rename touches both RoadMain blocks and appears as two removed and two
// added, since blocks are paired by name. The turn in zone 31 takes x, y to y, 31 - x: (10, 20)
// goes to (20, 21), and direction 0 becomes 3.
INSTANTIATE_TEST_SUITE_P(
  Each_Edit, Tool_Diff_Edits,
  testing::Values(
    TDiff_Edit_Case{"Move", {"set-block", "3", "--x", "14"}, {"moved Finish (13, 4, 23) -> (14, 4, 23)"}},
    TDiff_Edit_Case{"Turn", {"set-block", "1", "--direction", "3"}, {"turned Checkpoint (11, 2, 21) direction 1 -> 3"}},
    TDiff_Edit_Case{"Variation",
                    {"set-block", "2", "--v1", "9"},
                    {"changed RoadMain (12, 3, 22) flags 0x00000000 -> 0x00000009"}},
    TDiff_Edit_Case{"Rename",
                    {"set-block", "0", "--name", "RoadBig"},
                    {"removed RoadMain (10, 1, 20) direction 0 flags 0x04030201",
                     "removed RoadMain (12, 3, 22) direction 2 flags 0x00000000",
                     "added RoadBig (10, 1, 20) direction 0 flags 0x04030201",
                     "added RoadBig (12, 3, 22) direction 2 flags 0x00000000"}},
    // Each block has the one candidate of its name and flags: all four pair as moved and turned.
    TDiff_Edit_Case{"Rotate",
                    {"rotate", "--zone", "31"},
                    {"moved RoadMain (10, 1, 20) -> (20, 1, 21), direction 0 -> 3",
                     "moved Checkpoint (11, 2, 21) -> (21, 2, 20), direction 1 -> 0",
                     "moved RoadMain (12, 3, 22) -> (22, 3, 19), direction 2 -> 1",
                     "moved Finish (13, 4, 23) -> (23, 4, 18), direction 3 -> 2"}}),
  [](const testing::TestParamInfo<TDiff_Edit_Case>& Info) { return std::string(Info.param.Test_Name); });

TEST_F(Tool, Diff_Of_A_Real_Map_Against_Itself_Prints_The_Count_Alone_And_Exits_0)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::vector<std::string> Maps = Real_Map_Paths();
  for (const std::string& Map : Maps)
  {
    SCOPED_TRACE(Map);
    // Reads a body in either form, as the real maps are compressed. A map that does not open is
    // passed over.
    TGbx_Loaded_File Loaded = Gbx_Load_File_Any_Body(Map, Key);
    if (!Loaded.Opened())
      continue;
    // The count is read through the core, so the expected number of unchanged blocks does not come
    // from the tool under test.
    const std::uint32_t Blocks = Gbx_Read_Block_Address_List(Loaded.Image, Key).Block_Count();
    // The game's compressed file against the editor's expanded form of it: the same map.
    const std::string Expanded = Path("Expanded.Challenge.Gbx");
    ASSERT_EQ(Run_Tool({QStringLiteral("expand"), Q(Map), QStringLiteral("-o"), Q(Expanded)}).Exit_Code, 0);
    const TRun Result = Run_Tool({QStringLiteral("diff"), Q(Map), Q(Expanded)});
    EXPECT_EQ(Result.Exit_Code, 0) << Result.Err;
    // The whole output is this line, so no difference is listed, not even the changed form of the
    // body.
    EXPECT_EQ(Result.Out, "0 differences: 0 in the header, 0 moved, 0 turned, 0 changed, 0 removed, 0 added; " +
                            std::to_string(Blocks) + " blocks unchanged\n");
    std::filesystem::remove(Expanded);
  }
}

TEST_F(Tool, Diff_Of_A_Real_Map_After_A_Block_Move_Is_That_One_Line)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::vector<std::string> Maps = Real_Map_Paths();
  const std::string Map = Real_Map_Path("A01-Race");
  const std::string Copy = Copy_Of(Map, "Moved.Challenge.Gbx");
  TGbx_Loaded_File Loaded = Gbx_Load_File_Any_Body(Map, Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Loaded.Image, Key);
  // The last block stands where no other block does in this map.
  const std::uint32_t Block = List.Block_Count() - 1;
  const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Loaded.Image, List, Block, Key);
  const std::string Name = TMF_Shown_Name(List, TMF_Read_Block_Name(Loaded.Image, List, Block, Key));
  // Byte 1 of a block is its x, so the block is moved by one along x and its other bytes stay.
  const int X = Bytes[1] + 1;
  ASSERT_EQ(Run_Tool({QStringLiteral("set-block"), Q(Copy), QString::number(Block), QStringLiteral("--x"),
                      QString::number(X)})
              .Exit_Code,
            0);
  const TRun Result = Run_Tool({QStringLiteral("diff"), Q(Map), Q(Copy)});
  EXPECT_EQ(Result.Exit_Code, 1) << Result.Err;
  // The z and y that both places share, with the closing bracket: the old and the new place differ
  // in the x before it.
  const std::string Place = ", " + std::to_string(Bytes[2]) + ", " + std::to_string(Bytes[3]) + ")";
  // Three things are checked at once: the move, the singular in "1 difference", and that each of
  // the other blocks counts as unchanged.
  EXPECT_EQ(Result.Out, "moved " + Name + " (" + std::to_string(Bytes[1]) + Place + " -> (" + std::to_string(X) +
                          Place + "\n1 difference: 0 in the header, 1 moved, 0 turned, 0 changed, 0 removed, 0 added; " +
                          std::to_string(List.Block_Count() - 1) + " blocks unchanged\n");
}

TEST_F(Tool, Diff_Json_Holds_The_Same_As_Objects)
{
  const std::string Old = Saved_By_The_Editor(Road_Map(), Path("Old.Challenge.Gbx"));
  const std::string New = Saved_By_The_Editor(Road_Map(), Path("New.Challenge.Gbx"));
  // Two saves of the same fixture under different names: the names of the files are no difference.
  const TRun Same = Run_Tool({QStringLiteral("diff"), QStringLiteral("--json"), Q(Old), Q(New)});
  EXPECT_EQ(Same.Exit_Code, 0) << Same.Err;
  const QJsonObject Same_Object = QJsonDocument::fromJson(QByteArray::fromStdString(Same.Out)).object();
  EXPECT_TRUE(Same_Object.value(QStringLiteral("differences")).toArray().isEmpty()) << Same.Out;
  EXPECT_EQ(Same_Object.value(QStringLiteral("unchanged_blocks")).toInt(), 4);

  ASSERT_EQ(Run_Tool({QStringLiteral("set-block"), Q(New), QStringLiteral("3"), QStringLiteral("--x"),
                      QStringLiteral("14")})
              .Exit_Code,
            0);
  // The option stands after the files here and before them above; both have to work.
  const TRun Result = Run_Tool({QStringLiteral("diff"), Q(Old), Q(New), QStringLiteral("--json")});
  EXPECT_EQ(Result.Exit_Code, 1) << Result.Err;
  QJsonParseError Error;
  const QJsonObject Object = QJsonDocument::fromJson(QByteArray::fromStdString(Result.Out), &Error).object();
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Result.Out;
  EXPECT_EQ(Object.value(QStringLiteral("format")).toInt(), 1);
  EXPECT_EQ(Object.value(QStringLiteral("old")).toString(), Q(Old));
  EXPECT_EQ(Object.value(QStringLiteral("new")).toString(), Q(New));
  const QJsonArray Differences = Object.value(QStringLiteral("differences")).toArray();
  ASSERT_EQ(Differences.size(), 1);
  const QJsonObject Moved = Differences[0].toObject();
  EXPECT_EQ(Moved.value(QStringLiteral("kind")).toString(), QStringLiteral("moved"));
  EXPECT_EQ(Moved.value(QStringLiteral("name")).toString(), QStringLiteral("Finish"));
  const QJsonObject Was = Moved.value(QStringLiteral("old")).toObject();
  const QJsonObject Is = Moved.value(QStringLiteral("new")).toObject();
  // Block 3 is the Finish block {3, 13, 4, 23}. The old and the new side each give the full place,
  // so the values that did not change can be read there too.
  EXPECT_EQ(Was.value(QStringLiteral("block")).toInt(), 3);
  EXPECT_EQ(Was.value(QStringLiteral("x")).toInt(), 13);
  EXPECT_EQ(Is.value(QStringLiteral("x")).toInt(), 14);
  EXPECT_EQ(Is.value(QStringLiteral("y")).toInt(), 23);
  EXPECT_EQ(Is.value(QStringLiteral("direction")).toInt(), 3);
  EXPECT_EQ(Object.value(QStringLiteral("counts")).toObject().value(QStringLiteral("moved")).toInt(), 1);
  // Four blocks less the one that moved.
  EXPECT_EQ(Object.value(QStringLiteral("unchanged_blocks")).toInt(), 3);
}

TEST_F(Tool, Diff_Tells_The_Headers_Differences)
{
  THeader_Fixture_Xml Old_Xml;
  THeader_Fixture_Xml New_Xml = Old_Xml;
  // The quotes are escaped in the header's XML and have to come back as plain quotes, which the
  // text shows as they are and JSON escapes in its own way.
  New_Xml.Name = "New \"Name\"";
  New_Xml.Gold = "36000";
  TChallenge_Fixture Old_Map = Road_Map();
  // Both maps have the same four blocks and differ in their user data alone, so the counts of the
  // block list must stay at 0.
  Old_Map.User_Data(THeader_Fixture::Game_Like(Old_Xml).User_Data());
  TChallenge_Fixture New_Map = Road_Map();
  New_Map.User_Data(THeader_Fixture::Game_Like(New_Xml).User_Data());
  const std::string Old = Saved_By_The_Editor(Old_Map, Path("Old.Challenge.Gbx"));
  const std::string New = Saved_By_The_Editor(New_Map, Path("New.Challenge.Gbx"));
  const TRun Result = Run_Tool({QStringLiteral("diff"), Q(Old), Q(New)});
  EXPECT_EQ(Result.Exit_Code, 1) << Result.Err;
  // Text shows times as minutes, seconds and hundredths: 25870 is 0:25.87 and 36000 is 0:36.00.
  // The JSON below gives the same two as numbers of milliseconds.
  EXPECT_EQ(Result.Out, "name \"$o$f00Fixture $fffMap\" -> \"New \"Name\"\"\ngold 0:25.87 -> 0:36.00\n"
                        "2 differences: 2 in the header, 0 moved, 0 turned, 0 changed, 0 removed, 0 added; 4 blocks "
                        "unchanged\n");
  const TRun Json = Run_Tool({QStringLiteral("diff"), QStringLiteral("--json"), Q(Old), Q(New)});
  const QJsonArray Differences =
    QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out)).object().value(QStringLiteral("differences")).toArray();
  ASSERT_EQ(Differences.size(), 2) << Json.Out;
  EXPECT_EQ(Differences[0].toObject().value(QStringLiteral("new")).toString(), QStringLiteral("New \"Name\""));
  EXPECT_EQ(Differences[1].toObject().value(QStringLiteral("field")).toString(), QStringLiteral("gold"));
  EXPECT_EQ(Differences[1].toObject().value(QStringLiteral("old")).toInt(), 25870);
  EXPECT_EQ(Differences[1].toObject().value(QStringLiteral("new")).toInt(), 36000);
}

TEST_F(Tool, Diff_Exits_2_On_A_Usage_Error_Or_A_File_That_Does_Not_Load)
{
  const std::string Map = Saved_By_The_Editor(Road_Map(), Path("Road.Challenge.Gbx"));
  Write_File_Bytes(Path("Text.Challenge.Gbx"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'a', 'p'});
  TChallenge_Fixture Cut_Short = Road_Map();
  // Declares 9 blocks where 4 follow and leaves the closing chunk out, so reading the list comes
  // to the end of the body while it still expects blocks.
  Cut_Short.Block_Count(9).End_Chunk(false);
  const std::string Short = Saved_By_The_Editor(Cut_Short, Path("Short.Challenge.Gbx"));
  class TCase
  {
  public:
    QStringList Arguments;
    std::string Error;
  };
  // The first two are wrong counts of files. The others cannot be loaded: a file that is missing,
  // text in place of a map, and a block list cut short. They stand as the old map in one case and
  // as the new one in two.
  const TCase Cases[] = {
    {{QStringLiteral("diff"), Q(Map)}, "korvane-gbx diff: give OLD and NEW"},
    {{QStringLiteral("diff"), Q(Map), Q(Map), Q(Map)}, "korvane-gbx diff: give OLD and NEW"},
    {{QStringLiteral("diff"), Q(Path("Missing.Challenge.Gbx")), Q(Map)}, "Missing.Challenge.Gbx: Error (1001)"},
    {{QStringLiteral("diff"), Q(Map), Q(Path("Text.Challenge.Gbx"))}, "Text.Challenge.Gbx: Error ("},
    {{QStringLiteral("diff"), Q(Map), Q(Short)}, "the block list runs past the end of the body after 4 blocks"},
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.Arguments.join(QLatin1Char(' ')).toStdString());
    const TRun Result = Run_Tool(Case.Arguments);
    // A failed load gives 2 and not 1, so that a script can tell it from maps that differ.
    EXPECT_EQ(Result.Exit_Code, 2);
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Lines_Of(Result.Err).size(), 1u) << Result.Err;
    EXPECT_NE(Result.Err.find(Case.Error), std::string::npos) << Result.Err;
  }
}
}

namespace
{
// The entry that info --json gives for File. If the run or the parsing fails, files is empty and
// so is the object returned; its fields then read as 0 or as empty texts, and the checks of the
// caller fail without a crash.
QJsonObject Info_Json(const std::string& File)
{
  const TRun Json = Run_Tool({QStringLiteral("info"), QStringLiteral("--json"), Q(File)});
  const QJsonArray Files = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out))[QStringLiteral("files")].toArray();
  return Files.isEmpty() ? QJsonObject() : Files[0].toObject();
}

// A time in milliseconds by the name it has in the JSON, such as "gold". A missing one reads as 0,
// which no test here expects.
int Json_Time(const QJsonObject& Info, const char* Medal)
{
  return Info[QStringLiteral("times")].toObject()[QString::fromLatin1(Medal)].toInt();
}

// set-info on a map as the game saved it: the name, the proposed medals and a new UID in one run,
// after a backup of the original; info shows the result.
TEST_F(Tool, Set_Info_Renames_Sets_The_Proposed_Medals_And_Gives_A_New_Uid)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::string Map = Real_Map_Path("A01-Race");
  const std::string File = Copy_Of(Map, "A01.Challenge.Gbx");
  // The name holds an ampersand and an apostrophe, characters with a meaning in XML, so it has to
  // come back unharmed from the description it is stored in.
  const TRun Result =
    Run_Tool({QStringLiteral("set-info"), Q(File), QStringLiteral("--name"), QStringLiteral("$o$f00Tom & Jerry's"),
              QStringLiteral("--medals-from-author"), QStringLiteral("--new-uid")});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  EXPECT_EQ(Lines_Of(Result.Out).size(), 1u) << Result.Out;
  const std::string Done = ": name \"$o$f00Tom & Jerry's\", gold 0:27.00, silver 0:30.00, bronze 0:37.00, new UID ";
  // The line is compared up to the UID, which is new in each run. What stands after it is checked
  // below against the UID that info reads from the file.
  EXPECT_EQ(Result.Out.rfind(File + Done, 0), 0u)
    << Result.Out;
  EXPECT_EQ(Read_File_Bytes(File + ".bak1"), Read_File_Bytes(Map));

  const QJsonObject Info = Info_Json(File);
  EXPECT_EQ(Info[QStringLiteral("name_formatted")].toString(), QStringLiteral("$o$f00Tom & Jerry's"));
  EXPECT_EQ(Info[QStringLiteral("author")].toString(), QStringLiteral("Nadeo"));
  const QString Uid = Info[QStringLiteral("uid")].toString();
  // As long as the UID it replaces, and, as the next check shows, not the same.
  EXPECT_EQ(Uid.size(), 27);
  EXPECT_NE(Uid, QStringLiteral("BeySZdnfuSh4nHY5xztiXLmlrXe"));
  EXPECT_NE(Result.Out.find(Uid.toStdString()), std::string::npos);
  EXPECT_EQ(Json_Time(Info, "author"), 24540);
  EXPECT_EQ(Json_Time(Info, "gold"), 27000);
  EXPECT_EQ(Json_Time(Info, "silver"), 30000);
  EXPECT_EQ(Json_Time(Info, "bronze"), 37000);
  // The header changes in length with the name; the block list after it must still be found and
  // complete.
  EXPECT_EQ(Info[QStringLiteral("blocks")].toInt(), 397);
  EXPECT_TRUE(Info[QStringLiteral("header_problems")].toArray().isEmpty());
}

// A medal not given keeps its time; times are read as milliseconds or as m:ss.cc.
TEST_F(Tool, Set_Info_Keeps_The_Medals_Not_Given)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::string File = Copy_Of(Real_Map_Path("A01-Race"), "A01.Challenge.Gbx");
  // One time is given as m:ss with a fraction and one in milliseconds. A single digit after the
  // point is tenths, so 0:31.5 is 31500.
  const TRun Result = Run_Tool({QStringLiteral("set-info"), Q(File), QStringLiteral("--silver"),
                                QStringLiteral("0:31.5"), QStringLiteral("--bronze"), QStringLiteral("40000")});
  ASSERT_EQ(Result.Exit_Code, 0) << Result.Err;
  const QJsonObject Info = Info_Json(File);
  // Gold was not on the command line and keeps the map's own 25870.
  EXPECT_EQ(Json_Time(Info, "gold"), 25870);
  EXPECT_EQ(Json_Time(Info, "silver"), 31500);
  EXPECT_EQ(Json_Time(Info, "bronze"), 40000);
  // Without --new-uid the map keeps its UID, also when its times change.
  EXPECT_EQ(Info[QStringLiteral("uid")].toString(), QStringLiteral("BeySZdnfuSh4nHY5xztiXLmlrXe"));
}

// A refused change writes nothing, makes no backup and says why in one line.
TEST_F(Tool, Set_Info_Refuses_Medals_Out_Of_Order_And_A_Name_Too_Long)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::string File = Copy_Of(Real_Map_Path("A01-Race"), "A01.Challenge.Gbx");
  const Bytes Before = Read_File_Bytes(File);
  // The times miss their order by one hundredth: gold 24530 under the author's 24540, and bronze
  // 29180 under silver 29190, which the map already holds. The names are one byte over the limit
  // of 255 and one with a tab in it.
  const std::vector<std::pair<QStringList, std::string>> Cases{
    {{QStringLiteral("--gold"), QStringLiteral("0:24.53")}, "medals out of order: author 0:24.54 <= gold 0:24.53"},
    {{QStringLiteral("--bronze"), QStringLiteral("0:29.18")}, "<= silver 0:29.19 <= bronze 0:29.18 must hold"},
    {{QStringLiteral("--name"), QString(256, QLatin1Char('N'))}, "is 256 bytes long, over the 255"},
    {{QStringLiteral("--name"), QStringLiteral("Tab\there")}, "holds a control character"}};
  for (const auto& [Options, Reason] : Cases)
  {
    // The options are joined behind the command and the file, so the table holds only what
    // differs.
    const TRun Result = Run_Tool(QStringList{QStringLiteral("set-info"), Q(File)} + Options);
    EXPECT_EQ(Result.Exit_Code, 1) << Reason;
    EXPECT_TRUE(Is_One_Line_Naming(Result.Err, File)) << Result.Err;
    EXPECT_NE(Result.Err.find(Reason), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Out, "");
  }
  EXPECT_EQ(Read_File_Bytes(File), Before);
  // Four refusals on the same file and no backup among them.
  EXPECT_EQ(Files_In_Folder(), std::vector<std::string>{"A01.Challenge.Gbx"});

  // A map never driven has no author time to propose medals from.
  const std::string Unvalidated = Copy_Of(Real_Map_Path("Template"), "Template.Challenge.Gbx");
  // The proposal starts from the author's time, so without one the command has nothing to work out
  // and must refuse.
  const TRun Result = Run_Tool({QStringLiteral("set-info"), Q(Unvalidated), QStringLiteral("--medals-from-author")});
  EXPECT_EQ(Result.Exit_Code, 1);
  EXPECT_TRUE(Is_One_Line_Naming(Result.Err, Unvalidated)) << Result.Err;
  EXPECT_NE(Result.Err.find("no author time"), std::string::npos) << Result.Err;
}

// A C1 control character in a name (C2 9B is CSI to a terminal reading UTF-8) is escaped in every text
// the tool writes, as the other control bytes are: \xC2\x9B in the block list, info and set-block's
// messages, \u00C2\u009B in JSON of the file's bytes. The rest of UTF-8 stays as it is.
TEST_F(Tool, C1_Control_Characters_Of_Names_Are_Escaped_In_Every_Output)
{
  // Written as two literals because a hexadecimal escape takes in all the hexadecimal digits after
  // it; in one piece the 2 would become part of the second byte.
  const std::string Csi = "\xC2\x9B" "2J";
  TChallenge_Fixture Fixture;
  Fixture.Environment("Stad\xC2\x85ium").Add_Block("Road" + Csi, {0, 1, 2, 3}).Add_Block("Caf\xC3\xA9", {1, 2, 3, 4});
  Fixture.Add_Block("Road" + Csi, {2, 3, 4, 5});
  const std::string File = Saved_By_The_Editor(Fixture, Path("C1.Challenge.Gbx"));
  // Finds the byte C2 followed by 80 to 9F, the UTF-8 form of the characters U+0080 to U+009F. The
  // é of Café is C3 A9 and does not count. The condition Place + 1 < size keeps the look at the
  // next byte inside the text, also when that is empty.
  const auto Raw_C1 = [](const std::string& Text) {
    for (std::size_t Place = 0; Place + 1 < Text.size(); ++Place)
      if (Text[Place] == '\xC2' && static_cast<unsigned char>(Text[Place + 1]) >= 0x80 &&
          static_cast<unsigned char>(Text[Place + 1]) <= 0x9F)
        return true;
    return false;
  };

  const TRun Blocks = Run_Tool({QStringLiteral("blocks"), Q(File)});
  ASSERT_EQ(Blocks.Exit_Code, 0) << Blocks.Err;
  // The two bytes of the control character are escaped one by one and the 2J after them stays as
  // it is. The next check shows that an é is printed unescaped.
  EXPECT_NE(Blocks.Out.find(" : Road\\xC2\\x9B2J\n"), std::string::npos) << Blocks.Out;
  EXPECT_NE(Blocks.Out.find(" : Caf\xC3\xA9\n"), std::string::npos) << Blocks.Out;
  EXPECT_FALSE(Raw_C1(Blocks.Out)) << Blocks.Out;

  const TRun Blocks_Json = Run_Tool({QStringLiteral("blocks"), Q(File), QStringLiteral("--json")});
  ASSERT_EQ(Blocks_Json.Exit_Code, 0) << Blocks_Json.Err;
  // JSON has an escape for each of the two bytes, not one for the character they form together.
  EXPECT_NE(Blocks_Json.Out.find("\"Road\\u00C2\\u009B2J\""), std::string::npos) << Blocks_Json.Out;
  EXPECT_FALSE(Raw_C1(Blocks_Json.Out));

  const TRun Info = Run_Tool({QStringLiteral("info"), Q(File)});
  ASSERT_EQ(Info.Exit_Code, 0) << Info.Err;
  EXPECT_NE(Info.Out.find("Environment: Stad\\xC2\\x85ium\n"), std::string::npos) << Info.Out;
  EXPECT_FALSE(Raw_C1(Info.Out)) << Info.Out;
  const TRun Info_Json = Run_Tool({QStringLiteral("info"), QStringLiteral("--json"), Q(File)});
  ASSERT_EQ(Info_Json.Exit_Code, 0) << Info_Json.Err;
  EXPECT_NE(Info_Json.Out.find("\"Stad\\u00C2\\u0085ium\""), std::string::npos) << Info_Json.Out;
  EXPECT_FALSE(Raw_C1(Info_Json.Out));

  // Names given on the command line are Latin-1 characters, one byte each: these are the bytes C2 9B.
  const QString Given_Csi = QString::fromLatin1("No\xC2\x9Bsuch");
  // Block 2 refers to its name, so a name that the map does not hold is refused. The error repeats
  // the name given, which is why it has to be escaped there too.
  const TRun Refused = Run_Tool({QStringLiteral("set-block"), Q(File), QStringLiteral("2"), QStringLiteral("--name"),
                                 Given_Csi, QStringLiteral("--x"), QStringLiteral("7")});
  EXPECT_EQ(Refused.Exit_Code, 1);
  EXPECT_NE(Refused.Err.find("reads \"No\\xC2\\x9Bsuch\""), std::string::npos) << Refused.Err;
  EXPECT_FALSE(Raw_C1(Refused.Err)) << Refused.Err;
  const TRun Renamed = Run_Tool({QStringLiteral("set-block"), Q(File), QStringLiteral("0"), QStringLiteral("--name"),
                                 QString::fromLatin1("Turn\xC2\x90"), QStringLiteral("--x"), QStringLiteral("7")});
  ASSERT_EQ(Renamed.Exit_Code, 0) << Renamed.Err;
  // Both the old and the new name are printed, and each holds a control character of its own.
  EXPECT_NE(Renamed.Out.find("renamed \"Road\\xC2\\x9B2J\" to \"Turn\\xC2\\x90\""), std::string::npos) << Renamed.Out;
  EXPECT_FALSE(Raw_C1(Renamed.Out)) << Renamed.Out;
}
}

namespace
{
// expand -o onto something that is not a regular file refuses in words that name what it found,
// whether the map needs expanding or is copied as it is, and leaves it as it was.
TEST_F(Tool, Expand_Onto_What_Is_Not_A_Regular_File_Says_What_It_Found)
{
  const std::string Plain = Saved_By_The_Editor(Road_Map(), Path("Plain.Challenge.Gbx"));
  const std::string Packed = Path("Packed.Challenge.Gbx");
  // A compressed body that is not in the editor's form, so expand has to unpack it, while Plain is
  // copied as it is. The two go different ways to the output and must refuse alike.
  Write_File_Bytes(Packed, Lzo_Compress_Body_File(Counting_Bytes(3000), true));
  const std::string Fifo = Path("Pipe.Challenge.Gbx");
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0644), 0);
  const std::string Device_Link = Path("Null.Challenge.Gbx");
  // Following the link leads to a character device. The message has to name the link, what it
  // points to and what kind of thing that is.
  std::filesystem::create_symlink("/dev/null", Device_Link);
  const std::vector<std::pair<std::string, std::string>> Targets = {
    {Fifo, "\"" + Fifo + "\": it is not a regular file (a FIFO)"},
    {Device_Link, "\"" + Device_Link + "\" (a link to \"/dev/null\"): it is not a regular file (a character device)"},
  };
  // Two sources on two targets give four runs, none of which may change a target that the next one
  // uses.
  for (const std::string& Source : {Plain, Packed})
    for (const auto& [Target, Found] : Targets)
    {
      SCOPED_TRACE(Source + " -o " + Target);
      const TRun Result = Run_Tool({QStringLiteral("expand"), Q(Source), QStringLiteral("-o"), Q(Target)});
      EXPECT_EQ(Result.Exit_Code, 1);
      EXPECT_EQ(Result.Err, Target + ": cannot be written: Cannot replace " + Found + "\n");
      EXPECT_EQ(Result.Out, "");
    }
  // No backup and no temporary file beside the four entries made above.
  EXPECT_EQ(Files_In_Folder(), (std::vector<std::string>{"Null.Challenge.Gbx", "Packed.Challenge.Gbx",
                                                         "Pipe.Challenge.Gbx", "Plain.Challenge.Gbx"}));
  struct stat Status {};
  ASSERT_EQ(::stat(Fifo.c_str(), &Status), 0);
  EXPECT_TRUE(S_ISFIFO(Status.st_mode));
}

// --- check ----------------------------------------------------------------------------------------

TChallenge_Fixture Checked_Map()
{
  // A map that check finds nothing wrong with, as the next test shows. Block 1 is its checkpoint,
  // at x 4, z 2, y 5. Tests plant one problem after another on top of it.
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
      .Add_Block("StadiumRoadMainStartLine", {0, 3, 1, 3})
      .Add_Block("StadiumRoadMainCheckpointUp", {1, 4, 2, 5})
      .Add_Block("StadiumRoadMain", {0, 5, 1, 6})
      .Add_Block("StadiumRoadMainFinishLine", {2, 6, 1, 7});
  return Fixture;
}

// Every real map is clean but for the three never driven through; a clean fixture prints nothing.
TEST_F(Tool, Check_Finds_Nothing_In_The_Real_Maps_But_Missing_Author_Times)
{
  // Runs without the real maps too: the list of them is then empty and the clean fixture is left
  // as the one argument.
  QStringList Arguments{QStringLiteral("check")};
  std::vector<std::string> Maps = Real_Map_Paths();
  for (const std::string& Map : Maps)
    Arguments << Q(Map);
  Arguments << Q(Saved_By_The_Editor(Checked_Map(), Path("Clean.Challenge.Gbx")));
  const TRun Result = Run_Tool(Arguments);
  EXPECT_EQ(Result.Err, "");
  // With no output the loop has nothing to look at, and the exit code is checked for 0 below.
  for (const std::string& Line : Lines_Of(Result.Out))
    EXPECT_NE(Line.find(": no-author-time: the map holds no author time: it was never driven through"),
              std::string::npos)
        << Line;
  // Exit code 1 means that problems were printed, and 0 that there were none, so the expected code
  // follows from the output.
  EXPECT_EQ(Result.Exit_Code, Result.Out.empty() ? 0 : 1);
  EXPECT_LE(Lines_Of(Result.Out).size(), 3u);

  // The clean map again by itself, since the maps checked with it above may print lines of their
  // own.
  const TRun Clean = Run_Tool({QStringLiteral("check"), Q(Path("Clean.Challenge.Gbx"))});
  EXPECT_EQ(Clean.Exit_Code, 0) << Clean.Err;
  EXPECT_EQ(Clean.Out, "");
}

// Each planted problem is one line with its code; --json gives the same; a file that does not load fails alone.
TEST_F(Tool, Check_Reports_Each_Problem_With_Its_Code)
{
  // The list gets one entry at 9, 9, 9, where the map has no block; the message compares it with
  // the place of the real checkpoint.
  const std::string Stale = Saved_By_The_Editor(Checked_Map().Checkpoint_List({{9, 9, 9}}), Path("Stale.Challenge.Gbx"));
  // In the times given the third is gold and the fourth the author's, so gold at 20000 is faster
  // than the author at 25000. The CRC is set to 7, a second problem in the same map.
  const std::string Slow = Saved_By_The_Editor(Checked_Map().Medal_Times({40000, 30000, 20000, 25000}).Password_Crc(7),
                                               Path("Slow.Challenge.Gbx"));
  const std::string Missing = Path("Missing.Challenge.Gbx");
  const TRun Result = Run_Tool({QStringLiteral("check"), Q(Stale), Q(Slow), Q(Missing)});
  // The missing file goes to standard error, and the problems found in the other two are still
  // printed.
  EXPECT_EQ(Result.Exit_Code, 1);
  EXPECT_TRUE(Is_One_Line_Naming(Result.Err, "Missing.Challenge.Gbx")) << Result.Err;
  const std::vector<std::string> Lines = Lines_Of(Result.Out);
  ASSERT_EQ(Lines.size(), 3u) << Result.Out;
  EXPECT_EQ(Lines[0], Stale + ": checkpoint-list: entry 0 of the checkpoint list is X 9, Z 9, Y 9 where the blocks "
                              "give block 1 (StadiumRoadMainCheckpointUp) at X 4, Z 2, Y 5");
  EXPECT_EQ(Lines[1], Slow + ": medal-order: the gold time 0:20.00 is faster than the author time 0:25.00");
  // Compared up to "where", since the rest of the line holds the CRC worked out for the map.
  const std::string Crc_Line = Slow + ": crc: the CRC of chunk 0x03043029 is 0x00000007 where";
  EXPECT_EQ(Lines[2].substr(0, Crc_Line.size()), Crc_Line);

  const TRun Json = Run_Tool({QStringLiteral("check"), QStringLiteral("--json"), Q(Stale), Q(Slow)});
  EXPECT_EQ(Json.Exit_Code, 1);
  QJsonParseError Error;
  const QJsonObject Document = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out), &Error).object();
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Json.Out;
  EXPECT_EQ(Document[QStringLiteral("format")].toInt(), 1);
  const QJsonArray Files = Document[QStringLiteral("files")].toArray();
  ASSERT_EQ(Files.size(), 2);
  EXPECT_EQ(Files[0].toObject()[QStringLiteral("file")].toString(), Q(Stale));
  const QJsonArray Slow_Problems = Files[1].toObject()[QStringLiteral("problems")].toArray();
  ASSERT_EQ(Slow_Problems.size(), 2);
  EXPECT_EQ(Slow_Problems[0].toObject()[QStringLiteral("code")].toString(), QStringLiteral("medal-order"));
  // Tells a script what --fix would take care of: the CRC can be worked out anew, but which of the
  // medal times is wrong cannot.
  EXPECT_FALSE(Slow_Problems[0].toObject()[QStringLiteral("mendable")].toBool());
  EXPECT_EQ(Slow_Problems[1].toObject()[QStringLiteral("code")].toString(), QStringLiteral("crc"));
  EXPECT_TRUE(Slow_Problems[1].toObject()[QStringLiteral("mendable")].toBool());
}

// --fix mends the list and the CRC after a backup, says so, and leaves the medal order to the builder.
TEST_F(Tool, Check_Fix_Mends_The_List_And_The_Crc_After_A_Backup)
{
  const TChallenge_Fixture Broken =
      Checked_Map().Checkpoint_List({}).Password_Crc(7).Medal_Times({40000, 30000, 20000, 25000});
  const std::string File = Saved_By_The_Editor(Broken, Path("Broken.Challenge.Gbx"));
  const Bytes Before = Read_File_Bytes(File);
  const TRun Result = Run_Tool({QStringLiteral("check"), QStringLiteral("--fix"), Q(File)});
  // The code stays 1 although two problems were mended, because the order of the medals is still
  // wrong.
  EXPECT_EQ(Result.Exit_Code, 1) << Result.Err;
  const std::vector<std::string> Lines = Lines_Of(Result.Out);
  ASSERT_EQ(Lines.size(), 4u) << Result.Out;
  // The length 18 is that of ": checkpoint-list:", and the 6 used for the next line that of ":
  // crc:".
  EXPECT_EQ(Lines[0].substr(0, File.size() + 18), File + ": checkpoint-list:");
  // The last 9 characters are " (mended)", the space included.
  EXPECT_EQ(Lines[0].substr(Lines[0].size() - 9), " (mended)");
  EXPECT_EQ(Lines[1].substr(0, File.size() + 6), File + ": crc:");
  EXPECT_EQ(Lines[1].substr(Lines[1].size() - 9), " (mended)");
  // The line about the save comes after the problems that were mended and before the one that was
  // left.
  EXPECT_EQ(Lines[2], File + ": saved, backup " + File + ".bak1");
  EXPECT_EQ(Lines[3], File + ": medal-order: the gold time 0:20.00 is faster than the author time 0:25.00");
  EXPECT_EQ(Read_File_Bytes(File + ".bak1"), Before);
  // The expected map has the medal times alone changed, so its list and CRC are those the fixture
  // gives a correct map. Equal files show that mending restored both and touched nothing else.
  const TChallenge_Fixture Mended = Checked_Map().Medal_Times({40000, 30000, 20000, 25000});
  EXPECT_EQ(Read_File_Bytes(File), Read_File_Bytes(Saved_By_The_Editor(Mended, Path("Mended.Challenge.Gbx"))));

  // Nothing mendable is left: a second --fix writes nothing.
  const TRun Again = Run_Tool({QStringLiteral("check"), QStringLiteral("--fix"), Q(File)});
  // The medal order is reported again and is the single line, with no word of a save.
  EXPECT_EQ(Lines_Of(Again.Out).size(), 1u) << Again.Out;
  EXPECT_FALSE(std::filesystem::exists(File + ".bak2"));
}

// After rotate and set-block on real maps with checkpoints, check finds no checkpoint-list problem.
TEST_F(Tool, Rotate_And_Set_Block_Keep_The_Checkpoint_List)
{
  SKIP_WITHOUT_REAL_MAPS();
  int Maps_With_Checkpoints = 0;
  for (const std::string& Map : Real_Map_Paths())
  {
    SCOPED_TRACE(Map);
    const std::string Copy = Copy_Of(Map, "Edited.Challenge.Gbx");
    // The original is unpacked here to learn which blocks are checkpoints; the tool works on Copy.
    const TFlexible_Byte_Array Original = Stored_Image(Rewrite_As_Literal_Run(Read_File_Bytes(Map)), Key);
    TFlexible_Byte_Array Image;
    ASSERT_EQ(Gbx_Unpack(Original, Image, Key), 0u);
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
    // A map without checkpoints has no list to keep and is not counted.
    if (List.Checkpoint_Blocks.empty())
      continue;
    ++Maps_With_Checkpoints;
    const TRun Turned = Run_Tool({QStringLiteral("rotate"), Q(Copy), QStringLiteral("--zone"), QStringLiteral("44")});
    ASSERT_EQ(Turned.Exit_Code, 0) << Turned.Err;
    EXPECT_NE(Turned.Out.find(", checkpoint list updated"), std::string::npos) << Turned.Out;
    // The last checkpoint block is the one moved. Its entry in the list holds its place, so the
    // list has to follow the change of z.
    const QString Block = QString::number(List.Checkpoint_Blocks.back());
    const TRun Moved = Run_Tool({QStringLiteral("set-block"), Q(Copy), Block, QStringLiteral("--z"), QStringLiteral("3")});
    ASSERT_EQ(Moved.Exit_Code, 0) << Moved.Err;
    const TRun Checked = Run_Tool({QStringLiteral("check"), Q(Copy)});
    // Looks for this one code, since a real map may have other problems, such as a missing author
    // time, that do not matter here.
    EXPECT_EQ(Checked.Out.find("checkpoint-list"), std::string::npos) << Checked.Out;
    // Rotate and set-block each left a backup; the next map is copied to the same name.
    for (int Number = 1; Number <= 2; ++Number)
      std::filesystem::remove(Copy + ".bak" + std::to_string(Number));
    // Three maps with checkpoints are enough, and the check after the loop makes sure that there
    // were as many.
    if (Maps_With_Checkpoints == 3)
      break;
  }
  EXPECT_EQ(Maps_With_Checkpoints, 3);
}
}

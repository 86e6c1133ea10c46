/*
 * Takes map files through loading and saving and checks the code returned, the image in memory and
 * the bytes left on disk. Refusals come back as codes, with the image emptied by a load, while a
 * system failure is thrown as EIn_Out_Error. Images are scrambled under a key byte, so calls that
 * make, save or compare one must be given the same key. A save that runs out of room is staged in
 * a child process with a file size limit, and the last test sends real maps through both
 * directions.
 */
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"

#include "Gbx_File_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct TLoad_Case
{
  std::string Name;
  Bytes File;
  std::uint32_t Expected_Code;
};

void PrintTo(const TLoad_Case& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class Gbx_Load_Codes : public Gbx_File, public ::testing::WithParamInterface<TLoad_Case>
{
};

TEST_P(Gbx_Load_Codes, A_Refused_File_Leaves_The_Image_Empty)
{
  Write_File_Bytes(Path("Map.Challenge.Gbx"), GetParam().File);
  // Starts with three bytes in it, so that finding it empty afterwards shows the refused load
  // cleared it.
  TFlexible_Byte_Array Image = Stored_Image({1, 2, 3}, 0x11);
  EXPECT_EQ(Gbx_Load_File(Path("Map.Challenge.Gbx"), Image, 0x11), GetParam().Expected_Code);
  EXPECT_TRUE(Image.Empty());
}

std::vector<TLoad_Case> Load_Cases()
{
  Bytes Not_Bucr = Worked_Example;
  Not_Bucr[7] = 'U';
  // Fifty copies of 16 characters make 800 bytes so repetitive that the compressor uses matches,
  // which the plain load refuses with 2201.
  Bytes Repeating;
  for (int Copy = 0; Copy < 50; ++Copy)
    Repeating = Join({Repeating, Text_Bytes("RoadTechStraight")});
  // In these cases 2001 goes with a header that is short or altered, 2002 with bytes beyond the
  // size the header gives and 2201 with a body that holds matches.
  return {{"Empty", {}, 2001},
          {"Twelve_Bytes", Bytes(Worked_Example.begin(), Worked_Example.begin() + 12), 2001},
          {"Not_Bucr", Not_Bucr, 2001},
          {"Trailing_Byte", Join({Worked_Example, {0x00}}), 2002},
          {"Lzo1x_1_Matches", Lzo_Compress_Body_File(Repeating), 2201},
          {"Lzo1x_999_Matches", Lzo_Compress_Body_File(Repeating, true), 2201}};
}

INSTANTIATE_TEST_SUITE_P(Files, Gbx_Load_Codes, ::testing::ValuesIn(Load_Cases()),
                         [](const auto& Info) { return Info.param.Name; });

// The load that also takes LZO1X bodies gives the same code and, scrambled under any byte, the same
// image as the plain load for a body it unpacks, and as the expansion for one it refuses.
TEST_F(Gbx_File, A_Load_Of_Any_Body_Gives_The_Image_Each_Way_Of_Reading_Gives)
{
  std::vector<TLoad_Case> Cases = Load_Cases();
  Cases.push_back({"Worked_Example", Worked_Example, Gbx_Code::Ok});
  for (const TLoad_Case& Case : Cases)
    for (const std::uint8_t Key : {0x00, 0x5A, 0xFF})
    {
      SCOPED_TRACE(Case.Name + " under " + std::to_string(Key));
      Write_File_Bytes(Path("Map.Challenge.Gbx"), Case.File);
      const TGbx_Loaded_File Loaded = Gbx_Load_File_Any_Body(Path("Map.Challenge.Gbx"), Key);
      TFlexible_Byte_Array Unpacked;
      EXPECT_EQ(Loaded.Code, Gbx_Load_File(Path("Map.Challenge.Gbx"), Unpacked, Key));
      TFlexible_Byte_Array Expanded;
      const bool Expands = Gbx_Lzo_Expand_File(TFlexible_Byte_Array(Case.File), Expanded, Key).Ok;
      // The expansion is used only after the plain load refused the body. The worked example may
      // expand too, yet its flag must stay false because its code is Ok.
      EXPECT_EQ(Loaded.Expanded_From_Lzo, Loaded.Code != Gbx_Code::Ok && Expands);
      EXPECT_EQ(Loaded.Code, Case.Expected_Code);
      // When both ways refuse the file, Unpacked is empty after the failed load and the image must
      // be empty as well.
      EXPECT_TRUE(Loaded.Image == (Loaded.Expanded_From_Lzo ? Expanded : Unpacked));
    }
}

TEST_F(Gbx_File, A_Name_With_No_File_Behind_It_Gives_1001)
{
  TFlexible_Byte_Array Image = Stored_Image({1}, 0);
  EXPECT_EQ(Gbx_Load_File(Path("Missing.Challenge.Gbx"), Image, 0), 1001u);
  EXPECT_TRUE(Image.Empty());
  EXPECT_EQ(Gbx_Load_File(Folder.string(), Image, 0), 1001u);
  EXPECT_EQ(Gbx_Load_File(Path("Missing/Map.Challenge.Gbx"), Image, 0), 1001u);
  EXPECT_TRUE(Names_In_Folder().empty());
}

// Files whose size the system reports wrongly stand for files that changed while being read:
// /proc files report 0 bytes and then give more, /sys attribute files report a page and give less.
TEST_F(Gbx_File, A_File_Not_Read_Whole_Gives_1002)
{
  TFlexible_Byte_Array Image = Stored_Image({1}, 0);
  EXPECT_EQ(Gbx_Load_File("/proc/self/status", Image, 0), 1002u);
  EXPECT_TRUE(Image.Empty());
  const std::string Shrinking = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat Status {};
  if (::stat(Shrinking.c_str(), &Status) != 0 || Status.st_size <= static_cast<off_t>(Read_File_Bytes(Shrinking).size()))
    GTEST_SKIP() << "no attribute file that reports more bytes than it holds";
  EXPECT_EQ(Gbx_Load_File(Shrinking, Image, 0), 1002u);
}

TEST_F(Gbx_File, A_System_Failure_Raises_An_In_Out_Error_Naming_The_File)
{
  const std::string Loop = Path("Loop.Challenge.Gbx");
  // A link to itself can never be resolved, which gives ELOOP without any special rights.
  fs::create_symlink(Loop, Loop);
  TFlexible_Byte_Array Image = Stored_Image({9, 8}, 0);
  try
  {
    (void)Gbx_Load_File(Loop, Image, 0);
    FAIL() << "no exception";
  }
  catch (const EIn_Out_Error& Error)
  {
    EXPECT_EQ(Error.Error_Number(), ELOOP);
    EXPECT_NE(std::string(Error.what()).find(Loop), std::string::npos) << Error.what();
  }
  // An exception leaves the caller's image as it was, unlike a returned error code, after which it
  // is empty.
  EXPECT_EQ(Image, Stored_Image({9, 8}, 0));

  const std::string In_Missing_Folder = Path("Missing/Map.Challenge.Gbx");
  try
  {
    (void)Gbx_Save_File(In_Missing_Folder, Expanded(Worked_Example, 0), 0, 0);
    FAIL() << "no exception";
  }
  catch (const EIn_Out_Error& Error)
  {
    EXPECT_EQ(Error.Error_Number(), ENOENT);
    EXPECT_NE(std::string(Error.what()).find(In_Missing_Folder), std::string::npos) << Error.what();
  }
}

TEST_F(Gbx_File, Loading_And_Saving_The_Worked_Example_Writes_The_Same_Bytes)
{
  Write_File_Bytes(Path("Map.Challenge.Gbx"), Worked_Example);
  TFlexible_Byte_Array Image;
  ASSERT_EQ(Gbx_Load_File(Path("Map.Challenge.Gbx"), Image, 0x6B), 0u);
  // The image in memory has no count byte before the literal run: its compressed size of 13 is the
  // ten body bytes and three of the end marker. The save has to put the count back.
  EXPECT_EQ(Plain_Bytes(Image, 0x6B), Join({Gbx_Header_Bytes(10, 13), Ten, End_Of_Stream}));
  ASSERT_EQ(Gbx_Save_File(Path("Saved.Challenge.Gbx"), Image, 0, 0x6B), 0u);
  EXPECT_EQ(Read_File_Bytes(Path("Saved.Challenge.Gbx")), Worked_Example);
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{"Map.Challenge.Gbx", "Saved.Challenge.Gbx"}));
}

TEST_F(Gbx_File, Two_Runs_Are_Saved_As_One)
{
  const Bytes Nine = Counting_Bytes(9);
  // A count byte holds the run's length less 3, so 0x01 brings four bytes and 0x02 five; with
  // three for the end marker that is 1+4+1+5+3 = 14. Saved as one run it takes 13.
  Write_File_Bytes(Path("Map.Challenge.Gbx"),
                   Join({Gbx_Header_Bytes(9, 14), {0x01}, Bytes(Nine.begin(), Nine.begin() + 4), {0x02},
                         Bytes(Nine.begin() + 4, Nine.end()), End_Of_Stream}));
  TFlexible_Byte_Array Image;
  ASSERT_EQ(Gbx_Load_File(Path("Map.Challenge.Gbx"), Image, 0x01), 0u);
  ASSERT_EQ(Gbx_Save_File(Path("Map.Challenge.Gbx"), Image, 0, 0x01), 0u);
  EXPECT_EQ(Read_File_Bytes(Path("Map.Challenge.Gbx")), Literal_Run_File_Bytes(Nine));
}

TEST_F(Gbx_File, The_Same_Plain_Content_Under_Two_Scramble_Bytes_Is_Saved_Identically)
{
  const Bytes File = Literal_Run_File_Bytes(Counting_Bytes(700), Text_Bytes("chunks"));
  ASSERT_EQ(Gbx_Save_File(Path("A.Challenge.Gbx"), Expanded(File, 0x00), 0, 0x00), 0u);
  ASSERT_EQ(Gbx_Save_File(Path("B.Challenge.Gbx"), Expanded(File, 0xE7), 0, 0xE7), 0u);
  EXPECT_EQ(Read_File_Bytes(Path("A.Challenge.Gbx")), File);
  EXPECT_EQ(Read_File_Bytes(Path("B.Challenge.Gbx")), File);
}

TEST_F(Gbx_File, A_Failed_Pack_Leaves_The_Named_File_And_Writes_The_Bad_File)
{
  const std::string Target = Path("Map.Challenge.Gbx");
  Write_File_Bytes(Target, Worked_Example);
  const std::uint8_t Key = 0x29;

  // The header promises 301 bytes but 300 are there. The compressed size of 303 does agree, being
  // 300 and the end marker, so the uncompressed size is what packing rejects.
  const Bytes Disagreeing = Join({Gbx_Header_Bytes(301, 303), Counting_Bytes(300), End_Of_Stream});
  EXPECT_EQ(Gbx_Save_File(Target, Stored_Image(Disagreeing, Key), 0, Key), 2103u);
  EXPECT_EQ(Read_File_Bytes(Target), Worked_Example);
  // A run of 300 is written as 0, then 0 for 255 more, then 0x1B for 27, on a base of 18:
  // 18+255+27 = 300. The compressed size becomes 3+300+3 = 306.
  EXPECT_EQ(Read_File_Bytes(Target + ".bad"),
            Join({Gbx_Header_Bytes(301, 306), {0x00, 0x00, 0x1B}, Counting_Bytes(300), End_Of_Stream}));

  // Packing mode 7 is refused after 29 header bytes, which end just before the compressed size at
  // offset 29.
  EXPECT_EQ(Gbx_Save_File(Target, Expanded(Worked_Example, Key), 7, Key), 2102u);
  EXPECT_EQ(Read_File_Bytes(Target + ".bad"), Bytes(Worked_Example.begin(), Worked_Example.begin() + 29));

  EXPECT_EQ(Gbx_Save_File(Target, Stored_Image(Text_Bytes("not a map"), Key), 0, Key), 2101u);
  // Nothing was packed, so the ".bad" file of the previous failure is replaced by an empty one.
  EXPECT_TRUE(Read_File_Bytes(Target + ".bad").empty());
  EXPECT_EQ(Read_File_Bytes(Target), Worked_Example);
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{"Map.Challenge.Gbx", "Map.Challenge.Gbx.bad"}));
}

// The save runs in a child whose file size limit is smaller than the packed image, with the
// limit's signal ignored, so the system really writes fewer bytes than asked.
std::uint32_t Save_With_Size_Limit(const std::string& File_Name, const TFlexible_Byte_Array& Image,
                                   std::uint32_t Packing_Mode, rlim_t Limit)
{
  int Pipe[2];
  // Three values stand for failures of the attempt itself: 0xFFFFFFFF when pipe, fork or read
  // fails, 0xFFFFFFFE when the limit cannot be set and 0xFFFFFFFD when the save throws.
  if (::pipe(Pipe) != 0)
    return 0xFFFFFFFF;
  const pid_t Child = ::fork();
  if (Child == 0)
  {
    ::close(Pipe[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit Size_Limit{Limit, Limit};
    std::uint32_t Result = 0xFFFFFFFE;
    if (::setrlimit(RLIMIT_FSIZE, &Size_Limit) == 0)
    {
      try
      {
        Result = Gbx_Save_File(File_Name, Image, Packing_Mode, 0x5C);
      }
      catch (const EIn_Out_Error&)
      {
        Result = 0xFFFFFFFD;
      }
    }
    // The size limit applies to regular files, so the result still gets through the pipe.
    const bool Sent = ::write(Pipe[1], &Result, sizeof Result) == sizeof Result;
    ::_exit(Sent ? 0 : 1);
  }
  ::close(Pipe[1]);
  std::uint32_t Result = 0xFFFFFFFF;
  // The parent has closed its own write end, so a child that dies without answering gives end of
  // file here and not an endless wait.
  if (Child < 0 || ::read(Pipe[0], &Result, sizeof Result) != sizeof Result)
    Result = 0xFFFFFFFF;
  ::close(Pipe[0]);
  int Status = 0;
  if (Child > 0)
    ::waitpid(Child, &Status, 0);
  return Result;
}

TEST_F(Gbx_File, A_Short_Write_Gives_1102_And_Leaves_The_Target_As_It_Was)
{
  const std::string Target = Path("Map.Challenge.Gbx");
  Write_File_Bytes(Target, Worked_Example);
  // The key must be the 0x5C that the helper passes to the save, and 5000 body bytes are well
  // above the limit of 1000.
  const TFlexible_Byte_Array Image = Expanded(Literal_Run_File_Bytes(Counting_Bytes(5000)), 0x5C);

  EXPECT_EQ(Save_With_Size_Limit(Target, Image, 0, 1000), 1102u);
  EXPECT_EQ(Read_File_Bytes(Target), Worked_Example);
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{"Map.Challenge.Gbx"}));

  // Also when packing had failed: the code of the write replaces the packing code.
  const TFlexible_Byte_Array Long_Header = Expanded(Literal_Run_File_Bytes(Counting_Bytes(10), Bytes(2000, 1)), 0x5C);
  // The 2000 bytes of user data make the header alone exceed the limit, so even the ".bad" file
  // cannot be written whole.
  EXPECT_EQ(Save_With_Size_Limit(Target, Long_Header, 3, 1000), 1102u);
  EXPECT_EQ(Read_File_Bytes(Target), Worked_Example);
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{"Map.Challenge.Gbx"}));
}

// The real maps hold real LZO1X compression, which the editor refuses; written again as one
// literal run, each must load to exactly the body liblzo2 reads, and save and load byte for byte.
TEST_F(Gbx_File, Every_Real_Map_Loads_With_Its_Code_And_Round_Trips_As_A_Literal_Run)
{
  SKIP_WITHOUT_REAL_MAPS();
  const std::vector<std::string> Maps = Real_Map_Paths();
  ASSERT_FALSE(Maps.empty());
  const std::uint8_t Key = 0xB4;
  for (const std::string& Map : Maps)
  {
    SCOPED_TRACE(Map);
    const Bytes Original = Read_File_Bytes(Map);
    const Bytes Body = Lzo_Decompress_Body(Original);
    TFlexible_Byte_Array Image;
    const std::uint32_t Code = Gbx_Load_File(Map, Image, Key);
    EXPECT_TRUE(Code == 0 || Code == 2201) << Code;
    EXPECT_EQ(Image.Empty(), Code != 0);

    const Bytes Rewritten = Rewrite_As_Literal_Run(Original);
    Write_File_Bytes(Path("Map.Challenge.Gbx"), Rewritten);
    ASSERT_EQ(Gbx_Load_File(Path("Map.Challenge.Gbx"), Image, Key), 0u);
    const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Image, Key);
    const Bytes Plain = Plain_Bytes(Image, Key);
    // The body lies between the data offset and the three bytes of the end marker, with no count
    // byte to skip.
    EXPECT_EQ(Bytes(Plain.begin() + Info.Data_Offset, Plain.end() - 3), Body);

    ASSERT_EQ(Gbx_Save_File(Path("Saved.Challenge.Gbx"), Image, 0, Key), 0u);
    EXPECT_EQ(Read_File_Bytes(Path("Saved.Challenge.Gbx")), Rewritten);
    // liblzo2 reads the saved file too, so the check does not rest on this loader alone.
    EXPECT_EQ(Lzo_Decompress_Body(Read_File_Bytes(Path("Saved.Challenge.Gbx"))), Body);
    TFlexible_Byte_Array Again;
    ASSERT_EQ(Gbx_Load_File(Path("Saved.Challenge.Gbx"), Again, Key), 0u);
    EXPECT_EQ(Again, Image);
  }
}
}

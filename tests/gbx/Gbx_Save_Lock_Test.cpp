#include "gbx/Gbx_Beside_Files.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Save_Lock.h"

#include "Lzo_Test_Helpers.h"
#include "Temporary_Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// A fresh folder holding a small file to lock.
class Gbx_Save_Lock : public ::testing::Test
{
protected:
  void SetUp() override { Write_File_Bytes(Path("Map.Challenge.Gbx"), {1, 2, 3}); }

  [[nodiscard]] std::string Path(const std::string& Name) const { return Temporary.Path(Name); }
  [[nodiscard]] std::vector<std::string> Names_In_Folder() const { return Temporary.Names(); }

  TTemporary_Folder Temporary;
  const fs::path Folder = Temporary.Root();
};

// A child process that takes the map's lock and holds it until told to let go (a byte on its pipe)
// or killed.
class TLocking_Child
{
public:
  explicit TLocking_Child(const std::string& File_Name)
  {
    int Ready[2];
    int Release[2];
    if (::pipe(Ready) != 0 || ::pipe(Release) != 0)
      return;
    Id = ::fork();
    if (Id == 0)
    {
      {
        const TGbx_Save_Lock Lock = Gbx_Lock_For_Saving(File_Name);
        const char Held = Lock.Held() ? 'y' : 'n';
        (void)!::write(Ready[1], &Held, 1);
        char Byte = 0;
        (void)!::read(Release[0], &Byte, 1);
      }
      ::_exit(0);
    }
    ::close(Ready[1]);
    ::close(Release[0]);
    Release_End = Release[1];
    char Held = 0;
    Holds = ::read(Ready[0], &Held, 1) == 1 && Held == 'y';
    ::close(Ready[0]);
  }
  TLocking_Child(const TLocking_Child&) = delete;
  TLocking_Child& operator=(const TLocking_Child&) = delete;
  ~TLocking_Child() { End(false); }

  // Lets go of the lock as a save ends, or is killed holding it.
  void End(bool Killed)
  {
    if (Id <= 0)
      return;
    if (Killed)
      ::kill(Id, SIGKILL);
    else
      (void)!::write(Release_End, "x", 1);
    ::close(Release_End);
    int Status = 0;
    ::waitpid(Id, &Status, 0);
    Id = -1;
  }

  pid_t Id = -1;
  bool Holds = false;

private:
  int Release_End = -1;
};

TEST_F(Gbx_Save_Lock, Waits_For_Another_Programs_Save_And_Gives_Up_After_A_Bounded_Time)
{
  const std::string Map = Path("Map.Challenge.Gbx");
  for (const bool Killed : {false, true})
  {
    SCOPED_TRACE(Killed ? "killed while saving" : "ended its save");
    TLocking_Child Child(Map);
    ASSERT_TRUE(Child.Holds);
    EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{".Map.Challenge.Gbx.korvane-lock", "Map.Challenge.Gbx"}));
    const auto Start = TClock::now();
    EXPECT_FALSE(Gbx_Lock_For_Saving(Map).Held());
    const auto Waited = TClock::now() - Start;
    EXPECT_GE(Waited, Gbx_Save_Lock_Wait);
    EXPECT_LT(Waited, Gbx_Save_Lock_Wait + std::chrono::seconds(2));

    Child.End(Killed);
    // A killed holder leaves its lock file behind, but not its lock.
    EXPECT_EQ(fs::exists(Path(".Map.Challenge.Gbx.korvane-lock")), Killed);
    const auto Again = TClock::now();
    {
      const TGbx_Save_Lock Lock = Gbx_Lock_For_Saving(Map);
      EXPECT_TRUE(Lock.Held());
      EXPECT_LT(TClock::now() - Again, std::chrono::milliseconds(500));
    }
    EXPECT_EQ(Names_In_Folder(), std::vector<std::string>{"Map.Challenge.Gbx"});
  }
}

// Every name of one file shares its lock: within the process it is shared at once rather than waited
// for, and another process is kept out by it whatever name it uses.
TEST_F(Gbx_Save_Lock, Every_Name_Of_A_File_Shares_One_Lock)
{
  fs::create_symlink(Path("Map.Challenge.Gbx"), Path("Link.Challenge.Gbx"));
  const auto Start = TClock::now();
  {
    const TGbx_Save_Lock First = Gbx_Lock_For_Saving(Path("Map.Challenge.Gbx"));
    const TGbx_Save_Lock Through_Link = Gbx_Lock_For_Saving(Path("Link.Challenge.Gbx"));
    const TGbx_Save_Lock Other_Spelling = Gbx_Lock_For_Saving((Folder / "." / "Map.Challenge.Gbx").string());
    EXPECT_TRUE(First.Held() && Through_Link.Held() && Other_Spelling.Held());
    EXPECT_LT(TClock::now() - Start, std::chrono::milliseconds(500));
    EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{".Map.Challenge.Gbx.korvane-lock", "Link.Challenge.Gbx",
                                                           "Map.Challenge.Gbx"}));
  }
  EXPECT_EQ(Names_In_Folder(), (std::vector<std::string>{"Link.Challenge.Gbx", "Map.Challenge.Gbx"}));

  TLocking_Child Child(Path("Link.Challenge.Gbx"));
  ASSERT_TRUE(Child.Holds);
  EXPECT_FALSE(Gbx_Lock_For_Saving(Path("Map.Challenge.Gbx")).Held());
}

// A link or a FIFO planted under the lock file's name is refused with the system's reason; the link's
// target is not made.
TEST_F(Gbx_Save_Lock, Refuses_A_Lock_File_That_Is_Not_A_Regular_File)
{
  const std::string Lock_Name = Path(".Map.Challenge.Gbx.korvane-lock");
  fs::create_symlink(Path("Elsewhere"), Lock_Name);
  EXPECT_THROW((void)Gbx_Lock_For_Saving(Path("Map.Challenge.Gbx")), EIn_Out_Error);
  EXPECT_FALSE(fs::exists(Path("Elsewhere")));
  fs::remove(Lock_Name);
  ASSERT_EQ(::mkfifo(Lock_Name.c_str(), 0600), 0);
  try
  {
    (void)Gbx_Lock_For_Saving(Path("Map.Challenge.Gbx"));
    ADD_FAILURE() << "a FIFO was taken for a lock file";
  }
  catch (const EIn_Out_Error& Failure)
  {
    EXPECT_EQ(Failure.Error_Number(), EINVAL);
    EXPECT_NE(std::string(Failure.what()).find("Map.Challenge.Gbx"), std::string::npos) << Failure.what();
  }
  // A folder that does not exist cannot hold the lock file: the save would fail there too.
  EXPECT_THROW((void)Gbx_Lock_For_Saving(Path("No/Such/Map.Challenge.Gbx")), EIn_Out_Error);
}

TEST(Gbx_Lock_File_Name, Stands_Beside_The_File_And_Fits_A_Name_Near_The_Longest)
{
  EXPECT_EQ(Gbx_Lock_File_Name("Maps/Map.Challenge.Gbx"), "Maps/.Map.Challenge.Gbx.korvane-lock");
  EXPECT_EQ(Gbx_Lock_File_Name("Map.Gbx"), ".Map.Gbx.korvane-lock");
  const std::string Long(250, 'M');
  const std::string Long_Lock = Gbx_Lock_File_Name("/maps/" + Long);
  EXPECT_EQ(Long_Lock.substr(0, 20), "/maps/.korvane-lock.");
  EXPECT_EQ(Long_Lock.size(), 20u + 16u);
  EXPECT_NE(Long_Lock, Gbx_Lock_File_Name("/maps/" + std::string(250, 'N')));
}

// The stamp tells a file rewritten in place at the same size, or replaced by another with the same
// bytes and time, from the one read; a file gone has nothing to lose.
TEST_F(Gbx_Save_Lock, A_Stamp_Tells_Whether_The_File_Changed_On_Disk)
{
  const std::string Map = Path("Map.Challenge.Gbx");
  const TGbx_File_Read Whole = Gbx_Read_File(Map);
  ASSERT_EQ(Whole.Status, TGbx_File_Read_Status::Ok);
  const TGbx_File_Stamp Read = Whole.Stamp;
  EXPECT_EQ(Read, Gbx_File_Stamp(Map));
  EXPECT_FALSE(Gbx_File_Changed_Since(Map, Read));

  const timespec Times[2] = {{0, UTIME_OMIT}, {1000000000, 123}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Map.c_str(), Times, 0), 0);
  EXPECT_TRUE(Gbx_File_Changed_Since(Map, Read));

  const TGbx_File_Stamp Touched = Gbx_File_Stamp(Map);
  Write_File_Bytes(Path("Twin"), {1, 2, 3});
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("Twin").c_str(), Times, 0), 0);
  fs::rename(Path("Twin"), Map);
  EXPECT_TRUE(Gbx_File_Changed_Since(Map, Touched));

  fs::remove(Map);
  EXPECT_FALSE(Gbx_File_Changed_Since(Map, Touched));
  EXPECT_FALSE(Gbx_File_Stamp(Map).Exists);
}
}

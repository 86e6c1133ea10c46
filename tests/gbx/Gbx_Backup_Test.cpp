#include "gbx/Gbx_Backup.h"

#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

class Gbx_Backup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string Pattern = (fs::temp_directory_path() / "korvane-backup-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    Folder = Pattern;
    Map = (Folder / "Track.Challenge.Gbx").string();
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Writes backup Number with its modification time Seconds after the epoch.
  void Backup_At(std::uint32_t Number, long Seconds) const
  {
    const std::string Name = Gbx_Backup_Name(Map, Number);
    Write_File_Bytes(Name, {1, 2, 3});
    const struct timespec Times[2] = {{Seconds, 0}, {Seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Name.c_str(), Times, 0), 0);
  }

  fs::path Folder;
  std::string Map;
};

TEST_F(Gbx_Backup, The_Last_Backup_Is_The_Latest_Written_Whatever_Its_Number)
{
  EXPECT_EQ(Gbx_Last_Backup_Name(Map), "");
  Backup_At(1, 1000);
  EXPECT_EQ(Gbx_Last_Backup_Name(Map), Map + ".bak1");
  // The editor's counter wrapped round: .bak1 was written after .bak9.
  Backup_At(9, 900);
  Backup_At(2, 800);
  EXPECT_EQ(Gbx_Last_Backup_Name(Map), Map + ".bak1");
  Backup_At(5, 2000);
  EXPECT_EQ(Gbx_Last_Backup_Name(Map), Map + ".bak5");
  // Of two written at the same moment, the higher number.
  Backup_At(7, 2000);
  EXPECT_EQ(Gbx_Last_Backup_Name(Map), Map + ".bak7");
}

TEST_F(Gbx_Backup, Only_Regular_Files_Count_As_Backups)
{
  Backup_At(3, 1000);
  fs::create_directory(Gbx_Backup_Name(Map, 4));
  fs::create_symlink(Folder / "Nowhere", Gbx_Backup_Name(Map, 5));
  fs::create_symlink(Gbx_Backup_Name(Map, 3), Gbx_Backup_Name(Map, 6));
  // A link to a backup is followed: it is that file, written then.
  EXPECT_EQ(Gbx_Last_Backup_Name(Map), Map + ".bak6");
  fs::remove(Gbx_Backup_Name(Map, 6));
  EXPECT_EQ(Gbx_Last_Backup_Name(Map), Map + ".bak3");
  EXPECT_EQ(Gbx_Last_Backup_Name((Folder / "Other.Challenge.Gbx").string()), "");
}
}

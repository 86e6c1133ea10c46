/*
 * Builds numbered names from one pattern and asks the disk about them, creating and changing no
 * file. The two searches try the numbers in rising order. They keep no state between calls, so
 * each answer reflects the folder at that moment.
 */
#include "gbx/Gbx_Backup.h"

#include <cerrno>
#include <ctime>

#include <sys/stat.h>

std::string Gbx_Backup_Name(const std::string& File_Name, std::uint32_t Number)
{
  return File_Name + ".bak" + std::to_string(Number);
}

std::uint32_t Gbx_Next_Backup_Number(std::uint32_t Counter)
{
  // Any Counter of 9 or more restarts at 1, so the result stays within 1 to 9.
  return Counter >= Gbx_Backup_Count ? 1 : Counter + 1;
}

std::string Gbx_Free_Backup_Name(const std::string& File_Name)
{
  for (std::uint32_t Number = 1; Number <= Gbx_Backup_Count; ++Number)
  {
    std::string Name = Gbx_Backup_Name(File_Name, Number);
    struct stat Status {};
    // Any failure but "nothing there" (a folder we may not search, say) counts as taken.
    if (::lstat(Name.c_str(), &Status) != 0 && errno == ENOENT)
      return Name;
  }
  return {};
}

std::string Gbx_Last_Backup_Name(const std::string& File_Name)
{
  std::string Last;
  struct timespec Last_Time {};
  for (std::uint32_t Number = 1; Number <= Gbx_Backup_Count; ++Number)
  {
    std::string Name = Gbx_Backup_Name(File_Name, Number);
    struct stat Status {};
    // A directory or dangling link is skipped here, though Gbx_Free_Backup_Name counts its name as
    // taken.
    if (::stat(Name.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
      continue;
    const struct timespec& Time = Status.st_mtim;
    // Last.empty() admits the first file found whatever its time, even one before 1970, which the
    // zeroed Last_Time would shut out.
    if (Last.empty() || Time.tv_sec > Last_Time.tv_sec ||
        (Time.tv_sec == Last_Time.tv_sec && Time.tv_nsec >= Last_Time.tv_nsec))
    {
      Last = std::move(Name);
      Last_Time = Time;
    }
  }
  return Last;
}

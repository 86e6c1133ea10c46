#include "gbx/Gbx_Backup.h"

#include <cerrno>

#include <sys/stat.h>

std::string Gbx_Backup_Name(const std::string& File_Name, std::uint32_t Number)
{
  return File_Name + ".bak" + std::to_string(Number);
}

std::uint32_t Gbx_Next_Backup_Number(std::uint32_t Counter)
{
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

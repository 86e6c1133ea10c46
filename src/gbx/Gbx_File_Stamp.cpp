/*
 * Condenses stat(2) results into stamps that compare field by field, so stamping a name again
 * shows a changed file.
 */
#include "gbx/Gbx_File_Stamp.h"

#include <sys/stat.h>

TGbx_File_Stamp Gbx_Stamp_Of_Status(const struct stat& Status)
{
  TGbx_File_Stamp Stamp;
  Stamp.Exists = S_ISREG(Status.st_mode);
  Stamp.Device = Status.st_dev;
  Stamp.Inode = Status.st_ino;
  Stamp.Size = static_cast<std::uint64_t>(Status.st_size);
  Stamp.Modified_Seconds = Status.st_mtim.tv_sec;
  Stamp.Modified_Nanoseconds = Status.st_mtim.tv_nsec;
  return Stamp;
}

TGbx_File_Stamp Gbx_File_Stamp(const std::string& File_Name)
{
  struct stat Status {};
  // Any failure, a denied path included, gives the default stamp with Exists false.
  if (::stat(File_Name.c_str(), &Status) != 0)
    return {};
  return Gbx_Stamp_Of_Status(Status);
}

bool Gbx_File_Changed_Since(const std::string& File_Name, const TGbx_File_Stamp& Known)
{
  const TGbx_File_Stamp Now = Gbx_File_Stamp(File_Name);
  // Without both Exists tests, a deleted file's default stamp would differ from Known and count as
  // changed.
  return Known.Exists && Now.Exists && Now != Known;
}

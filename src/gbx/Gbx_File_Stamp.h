#pragma once

#include <cstdint>
#include <string>

struct stat;

// Whether a file on disk is still the one a program read: the window asks before a save replaces a
// file that changed since it was opened.

// What tells whether a file on disk is still the one read: its file (device and inode: a save by
// rename makes a new one), its size and its modification time to the nanosecond.
class TGbx_File_Stamp
{
public:
  bool Exists = false; // false: no regular file stood there
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  std::int64_t Modified_Seconds = 0;
  std::int64_t Modified_Nanoseconds = 0;

  friend bool operator==(const TGbx_File_Stamp&, const TGbx_File_Stamp&) = default;
};

// The stamp of a file's status as stat(2) gives it.
[[nodiscard]] TGbx_File_Stamp Gbx_Stamp_Of_Status(const struct stat& Status);

// The stamp of the file File_Name names now, its links followed; not Exists when there is none.
[[nodiscard]] TGbx_File_Stamp Gbx_File_Stamp(const std::string& File_Name);

// Whether the file on disk is another than the one Known stamps: replaced, rewritten or resized since.
// A file that is gone, or that was not there when stamped, has nothing a save could lose: false.
[[nodiscard]] bool Gbx_File_Changed_Since(const std::string& File_Name, const TGbx_File_Stamp& Known);

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// A save that knows it is not alone. Every program that replaces a challenge file (the window's
// Save, every korvane-gbx command that writes one) holds the file's save lock from before it reads
// the file on disk (to edit it, or to copy it to a backup) until its replacement is renamed in place,
// so that two saves of one file never interleave: neither loses the other's edit, and the backup
// number is chosen by one of them at a time.
//
// The lock is an advisory flock(2) on a lock file beside the file (Gbx_Lock_File_Name), after its
// symbolic links are followed, so that every name of a file shares one lock. A lock file rather
// than the file itself: a save replaces the file by renaming another over it, which would leave a
// lock on the file itself behind on the old one, and a file yet to be written has nothing to lock.
// The holder removes the lock file as it lets go; one a killed program left is simply taken over,
// since its lock ended with it. Only programs that take the lock are kept apart by it.

// How long a save waits for another program's save of the same file to end before it gives up.
inline constexpr std::chrono::milliseconds Gbx_Save_Lock_Wait{2000};

class TGbx_Save_Lock
{
public:
  class THold;

  TGbx_Save_Lock() = default;
  explicit TGbx_Save_Lock(std::shared_ptr<THold> Hold) : Hold(std::move(Hold)) {}

  // Whether the lock is held: false when another program held it all the time waited.
  [[nodiscard]] bool Held() const { return Hold != nullptr; }

private:
  std::shared_ptr<THold> Hold;
};

// Takes the save lock of File_Name, waiting up to Gbx_Save_Lock_Wait while another program holds it;
// held until the last copy of the result goes. A lock this process holds already is shared, not
// waited for, so that a step of a save may take it again. A target that exists but is not a regular
// file (which no save replaces) is held at once, without a lock file. Throws EIn_Out_Error when the lock file
// cannot be made or locked (a folder that does not exist or may not be written, say).
[[nodiscard]] TGbx_Save_Lock Gbx_Lock_For_Saving(const std::string& File_Name);

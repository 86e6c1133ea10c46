#include "gbx/Gbx_Save_Lock.h"

#include "gbx/Gbx_Beside_Files.h"
#include "gbx/Gbx_System.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using TLock_Identity = std::pair<dev_t, ino_t>;

[[noreturn]] void Raise(int Error_Number, const std::string& File_Name)
{
  throw EIn_Out_Error(Error_Number, "Cannot lock \"" + File_Name + "\" for saving: " + std::strerror(Error_Number) +
                                      " (error " + std::to_string(Error_Number) + ")");
}

// The locks this process holds, by their lock file: flock(2) keeps apart open files, not processes, so
// a second open and lock of the same lock file here would wait for this process itself.
std::mutex Holds_Guard;
std::map<TLock_Identity, std::weak_ptr<TGbx_Save_Lock::THold>>& Holds()
{
  static std::map<TLock_Identity, std::weak_ptr<TGbx_Save_Lock::THold>> Held;
  return Held;
}
}

// An open, locked lock file. Letting go removes it first, while it is still locked: whoever opened
// it meanwhile and then gets the lock sees that its name now stands for no file or another one,
// and starts again with the file under that name.
class TGbx_Save_Lock::THold
{
public:
  THold(std::string Name, int Descriptor, TLock_Identity Identity)
      : Name(std::move(Name)), Descriptor(Descriptor), Identity(Identity)
  {
  }
  // A hold without a lock file, for a target that is never replaced.
  THold() : Descriptor(-1), Identity(0, 0) {}
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;
  ~THold()
  {
    if (Descriptor < 0)
      return;
    struct stat Status {};
    if (::lstat(Name.c_str(), &Status) == 0 && TLock_Identity(Status.st_dev, Status.st_ino) == Identity)
      ::unlink(Name.c_str());
    ::close(Descriptor);
    const std::lock_guard<std::mutex> Guard(Holds_Guard);
    Holds().erase(Identity);
  }

private:
  std::string Name;
  int Descriptor;
  TLock_Identity Identity;
};

TGbx_Save_Lock Gbx_Lock_For_Saving(const std::string& File_Name)
{
  const std::string Target = Gbx_Through_Links(File_Name);
  // A FIFO, a device or a folder is never replaced, and every save refuses it in its own words:
  // there is nothing to keep apart, and no lock file is made beside it (in /dev, say).
  struct stat Target_Status {};
  if (::stat(Target.c_str(), &Target_Status) == 0 && !S_ISREG(Target_Status.st_mode))
    return TGbx_Save_Lock(std::make_shared<TGbx_Save_Lock::THold>());
  const std::string Lock_Name = Gbx_Lock_File_Name(Target);
  const auto Deadline = std::chrono::steady_clock::now() + Gbx_Save_Lock_Wait;
  for (;;)
  {
    // O_NOFOLLOW: a link planted under the lock file's name makes no file elsewhere; O_NONBLOCK: a
    // FIFO planted there does not hold the save up. Either is refused below or by open itself.
    const int Descriptor =
      ::open(Lock_Name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (Descriptor < 0)
    {
      if (errno == EINTR)
        continue;
      Raise(errno, File_Name);
    }
    struct stat Status {};
    if (::fstat(Descriptor, &Status) != 0 || !S_ISREG(Status.st_mode))
    {
      const int Error_Number = S_ISREG(Status.st_mode) ? errno : EINVAL;
      ::close(Descriptor);
      Raise(Error_Number, File_Name);
    }
    const TLock_Identity Identity(Status.st_dev, Status.st_ino);
    {
      const std::lock_guard<std::mutex> Guard(Holds_Guard);
      const auto Found = Holds().find(Identity);
      if (Found != Holds().end())
        if (std::shared_ptr<TGbx_Save_Lock::THold> Shared = Found->second.lock())
        {
          ::close(Descriptor);
          return TGbx_Save_Lock(std::move(Shared));
        }
    }
    int Result = 0;
    // Polled rather than waited for in flock itself, which only a signal could cut short.
    while ((Result = ::flock(Descriptor, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR))
    {
      if (std::chrono::steady_clock::now() >= Deadline)
      {
        ::close(Descriptor);
        return TGbx_Save_Lock();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (Result != 0)
    {
      const int Error_Number = errno;
      ::close(Descriptor);
      Raise(Error_Number, File_Name);
    }
    struct stat Named {};
    if (::lstat(Lock_Name.c_str(), &Named) == 0 && TLock_Identity(Named.st_dev, Named.st_ino) == Identity)
    {
      auto Hold = std::make_shared<TGbx_Save_Lock::THold>(Lock_Name, Descriptor, Identity);
      const std::lock_guard<std::mutex> Guard(Holds_Guard);
      Holds()[Identity] = Hold;
      return TGbx_Save_Lock(std::move(Hold));
    }
    // Its last holder removed it while this process waited: the lock now lies with the file that
    // bears the name, if any.
    ::close(Descriptor);
  }
}

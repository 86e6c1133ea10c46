#include "gbx/Gbx_Beside_Files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::string_view Temporary_Marker = "korvane-save";
constexpr std::string_view Lock_Marker = "korvane-lock";
// The longest file name the file systems a map lives on allow.
constexpr std::size_t Longest_File_Name = 255;

// FNV-1a rather than std::hash: the value must stay the same across builds and library versions,
// since a later build cleans up what an earlier one left and shares its lock files.
std::string Name_Hash(std::string_view Name)
{
  std::uint64_t Hash = 0xcbf29ce484222325u;
  for (const char Character : Name)
  {
    Hash ^= static_cast<std::uint8_t>(Character);
    Hash *= 0x100000001b3u;
  }
  std::string Digits(16, '0');
  for (std::size_t Place = Digits.size(); Place-- > 0; Hash >>= 4)
    Digits[Place] = "0123456789abcdef"[Hash & 0xF];
  return Digits;
}

std::string Base_Of(const std::string& Path)
{
  return Path.substr(Path.find_last_of('/') + 1);
}

std::string Machine_Identity()
{
  std::string Boot_Id;
  std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), Boot_Id);
  char Namespace[64] = {};
  const ssize_t Length = ::readlink("/proc/self/ns/pid", Namespace, sizeof Namespace - 1);
  if (!Boot_Id.empty() && Length > 0)
    return Boot_Id + '\n' + std::string(Namespace, static_cast<std::size_t>(Length));
  // Without /proc, the host's name is what tells one machine from another.
  char Host[256] = {};
  ::gethostname(Host, sizeof Host - 1);
  return std::string("host\n") + Host;
}

// The process id in the name of a temporary file of the target whose prefix is given, or none
// when Entry is not exactly such a name: a decimal id without leading zeros, a dot and the
// random part in lower-case hex digits.
std::optional<pid_t> Temporary_Process_Id(std::string_view Entry, std::string_view Prefix)
{
  if (Entry.size() <= Prefix.size() || Entry.substr(0, Prefix.size()) != Prefix)
    return std::nullopt;
  const std::string_view Rest = Entry.substr(Prefix.size());
  const std::size_t Dot = Rest.find('.');
  if (Dot == std::string_view::npos || Dot == 0 || Dot > 10 || Rest[0] == '0' ||
      Rest.size() - Dot - 1 != Gbx_Temporary_Random_Digits)
    return std::nullopt;
  std::uint64_t Process_Id = 0;
  for (const char Digit : Rest.substr(0, Dot))
  {
    if (Digit < '0' || Digit > '9')
      return std::nullopt;
    Process_Id = Process_Id * 10 + static_cast<std::uint64_t>(Digit - '0');
  }
  for (const char Digit : Rest.substr(Dot + 1))
    if ((Digit < '0' || Digit > '9') && (Digit < 'a' || Digit > 'f'))
      return std::nullopt;
  if (Process_Id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
    return std::nullopt;
  return static_cast<pid_t>(Process_Id);
}

struct TClose_Folder
{
  void operator()(DIR* Folder) const { ::closedir(Folder); }
};
}

std::string Gbx_Folder_Of(const std::string& Path)
{
  const std::size_t Slash = Path.find_last_of('/');
  return Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string Gbx_Through_Links(const std::string& File_Name)
{
  struct stat Status {};
  if (::lstat(File_Name.c_str(), &Status) != 0 || !S_ISLNK(Status.st_mode))
    return File_Name;
  char* Resolved = ::realpath(File_Name.c_str(), nullptr);
  if (Resolved == nullptr)
    return File_Name;
  std::string Real_Name(Resolved);
  std::free(Resolved);
  return Real_Name;
}

const std::string& Gbx_Machine_Tag()
{
  // Neither changes while the process runs.
  static const std::string Tag = Name_Hash(Machine_Identity());
  return Tag;
}

std::string Gbx_Temporary_Prefix(std::string_view Target_Base)
{
  return "." + std::string(Target_Base) + "." + std::string(Temporary_Marker) + "." + Gbx_Machine_Tag() + ".";
}

std::string Gbx_Short_Temporary_Prefix(std::string_view Target_Base)
{
  return "." + std::string(Temporary_Marker) + "." + Name_Hash(Target_Base) + "." + Gbx_Machine_Tag() + ".";
}

void Gbx_Remove_Stale_Temporaries(const std::string& Target)
{
  const std::string Base = Base_Of(Target);
  const std::string Long_Prefix = Gbx_Temporary_Prefix(Base);
  const std::string Short_Prefix = Gbx_Short_Temporary_Prefix(Base);
  const int Descriptor = ::open(Gbx_Folder_Of(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Descriptor < 0)
    return;
  const std::unique_ptr<DIR, TClose_Folder> Folder(::fdopendir(Descriptor));
  if (!Folder)
  {
    ::close(Descriptor);
    return;
  }
  // Listed first and removed afterwards, since removing while reading a folder may skip entries.
  std::vector<std::string> Stale;
  while (const dirent* Entry = ::readdir(Folder.get()))
  {
    const std::string_view Name = Entry->d_name;
    std::optional<pid_t> Process_Id = Temporary_Process_Id(Name, Long_Prefix);
    if (!Process_Id)
      Process_Id = Temporary_Process_Id(Name, Short_Prefix);
    // Only "no such process" is proof that the save ended; EPERM means it runs as someone else.
    if (Process_Id && ::kill(*Process_Id, 0) != 0 && errno == ESRCH)
      Stale.emplace_back(Name);
  }
  for (const std::string& Name : Stale)
  {
    struct stat Status {};
    if (::fstatat(::dirfd(Folder.get()), Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(Status.st_mode) && Status.st_uid == ::geteuid())
      ::unlinkat(::dirfd(Folder.get()), Name.c_str(), 0);
  }
}

std::string Gbx_Lock_File_Name(const std::string& Target)
{
  const std::string Base = Base_Of(Target);
  const std::string Folder = Target.substr(0, Target.size() - Base.size());
  const std::string Long_Name = "." + Base + "." + std::string(Lock_Marker);
  if (Long_Name.size() <= Longest_File_Name)
    return Folder + Long_Name;
  return Folder + "." + std::string(Lock_Marker) + "." + Name_Hash(Base);
}

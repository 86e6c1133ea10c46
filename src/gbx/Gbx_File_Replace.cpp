#include "gbx/Gbx_File_Replace.h"

#include "gbx/Gbx_Beside_Files.h"
#include "gbx/Gbx_File_Read.h"
#include "gbx/Gbx_System.h"
#include "image/Base_Structure.h"

#include <cerrno>
#include <optional>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A file being written under a temporary name beside its target; removed unless committed.
class TTemporary_File
{
public:
  TTemporary_File(std::string Name, int Descriptor) : Name(std::move(Name)), File(Descriptor) {}
  TTemporary_File(const TTemporary_File&) = delete;
  TTemporary_File& operator=(const TTemporary_File&) = delete;
  ~TTemporary_File()
  {
    if (!Committed)
    {
      File.Close();
      ::unlink(Name.c_str());
    }
  }

  [[nodiscard]] int Descriptor() const { return File.Get(); }
  [[nodiscard]] const std::string& Path() const { return Name; }
  int Close() { return File.Close(); }
  void Commit() { Committed = true; }

private:
  std::string Name;
  TGbx_File_Descriptor File;
  bool Committed = false;
};

// Creates a new, empty file with a name no one uses, in the folder of Target. The kernel applies
// the umask to its mode, which is the mode a newly created target gets.
TTemporary_File Create_Temporary_Beside(const std::string& Target)
{
  const std::size_t Slash = Target.find_last_of('/');
  const std::string Folder = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);
  const std::string Base = Target.substr(Folder.size());
  // The name says whose save it is, so that one a killed save left can be told and removed later.
  std::string Prefix = Folder + Gbx_Temporary_Prefix(Base);
  const std::string Process_Id = std::to_string(::getpid());
  std::random_device Seed;
  std::mt19937 Generator(Seed());
  for (int Attempt = 0; Attempt < 100; ++Attempt)
  {
    std::string Random(Gbx_Temporary_Random_Digits, '0');
    for (std::uint32_t Value = Generator(); char& Digit : Random)
    {
      Digit = "0123456789abcdef"[Value & 0xF];
      Value >>= 4;
    }
    const std::string Name = Prefix + Process_Id + "." + Random;
    const int Descriptor = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Descriptor >= 0)
      return TTemporary_File(Name, Descriptor);
    if (errno == ENAMETOOLONG && Prefix != Folder + Gbx_Short_Temporary_Prefix(Base))
      Prefix = Folder + Gbx_Short_Temporary_Prefix(Base);
    else if (errno != EEXIST)
      Gbx_Raise(errno, "Cannot create a file beside", Target);
  }
  Gbx_Raise(EEXIST, "Cannot create a file beside", Target);
}

bool Is_Lack_Of_Room(int Error_Number)
{
  return Error_Number == ENOSPC || Error_Number == EFBIG || Error_Number == EDQUOT;
}

// Writes Count bytes. Returns false when fewer arrived because the disk, the quota or the file
// size limit ran out (a short write); other failures throw.
bool Write_All(const TTemporary_File& File, const std::uint8_t* Bytes, std::uint32_t Count,
               const std::string& Target)
{
  std::uint32_t Written = 0;
  while (Written < Count)
  {
    const ssize_t Result = ::write(File.Descriptor(), Bytes + Written, Count - Written);
    if (Result > 0)
      Written += static_cast<std::uint32_t>(Result);
    else if (Result == 0 || Is_Lack_Of_Room(errno))
      return false;
    else if (errno != EINTR)
      Gbx_Raise(errno, "Cannot write", Target);
  }
  return true;
}

// Flushes the folder that holds Path, so that a rename into it survives a crash. Best effort:
// the file itself is already on disk.
void Flush_Folder_Of(const std::string& Path)
{
  TGbx_File_Descriptor Directory(::open(Gbx_Folder_Of(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Directory.Get() >= 0)
    ::fsync(Directory.Get());
}

enum class TReplace_Result
{
  Done,
  Short_Write
};

// The owner and permissions a replacement of a file takes over from it.
struct TFile_Owner
{
  uid_t User;
  gid_t Group;
  mode_t Mode;
};

std::string Kind_Of_File(mode_t Mode)
{
  if (S_ISDIR(Mode))
    return "a directory";
  if (S_ISFIFO(Mode))
    return "a FIFO";
  if (S_ISCHR(Mode))
    return "a character device";
  if (S_ISBLK(Mode))
    return "a block device";
  if (S_ISSOCK(Mode))
    return "a socket";
  return "an unknown kind of file";
}

// The owner and permissions of the file Target (File_Name after its links), when one exists.
// Renaming over anything but a regular file would destroy it (a device node, a FIFO someone
// reads) or fail late, so that is refused here, before anything is written. Target is only
// looked at with stat, never opened, so a FIFO cannot block the save nor receive a byte. A
// directory is EISDIR, as the system reports writing a file onto one; any other kind is EINVAL.
std::optional<TFile_Owner> Replaceable_Owner(const std::string& File_Name, const std::string& Target)
{
  struct stat Status {};
  if (::stat(Target.c_str(), &Status) != 0)
    return std::nullopt;
  if (!S_ISREG(Status.st_mode))
  {
    std::string Named = "\"" + File_Name + "\"";
    if (Target != File_Name)
      Named += " (a link to \"" + Target + "\")";
    const std::string Reason = "it is not a regular file (" + Kind_Of_File(Status.st_mode) + ")";
    throw EIn_Out_Error(S_ISDIR(Status.st_mode) ? EISDIR : EINVAL, "Cannot replace " + Named + ": " + Reason);
  }
  return TFile_Owner{Status.st_uid, Status.st_gid, static_cast<mode_t>(Status.st_mode & 07777)};
}

// Writes Bytes to a temporary file beside File_Name's target (its links followed), flushes it,
// gives it Owner's permissions (and, where the system lets us, its owner; without Owner those
// of the file it replaces, if any) and renames it over the target. An existing target that is
// not a regular file is refused before anything is written. On a short write or a failure the
// temporary file is removed and the target is untouched.
TReplace_Result Replace_File(const std::string& File_Name, const std::uint8_t* Bytes, std::uint32_t Count,
                             const TFile_Owner* Owner)
{
  const std::string Target = Gbx_Through_Links(File_Name);
  const std::optional<TFile_Owner> Existing = Replaceable_Owner(File_Name, Target);
  // Replacing by rename needs no write permission on the file itself, so honour it here: a
  // file its owner made read-only is refused as opening it for writing would be.
  if (Existing && ::access(Target.c_str(), W_OK) != 0)
    Gbx_Raise(errno, "Cannot write", Target);
  if (Owner == nullptr && Existing)
    Owner = &*Existing;
  // Cleaning up on every save needs no daemon and no lock: the next save of the same target
  // removes what a killed one left.
  Gbx_Remove_Stale_Temporaries(Target);
  TTemporary_File File = Create_Temporary_Beside(Target);
  if (!Write_All(File, Bytes, Count, Target))
    return TReplace_Result::Short_Write;
  if (Owner != nullptr)
  {
    // Only the superuser may give a file away; anyone else keeps the file as their own.
    if (::fchown(File.Descriptor(), Owner->User, Owner->Group) != 0 && errno != EPERM)
      Gbx_Raise(errno, "Cannot set the owner of", File.Path());
    if (::fchmod(File.Descriptor(), Owner->Mode) != 0)
      Gbx_Raise(errno, "Cannot set the permissions of", File.Path());
  }
  if (::fsync(File.Descriptor()) != 0)
  {
    if (Is_Lack_Of_Room(errno))
      return TReplace_Result::Short_Write;
    Gbx_Raise(errno, "Cannot flush", Target);
  }
  if (const int Error_Number = File.Close(); Error_Number != 0)
  {
    if (Is_Lack_Of_Room(Error_Number))
      return TReplace_Result::Short_Write;
    Gbx_Raise(Error_Number, "Cannot close", Target);
  }
  // Asked again just before the rename, so that a target swapped for a FIFO or a device node
  // while the bytes were written is still refused (the temporary file is then removed).
  (void)Replaceable_Owner(File_Name, Target);
  if (::rename(File.Path().c_str(), Target.c_str()) != 0)
    Gbx_Raise(errno, "Cannot replace", Target);
  File.Commit();
  Flush_Folder_Of(Target);
  return TReplace_Result::Done;
}
}

bool Gbx_Replace_File_Bytes(const std::string& File_Name, const std::uint8_t* Bytes, std::uint32_t Count)
{
  return Replace_File(File_Name, Bytes, Count, nullptr) == TReplace_Result::Done;
}

bool Gbx_Write_File(const std::string& File_Name, const std::vector<std::uint8_t>& Bytes)
{
  if (Bytes.size() > Largest_Image_Length)
    return false;
  return Gbx_Replace_File_Bytes(File_Name, Bytes.data(), static_cast<std::uint32_t>(Bytes.size()));
}

bool Gbx_Is_Symbolic_Link(const std::string& File_Name)
{
  struct stat Status {};
  return ::lstat(File_Name.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode);
}

bool Gbx_File_Exists(const std::string& File_Name)
{
  struct stat Status {};
  return ::stat(File_Name.c_str(), &Status) == 0 && S_ISREG(Status.st_mode);
}

bool Gbx_Replace_With_Copy(const std::string& Source, const std::string& Target)
{
  const TGbx_File_Read Read = Gbx_Read_File(Source);
  if (Read.Status == TGbx_File_Read_Status::System_Error)
    throw EIn_Out_Error(Read.Error_Number, Read.Message);
  if (Read.Status != TGbx_File_Read_Status::Ok)
    throw EIn_Out_Error(Read.Status == TGbx_File_Read_Status::No_Such_File ? ENOENT : EINVAL,
                        "Cannot read \"" + Source + "\": " + Gbx_File_Read_Reason(Read));
  struct stat Status {};
  if (::stat(Source.c_str(), &Status) != 0)
    Gbx_Raise(errno, "Cannot measure", Source);
  const TFile_Owner Owner{Status.st_uid, Status.st_gid, static_cast<mode_t>(Status.st_mode & 07777)};
  return Replace_File(Target, Read.Bytes.Data(), Read.Bytes.Length(), &Owner) == TReplace_Result::Done;
}

bool Gbx_Copy_File(const std::string& Source, const std::string& Target)
{
  try
  {
    return Gbx_Replace_With_Copy(Source, Target);
  }
  catch (const std::exception&)
  {
    return false;
  }
}

#include "gbx/Gbx_IO.h"

#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

EIn_Out_Error::EIn_Out_Error(int Error_Number, const std::string& Message)
    : std::runtime_error(Message), System_Error_Number(Error_Number)
{
}

namespace
{
std::string System_Message(int Error_Number, const std::string& What, const std::string& File_Name)
{
  return What + " \"" + File_Name + "\": " + std::strerror(Error_Number) + " (error " + std::to_string(Error_Number) +
         ")";
}

[[noreturn]] void Raise(int Error_Number, const std::string& What, const std::string& File_Name)
{
  throw EIn_Out_Error(Error_Number, System_Message(Error_Number, What, File_Name));
}

// An open file descriptor, closed when it goes out of scope. Close() reports a failure of the
// final close, which for a written file can be the first sign that its bytes did not arrive.
class TFile_Descriptor
{
public:
  explicit TFile_Descriptor(int Descriptor) : Descriptor(Descriptor) {}
  TFile_Descriptor(const TFile_Descriptor&) = delete;
  TFile_Descriptor& operator=(const TFile_Descriptor&) = delete;
  ~TFile_Descriptor()
  {
    if (Descriptor >= 0)
      ::close(Descriptor);
  }

  [[nodiscard]] int Get() const { return Descriptor; }

  // Returns 0, or the errno of a failed close; the descriptor is released either way.
  int Close()
  {
    if (Descriptor < 0)
      return 0;
    const int Result = ::close(std::exchange(Descriptor, -1));
    return Result == 0 || errno == EINTR ? 0 : errno;
  }

private:
  int Descriptor;
};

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
  TFile_Descriptor File;
  bool Committed = false;
};

// The folder that holds Path, to open it: "." for a bare name.
std::string Folder_Of(const std::string& Path)
{
  const std::size_t Slash = Path.find_last_of('/');
  return Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
}

// A temporary file's name says what it is and whose save it belongs to, so that one left by a
// killed save can be recognised and removed later: ".<target's name>.korvane-save.<pid>.<8 hex
// digits>" in the target's folder, hidden like other programs' save files. When that is too long
// for the file system (a target's name near 255 bytes), ".korvane-save.<16 hex digits>.<pid>.<8
// hex digits>", the 16 digits being the 64-bit FNV-1a hash of the target's name.
constexpr std::string_view Temporary_Marker = "korvane-save";
constexpr std::size_t Random_Digits = 8;

// FNV-1a rather than std::hash: the value must stay the same across builds and library versions,
// since a later build cleans up what an earlier one left.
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

std::string Long_Temporary_Prefix(std::string_view Target_Base)
{
  return "." + std::string(Target_Base) + "." + std::string(Temporary_Marker) + ".";
}

std::string Short_Temporary_Prefix(std::string_view Target_Base)
{
  return "." + std::string(Temporary_Marker) + "." + Name_Hash(Target_Base) + ".";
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
      Rest.size() - Dot - 1 != Random_Digits)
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

// Removes the temporary files of Target that saves killed before they finished left behind:
// names of exactly our form for this target, whose process no longer runs, that are regular files
// of our own. A live process's file, a symbolic link or anyone else's file is never touched.
// Best effort: what cannot be listed or removed stays.
void Remove_Stale_Temporaries(const std::string& Target)
{
  const std::string Base = Target.substr(Target.find_last_of('/') + 1);
  const std::string Long_Prefix = Long_Temporary_Prefix(Base);
  const std::string Short_Prefix = Short_Temporary_Prefix(Base);
  const int Descriptor = ::open(Folder_Of(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// Creates a new, empty file with a name no one uses, in the folder of Target. The kernel applies
// the umask to its mode, which is the mode a newly created target gets.
TTemporary_File Create_Temporary_Beside(const std::string& Target)
{
  const std::size_t Slash = Target.find_last_of('/');
  const std::string Folder = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);
  const std::string Base = Target.substr(Folder.size());
  std::string Prefix = Folder + Long_Temporary_Prefix(Base);
  const std::string Process_Id = std::to_string(::getpid());
  std::random_device Seed;
  std::mt19937 Generator(Seed());
  for (int Attempt = 0; Attempt < 100; ++Attempt)
  {
    std::string Random(Random_Digits, '0');
    for (std::uint32_t Value = Generator(); char& Digit : Random)
    {
      Digit = "0123456789abcdef"[Value & 0xF];
      Value >>= 4;
    }
    const std::string Name = Prefix + Process_Id + "." + Random;
    const int Descriptor = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Descriptor >= 0)
      return TTemporary_File(Name, Descriptor);
    if (errno == ENAMETOOLONG && Prefix != Folder + Short_Temporary_Prefix(Base))
      Prefix = Folder + Short_Temporary_Prefix(Base);
    else if (errno != EEXIST)
      Raise(errno, "Cannot create a file beside", Target);
  }
  Raise(EEXIST, "Cannot create a file beside", Target);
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
      Raise(errno, "Cannot write", Target);
  }
  return true;
}

// Flushes the folder that holds Path, so that a rename into it survives a crash. Best effort:
// the file itself is already on disk.
void Flush_Folder_Of(const std::string& Path)
{
  TFile_Descriptor Directory(::open(Folder_Of(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

// A symbolic link is followed, so that saving through it replaces the file it names rather than
// the link itself.
std::string Through_Links(const std::string& File_Name)
{
  if (!Gbx_Is_Symbolic_Link(File_Name))
    return File_Name;
  char* Resolved = ::realpath(File_Name.c_str(), nullptr);
  if (Resolved == nullptr)
    return File_Name;
  std::string Real_Name(Resolved);
  std::free(Resolved);
  return Real_Name;
}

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
  const std::string Target = Through_Links(File_Name);
  const std::optional<TFile_Owner> Existing = Replaceable_Owner(File_Name, Target);
  // Replacing by rename needs no write permission on the file itself, so honour it here: a
  // file its owner made read-only is refused as opening it for writing would be.
  if (Existing && ::access(Target.c_str(), W_OK) != 0)
    Raise(errno, "Cannot write", Target);
  if (Owner == nullptr && Existing)
    Owner = &*Existing;
  // Cleaning up on every save needs no daemon and no lock: the next save of the same target
  // removes what a killed one left.
  Remove_Stale_Temporaries(Target);
  TTemporary_File File = Create_Temporary_Beside(Target);
  if (!Write_All(File, Bytes, Count, Target))
    return TReplace_Result::Short_Write;
  if (Owner != nullptr)
  {
    // Only the superuser may give a file away; anyone else keeps the file as their own.
    if (::fchown(File.Descriptor(), Owner->User, Owner->Group) != 0 && errno != EPERM)
      Raise(errno, "Cannot set the owner of", File.Path());
    if (::fchmod(File.Descriptor(), Owner->Mode) != 0)
      Raise(errno, "Cannot set the permissions of", File.Path());
  }
  if (::fsync(File.Descriptor()) != 0)
  {
    if (Is_Lack_Of_Room(errno))
      return TReplace_Result::Short_Write;
    Raise(errno, "Cannot flush", Target);
  }
  if (const int Error_Number = File.Close(); Error_Number != 0)
  {
    if (Is_Lack_Of_Room(Error_Number))
      return TReplace_Result::Short_Write;
    Raise(Error_Number, "Cannot close", Target);
  }
  // Asked again just before the rename, so that a target swapped for a FIFO or a device node
  // while the bytes were written is still refused (the temporary file is then removed).
  (void)Replaceable_Owner(File_Name, Target);
  if (::rename(File.Path().c_str(), Target.c_str()) != 0)
    Raise(errno, "Cannot replace", Target);
  File.Commit();
  Flush_Folder_Of(Target);
  return TReplace_Result::Done;
}
}

TGbx_File_Read Gbx_Read_File(const std::string& File_Name)
{
  TGbx_File_Read Read;
  const auto Failed = [&Read, &File_Name](int Error_Number, const char* What) {
    Read.Status = TGbx_File_Read_Status::System_Error;
    Read.Error_Number = Error_Number;
    Read.Message = System_Message(Error_Number, What, File_Name);
    Read.Bytes.Clear();
    return Read;
  };
  struct stat Status {};
  if (::stat(File_Name.c_str(), &Status) != 0)
  {
    if (errno != ENOENT && errno != ENOTDIR)
      return Failed(errno, "Cannot open");
    Read.Status = TGbx_File_Read_Status::No_Such_File;
    return Read;
  }
  if (!S_ISREG(Status.st_mode))
  {
    Read.Status = TGbx_File_Read_Status::Not_A_File;
    return Read;
  }

  // O_NONBLOCK: should a FIFO take the file's place after the test above, opening it must not wait.
  TFile_Descriptor File(::open(File_Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (File.Get() < 0)
  {
    if (errno != ENOENT)
      return Failed(errno, "Cannot open");
    Read.Status = TGbx_File_Read_Status::No_Such_File;
    return Read;
  }
  if (::fstat(File.Get(), &Status) != 0)
    return Failed(errno, "Cannot measure");
  if (!S_ISREG(Status.st_mode))
  {
    Read.Status = TGbx_File_Read_Status::Not_A_File;
    return Read;
  }

  // A file longer than an image can hold cannot be read whole.
  bool Read_Whole = Status.st_size >= 0 && static_cast<std::uint64_t>(Status.st_size) <= Largest_Image_Length;
  if (Read_Whole)
  {
    const auto Size = static_cast<std::uint32_t>(Status.st_size);
    // Left uninitialised: the reads below write every byte, and a file not read whole is emptied.
    Read.Bytes.Set_Length_For_Overwrite(Size);
    std::uint32_t Arrived = 0;
    while (Arrived < Size)
    {
      const ssize_t Result = ::read(File.Get(), Read.Bytes.Data() + Arrived, Size - Arrived);
      if (Result > 0)
        Arrived += static_cast<std::uint32_t>(Result);
      else if (Result == 0)
        break;
      else if (errno != EINTR)
        return Failed(errno, "Cannot read");
    }
    // The end-of-file test: one more byte must not arrive, so a file that grew while it was
    // read is caught like one that shrank.
    std::uint8_t Extra = 0;
    ssize_t Beyond = 0;
    do
      Beyond = ::read(File.Get(), &Extra, 1);
    while (Beyond < 0 && errno == EINTR);
    if (Beyond < 0)
      return Failed(errno, "Cannot read");
    Read_Whole = Arrived == Size && Beyond == 0;
  }
  if (const int Error_Number = File.Close(); Error_Number != 0)
    return Failed(Error_Number, "Cannot close");
  if (!Read_Whole)
  {
    Read.Status = TGbx_File_Read_Status::Not_Read_Whole;
    Read.Bytes.Clear();
  }
  return Read;
}

std::string Gbx_File_Read_Reason(const TGbx_File_Read& Read)
{
  switch (Read.Status)
  {
  case TGbx_File_Read_Status::Ok:
    return {};
  case TGbx_File_Read_Status::No_Such_File:
    return std::strerror(ENOENT);
  case TGbx_File_Read_Status::Not_A_File:
    return "it is a folder or another thing than a regular file";
  case TGbx_File_Read_Status::Not_Read_Whole:
    return "it could not be read whole: it changed while it was read, or it is 4 GiB or larger";
  case TGbx_File_Read_Status::System_Error:
    break;
  }
  return std::strerror(Read.Error_Number);
}

namespace
{
// The file's bytes, scrambled, or the load code of why there are none; system failures throw.
std::uint32_t Read_Scrambled(const std::string& File_Name, std::uint8_t Xor_Key, TFlexible_Byte_Array& Buffer)
{
  TGbx_File_Read Read = Gbx_Read_File(File_Name);
  switch (Read.Status)
  {
  case TGbx_File_Read_Status::Ok:
    break;
  case TGbx_File_Read_Status::No_Such_File:
  case TGbx_File_Read_Status::Not_A_File:
    return Gbx_Code::Load_No_Such_File;
  case TGbx_File_Read_Status::Not_Read_Whole:
    return Gbx_Code::Load_Not_Read_Whole;
  case TGbx_File_Read_Status::System_Error:
    throw EIn_Out_Error(Read.Error_Number, Read.Message);
  }
  Buffer = std::move(Read.Bytes);
  Xor_Bytes(Buffer, Xor_Key);
  return Gbx_Code::Ok;
}
}

std::uint32_t Gbx_Load_File(const std::string& File_Name, TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  TFlexible_Byte_Array Buffer;
  const std::uint32_t Code = Read_Scrambled(File_Name, Xor_Key, Buffer);
  if (Code != Gbx_Code::Ok)
  {
    Image.Clear();
    return Code;
  }
  return Gbx_Unpack(Buffer, Image, Xor_Key);
}

TGbx_Loaded_File Gbx_Load_File_Any_Body(const std::string& File_Name, std::uint8_t Xor_Key)
{
  TGbx_Loaded_File Loaded;
  TFlexible_Byte_Array Buffer;
  Loaded.Code = Read_Scrambled(File_Name, Xor_Key, Buffer);
  if (Loaded.Code != Gbx_Code::Ok)
    return Loaded;
  Loaded.File_Length = Buffer.Length();
  Loaded.File_Type = Gbx_Get_File_Type(Buffer, Xor_Key);
  Loaded.Info = Gbx_Get_Compression_Info(Buffer, Xor_Key);
  Loaded.Code = Gbx_Unpack(Buffer, Loaded.Image, Xor_Key);
  if (Loaded.Code == Gbx_Code::Ok || Loaded.Code == Gbx_Code::Unpack_Not_Gbx)
    return Loaded;
  // liblzo2 reads plain bytes: the buffer is unscrambled in place, so a big map is held only once
  // besides its expanded image.
  Xor_Bytes(Buffer, Xor_Key);
  const TGbx_Lzo_Expand_Result Expanded = Gbx_Lzo_Expand_File(Buffer, Loaded.Image, Xor_Key);
  Loaded.Expanded_From_Lzo = Expanded.Ok;
  Loaded.Lzo_Refusal = Expanded.Reason;
  return Loaded;
}

std::uint32_t Gbx_Save_File(const std::string& File_Name, const TFlexible_Byte_Array& Image,
                            std::uint32_t Packing_Mode, std::uint8_t Xor_Key)
{
  TFlexible_Byte_Array Packed;
  const std::uint32_t Pack_Result = Gbx_Pack(Image, Packed, Packing_Mode, Xor_Key);
  Xor_Bytes(Packed, Xor_Key);
  if (Replace_File(Pack_Result == Gbx_Code::Ok ? File_Name : File_Name + ".bad", Packed.Data(), Packed.Length(),
                   nullptr) == TReplace_Result::Short_Write)
    return Gbx_Code::Save_Short_Write;
  return Pack_Result;
}

bool Gbx_Write_File(const std::string& File_Name, const std::vector<std::uint8_t>& Bytes)
{
  if (Bytes.size() > Largest_Image_Length)
    return false;
  return Replace_File(File_Name, Bytes.data(), static_cast<std::uint32_t>(Bytes.size()), nullptr) ==
         TReplace_Result::Done;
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

bool Gbx_Copy_File(const std::string& Source, const std::string& Target)
{
  try
  {
    struct stat Status {};
    const TGbx_File_Read Read = Gbx_Read_File(Source);
    if (Read.Status != TGbx_File_Read_Status::Ok || ::stat(Source.c_str(), &Status) != 0)
      return false;
    const TFile_Owner Owner{Status.st_uid, Status.st_gid, static_cast<mode_t>(Status.st_mode & 07777)};
    return Replace_File(Target, Read.Bytes.Data(), Read.Bytes.Length(), &Owner) ==
           TReplace_Result::Done;
  }
  catch (const std::exception&)
  {
    return false;
  }
}

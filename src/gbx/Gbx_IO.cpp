#include "gbx/Gbx_IO.h"

#include "gbx/Gbx_Beside_Files.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <fcntl.h>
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
    Raise(errno, "Cannot write", Target);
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
    Read.Error_Number = S_ISDIR(Status.st_mode) ? EISDIR : 0;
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
  Read.Stamp = Gbx_Stamp_Of_Status(Status);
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

TGbx_File_Read Gbx_Read_Descriptor(int Descriptor, const std::string& Name)
{
  TGbx_File_Read Read;
  const auto Failed = [&Read, &Name](int Error_Number) {
    Read.Status = TGbx_File_Read_Status::System_Error;
    Read.Error_Number = Error_Number;
    Read.Message = System_Message(Error_Number, "Cannot read", Name);
    Read.Bytes.Clear();
    return Read;
  };
  // A pipe's length is known only at its end: the bytes grow a piece at a time, and the array
  // doubles its room as they come.
  constexpr std::uint32_t Piece = 1 << 16;
  std::uint32_t Arrived = 0;
  while (Arrived < Largest_Image_Length)
  {
    const auto Room = static_cast<std::uint32_t>(std::min<std::uint64_t>(Piece, Largest_Image_Length - Arrived));
    Read.Bytes.Set_Length_For_Overwrite(Arrived + Room);
    const ssize_t Result = ::read(Descriptor, Read.Bytes.Data() + Arrived, Room);
    if (Result > 0)
      Arrived += static_cast<std::uint32_t>(Result);
    else if (Result == 0)
      break;
    else if (errno != EINTR)
      return Failed(errno);
  }
  Read.Bytes.Set_Length(Arrived);
  if (Arrived < Largest_Image_Length)
    return Read;
  // As long as the largest image: one more byte says that the input is too long to be one.
  std::uint8_t Extra = 0;
  ssize_t Beyond = 0;
  do
    Beyond = ::read(Descriptor, &Extra, 1);
  while (Beyond < 0 && errno == EINTR);
  if (Beyond < 0)
    return Failed(errno);
  if (Beyond > 0)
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
    return Read.Error_Number != 0 ? std::strerror(Read.Error_Number) : "Not a regular file";
  case TGbx_File_Read_Status::Not_Read_Whole:
    return "it could not be read whole: it changed while it was read, or it is 4 GiB or larger";
  case TGbx_File_Read_Status::System_Error:
    break;
  }
  return std::strerror(Read.Error_Number);
}

namespace
{
// The bytes read, scrambled, or the load code of why there are none; system failures throw.
std::uint32_t Read_Scrambled(TGbx_File_Read Read, std::uint8_t Xor_Key, TFlexible_Byte_Array& Buffer)
{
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
  const std::uint32_t Code = Read_Scrambled(Gbx_Read_File(File_Name), Xor_Key, Buffer);
  if (Code != Gbx_Code::Ok)
  {
    Image.Clear();
    return Code;
  }
  return Gbx_Unpack(Buffer, Image, Xor_Key);
}

TGbx_Loaded_File Gbx_Load_File_Any_Body(const std::string& File_Name, std::uint8_t Xor_Key)
{
  return Gbx_Load_Read_Any_Body(Gbx_Read_File(File_Name), Xor_Key);
}

TGbx_Loaded_File Gbx_Load_Read_Any_Body(TGbx_File_Read Read, std::uint8_t Xor_Key)
{
  TGbx_Loaded_File Loaded;
  TFlexible_Byte_Array Buffer;
  Loaded.Read_Reason = Gbx_File_Read_Reason(Read);
  Loaded.Stamp = Read.Stamp;
  Loaded.Code = Read_Scrambled(std::move(Read), Xor_Key, Buffer);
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
    Raise(errno, "Cannot measure", Source);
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

#include "gbx/Gbx_IO.h"

#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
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

// Creates a new, empty file with a name no one uses, in the folder of Target. The kernel applies
// the umask to its mode, which is the mode a newly created target gets.
TTemporary_File Create_Temporary_Beside(const std::string& Target)
{
  std::random_device Seed;
  std::mt19937 Generator(Seed());
  for (int Attempt = 0; Attempt < 100; ++Attempt)
  {
    const std::string Name = Target + ".tmp" + std::to_string(Generator() % 1000000000u);
    const int Descriptor = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Descriptor >= 0)
      return TTemporary_File(Name, Descriptor);
    if (errno != EEXIST)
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
  const std::size_t Slash = Path.find_last_of('/');
  const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
  TFile_Descriptor Directory(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

// Writes Bytes to a temporary file beside Target, flushes it, gives it Owner's permissions (and,
// where the system lets us, its owner) and renames it over Target. On a short write or a failure
// the temporary file is removed and Target is untouched.
TReplace_Result Replace_File(const std::string& Target, const std::uint8_t* Bytes, std::uint32_t Count,
                             const TFile_Owner* Owner)
{
  // Replacing by rename needs no write permission on the file itself, so honour it here: a
  // file its owner made read-only is refused as opening it for writing would be.
  if (::access(Target.c_str(), F_OK) == 0 && ::access(Target.c_str(), W_OK) != 0)
    Raise(errno, "Cannot write", Target);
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
  if (::rename(File.Path().c_str(), Target.c_str()) != 0)
    Raise(errno, "Cannot replace", Target);
  File.Commit();
  Flush_Folder_Of(Target);
  return TReplace_Result::Done;
}

// A symbolic link is followed, so that saving through it replaces the file it names rather than
// the link itself.
std::string Through_Links(const std::string& File_Name)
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

// The owner and permissions of an existing file, so that replacing it keeps them.
bool Existing_Owner(const std::string& File_Name, TFile_Owner& Owner)
{
  struct stat Status {};
  if (::stat(File_Name.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
    return false;
  Owner = {Status.st_uid, Status.st_gid, static_cast<mode_t>(Status.st_mode & 07777)};
  return true;
}
}

TGbx_File_Read Gbx_Read_File(const std::string& File_Name)
{
  TGbx_File_Read Read;
  const auto Failed = [&Read, &File_Name](int Error_Number, const char* What) {
    Read.Status = TGbx_File_Read_Status::System_Error;
    Read.Error_Number = Error_Number;
    Read.Message = System_Message(Error_Number, What, File_Name);
    Read.Bytes.clear();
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
  bool Read_Whole = Status.st_size >= 0 && static_cast<std::uint64_t>(Status.st_size) <=
                                               std::numeric_limits<std::uint32_t>::max();
  if (Read_Whole)
  {
    const auto Size = static_cast<std::uint32_t>(Status.st_size);
    Read.Bytes.resize(Size);
    std::uint32_t Arrived = 0;
    while (Arrived < Size)
    {
      const ssize_t Result = ::read(File.Get(), Read.Bytes.data() + Arrived, Size - Arrived);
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
    Read.Bytes.clear();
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
  Buffer = TFlexible_Byte_Array(std::move(Read.Bytes));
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
  const std::string Target = Through_Links(Pack_Result == Gbx_Code::Ok ? File_Name : File_Name + ".bad");
  Xor_Bytes(Packed, Xor_Key);

  TFile_Owner Owner{};
  const bool Replacing = Existing_Owner(Target, Owner);
  if (Replace_File(Target, Packed.Data(), Packed.Length(), Replacing ? &Owner : nullptr) ==
      TReplace_Result::Short_Write)
    return Gbx_Code::Save_Short_Write;
  return Pack_Result;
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
    return Replace_File(Target, Read.Bytes.data(), static_cast<std::uint32_t>(Read.Bytes.size()), &Owner) ==
           TReplace_Result::Done;
  }
  catch (const std::exception&)
  {
    return false;
  }
}

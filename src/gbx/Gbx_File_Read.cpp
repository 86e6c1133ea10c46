#include "gbx/Gbx_File_Read.h"

#include "gbx/Gbx_System.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One read(2), begun again when a signal cut it short: what read(2) gives otherwise.
ssize_t Read_Some(int Descriptor, std::uint8_t* Into, std::uint32_t Room)
{
  ssize_t Result = 0;
  do
    Result = ::read(Descriptor, Into, Room);
  while (Result < 0 && errno == EINTR);
  return Result;
}

// The end-of-input test once as many bytes arrived as were expected: 0 when no byte follows, 1 when
// one does (the input is longer than it should be), -1 with errno set when the read fails.
ssize_t One_Byte_More(int Descriptor)
{
  std::uint8_t Extra = 0;
  return Read_Some(Descriptor, &Extra, 1);
}
}

TGbx_File_Read Gbx_Read_File(const std::string& File_Name)
{
  TGbx_File_Read Read;
  const auto Failed = [&Read, &File_Name](int Error_Number, const char* What) {
    Read.Status = TGbx_File_Read_Status::System_Error;
    Read.Error_Number = Error_Number;
    Read.Message = Gbx_System_Message(Error_Number, What, File_Name);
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
  TGbx_File_Descriptor File(::open(File_Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
      const ssize_t Result = Read_Some(File.Get(), Read.Bytes.Data() + Arrived, Size - Arrived);
      if (Result < 0)
        return Failed(errno, "Cannot read");
      if (Result == 0)
        break;
      Arrived += static_cast<std::uint32_t>(Result);
    }
    // One more byte must not arrive, so a file that grew while it was read is caught like one that
    // shrank.
    const ssize_t Beyond = One_Byte_More(File.Get());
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
    Read.Message = Gbx_System_Message(Error_Number, "Cannot read", Name);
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
    const ssize_t Result = Read_Some(Descriptor, Read.Bytes.Data() + Arrived, Room);
    if (Result < 0)
      return Failed(errno);
    if (Result == 0)
      break;
    Arrived += static_cast<std::uint32_t>(Result);
  }
  Read.Bytes.Set_Length(Arrived);
  if (Arrived < Largest_Image_Length)
    return Read;
  // As long as the largest image: one more byte says that the input is too long to be one.
  const ssize_t Beyond = One_Byte_More(Descriptor);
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

#include "Tool_Files.h"

#include "gbx/Gbx_Lzo_Expand.h"

#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace
{
std::string Load_Error(std::uint32_t Code)
{
  return "Error (" + std::to_string(Code) + ") loading file";
}
}

bool Tool_Read_File(const std::string& Path, std::vector<std::uint8_t>& Bytes, std::string& Error)
{
  Bytes.clear();
  std::error_code System_Error;
  if (std::filesystem::is_directory(Path, System_Error))
  {
    Error = "is a folder, not a file";
    return false;
  }
  std::ifstream File(Path, std::ios::binary);
  if (!File)
  {
    Error = std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  File.seekg(0, std::ios::end);
  const std::streamoff Size = File.tellg();
  File.seekg(0, std::ios::beg);
  if (Size < 0 || static_cast<std::uint64_t>(Size) > std::numeric_limits<std::uint32_t>::max())
  {
    Error = "cannot be read: its size is unknown or larger than 4 GiB";
    return false;
  }
  Bytes.resize(static_cast<std::size_t>(Size));
  File.read(reinterpret_cast<char*>(Bytes.data()), Size);
  if (File.gcount() != Size || File.peek() != std::ifstream::traits_type::eof())
  {
    Error = std::string("cannot be read whole: ") + (errno != 0 ? std::strerror(errno) : "it changed while read");
    Bytes.clear();
    return false;
  }
  return true;
}

TTool_Loaded_File Tool_Load_File(const std::string& Path, std::uint8_t Xor_Key)
{
  TTool_Loaded_File Loaded;
  if (!Gbx_File_Exists(Path) && !std::filesystem::is_directory(Path))
  {
    Loaded.Code = Gbx_Code::Load_No_Such_File;
    Loaded.Error = Load_Error(Loaded.Code);
    return Loaded;
  }
  std::vector<std::uint8_t> Plain;
  if (!Tool_Read_File(Path, Plain, Loaded.Error))
    return Loaded;
  Loaded.File_Length = static_cast<std::uint32_t>(Plain.size());

  // The file's bytes are scrambled in place for the core and unscrambled again for liblzo2, so a
  // big map is held only once besides its expanded image.
  TFlexible_Byte_Array File_Image(std::move(Plain));
  Xor_Bytes(File_Image, Xor_Key);
  Loaded.File_Type = Gbx_Get_File_Type(File_Image, Xor_Key);
  Loaded.Info = Gbx_Get_Compression_Info(File_Image, Xor_Key);
  Loaded.Code = Gbx_Unpack(File_Image, Loaded.Image, Xor_Key);
  if (Loaded.Code == Gbx_Code::Ok)
  {
    Loaded.Ok = true;
    return Loaded;
  }
  Xor_Bytes(File_Image, Xor_Key);
  if (Loaded.Code == Gbx_Code::Unpack_Not_Gbx)
  {
    Loaded.Error = Load_Error(Loaded.Code) + ": not a GBX file of the handled layout";
    return Loaded;
  }
  // The editor's literal-run reader refused the body: the game's own files hold real LZO1X.
  const TGbx_Lzo_Expand_Result Expanded = Gbx_Lzo_Expand_File(File_Image, Loaded.Image, Xor_Key);
  if (!Expanded.Ok)
  {
    Loaded.Error = Load_Error(Loaded.Code) + "; read as LZO1X, " + Expanded.Reason;
    return Loaded;
  }
  Loaded.Ok = true;
  Loaded.Compressed = true;
  Loaded.Code = Gbx_Code::Ok;
  return Loaded;
}

std::string Tool_Free_Backup_Name(const std::string& Path)
{
  for (int Number = 1; Number <= 9; ++Number)
  {
    std::string Name = Path + ".bak" + std::to_string(Number);
    std::error_code System_Error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(Name, System_Error)))
      return Name;
  }
  return {};
}

TTool_Saved_File Tool_Save_File(const std::string& Path, const TFlexible_Byte_Array& Image, bool Make_Backup,
                                std::uint8_t Xor_Key)
{
  TTool_Saved_File Saved;
  if (Make_Backup && Gbx_File_Exists(Path))
  {
    // Unlike the editor, which reuses .bak1 after .bak9, the tool never replaces an older copy.
    const std::string Backup = Tool_Free_Backup_Name(Path);
    if (Backup.empty())
    {
      Saved.Error = "all nine backup names (.bak1 to .bak9) are taken; move some away, nothing was written";
      return Saved;
    }
    if (!Gbx_Copy_File(Path, Backup))
    {
      Saved.Error = "cannot make the backup copy " + Backup + ", nothing was written";
      return Saved;
    }
    Saved.Backup_Name = Backup;
  }
  try
  {
    const std::uint32_t Code = Gbx_Save_File(Path, Image, 0, Xor_Key);
    if (Code != Gbx_Code::Ok)
    {
      Saved.Error = "Error (" + std::to_string(Code) + ") saving file";
      if (Code != Gbx_Code::Save_Short_Write)
        Saved.Error += "; what could be packed went to " + Path + ".bad";
      return Saved;
    }
  }
  catch (const EIn_Out_Error& Failure)
  {
    Saved.Error = std::string("cannot be written: ") + Failure.what();
    return Saved;
  }
  Saved.Ok = true;
  return Saved;
}

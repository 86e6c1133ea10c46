/*
 * Finds the real maps, reads and writes test files, and turns GBX bodies from LZO1X into one
 * literal run or back into compressed form with liblzo2. Plain_Info locates the body for the
 * functions that take a whole file, and Start_Lzo runs before the codec is called.
 * Rewrite_As_Literal_Run builds on Lzo_Decompress_Body, and Real_Map_Expanded_Image chains
 * reading, rewriting, scrambling and unpacking. The list of maps is made once and shared by the
 * functions that pick, count or name them.
 */
#include "Lzo_Test_Helpers.h"

#include "Byte_Literals.h"

#include "gbx/Gbx_Memory_Tools.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace
{
void Start_Lzo()
{
  // Initialised at the first call and kept, so lzo_init runs once per process and a failed start
  // throws again at each later call.
  static const bool Started = lzo_init() == LZO_E_OK;
  if (!Started)
    throw std::runtime_error("liblzo2 failed to start");
}

TGbx_Compression_Info Plain_Info(const std::vector<std::uint8_t>& Plain_File)
{
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(Plain_File), 0);
  // A Data_Offset of 0 is the mark of a layout that was not recognised; callers subtract from the
  // offset, so it must not get past here.
  if (Info.Data_Offset == 0)
    throw std::runtime_error("not a GBX file of the handled layout");
  return Info;
}
}

std::string Real_Maps_Folder()
{
  const char* Shared = std::getenv("KORVANE_SHARED_DIR");
  return std::string(Shared != nullptr && *Shared != 0 ? Shared : KORVANE_DEFAULT_SHARED_DIR) + "/maps";
}

const std::vector<std::string>& Real_Map_Paths()
{
  static const std::vector<std::string> Paths = [] {
    std::vector<std::string> Found;
    // A folder that cannot be listed holds no real maps for the tests: they skip rather than fail.
    std::error_code Error;
    // The error_code overloads report a failure through Error instead of throwing; a failed step
    // ends the loop, and the partial list is then dropped.
    for (auto Entry = std::filesystem::recursive_directory_iterator(Real_Maps_Folder(), Error);
         !Error && Entry != std::filesystem::recursive_directory_iterator(); Entry.increment(Error))
      if (Entry->is_regular_file(Error) && Entry->path().extension() == ".Gbx")
        Found.push_back(Entry->path().string());
    if (Error)
      Found.clear();
    // Directory order is unspecified; sorting fixes the order of the test cases and which path
    // Real_Map_Path meets first.
    std::sort(Found.begin(), Found.end());
    return Found;
  }();
  return Paths;
}

std::string Real_Maps_Missing_Note()
{
  return "no real maps (*.Gbx) in " + Real_Maps_Folder() +
         ": set KORVANE_SHARED_DIR to a folder whose maps/ holds some to run this test";
}

std::vector<std::string> Real_Map_Cases()
{
  return Real_Map_Paths().empty() ? std::vector<std::string>{std::string()} : Real_Map_Paths();
}

std::string Real_Map_Path(const std::string& Name_Part)
{
  for (const std::string& Path : Real_Map_Paths())
    if (Path.find(Name_Part) != std::string::npos)
      return Path;
  throw std::runtime_error("no real map named like " + Name_Part);
}

std::string Real_Map_Test_Name(const std::string& Path)
{
  if (Path.empty())
    return "Without_Real_Maps";
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is kept
  // whole. "maps/A01-Race.Gbx" becomes "A01_Race_Gbx".
  std::string Name = Path.substr(Path.find_last_of('/') + 1);
  for (char& Letter : Name)
    if (!std::isalnum(static_cast<unsigned char>(Letter)))
      Letter = '_';
  return Name;
}

std::vector<std::uint8_t> Read_File_Bytes(const std::string& Path)
{
  std::ifstream File(Path, std::ios::binary);
  if (!File)
    throw std::runtime_error("cannot read " + Path);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

void Write_File_Bytes(const std::string& Path, const std::vector<std::uint8_t>& Bytes)
{
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!File)
    throw std::runtime_error("cannot write " + Path);
}

std::vector<std::uint8_t> Lzo_Decompress_Body(const std::vector<std::uint8_t>& Plain_File)
{
  Start_Lzo();
  const TGbx_Compression_Info Info = Plain_Info(Plain_File);
  std::vector<std::uint8_t> Body(Info.Uncompressed_Size);
  // Room in Body on entry, bytes written on return; liblzo2 uses it for both.
  lzo_uint Body_Length = Body.size();
  const int Result = lzo1x_decompress_safe(Plain_File.data() + Info.Data_Offset,
                                           Plain_File.size() - Info.Data_Offset, Body.data(), &Body_Length, nullptr);
  if (Result != LZO_E_OK || Body_Length != Body.size())
    throw std::runtime_error("lzo1x_decompress_safe gave " + std::to_string(Result) + " after " +
                             std::to_string(Body_Length) + " of " + std::to_string(Body.size()) + " bytes");
  return Body;
}

std::vector<std::uint8_t> Rewrite_As_Literal_Run(const std::vector<std::uint8_t>& Plain_File)
{
  const TGbx_Compression_Info Info = Plain_Info(Plain_File);
  const std::vector<std::uint8_t> Body = Lzo_Decompress_Body(Plain_File);
  const std::vector<std::uint8_t> Instruction =
      Body.empty() ? std::vector<std::uint8_t>{} : Literal_Run_Instruction(static_cast<std::uint32_t>(Body.size()));
  // The 3 counts the end marker 11 00 00. An empty body has no instruction, so its packed size is
  // 0 + 0 + 3 = 3.
  const auto Packed_Size = static_cast<std::uint32_t>(Instruction.size() + Body.size() + 3);
  // The four bytes before the data are the old compressed size; they are left off because
  // Packed_Size takes their place.
  const std::vector<std::uint8_t> Header(Plain_File.begin(), Plain_File.begin() + (Info.Data_Offset - 4));
  return Join({Header, Cardinal_Bytes(Packed_Size), Instruction, Body, {0x11, 0x00, 0x00}});
}

std::vector<std::uint8_t> Lzo_Compress(const std::vector<std::uint8_t>& Body, bool Best)
{
  Start_Lzo();
  // Room for data that does not compress and so grows: 3000 bytes get 3000 + 187 + 67 = 3254.
  std::vector<std::uint8_t> Packed(Body.size() + Body.size() / 16 + 64 + 3);
  std::vector<std::uint8_t> Work_Memory(Best ? LZO1X_999_MEM_COMPRESS : LZO1X_1_MEM_COMPRESS);
  lzo_uint Packed_Length = Packed.size();
  const int Result = Best ? lzo1x_999_compress(Body.data(), Body.size(), Packed.data(), &Packed_Length,
                                               Work_Memory.data())
                          : lzo1x_1_compress(Body.data(), Body.size(), Packed.data(), &Packed_Length,
                                             Work_Memory.data());
  if (Result != LZO_E_OK)
    throw std::runtime_error("lzo1x compression gave " + std::to_string(Result));
  // Cuts the spare room off, so that the vector's size is the compressed size callers put in a
  // header.
  Packed.resize(Packed_Length);
  return Packed;
}

std::vector<std::uint8_t> Lzo_Compress_Body_File(const std::vector<std::uint8_t>& Body, bool Best,
                                                 const std::vector<std::uint8_t>& User_Data)
{
  const std::vector<std::uint8_t> Packed = Lzo_Compress(Body, Best);
  return Join({Gbx_Header_Bytes(static_cast<std::uint32_t>(Body.size()), static_cast<std::uint32_t>(Packed.size()),
                                User_Data),
               Packed});
}

TFlexible_Byte_Array Real_Map_Expanded_Image(const std::string& Path, std::uint8_t Xor_Key)
{
  TFlexible_Byte_Array Image;
  if (Gbx_Unpack(Stored_Image(Rewrite_As_Literal_Run(Read_File_Bytes(Path)), Xor_Key), Image, Xor_Key) != 0)
    throw std::runtime_error("the real map does not unpack: " + Path);
  return Image;
}

// Writes the challenges bench/lzo-memory.sh measures reading:
//   make_lying_map OUT.Challenge.Gbx
// a challenge whose LZO1X body is honest but whose header lies: a body of 16 MiB that expands to
// 16 MiB, declaring an uncompressed size just below 4 GiB (what the expansion's first bound, 256
// times the body, still lets through);
//   make_lying_map --honest MIB OUT.Challenge.Gbx
// an honest challenge whose body expands to MIB MiB, about 170 times its packed size: runs of bytes 0
// broken every 8 KiB by a few random bytes, as a map of many repeated records packs.
#include "Byte_Literals.h"
#include "Lzo_Test_Helpers.h"

#include "gbx/Gbx_Memory_Tools.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

namespace
{
void Write_Lying_Map(const char* Path)
{
  // Bytes that do not compress, so that the body is as long as what it expands to.
  std::vector<std::uint8_t> Body(16u << 20);
  std::mt19937 Generator(2026);
  for (std::uint8_t& Byte : Body)
    Byte = static_cast<std::uint8_t>(Generator());
  std::vector<std::uint8_t> File = Lzo_Compress_Body_File(Body);
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(File), 0);
  const std::uint32_t Declared = 0xFFFFFFFFu - Info.Data_Offset - 3;
  const std::vector<std::uint8_t> Field = Cardinal_Bytes(Declared);
  std::copy(Field.begin(), Field.end(), File.begin() + Info.Data_Offset - 8);
  Write_File_Bytes(Path, File);
  std::printf("%s: a body of %u bytes declaring %u\n", Path, Info.Compressed_Size, Declared);
}

void Write_Honest_Map(const char* Path, std::uint64_t Expanded_Mib)
{
  std::vector<std::uint8_t> Body(Expanded_Mib << 20);
  std::mt19937 Generator(2026);
  // The random bytes sit mid-stretch: at the body's start they would be read as a huge string's length,
  // and the measure would be of copying that string rather than of the expansion.
  for (std::size_t Offset = 4096; Offset + 16 <= Body.size(); Offset += 8192)
    for (std::size_t Place = Offset; Place < Offset + 16; ++Place)
      Body[Place] = static_cast<std::uint8_t>(Generator());
  const std::vector<std::uint8_t> File = Lzo_Compress_Body_File(Body);
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(File), 0);
  std::printf("%s: a file of %zu bytes whose body expands honestly to %u\n", Path, File.size(),
              Info.Uncompressed_Size);
  Write_File_Bytes(Path, File);
}
}

int main(int Argument_Count, char** Arguments)
{
  const bool Honest = Argument_Count == 4 && std::string(Arguments[1]) == "--honest";
  const std::uint64_t Expanded_Mib = Honest ? std::strtoull(Arguments[2], nullptr, 10) : 0;
  if ((Argument_Count != 2 && !Honest) || (Honest && (Expanded_Mib == 0 || Expanded_Mib > 4000)))
  {
    std::fprintf(stderr, "usage: make_lying_map [--honest MIB] OUT.Challenge.Gbx\n");
    return 2;
  }
  try
  {
    if (Honest)
      Write_Honest_Map(Arguments[3], Expanded_Mib);
    else
      Write_Lying_Map(Arguments[1]);
  }
  catch (const std::exception& Failure)
  {
    std::fprintf(stderr, "make_lying_map: %s\n", Failure.what());
    return 1;
  }
  return 0;
}

// Writes a challenge whose LZO1X body is honest but whose header lies: a body of 16 MiB that
// expands to 16 MiB, declaring an uncompressed size just below 4 GiB (what the expansion's first
// bound, 256 times the body, still lets through). bench/lzo-memory.sh measures what reading it costs.
//   make_lying_map OUT.Challenge.Gbx
#include "Byte_Literals.h"
#include "Lzo_Test_Helpers.h"

#include "gbx/Gbx_Memory_Tools.h"

#include <cstdio>
#include <exception>
#include <random>
#include <vector>

int main(int Argument_Count, char** Arguments)
{
  if (Argument_Count != 2)
  {
    std::fprintf(stderr, "usage: make_lying_map OUT.Challenge.Gbx\n");
    return 2;
  }
  try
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
    Write_File_Bytes(Arguments[1], File);
    std::printf("%s: a body of %u bytes declaring %u\n", Arguments[1], Info.Compressed_Size, Declared);
  }
  catch (const std::exception& Failure)
  {
    std::fprintf(stderr, "make_lying_map: %s\n", Failure.what());
    return 1;
  }
  return 0;
}

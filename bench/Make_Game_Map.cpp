// Writes a challenge of many blocks saved as the game saves it, its body compressed by liblzo2's
// LZO1X-1, for the whole-command measures of bench/blocks-command.sh:
//   make_game_map OUT.Challenge.Gbx [BLOCKS]      (default 1,000,000 blocks)
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "gbx/Gbx_Memory_Tools.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int Argument_Count, char** Arguments)
{
  if (Argument_Count < 2 || Argument_Count > 3)
  {
    std::fprintf(stderr, "usage: make_game_map OUT.Challenge.Gbx [BLOCKS]\n");
    return 2;
  }
  const unsigned long Blocks = Argument_Count == 3 ? std::strtoul(Arguments[2], nullptr, 10) : 1000000;
  try
  {
    // Blocks of 40 types as a big map has them: the first of each type holds its name, the others
    // refer to it; bytes that vary, as a real map's do, so that the body does not compress to nothing.
    TChallenge_Fixture Fixture;
    for (unsigned long Block = 0; Block < Blocks; ++Block)
      Fixture.Add_Block("StadiumBlockType" + std::to_string(Block % 40),
                        {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block * 7),
                         static_cast<std::uint8_t>(1 + Block % 5), static_cast<std::uint8_t>(Block >> 8)});
    const std::vector<std::uint8_t> Expanded = Fixture.Plain_Expanded();
    const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(Expanded), 0);
    const std::vector<std::uint8_t> Body(Expanded.begin() + Info.Data_Offset, Expanded.end() - 3);
    Write_File_Bytes(Arguments[1], Lzo_Compress_Body_File(Body));
    std::printf("%s: %lu blocks, expanded %zu bytes\n", Arguments[1], Blocks, Expanded.size());
  }
  catch (const std::exception& Failure)
  {
    std::fprintf(stderr, "make_game_map: %s\n", Failure.what());
    return 1;
  }
  return 0;
}

// Writes a challenge of many blocks saved as the game saves it, its body compressed by liblzo2's
// LZO1X-1, for the whole-command measures of bench/blocks-command.sh:
//   make_game_map OUT.Challenge.Gbx [BLOCKS]      (default 1,000,000 blocks)
#include "Bench_Fixtures.h"
#include "Lzo_Test_Helpers.h"

#include "gbx/Gbx_Memory_Tools.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace
{
// Bytes that vary, as a real map's do, so that the body does not compress to nothing.
TTMF_Block_Bytes Game_Map_Block_Bytes(std::uint32_t Block)
{
  return {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block * 7),
          static_cast<std::uint8_t>(1 + Block % 5), static_cast<std::uint8_t>(Block >> 8)};
}
}

int main(int Argument_Count, char** Arguments)
{
  if (Argument_Count < 2 || Argument_Count > 3)
  {
    std::fprintf(stderr, "usage: make_game_map OUT.Challenge.Gbx [BLOCKS]\n");
    return 2;
  }
  const unsigned long Blocks = Argument_Count == 3 ? std::strtoul(Arguments[2], nullptr, 10) : 1000000;
  // A block count is a 32-bit field of the map.
  if (Blocks > UINT32_MAX)
  {
    std::fprintf(stderr, "make_game_map: at most %u blocks\n", UINT32_MAX);
    return 2;
  }
  try
  {
    // In the game's own environment, which a fixture names when told nothing else.
    const TChallenge_Fixture Fixture =
        Many_Blocks_Challenge("Stadium", static_cast<std::uint32_t>(Blocks), Game_Map_Block_Bytes);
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

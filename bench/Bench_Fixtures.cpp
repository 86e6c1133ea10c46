/*
 * Builds synthetic challenges whose block names cycle through a fixed set of types and whose block
 * bytes come from a callback.
 */
#include "Bench_Fixtures.h"

#include <vector>

std::string Many_Blocks_Type_Name(std::uint32_t Type)
{
  return "StadiumBlockType" + std::to_string(Type % Many_Blocks_Types);
}

TTMF_Block_Bytes Window_Block_Bytes(std::uint32_t Block)
{
  // Block 300 gives {0, 44, 1, 1}; from block 65536 on, the positions repeat.
  return {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block), 1,
          static_cast<std::uint8_t>(Block >> 8)};
}

TChallenge_Fixture Many_Blocks_Challenge(const std::string& Environment, std::uint32_t Block_Count,
                                         TMany_Blocks_Bytes Bytes_Of)
{
  TChallenge_Fixture Fixture;
  Fixture.Environment(Environment);
  for (std::uint32_t Block = 0; Block < Block_Count; ++Block)
    Fixture.Add_Block(Many_Blocks_Type_Name(Block), Bytes_Of(Block));
  return Fixture;
}

TChallenge_Fixture Many_Blocks_Challenge_Of_Twenty_MiB(const std::string& Environment)
{
  TChallenge_Fixture Fixture = Many_Blocks_Challenge(Environment);
  const auto Length = static_cast<std::uint32_t>(Fixture.Plain_Expanded().size());
  // The subtraction is unsigned, so the blocks must expand to no more than 20 MiB (20,971,520
  // bytes).
  Fixture.Raw_Bytes(std::vector<std::uint8_t>((20u << 20) - Length, 0x5A));
  return Fixture;
}

#include "Game_Map_Fixture.h"

#include "Header_Fixture.h"

#include <array>

TChallenge_Fixture Game_Map_Challenge(std::uint32_t Block_Count)
{
  static const std::array<const char*, 6> Names{"StadiumRoadMain",    "StadiumCircuitCheckpoint",
                                               "StadiumRoadMainTurbo", "StadiumPlatformRoad",
                                               "StadiumGrass",       "StadiumRoadMainStartLine"};
  TChallenge_Fixture Fixture;
  Fixture.User_Data(THeader_Fixture::Game_Like().User_Data());
  for (std::uint32_t Block = 0; Block < Block_Count; ++Block)
    // Steps prime to 31 spread the blocks over the zone, so that a quarter turn moves most of them.
    Fixture.Add_Block(Names[Block % Names.size()],
                      {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block * 7 % 31),
                       static_cast<std::uint8_t>(1 + Block % 3), static_cast<std::uint8_t>(Block * 11 % 31)});
  return Fixture;
}

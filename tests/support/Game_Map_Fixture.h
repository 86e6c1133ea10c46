#pragma once

#include "Challenge_Fixture.h"

#include <cstdint>

// A challenge for the tests that need a valid map of the game whose content does not matter: the
// header the game writes (THeader_Fixture::Game_Like), Block_Count blocks over six block types in
// environment Stadium, each type's first block holding its name and the others referring to it, at
// X and Y from 0 to 30, Z from 1 to 3, facing every way. Take Game_File() for the file as the game
// saves it (its body compressed by lzo1x_1_compress), Plain_File() for the editor's form.
[[nodiscard]] TChallenge_Fixture Game_Map_Challenge(std::uint32_t Block_Count = 300);

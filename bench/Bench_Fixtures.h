#pragma once

#include "Challenge_Fixture.h"
#include "challenge/TMF_Block_Record.h"

#include <cstdint>
#include <string>

// The big synthetic challenges the benchmarks build: blocks over 40 block types, as a big map has
// them (the first block of each type holds its name, the others refer back to it).

constexpr std::uint32_t Many_Blocks_Types = 40;
// The window benchmarks' number of blocks.
constexpr std::uint32_t Many_Blocks_Count = 100000;

// The name of block type Type modulo the number of types: "StadiumBlockType" and that number.
[[nodiscard]] std::string Many_Blocks_Type_Name(std::uint32_t Type);

// The eight bytes a many-blocks challenge gives its block Block.
using TMany_Blocks_Bytes = TTMF_Block_Bytes (*)(std::uint32_t Block);

// The window benchmarks' bytes: direction Block % 4, X the low byte of Block, Z 1, Y the next byte.
[[nodiscard]] TTMF_Block_Bytes Window_Block_Bytes(std::uint32_t Block);

// Block_Count blocks in the environment Environment, block Block of type Block and with the bytes
// Bytes_Of(Block).
[[nodiscard]] TChallenge_Fixture Many_Blocks_Challenge(const std::string& Environment,
                                                       std::uint32_t Block_Count = Many_Blocks_Count,
                                                       TMany_Blocks_Bytes Bytes_Of = Window_Block_Bytes);

// The window benchmarks' challenge with bytes 0x5A after its last block, as many as make its
// expanded image 20 MiB long.
[[nodiscard]] TChallenge_Fixture Many_Blocks_Challenge_Of_Twenty_MiB(const std::string& Environment);

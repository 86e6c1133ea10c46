#pragma once

#include <cstdint>

// Result codes of the container and codec operations. The thousands tell the layer:
// 1xxx file input and output (10xx load, 11xx save), 2xxx body codec.
namespace Gbx_Code
{
inline constexpr std::uint32_t Ok = 0;
inline constexpr std::uint32_t Load_No_Such_File = 1001;
inline constexpr std::uint32_t Load_Not_Read_Whole = 1002;
inline constexpr std::uint32_t Save_Short_Write = 1102;
inline constexpr std::uint32_t Unpack_Not_Gbx = 2001;
inline constexpr std::uint32_t Unpack_Bad_Length = 2002;
inline constexpr std::uint32_t Pack_Not_Gbx = 2101;
inline constexpr std::uint32_t Pack_Bad_Mode = 2102;
inline constexpr std::uint32_t Pack_Self_Test_Failed = 2103;
inline constexpr std::uint32_t Instruction_Refused = 2201;
}

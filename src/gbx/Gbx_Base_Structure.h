#pragma once

#include <cstdint>
#include <string>

// Where an image's body lies and its two sizes. Data_Offset 0 means the image is not a GBX
// file of the handled layout (version 6, "BUCR", one of the three known classes).
class TGbx_Compression_Info
{
public:
  std::uint32_t Data_Offset = 0;
  std::uint32_t Compressed_Size = 0;
  std::uint32_t Uncompressed_Size = 0;
};

// Instruction forms of a packed body.
namespace Gbx_Instruction_Kind
{
inline constexpr std::uint32_t Refused = 0;
inline constexpr std::uint32_t Long_Literal_Run = 10;
inline constexpr std::uint32_t Short_Literal_Run = 20;
}

// One decoded instruction of a packed body.
class TGbx_Compress_Data_Type
{
public:
  std::uint32_t Kind = 0;
  std::uint32_t Instruction_Length = 0;
  std::uint32_t Distance = 0;
  std::uint32_t Match_Length = 0;
  std::uint32_t Literal_Length = 0;
  std::uint32_t Error_Code = 0;
};

// One indexed string of a challenge body: Index 0 carries its own Text, any other Index names
// an entry of the string table (a back-reference) and has an empty Text.
class TGbx_Indexed_String
{
public:
  std::uint32_t Index = 0;
  std::uint32_t Flags = 0;
  std::string Text;
};

// Where one indexed string lies in an image, its characters not copied out: Text_Offset and
// Text_Length locate a new string's characters (Index 0); Size is 4 for a back-reference and
// 8 + Text_Length for a new string.
class TGbx_String_Place
{
public:
  std::uint32_t Offset = 0;
  std::uint32_t Index = 0;
  std::uint32_t Flags = 0;
  std::uint32_t Text_Offset = 0;
  std::uint32_t Text_Length = 0;
  std::uint32_t Size = 0;
};

#pragma once

#include "image/Base_Structure.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The layouts of the fuzz targets' inputs, shared by the targets that read them and by
// make_fuzz_seeds, which writes their seeds in them.

// The fuzzed bytes as an image in memory, scrambled with Xor_Key as every image is.
[[nodiscard]] inline TFlexible_Byte_Array Scrambled_Image(const std::uint8_t* Data, std::size_t Size,
                                                          std::uint8_t Xor_Key)
{
  std::vector<std::uint8_t> Stored(Data, Data + Size);
  for (std::uint8_t& Byte : Stored)
    Byte ^= Xor_Key;
  return TFlexible_Byte_Array(std::move(Stored));
}

// edit_fuzz: byte 0's bits 0-1 are the number of edits less one; byte 1 is the free name's length,
// modulo 64; the free name; Control_Size bytes an edit (kind, block as 16 bits little-endian, name
// source, selector, eight bytes); then the expanded image's plain bytes.
namespace Edit_Input
{
constexpr std::size_t Most_Edits = 4;
constexpr std::size_t Free_Name_Lengths = 64;
constexpr std::size_t Control_Size = 13;
// An edit's kind is its low nibble, modulo Kinds.
constexpr std::uint8_t Write_Bytes = 0, Point = 1, Rename = 2, Window_Save = 3, Tool_Save = 4, Four_Turns = 5,
                       Turn_And_Back = 6, Minus90 = 7, Plus90 = 8, Kinds = 9, Kind_Bits = 0x0F;
// Marks on the kind: a save asks for no name; the edit is given the list walked before the previous one.
constexpr std::uint8_t No_Name = 0x40, Stale_List = 0x80;
// Where the name an edit asks for comes from, modulo Count.
namespace Name_Source
{
constexpr std::uint8_t Entry = 0, Same_Length = 1, Free = 2, Author = 3, Own = 4, Longer = 5, Shorter = 6,
                       Offered = 7, Count = 8;
}
}

// One edit of edit_fuzz's input.
class TEdit_Control
{
public:
  std::uint8_t Kind = 0;
  std::uint16_t Block = 0;
  std::uint8_t Name_Source = 0;
  std::uint8_t Selector = 0;
  std::array<std::uint8_t, 8> Bytes{};
};

// lzo_fuzz: the choice byte holds the mode (Mode_Bits), lzo1x_999_compress rather than
// lzo1x_1_compress (Best) and the class (two bits from Class_Shift, an index of Class_Ids).
namespace Lzo_Input
{
constexpr std::uint8_t Raw = 0, Honest = 1, Lying = 2, Tampered = 3, Mode_Bits = 3, Best = 4, Class_Shift = 3;
constexpr std::array<std::uint32_t, 4> Class_Ids = {0x03043000, 0x240B5000, 0x03093000, 0x03043000};
// A lying file's first control byte: which size fields lie, and whether the lie is the field's value
// rather than an amount added to it.
constexpr std::uint8_t Lie_Uncompressed = 1, Lie_Compressed = 2, Lie_Is_Value = 4;
// A tampered file's first control byte: the number of changes less one (Change_Count_Bits), and
// whether the compressed-size field follows the changed body (Size_Follows). A change's kind, modulo 4.
constexpr std::uint8_t Change_Count_Bits = 3, Size_Follows = 4;
constexpr std::uint8_t Flip = 0, Cut = 1, Put_In = 2, Overwrite = 3;
}

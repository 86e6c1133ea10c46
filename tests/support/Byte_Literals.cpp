/*
 * Builds byte sequences for tests: scrambled images and their plain contents, little-endian
 * numbers, and whole plain files with a header and a packed body. Scrambling is a XOR of each byte
 * with one key, so applying the same key again restores the bytes. A file is put together by Join
 * from the header, a literal-run instruction, the body and the end bytes, with sizes computed from
 * those parts.
 */
#include "Byte_Literals.h"

#include <utility>

// The explicit vector picks the other overload; handing Plain on as it is would call this one
// again without end.
TFlexible_Byte_Array Stored_Image(std::initializer_list<std::uint8_t> Plain, std::uint8_t Xor_Key)
{
  return Stored_Image(std::vector<std::uint8_t>(Plain), Xor_Key);
}

TFlexible_Byte_Array Stored_Image(const std::vector<std::uint8_t>& Plain, std::uint8_t Xor_Key)
{
  std::vector<std::uint8_t> Stored(Plain);
  for (std::uint8_t& Byte : Stored)
    Byte ^= Xor_Key;
  return TFlexible_Byte_Array(std::move(Stored));
}

std::vector<std::uint8_t> Plain_Bytes(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  std::vector<std::uint8_t> Plain(Image.Stored_Bytes());
  for (std::uint8_t& Byte : Plain)
    Byte ^= Xor_Key;
  return Plain;
}

std::uint32_t Plain_Cardinal_At(const TFlexible_Byte_Array& Image, std::uint32_t Offset, std::uint8_t Xor_Key)
{
  std::uint32_t Value = 0;
  // Runs from byte 3 down to 0, so the highest byte is shifted up furthest: plain bytes 78 56 34
  // 12 give 0x12345678.
  for (std::uint32_t Byte = 4; Byte-- > 0;)
    Value = Value << 8 | static_cast<std::uint8_t>(Image[Offset + Byte] ^ Xor_Key);
  return Value;
}

std::vector<std::uint8_t> Cardinal_Bytes(std::uint32_t Value)
{
  return {static_cast<std::uint8_t>(Value), static_cast<std::uint8_t>(Value >> 8),
          static_cast<std::uint8_t>(Value >> 16), static_cast<std::uint8_t>(Value >> 24)};
}

std::vector<std::uint8_t> Text_Bytes(const std::string& Text)
{
  return std::vector<std::uint8_t>(Text.begin(), Text.end());
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> Parts)
{
  std::vector<std::uint8_t> Joined;
  for (const auto& Part : Parts)
    Joined.insert(Joined.end(), Part.begin(), Part.end());
  return Joined;
}

std::vector<std::uint8_t> Counting_Bytes(std::uint32_t Count, std::uint8_t Seed)
{
  std::vector<std::uint8_t> Bytes(Count);
  for (std::uint32_t Index = 0; Index < Count; ++Index)
    Bytes[Index] = static_cast<std::uint8_t>(Index + Seed);
  return Bytes;
}

std::vector<std::uint8_t> Gbx_Header_Bytes(std::uint32_t Uncompressed_Size, std::uint32_t Compressed_Size,
                                           const std::vector<std::uint8_t>& User_Data, std::uint32_t Class_Id)
{
  return Join({{0x47, 0x42, 0x58, 0x06, 0x00, 0x42, 0x55, 0x43, 0x52},
               Cardinal_Bytes(Class_Id),
               Cardinal_Bytes(static_cast<std::uint32_t>(User_Data.size())),
               User_Data,
               Cardinal_Bytes(0),
               Cardinal_Bytes(0),
               Cardinal_Bytes(Uncompressed_Size),
               Cardinal_Bytes(Compressed_Size)});
}

// Counts of 4 to 18 fit one byte, Count - 3; a count of 3 would give 0, which starts the long
// form. The long form is a 0, Zeros further 0 bytes worth 255 each, then Last: 19 gives 00 01 and
// 274 gives 00 00 01.
std::vector<std::uint8_t> Literal_Run_Instruction(std::uint32_t Count)
{
  if (Count <= 18)
    return {static_cast<std::uint8_t>(Count - 3)};
  std::uint32_t Zeros = (Count - 18) / 255;
  std::uint32_t Last = (Count - 18) % 255;
  // The last byte must not be 0, as it would read as another 255. For 273 the division gives one
  // zero and rest 0, which becomes no extra zero and 255: 00 FF.
  if (Last == 0)
  {
    Zeros -= 1;
    Last = 255;
  }
  std::vector<std::uint8_t> Instruction(Zeros + 1, 0);
  Instruction.push_back(static_cast<std::uint8_t>(Last));
  return Instruction;
}

std::vector<std::uint8_t> Literal_Run_File_Bytes(const std::vector<std::uint8_t>& Body,
                                                 const std::vector<std::uint8_t>& User_Data)
{
  const auto Size = static_cast<std::uint32_t>(Body.size());
  const std::vector<std::uint8_t> Instruction = Size == 0 ? std::vector<std::uint8_t>{} : Literal_Run_Instruction(Size);
  // The packed size counts the instruction, the body and the 3 end bytes, so an empty body gives
  // 3.
  const auto Packed_Size = static_cast<std::uint32_t>(Instruction.size() + Size + 3);
  return Join({Gbx_Header_Bytes(Size, Packed_Size, User_Data), Instruction, Body, {0x11, 0x00, 0x00}});
}

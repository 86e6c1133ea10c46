#include "image/Base_Structure.h"

#include <cstring>
#include <utility>

TFlexible_Byte_Array::TFlexible_Byte_Array(std::vector<std::uint8_t> Stored_Bytes) : Bytes(std::move(Stored_Bytes))
{
}

void TFlexible_Byte_Array::Set_Length(std::uint32_t New_Length)
{
  Bytes.resize(New_Length, 0);
}

void Xor_Bytes(TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  if (Xor_Key == 0)
    return;
  // Eight bytes at a time: the scramble byte repeated in a word changes each byte on its own, in any
  // byte order. The bytes are moved through memcpy, which never assumes an aligned word.
  std::uint8_t* Bytes = Image.Data();
  const std::uint32_t Length = Image.Length();
  const std::uint64_t Pattern = 0x0101010101010101ull * Xor_Key;
  std::uint32_t Offset = 0;
  for (; Length - Offset >= sizeof(std::uint64_t); Offset += sizeof(std::uint64_t))
  {
    std::uint64_t Word;
    std::memcpy(&Word, Bytes + Offset, sizeof Word);
    Word ^= Pattern;
    std::memcpy(Bytes + Offset, &Word, sizeof Word);
  }
  for (; Offset < Length; ++Offset)
    Bytes[Offset] ^= Xor_Key;
}

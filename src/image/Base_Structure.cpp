#include "image/Base_Structure.h"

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
  // A plain indexed loop over the raw bytes, which the compiler vectorises.
  std::uint8_t* Bytes = Image.Data();
  const std::uint32_t Length = Image.Length();
  for (std::uint32_t Offset = 0; Offset < Length; ++Offset)
    Bytes[Offset] ^= Xor_Key;
}

#include "image/Memory_Tools.h"

#include <algorithm>
#include <cstring>

namespace
{
// The stored byte at Offset, or a stored 0 at or past the end: a read never leaves the image.
std::uint8_t Stored_Byte_At(const TFlexible_Byte_Array& Image, std::uint64_t Offset)
{
  return Offset < Image.Length() ? Image[static_cast<std::uint32_t>(Offset)] : std::uint8_t{0};
}

// Grows the image to hold Count bytes from Cursor and returns how many of them fit: an image's
// length is a 32-bit count, so bytes that would land at offset 4 GiB - 1 or beyond are dropped.
std::uint32_t Make_Room(TFlexible_Byte_Array& Image, std::uint32_t Cursor, std::uint32_t Count)
{
  const std::uint64_t End = std::min<std::uint64_t>(std::uint64_t{Cursor} + Count, Largest_Image_Length);
  if (End > Image.Length())
    Image.Set_Length(static_cast<std::uint32_t>(End));
  return End > Cursor ? static_cast<std::uint32_t>(End - Cursor) : 0;
}

std::uint32_t Read_Number(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, unsigned Width, bool Advance,
                          std::uint8_t Xor_Key)
{
  std::uint32_t Value = 0;
  // Wholly inside the image, as nearly every read is, the bytes need no test each.
  if (std::uint64_t{Cursor} + Width <= Image.Length())
  {
    const std::uint8_t* const Stored = Image.Data() + Cursor;
    for (unsigned Index = 0; Index < Width; ++Index)
      Value |= std::uint32_t{static_cast<std::uint8_t>(Stored[Index] ^ Xor_Key)} << (8 * Index);
  }
  else
    for (unsigned Index = 0; Index < Width; ++Index)
    {
      const std::uint8_t Plain = Stored_Byte_At(Image, std::uint64_t{Cursor} + Index) ^ Xor_Key;
      Value |= std::uint32_t{Plain} << (8 * Index);
    }
  if (Advance)
    Cursor += Width;
  return Value;
}

void Write_Number(TFlexible_Byte_Array& Image, std::uint32_t& Cursor, std::uint32_t Value, unsigned Width,
                  bool Advance, std::uint8_t Xor_Key)
{
  const std::uint32_t Fitting = Make_Room(Image, Cursor, Width);
  for (std::uint32_t Index = 0; Index < Fitting; ++Index)
    Image[Cursor + Index] = static_cast<std::uint8_t>((Value >> (8 * Index)) & 0xFF) ^ Xor_Key;
  if (Advance)
    Cursor += Width;
}
}

std::uint16_t Read_Word(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, bool Advance, std::uint8_t Xor_Key)
{
  return static_cast<std::uint16_t>(Read_Number(Image, Cursor, 2, Advance, Xor_Key));
}

void Write_Word(TFlexible_Byte_Array& Image, std::uint32_t& Cursor, std::uint16_t Value, bool Advance,
                std::uint8_t Xor_Key)
{
  Write_Number(Image, Cursor, Value, 2, Advance, Xor_Key);
}

std::uint32_t Read_Cardinal(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, bool Advance,
                            std::uint8_t Xor_Key)
{
  return Read_Number(Image, Cursor, 4, Advance, Xor_Key);
}

void Write_Cardinal(TFlexible_Byte_Array& Image, std::uint32_t& Cursor, std::uint32_t Value, bool Advance,
                    std::uint8_t Xor_Key)
{
  Write_Number(Image, Cursor, Value, 4, Advance, Xor_Key);
}

std::string Read_Chars(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, std::uint32_t Count, bool Advance,
                       std::uint8_t Xor_Key)
{
  std::string Text;
  if (Count == 0 || std::uint64_t{Cursor} + Count > Image.Length())
    return Text;
  Text.resize(Count);
  Xor_Copy_Bytes(Image.Data() + Cursor, Text.data(), Count, Xor_Key);
  if (Advance)
    Cursor += Count;
  return Text;
}

void Write_Chars(TFlexible_Byte_Array& Image, std::uint32_t& Cursor, const std::string& Text, bool Advance,
                 std::uint8_t Xor_Key)
{
  if (Text.empty())
    return;
  const auto Length = static_cast<std::uint32_t>(std::min<std::size_t>(Text.size(), Largest_Image_Length));
  const std::uint32_t Fitting = Make_Room(Image, Cursor, Length);
  Xor_Copy_Bytes(Text.data(), Image.Data() + Cursor, Fitting, Xor_Key);
  if (Advance)
    Cursor += Length;
}

void Copy_Bytes(const TFlexible_Byte_Array& Source, std::uint32_t Source_Offset, TFlexible_Byte_Array& Destination,
                std::uint32_t& Destination_Cursor, std::uint32_t Count, bool Advance)
{
  if (Count == 0)
    return;
  // Growth first: when Source is Destination this may move the bytes, so no pointer is taken before it.
  const std::uint32_t Fitting = Make_Room(Destination, Destination_Cursor, Count);
  if (Fitting > 0)
  {
    std::uint8_t* Out = Destination.Data() + Destination_Cursor;
    const std::uint32_t Source_Length = Source.Length();
    if (&Source == &Destination && Source_Offset < Destination_Cursor &&
        std::uint64_t{Source_Offset} + Fitting > Destination_Cursor)
    {
      // The source run starts before the destination and overlaps it: a byte-by-byte copy from
      // the lowest offset up rereads what it wrote, so the result repeats the Period bytes in
      // front of the destination. Copy them once, then double the repeated run already written.
      const std::uint32_t Period = Destination_Cursor - Source_Offset;
      std::uint32_t Done = std::min(Period, Fitting);
      std::memcpy(Out, Destination.Data() + Source_Offset, Done);
      while (Done < Fitting)
      {
        const std::uint32_t Chunk = std::min(Done, Fitting - Done);
        std::memcpy(Out + Done, Out, Chunk);
        Done += Chunk;
      }
    }
    else
    {
      // No harmful overlap: byte-by-byte and memmove give the same bytes. Source bytes past its
      // end copy as stored 0.
      const std::uint32_t Available =
          Source_Offset < Source_Length ? std::min(Fitting, Source_Length - Source_Offset) : 0;
      if (Available > 0)
        std::memmove(Out, Source.Data() + Source_Offset, Available);
      std::memset(Out + Available, 0, Fitting - Available);
    }
  }
  if (Advance)
    Destination_Cursor += Count;
}

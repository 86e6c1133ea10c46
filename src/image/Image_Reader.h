#pragma once

#include "image/Base_Structure.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// A cursor over a scrambled image that checks every extent before it reads it: the one reader of
// bounded bytes that every walk through records uses. The cursor never passes the image's end, so
// "bytes left" is a subtraction that cannot wrap. A step that does not fit returns false and leaves
// the cursor where it was. Numbers are unsigned little-endian, each stored byte XOR the scramble
// byte, read straight from the image once their extent is known to lie inside.
//
// The reader keeps a pointer to the image's bytes: it must not outlive the image, and the image
// must not change length while the reader is in use.
class TImage_Reader
{
public:
  TImage_Reader(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
      : Bytes(Image.Data()), Length(Image.Length()), Xor_Key(Xor_Key), Xor_Word(0x01010101u * Xor_Key)
  {
  }

  [[nodiscard]] std::uint32_t Position() const { return Cursor; }
  // The reader's end: the image's length, or the end Limit_To narrowed it to.
  [[nodiscard]] std::uint32_t Image_Length() const { return Length; }
  [[nodiscard]] std::uint32_t Bytes_Left() const { return Length - Cursor; }
  [[nodiscard]] bool Fits(std::uint64_t Count) const { return Count <= Bytes_Left(); }

  [[nodiscard]] bool Skip(std::uint64_t Count)
  {
    if (!Fits(Count))
      return false;
    Cursor += static_cast<std::uint32_t>(Count);
    return true;
  }

  [[nodiscard]] bool Jump_To(std::uint32_t Offset)
  {
    if (Offset > Length)
      return false;
    Cursor = Offset;
    return true;
  }

  [[nodiscard]] bool Peek_Cardinal(std::uint32_t& Value) const
  {
    if (!Fits(4))
      return false;
    Value = Cardinal_At(Cursor);
    return true;
  }

  [[nodiscard]] bool Read_Cardinal(std::uint32_t& Value)
  {
    if (!Peek_Cardinal(Value))
      return false;
    Cursor += 4;
    return true;
  }

  // A 32-bit length and that many bytes, stepped over.
  [[nodiscard]] bool Skip_Length_Prefixed()
  {
    std::uint32_t Count = 0;
    if (!Peek_Cardinal(Count) || !Fits(std::uint64_t{4} + Count))
      return false;
    Cursor += 4 + Count;
    return true;
  }

  // Count bytes from the cursor, unscrambled, as a text of one character a byte.
  [[nodiscard]] bool Read_Text(std::uint32_t Count, std::string& Text)
  {
    if (!Fits(Count))
      return false;
    Text = Text_At(Cursor, Count);
    Cursor += Count;
    return true;
  }

  // Count bytes from the cursor, unscrambled, into Plain (replacing what it held).
  [[nodiscard]] bool Read_Bytes(std::uint32_t Count, std::vector<std::uint8_t>& Plain);

  // Narrows the reader to the bytes before End, so that every later step fails past End as it
  // does past the image's end: a record's own bounds. False, nothing changed, when End lies
  // before the cursor or past the present end.
  [[nodiscard]] bool Limit_To(std::uint32_t End)
  {
    if (End < Cursor || End > Length)
      return false;
    Length = End;
    return true;
  }

  // The plain 32-bit value at Offset; the caller has checked that its 4 bytes lie inside.
  [[nodiscard]] std::uint32_t Cardinal_At(std::uint32_t Offset) const
  {
    // One load and one XOR of four scramble bytes (the same in every byte, so order does not
    // matter), then the bytes in the host's order: the walk reads every record's words through it.
    std::uint32_t Stored = 0;
    std::memcpy(&Stored, Bytes + Offset, sizeof Stored);
    const std::uint32_t Plain = Stored ^ Xor_Word;
    if constexpr (std::endian::native == std::endian::big)
      return __builtin_bswap32(Plain);
    return Plain;
  }

  // Count plain bytes from Offset as a text; the caller has checked that they lie inside.
  [[nodiscard]] std::string Text_At(std::uint32_t Offset, std::uint32_t Count) const;
  // Appends them to Text instead, allocating nothing beyond Text's own growth.
  void Append_Text_At(std::uint32_t Offset, std::uint32_t Count, std::string& Text) const;
  // Whether the Text.size() plain bytes from Offset, which the caller has checked lie inside, are
  // Text's. Inline, a word at a time: from 8 to 32 bytes (a usual name's length) four words at 0,
  // 8, Size - 16 and Size - 8 that may overlap; longer, words from the start and the last word.
  [[nodiscard]] bool Holds_Text_At(std::uint32_t Offset, std::string_view Text) const
  {
    const std::size_t Size = Text.size();
    const std::uint8_t* const Stored = Bytes + Offset;
    if (Size < 8)
    {
      for (std::size_t Place = 0; Place < Size; ++Place)
        if (static_cast<char>(Stored[Place] ^ Xor_Key) != Text[Place])
          return false;
      return true;
    }
    const std::uint64_t Pattern = 0x0101010101010101u * Xor_Key;
    const auto Differing_At = [Stored, Text, Pattern](std::size_t Place) {
      std::uint64_t Stored_Word = 0;
      std::uint64_t Text_Word = 0;
      std::memcpy(&Stored_Word, Stored + Place, sizeof Stored_Word);
      std::memcpy(&Text_Word, Text.data() + Place, sizeof Text_Word);
      return Stored_Word ^ Pattern ^ Text_Word;
    };
    if (Size > 32)
    {
      for (std::size_t Place = 0; Place + 8 < Size; Place += 8)
        if (Differing_At(Place) != 0)
          return false;
      return Differing_At(Size - 8) == 0;
    }
    const std::size_t Inner = Size > 16 ? 8 : 0;
    return (Differing_At(0) | Differing_At(Inner) | Differing_At(Size - 8 - Inner) | Differing_At(Size - 8)) == 0;
  }
  // Writes them to Out, which has room for Count characters, and returns the end of what it wrote.
  char* Copy_Text_At(std::uint32_t Offset, std::uint32_t Count, char* Out) const
  {
    Xor_Copy_Bytes(Bytes + Offset, Out, Count, Xor_Key);
    return Out + Count;
  }

private:
  const std::uint8_t* Bytes;
  std::uint32_t Length;
  std::uint8_t Xor_Key;
  // The scramble byte in each of a word's four bytes, made once for every word the reader reads.
  std::uint32_t Xor_Word;
  std::uint32_t Cursor = 0;
};

#pragma once

#include "gbx/Gbx_Base_Structure.h"
#include "image/Image_Reader.h"

#include <cstdint>

// Where an indexed string lies in a scrambled image (its index and flags words, and a new string's
// length and characters), read through the one bounded reader: the walk and every record's reader
// locate strings through these.

// An indexed string's first word: its index in the low 16 bits (0 for a new string, else the
// string-table entry it refers back to), its flags in the high 16.
inline constexpr std::uint32_t Gbx_Largest_String_Index = 0xFFFF;
[[nodiscard]] constexpr std::uint32_t Gbx_String_Index_Of(std::uint32_t Index_Word)
{
  return Index_Word & Gbx_Largest_String_Index;
}

// Where the indexed string at the reader's cursor lies, only when all of it (a new string's
// characters included) lies inside the image; the cursor stays. False (Place untouched) when it
// does not fit.
[[nodiscard]] inline bool Gbx_Peek_String_Place(const TImage_Reader& Reader, TGbx_String_Place& Place)
{
  // Inline: the walk and the block list's lines read every block's name through it, and a call per
  // name costs as much as the rest of the name's work.
  const std::uint32_t Offset = Reader.Position();
  if (!Reader.Fits(4))
    return false;
  const std::uint32_t Words = Reader.Cardinal_At(Offset);
  TGbx_String_Place Found;
  Found.Offset = Offset;
  Found.Index = Gbx_String_Index_Of(Words);
  Found.Flags = Words >> 16;
  Found.Text_Offset = Offset + 8;
  Found.Size = 4;
  if (Found.Index == 0)
  {
    if (!Reader.Fits(8))
      return false;
    Found.Text_Length = Reader.Cardinal_At(Offset + 4);
    if (!Reader.Fits(std::uint64_t{8} + Found.Text_Length))
      return false;
    Found.Size = 8 + Found.Text_Length;
  }
  Place = Found;
  return true;
}

// The same, moving the cursor past the string when it fits.
[[nodiscard]] inline bool Gbx_Read_String_Place(TImage_Reader& Reader, TGbx_String_Place& Place)
{
  return Gbx_Peek_String_Place(Reader, Place) && Reader.Skip(Place.Size);
}
// The indexed string a place holds, its characters copied out of the image.
[[nodiscard]] TGbx_Indexed_String Gbx_String_At(const TImage_Reader& Reader, const TGbx_String_Place& Place);

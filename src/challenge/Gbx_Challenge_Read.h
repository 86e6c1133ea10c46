#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "gbx/Gbx_Base_Structure.h"
#include "image/Base_Structure.h"
#include "image/Image_Reader.h"

#include <cstdint>
#include <string>
#include <string_view>

// Reads one indexed string at the cursor: index word, flags word, and for Index 0 a 32-bit
// length and that many characters. With Advance false the cursor keeps its value (a peek).
// Never fails: characters that do not fit in the image read as an empty Text and an advancing
// read stops right after the length field.
[[nodiscard]] TGbx_Indexed_String Gbx_Read_Indexed_String(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor,
                                                          bool Advance, std::uint8_t Xor_Key);

// Where the indexed string at the reader's cursor lies, only when all of it (a new string's
// characters included) lies inside the image; the cursor stays. False (Place untouched) when it
// does not fit. Defined here, inline: the walk and the block list's lines read every block's name
// through it, and a call per name costs as much as the rest of the name's work.
[[nodiscard]] inline bool Gbx_Peek_String_Place(const TImage_Reader& Reader, TGbx_String_Place& Place)
{
  const std::uint32_t Offset = Reader.Position();
  if (!Reader.Fits(4))
    return false;
  const std::uint32_t Words = Reader.Cardinal_At(Offset);
  TGbx_String_Place Found;
  Found.Offset = Offset;
  Found.Index = Words & 0xFFFF;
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

// The walk's author test: the text is "nadeo" with its ASCII letters in any case. A block name
// that passes it is taken for the author of the block before it.
[[nodiscard]] bool TMF_Passes_Author_Test(std::string_view Text);

// Whether a block of this name belongs in the map's checkpoint list (TMF_Checkpoint_List.h): it
// contains "checkpoint", its ASCII letters in any case ("AlpineTunnelCheckPoint" does).
[[nodiscard]] bool TMF_Is_Checkpoint_Name(std::string_view Name);

// Walks an expanded challenge image once, from the header to the end of the block list.
// Never reads outside the image: when a count, length or skip runs past its end the walk stops,
// keeps the blocks found so far and sets Walk_Cut_Short. The image is only read.
// A block is listed only when its name and its eight bytes lie wholly inside the image; one
// whose author or skin runs past the end stays listed, with the flag set. Fewer than 4 bytes
// after a block's eight bytes end that block without an author (not cut short). A reference
// past the string table's end resolves to an empty text: an empty Environment, a failed
// author test.
[[nodiscard]] TTMF_Challenge_Block_Address_List Gbx_Read_Block_Address_List(const TFlexible_Byte_Array& Image,
                                                                          std::uint8_t Xor_Key);

#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "gbx/Gbx_Base_Structure.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <string>
#include <string_view>

// Reads one indexed string at the cursor: index word, flags word, and for Index 0 a 32-bit
// length and that many characters. With Advance false the cursor keeps its value (a peek).
// Never fails: characters that do not fit in the image read as an empty Text and an advancing
// read stops right after the length field.
[[nodiscard]] TGbx_Indexed_String Gbx_Read_Indexed_String(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor,
                                                          bool Advance, std::uint8_t Xor_Key);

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

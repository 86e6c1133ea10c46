#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <string>
#include <vector>

// The lines of the block list as the editor shows them: a count line, then one line per block
// with its offset in the saved file and its name. Texts are the file's bytes, unconverted.

// "Block Number : " followed by the count in decimal.
[[nodiscard]] std::string TMF_Block_Count_Line(std::uint32_t Block_Count);

// "Block " + i + " (" + 8 upper-case hex digits of (offset + Size_Delta, 32-bit, unsigned) +
// ")-@ : " + the table entry a back-reference names, or ")-P : " + the name the record holds.
// A back-reference past the table's end shows "<entry N missing>" as its name. Block_Index must
// be below List.Block_Count().
[[nodiscard]] std::string TMF_Block_List_Line(const TFlexible_Byte_Array& Image,
                                              const TTMF_Challenge_Block_Address_List& List,
                                              std::uint32_t Block_Index, std::int32_t Size_Delta,
                                              std::uint8_t Xor_Key);

// The count line, then the line of every block of List in order: line k shows block k - 1.
[[nodiscard]] std::vector<std::string> TMF_Block_List_Lines(const TFlexible_Byte_Array& Image,
                                                            const TTMF_Challenge_Block_Address_List& List,
                                                            std::int32_t Size_Delta, std::uint8_t Xor_Key);

// The name shown for an indexed string: its own text, the entry it names, or
// "<entry N missing>" for a back-reference past the table's end.
[[nodiscard]] std::string TMF_Shown_Name(const TTMF_Challenge_Block_Address_List& List,
                                         const TGbx_Indexed_String& Name);

#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "gbx/Gbx_Base_Structure.h"
#include "image/Base_Structure.h"
#include "image/Image_Reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of the block list as the editor shows them: a count line, then one line per block
// with its offset in the saved file and its name. Texts are the file's bytes, unconverted.
//
// The Append forms write straight into the caller's text, from the image's bytes (unscrambled as
// they are copied) or the string table, and allocate nothing but that text's own growth; the
// forms that return strings are built on them.

// Appends "Block Number : " followed by the count in decimal.
void TMF_Append_Block_Count_Line(std::string& Text, std::uint32_t Block_Count);
[[nodiscard]] std::string TMF_Block_Count_Line(std::uint32_t Block_Count);

// Appends "Block " + i + " (" + 8 upper-case hex digits of (offset + Size_Delta, 32-bit,
// unsigned) + ")-@ : " + the table entry a back-reference names, or ")-P : " + the name the
// record holds; no line end. A back-reference past the table's end shows "<entry N missing>" as
// its name; a record that does not lie wholly inside the image shows as an empty name it holds.
// Block_Index must be below List.Block_Count().
void TMF_Append_Block_List_Line(std::string& Text, const TFlexible_Byte_Array& Image,
                                const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                std::int32_t Size_Delta, std::uint8_t Xor_Key);
[[nodiscard]] std::string TMF_Block_List_Line(const TFlexible_Byte_Array& Image,
                                              const TTMF_Challenge_Block_Address_List& List,
                                              std::uint32_t Block_Index, std::int32_t Size_Delta,
                                              std::uint8_t Xor_Key);

// The same line as it is shown, in the window and by korvane-gbx blocks: the bytes of its name that
// could break the line or reach a terminal escaped as Gbx_Escaped_Text writes them (\n, \xNN, \\...).
void TMF_Append_Shown_Block_List_Line(std::string& Text, const TFlexible_Byte_Array& Image,
                                      const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                      std::int32_t Size_Delta, std::uint8_t Xor_Key);

// The same lines as they are shown, from First_Block up to End_Block as below, each followed by "\n".
void TMF_Append_Shown_Block_List_Lines(std::string& Text, const TFlexible_Byte_Array& Image,
                                       const TTMF_Challenge_Block_Address_List& List, std::uint32_t First_Block,
                                       std::uint32_t End_Block, std::int32_t Size_Delta, std::uint8_t Xor_Key);

// Appends the lines of the blocks from First_Block up to End_Block (past the list's end, to its
// last block), each followed by a line end "\n": what a command writes, in chunks of any size.
// The count line is not among them.
void TMF_Append_Block_List_Lines(std::string& Text, const TFlexible_Byte_Array& Image,
                                 const TTMF_Challenge_Block_Address_List& List, std::uint32_t First_Block,
                                 std::uint32_t End_Block, std::int32_t Size_Delta, std::uint8_t Xor_Key);

// Hands Each_Line the count line, then the line of every block of List in order (line k shows
// block k - 1), each as a view of one text that is reused from line to line: a view holds only
// until Each_Line returns. Nothing is allocated per line once that text has grown to the
// longest line, so a caller can stream the lines (to a file, into a list model) as they are made.
template <typename TEach_Line>
void TMF_For_Each_Block_List_Line(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                  std::int32_t Size_Delta, std::uint8_t Xor_Key, TEach_Line&& Each_Line)
{
  std::string Line;
  TMF_Append_Block_Count_Line(Line, List.Block_Count());
  Each_Line(std::string_view(Line));
  for (std::uint32_t Block_Index = 0; Block_Index < List.Block_Count(); ++Block_Index)
  {
    Line.clear();
    TMF_Append_Block_List_Line(Line, Image, List, Block_Index, Size_Delta, Xor_Key);
    Each_Line(std::string_view(Line));
  }
}

// The count line, then the line of every block of List in order: line k shows block k - 1.
[[nodiscard]] std::vector<std::string> TMF_Block_List_Lines(const TFlexible_Byte_Array& Image,
                                                            const TTMF_Challenge_Block_Address_List& List,
                                                            std::int32_t Size_Delta, std::uint8_t Xor_Key);

// Appends the name shown for the indexed string at Name (located by the reader's image, e.g. a
// block record's name): the characters it holds, unscrambled, the entry it names, or
// "<entry N missing>" for a back-reference past the table's end.
void TMF_Append_Shown_Name(std::string& Text, const TImage_Reader& Reader,
                           const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name);

// The name shown for an indexed string: its own text, the entry it names, or
// "<entry N missing>" for a back-reference past the table's end.
[[nodiscard]] std::string TMF_Shown_Name(const TTMF_Challenge_Block_Address_List& List,
                                         const TGbx_Indexed_String& Name);

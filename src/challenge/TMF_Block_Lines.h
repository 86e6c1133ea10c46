#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "gbx/Gbx_Base_Structure.h"
#include "image/Base_Structure.h"
#include "image/Image_Reader.h"

#include <cstdint>
#include <string>

// The lines of the block list as the window and korvane-gbx blocks show them: a count line, then
// one line per block with its offset in the saved file and its name. A name's bytes are the file's,
// unconverted, except those that could break the line or reach a terminal, which are escaped as
// Gbx_Append_Escaped_Text writes them (\n, \xNN, \\...).

// Appends "Block Number : " followed by the count in decimal.
void TMF_Append_Block_Count_Line(std::string& Text, std::uint32_t Block_Count);

// The block lines of one walked list. Each entry of the list's string table is escaped once, when
// the lines are set up; a line is then "Block " + i + " (" + 8 upper-case hex digits of (offset +
// Size_Delta, 32-bit, unsigned) + ")-@ : " and a copy of the ready text of the entry its
// back-reference names, or ")-P : " and the name its record holds (escaped on its own: a name is
// held once, at its first use). A back-reference past the table's end shows "<entry N missing>";
// a record that does not lie wholly inside the image shows as an empty name it holds.
//
// Holds a reference to List, which must outlive it unchanged. The image a line is read from may
// be another than List was walked from (a list gone stale): the line reader stays inside it.
// Lines are appended to the caller's text, which is all they allocate.
class TTMF_Block_Lines
{
public:
  TTMF_Block_Lines(const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta);
  // It may point into itself: never copied.
  TTMF_Block_Lines(const TTMF_Block_Lines&) = delete;
  TTMF_Block_Lines& operator=(const TTMF_Block_Lines&) = delete;

  // Appends the line of block Block_Index (below List.Block_Count()), with no line end.
  void Append_Line(std::string& Text, const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                   std::uint32_t Block_Index) const;
  // Appends the lines of the blocks from First_Block up to End_Block (past the list's end, to its
  // last block), each followed by "\n": what a command writes, in chunks of any size. The count
  // line is not among them.
  void Append_Lines(std::string& Text, const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                    std::uint32_t First_Block, std::uint32_t End_Block) const;

private:
  const TTMF_Challenge_Block_Address_List& Walked;
  std::int32_t Delta;
  // Entry k of the list's table as a line shows it: the table itself when no entry needs escaping
  // (the usual case), else Escaped_Entries.
  const TGbx_String_Table* Shown_Entries;
  TGbx_String_Table Escaped_Entries;
};

// Appends the name of the indexed string at Name (located by the reader's image, e.g. a block
// record's name), unescaped: the characters it holds, unscrambled, the entry it names, or
// "<entry N missing>" for a back-reference past the table's end.
void TMF_Append_Shown_Name(std::string& Text, const TImage_Reader& Reader,
                           const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name);

// The same name for an indexed string read out: its own text, the entry it names, or
// "<entry N missing>" for a back-reference past the table's end.
[[nodiscard]] std::string TMF_Shown_Name(const TTMF_Challenge_Block_Address_List& List,
                                         const TGbx_Indexed_String& Name);

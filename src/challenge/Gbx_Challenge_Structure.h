#pragma once

#include "gbx/Gbx_Base_Structure.h"

#include <cstdint>
#include <string>
#include <vector>

// Everything the editor knows of a challenge's inner structure: where the two body-size fields
// lie, the environment name, the table of indexed strings met, and the offset of every block.
// It holds offsets and copies of texts only, never a reference to the image it was walked from.
class TTMF_Challenge_Block_Address_List
{
public:
  std::uint32_t Sizes_Offset = 0;
  std::string Environment;
  std::vector<std::string> String_Table;
  std::uint32_t First_Block_Name_Index = 0;
  std::vector<std::uint32_t> Block_Last_String_Index;
  std::vector<std::uint32_t> Block_Offsets;

  // True when the image ended before the walk was done: the blocks listed are those found
  // before that point, and anything the walk had not reached yet is missing.
  bool Walk_Cut_Short = false;

  [[nodiscard]] std::uint32_t Block_Count() const { return static_cast<std::uint32_t>(Block_Offsets.size()); }
};

// Whether a back-reference's Index names an entry of the table. Inline: every line of the block
// list asks it.
[[nodiscard]] inline bool Gbx_Names_Table_Entry(const TTMF_Challenge_Block_Address_List& List, std::uint32_t Index)
{
  return Index < List.String_Table.size();
}

// The text an indexed string stands for: its own Text when Index is 0, else the table entry it
// names; a back-reference past the table's end names no entry and resolves to an empty text.
[[nodiscard]] const std::string& Gbx_Resolve_Indexed_String(const TTMF_Challenge_Block_Address_List& List,
                                                            const TGbx_Indexed_String& String);

#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Block_Group_Edit.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <string>

// The words the window and korvane-gbx both give a group edit of blocks: its name (the undo step's
// and the status tip's), what it did, and why it was refused. Block names are shown escaped, as the
// block list shows them.

// "(-2, 0, 0)": a step in the record's order X, height, Y.
[[nodiscard]] std::string Block_Group_Step_Text(TTMF_Block_Step Step);

// "Move 40 blocks by (-2, 0, 0)", "Turn 40 blocks -90", "Duplicate 3 blocks", "Delete 1 block".
[[nodiscard]] std::string Block_Group_Edit_Name(const TTMF_Group_Edit& Edit, std::uint32_t Block_Count);

// What a done edit did, for korvane-gbx's report: "40 blocks moved by (-2, 0, 0)", "3 blocks
// duplicated by (1, 0, 0) as blocks 120 to 122", "2 blocks deleted, 1 string entry numbered anew".
[[nodiscard]] std::string Block_Group_Done_Text(const TTMF_Group_Edit& Edit, const TTMF_Group_Outcome& Outcome);

// Why an edit was refused, one line ending in what was left unchanged, naming the block (and its
// name) that stopped it. Image and List are those the edit was asked of.
[[nodiscard]] std::string Block_Group_Refusal_Text(const TTMF_Group_Edit& Edit, const TTMF_Group_Outcome& Outcome,
                                                   const TFlexible_Byte_Array& Image,
                                                   const TTMF_Challenge_Block_Address_List& List,
                                                   std::uint8_t Xor_Key);

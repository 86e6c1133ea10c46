#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Saving one block's changes into the image, as the window's inspector and korvane-gbx set-block
// both do it: the name (a back-reference pointed at another entry of the string table, or a name
// the record holds rewritten in place, which renames every block of that type) and the eight
// bytes after it.

// The entries of List.String_Table offered as names for block Block_Index when it refers to its
// name: from List.First_Block_Name_Index up to the block's own Block_Last_String_Index, in table
// order, leaving out every entry the walk takes for an author ("Nadeo" in any case): a block named
// so would be read as the author of the block before it. Empty when the range is empty.
[[nodiscard]] std::vector<std::uint32_t> TMF_Offered_Name_Entries(const TTMF_Challenge_Block_Address_List& List,
                                                                  std::uint32_t Block_Index);

class TTMF_Block_Save_Request
{
public:
  std::uint32_t Block = 0;
  std::optional<std::string> Name; // the name wanted, as file bytes; nothing keeps the name
  TTMF_Block_Bytes Bytes{};        // the eight bytes written after the name
  // When the block refers to its name and no entry holds the name wanted: write the eight bytes
  // and keep the name (true, the window), or change nothing at all (false, korvane-gbx).
  bool Write_Bytes_Without_Entry = true;
};

enum class TTMF_Name_Change
{
  None,         // no name asked for, or the block already has the name asked for
  Pointed,      // the back-reference now names Entry
  Renamed,      // the record's own name was rewritten, its length changed by Length_Change
  No_Such_Entry // no entry of the table holds the name: the back-reference kept its entry
};

class TTMF_Block_Save_Outcome
{
public:
  // None when the save was kept; anything else means the image is exactly as it was.
  TTMF_Edit_Refusal Refusal = TTMF_Edit_Refusal::None;
  TTMF_Name_Change Name_Change = TTMF_Name_Change::None; // what was done, or what was tried when refused
  std::uint32_t Entry = 0;
  std::int32_t Length_Change = 0;
  std::string Old_Name; // the name the block showed before the save (its text or the entry it named)
  // How the checkpoint list followed a save that was kept. When it was Resized, the image's length
  // changed by its Length_Change too, after the save's own.
  TTMF_Checkpoint_Outcome Checkpoints;

  [[nodiscard]] bool Kept() const { return Refusal == TTMF_Edit_Refusal::None; }
  // Whether the save wrote the eight bytes alone, the name as it was: a walk of the image then
  // finds every block where it was, since it steps over those bytes unread.
  [[nodiscard]] bool Wrote_Bytes_Only() const
  {
    return Name_Change == TTMF_Name_Change::None || Name_Change == TTMF_Name_Change::No_Such_Entry;
  }
};

// Applies the request to the block of List (walked from Image) and keeps the result only when a
// walk of it still finds the same number of blocks, each at the offset it had (moved by the
// rename's change in length when it lies after the renamed record) and cut short exactly when
// the list was: otherwise, for instance when a back-reference would name the author text the walk
// tests for, every byte written is put back and Refusal is Blocks_Would_Move. A save that is kept
// keeps the checkpoint list in step (TMF_Follow_Checkpoint_List): when the list followed the rule
// before, it does after. The list goes stale after a rename or a resized checkpoint list; walk the
// image again.
[[nodiscard]] TTMF_Block_Save_Outcome TMF_Save_Block(TFlexible_Byte_Array& Image,
                                                     const TTMF_Challenge_Block_Address_List& List,
                                                     const TTMF_Block_Save_Request& Request, std::uint8_t Xor_Key);

#pragma once

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "image/Base_Structure.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The map's checkpoint list (body chunk 0x03043017) and its rule: the list holds, for every block
// whose name contains "checkpoint" in any case, in block order, the block's three coordinate bytes
// in record order (X, Z the height, Y), each widened to 32 bits. A record whose eight bytes are all
// 0xFF is a game add-on's data, not a block, and is left out. Every map the game saves follows it.
// The walk finds the blocks whose name is a checkpoint's (List.Checkpoint_Blocks, TMF_Is_Checkpoint_Name),
// so the rule reads those alone.
//
// Every edit keeps it in step the same way:
//
//   const TTMF_Checkpoint_Note Note = TMF_Note_Checkpoint_List(Image, List, Xor_Key);
//   ... the edit ...
//   const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Image, Xor_Key);
//   TMF_Follow_Checkpoint_List(Image, After, Note, Xor_Key);  // walk again when it resized the list
//
// An edit that moves no byte (a turn, a save without a rename) may pass the list it walked before.

// One entry: the three coordinate bytes of a block record, widened.
using TTMF_Checkpoint = std::array<std::uint32_t, 3>;

// The list the rule gives for the blocks of List, walked from Image. Blocks whose record does not
// lie inside the image are left out.
[[nodiscard]] std::vector<TTMF_Checkpoint> TMF_Rule_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                                   const TTMF_Challenge_Block_Address_List& List,
                                                                   std::uint8_t Xor_Key);

// The list the chunk holds; empty when the chunk was not found.
[[nodiscard]] std::vector<TTMF_Checkpoint> TMF_Stored_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                                     const TTMF_Checkpoints_Chunk& Chunk,
                                                                     std::uint8_t Xor_Key);

// How the stored list stands against the rule.
class TTMF_Checkpoint_List_State
{
public:
  // False when the list cannot be compared: the chunk was not found (Absent_Reason says why) or the
  // walk did not reach the end of the block list. Nothing below means anything then.
  bool Comparable = false;
  std::string Absent_Reason;
  bool Follows_Rule = false;
  std::uint32_t Stored_Count = 0;
  std::uint32_t Rule_Count = 0;
  // When it does not follow: the first entry that differs, what the list holds there and what the
  // rule gives there (nothing past the end of the shorter one).
  std::uint32_t First_Difference = 0;
  std::optional<TTMF_Checkpoint> Stored;
  std::optional<TTMF_Checkpoint> Expected;
  std::uint32_t Expected_Block = 0; // the block the rule takes Expected from, when there is one
};

// Compares the list of Chunk (read from Image with List) with the rule for List's blocks.
[[nodiscard]] TTMF_Checkpoint_List_State TMF_Check_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                                   const TTMF_Challenge_Block_Address_List& List,
                                                                   const TTMF_Checkpoints_Chunk& Chunk,
                                                                   std::uint8_t Xor_Key);
// The same, reading the chunk itself.
[[nodiscard]] TTMF_Checkpoint_List_State TMF_Check_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                                   const TTMF_Challenge_Block_Address_List& List,
                                                                   std::uint8_t Xor_Key);

// What an edit notes before it changes the image: whether the list followed the rule then.
class TTMF_Checkpoint_Note
{
public:
  bool Followed = false;
};

[[nodiscard]] TTMF_Checkpoint_Note TMF_Note_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                            const TTMF_Challenge_Block_Address_List& List,
                                                            std::uint8_t Xor_Key);

enum class TTMF_Checkpoint_Rewrite
{
  Not_Followed, // the list did not follow the rule before the edit: it was left as it is
  Unchanged,    // it follows the rule as it stands
  Rewritten,    // its entries were rewritten in place, as many as before
  Resized,      // it was rewritten with another count: the image's length changed by Length_Change
  Refused       // the list cannot be rewritten (chunk not found, the walk cut short, the body-size
                // fields not before it, or the image would outgrow 32 bits): nothing was written
};

class TTMF_Checkpoint_Outcome
{
public:
  TTMF_Checkpoint_Rewrite Rewrite = TTMF_Checkpoint_Rewrite::Unchanged;
  std::int32_t Length_Change = 0;
};

// Rewrites the list as the rule gives it for List's blocks (List walked from Image as it is now).
// The same count rewrites the entries in place; another count replaces the chunk's data, moving
// everything after it, and adds the change in length to the chunk's size and to both body-size
// fields, as a rename does. After Resized every offset of List past the chunk is stale: walk again.
[[nodiscard]] TTMF_Checkpoint_Outcome TMF_Write_Rule_Checkpoint_List(TFlexible_Byte_Array& Image,
                                                                     const TTMF_Challenge_Block_Address_List& List,
                                                                     std::uint8_t Xor_Key);

// The places, in the rule's list for List, of the entries the blocks of Blocks (ascending) give:
// the entries a delete of those blocks takes out of it.
[[nodiscard]] std::vector<std::uint32_t> TMF_Rule_Checkpoint_Places(const TFlexible_Byte_Array& Image,
                                                                   const TTMF_Challenge_Block_Address_List& List,
                                                                   const std::vector<std::uint32_t>& Blocks,
                                                                   std::uint8_t Xor_Key);

// Takes the entries at Places (ascending, each below Chunk.Count) out of the list of Chunk, found
// in Image as it is now, the entries kept moved up over them, and writes the new count and the
// chunk's new data size; returns 12 bytes for each entry taken out: that many bytes at the end of
// the chunk's old data are left over, for the caller to take out of the image with both body-size
// fields (a delete of blocks does so in its own move of what follows). A delete keeps every other
// record's name and bytes, so from a list that followed the rule this leaves what the rule gives
// for the result, with no walk of it.
[[nodiscard]] std::uint32_t TMF_Close_Up_Checkpoint_Entries(TFlexible_Byte_Array& Image,
                                                          const TTMF_Checkpoints_Chunk& Chunk,
                                                          const std::vector<std::uint32_t>& Places,
                                                          std::uint8_t Xor_Key);

// The one step every edit takes after it changed the image: when Before says the list followed the
// rule, TMF_Write_Rule_Checkpoint_List; otherwise Not_Followed, nothing written.
[[nodiscard]] TTMF_Checkpoint_Outcome TMF_Follow_Checkpoint_List(TFlexible_Byte_Array& Image,
                                                                 const TTMF_Challenge_Block_Address_List& List,
                                                                 const TTMF_Checkpoint_Note& Before,
                                                                 std::uint8_t Xor_Key);

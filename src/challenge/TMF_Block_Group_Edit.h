#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "image/Base_Structure.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Edits of a group of blocks at once in an expanded challenge image: move, turn within the group's
// bounding box, duplicate and delete. Each takes the list walked from that same image and the
// blocks to edit (numbers as the block list shows them, from 0); each either makes the whole edit
// or refuses with the image left byte for byte as it was. An edit that changes the image's length
// leaves the list stale: the caller walks again. TMF_Edit_Block_Group, which the window and
// korvane-gbx call, also keeps the checkpoint list in step.

// A step in the record's order: X, then the height (the record's second coordinate byte), then Y.
class TTMF_Block_Step
{
public:
  int X = 0;
  int Z = 0;
  int Y = 0;

  friend bool operator==(const TTMF_Block_Step&, const TTMF_Block_Step&) = default;
};

// The farthest a step goes along one axis either way.
inline constexpr int TMF_Largest_Block_Step = 255;

// What the group edits need to know of the map beyond the walk.
class TTMF_Group_Map
{
public:
  // The map's size in the record's order (size.x, the height, size.z), when 0x0304301F could be
  // read: every coordinate must stay below it. Without it, coordinates stay within 0 to 255.
  std::optional<std::array<std::uint32_t, 3>> Size;
  // True only when nothing after the block list can refer to a string entry or a node by number
  // (the map holds no MediaTracker clips): a delete may then number everything after it anew.
  bool Nothing_Refers_Past_List = false;
};

// The map's size from the map chunk 0x0304301F when it was found; and whether every chunk after
// the block list could be stepped through up to the password chunk 0x03043029 without meeting a
// MediaTracker clip, the one sure sign that nothing there refers back by number.
[[nodiscard]] TTMF_Group_Map TMF_Group_Map_Of(const TFlexible_Byte_Array& Image,
                                              const TTMF_Challenge_Block_Address_List& List, std::uint8_t Xor_Key);

enum class TTMF_Group_Refusal
{
  None,
  No_Blocks,            // the selection is empty
  No_Such_Block,        // a number past the block list
  List_Incomplete,      // the walk stopped before the end of the block list
  Record_Not_Readable,  // a selected record's author or skin does not read as one
  Outside_Map,          // a block would leave the map's size (or the 0 to 255 of a byte)
  Entry_Past_Index_Word, // a copy would refer to an entry the 16-bit index word cannot name
  Name_Still_Needed,    // a deleted block introduces a string that later data refers to by number
  Skin_Still_Needed,    // a deleted block introduces a skin node that later data refers to by number
  Image_Too_Large       // the result would not count its length in 32 bits
};

// The turn of a group: "-90" as the whole-map turn does, or its exact inverse "+90".
enum class TTMF_Group_Turn
{
  Minus_90,
  Plus_90
};

class TTMF_Group_Outcome
{
public:
  TTMF_Group_Refusal Refusal = TTMF_Group_Refusal::None;
  // For a refusal: the block it names, and for Outside_Map the axis (0 X, 1 height, 2 Y) and the
  // coordinate it would reach; for Name_Still_Needed / Entry_Past_Index_Word the string entry,
  // for Skin_Still_Needed the node index.
  std::uint32_t Block = 0;
  std::uint32_t Axis = 0;
  std::int64_t Coordinate = 0;
  std::uint32_t Entry = 0;
  // When done: the blocks edited, and the selection afterwards (the same blocks, the copies, or
  // none after a delete).
  std::uint32_t Block_Count = 0;
  std::vector<std::uint32_t> Selection;
  // When done: how far the length changed; for a delete, how many string entries and skin nodes
  // still used have another number now, and how many are no longer used (all 0 when every number
  // stayed).
  std::int64_t Length_Change = 0;
  std::uint32_t Entries_Renumbered = 0;
  std::uint32_t Nodes_Renumbered = 0;
  std::uint32_t Entries_Dropped = 0;
  std::uint32_t Nodes_Dropped = 0;
  // What TMF_Edit_Block_Group did to the checkpoint list: Unchanged when no checkpoint was edited
  // (the list's rule then gives what it gave).
  TTMF_Checkpoint_Rewrite Checkpoints = TTMF_Checkpoint_Rewrite::Unchanged;

  [[nodiscard]] bool Done() const { return Refusal == TTMF_Group_Refusal::None; }
};

// The blocks in block-list order without repeats: what every edit below takes.
[[nodiscard]] std::vector<std::uint32_t> TMF_Sorted_Selection(std::vector<std::uint32_t> Blocks);

// Every block whose shown name is Name, byte for byte, in block-list order.
[[nodiscard]] std::vector<std::uint32_t> TMF_Blocks_Named(const TFlexible_Byte_Array& Image,
                                                          const TTMF_Challenge_Block_Address_List& List,
                                                          const std::string& Name, std::uint8_t Xor_Key);

// Adds Step to the coordinates of every selected block; nothing else of a record changes.
[[nodiscard]] TTMF_Group_Outcome TMF_Move_Blocks(TFlexible_Byte_Array& Image,
                                                 const TTMF_Challenge_Block_Address_List& List,
                                                 const std::vector<std::uint32_t>& Blocks, TTMF_Block_Step Step,
                                                 const TTMF_Group_Map& Map, std::uint8_t Xor_Key);

// Turns the selected blocks within their bounding box (x0..x1, y0..y1), anchored at its smallest X
// and Y: "-90" takes (x, y) to (x0 + (y - y0), y0 + (x1 - x)) and turns the direction as the
// whole-map -90 does; "+90" takes it to (x0 + (y1 - y), y0 + (x - x0)), the exact inverse. The
// height and the variations stay.
[[nodiscard]] TTMF_Group_Outcome TMF_Turn_Blocks(TFlexible_Byte_Array& Image,
                                                 const TTMF_Challenge_Block_Address_List& List,
                                                 const std::vector<std::uint32_t>& Blocks, TTMF_Group_Turn Turn,
                                                 const TTMF_Group_Map& Map, std::uint8_t Xor_Key);

// Appends a copy of each selected block after the last block, in block-list order, at its place
// plus Step. A copy names its original's name and author by back-reference and its skin by the
// original's node index, so it adds no string entry and no node; the block count and both body
// sizes grow with it.
[[nodiscard]] TTMF_Group_Outcome TMF_Duplicate_Blocks(TFlexible_Byte_Array& Image,
                                                      const TTMF_Challenge_Block_Address_List& List,
                                                      const std::vector<std::uint32_t>& Blocks, TTMF_Block_Step Step,
                                                      const TTMF_Group_Map& Map, std::uint8_t Xor_Key);

// Removes the selected blocks. Every other block keeps its name, eight bytes, author and skin.
// A string entry or skin node a deleted block introduces passes to the first later block that
// refers to it, so that every number stays; where that is not possible and Map says nothing after
// the block list refers by number, the later blocks' strings and nodes are numbered anew in
// reading order (and the header's node count lowered); otherwise the delete is refused, naming the
// first deleted block whose string or node could not be kept.
[[nodiscard]] TTMF_Group_Outcome TMF_Delete_Blocks(TFlexible_Byte_Array& Image,
                                                   const TTMF_Challenge_Block_Address_List& List,
                                                   const std::vector<std::uint32_t>& Blocks,
                                                   const TTMF_Group_Map& Map, std::uint8_t Xor_Key);

// One of the edits above, as the window and korvane-gbx ask for it.
enum class TTMF_Group_Edit_Kind
{
  Move,
  Turn,
  Duplicate,
  Delete
};

class TTMF_Group_Edit
{
public:
  TTMF_Group_Edit_Kind Kind = TTMF_Group_Edit_Kind::Move;
  TTMF_Block_Step Step;                             // Move and Duplicate
  TTMF_Group_Turn Turn = TTMF_Group_Turn::Minus_90; // Turn
};

// Makes Edit on the blocks, over the map's facts as TMF_Group_Map_Of finds them, and keeps the
// checkpoint list in step with the blocks (TMF_Follow_Checkpoint_List) when a selected block is a
// checkpoint; Length_Change then includes the list's own change.
[[nodiscard]] TTMF_Group_Outcome TMF_Edit_Block_Group(TFlexible_Byte_Array& Image,
                                                      const TTMF_Challenge_Block_Address_List& List,
                                                      const std::vector<std::uint32_t>& Blocks,
                                                      const TTMF_Group_Edit& Edit, std::uint8_t Xor_Key);

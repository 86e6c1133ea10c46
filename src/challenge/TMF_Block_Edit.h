#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Block_Record.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <string>
#include <vector>

// Byte-level edits of a block record in an expanded challenge image. Each takes the block
// address list walked from that same image; the list goes stale when a rename changes the
// image's length, so callers walk again after every edit. Offsets that do not lie inside the
// image are left alone: no edit ever writes outside a block's own record.

// Writes the eight bytes after the block's name. False (nothing written) when the record does
// not fit in the image.
bool TMF_Write_Block_Bytes(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                           std::uint32_t Block_Index, const TTMF_Block_Bytes& Bytes, std::uint8_t Xor_Key);

// For a block whose name is a back-reference: the first entry of the string table from 1
// upward equal to Name, byte for byte, or 0 when none is.
[[nodiscard]] std::uint32_t TMF_Find_String_Entry(const TTMF_Challenge_Block_Address_List& List,
                                                  const std::string& Name);

// The blocks whose records an edit rewrote in place, moving no byte of the image: every block, or
// those listed (any order). What shows the image (the list's lines, the map) updates only these,
// once a walk of the edited image finds the same blocks (TMF_Same_Blocks); a name rewritten in the
// string table changes every block that names it. Bytes_Only says that only the eight bytes after
// the names were written (a turn, a save that kept the name): the walk steps over those bytes
// without reading them, so the list walked before the edit is the list of the edited image.
class TTMF_Edited_Blocks
{
public:
  bool Every_Block = false;
  std::vector<std::uint32_t> Blocks;
  bool Bytes_Only = false;

  // For a turn of the whole map, the Zone_Size and Turns it was made with (TMF_Turn_Map): every block
  // moved to its turned cell with the blocks it stood with. Turns is 0 for every other edit.
  std::uint8_t Turn_Zone_Size = 0;
  long Turns = 0;

  // Every block's eight bytes, as TMF_Turn_Map(Image, List, Zone_Size, Turns, ...) writes them.
  [[nodiscard]] static TTMF_Edited_Blocks Turned(std::uint8_t Zone_Size, long Turns)
  {
    return TTMF_Edited_Blocks{true, {}, true, Zone_Size, Turns};
  }
  [[nodiscard]] static TTMF_Edited_Blocks Only(std::uint32_t Block) { return TTMF_Edited_Blocks{false, {Block}, false}; }
  // Every block, its record moved (a rename, a name or UID of another length in the header, a duplicate,
  // a delete): the image is walked again.
  [[nodiscard]] static TTMF_Edited_Blocks Every_Block_Moved() { return TTMF_Edited_Blocks{true, {}, false}; }
};

// Whether two walks found the same blocks at the same offsets, cut short alike: an edit between
// them moved no record.
[[nodiscard]] bool TMF_Same_Blocks(const TTMF_Challenge_Block_Address_List& Before,
                                   const TTMF_Challenge_Block_Address_List& After);

// Why an edit left the image exactly as it was.
enum class TTMF_Edit_Refusal
{
  None,
  No_Such_Block,          // the index is past the block list
  Record_Outside_Image,   // the block's record does not lie wholly inside the image
  Not_A_Back_Reference,   // a re-point asked of a block whose record holds its name
  Not_Its_Own_Name,       // a rename asked of a block that refers to its name
  No_Such_Entry,          // no entry of the string table from 1 up equals the name
  Entry_Past_Index_Word,  // the entry's number does not fit the 16-bit index word
  Image_Too_Large,        // the renamed image could not count its length in 32 bits
  Sizes_Not_Before_Block, // the body-size fields do not lie wholly in front of the record
  Blocks_Would_Move       // the walk of the result would not find the same blocks at the same places
};

// The record of block Block_Index for an edit, or why no edit can touch it (No_Such_Block,
// Record_Outside_Image).
[[nodiscard]] TTMF_Edit_Refusal TMF_Locate_Edited_Record(const TFlexible_Byte_Array& Image,
                                                         const TTMF_Challenge_Block_Address_List& List,
                                                         std::uint32_t Block_Index, std::uint8_t Xor_Key,
                                                         TTMF_Block_Record& Record);

class TTMF_Point_Outcome
{
public:
  TTMF_Edit_Refusal Refusal = TTMF_Edit_Refusal::None;
  std::uint32_t Entry = 0; // the entry the block names now, or the one past the index word

  [[nodiscard]] explicit operator bool() const { return Refusal == TTMF_Edit_Refusal::None; }
};

// Points the block's back-reference at the first table entry equal to Name (entries from 1
// up, lowest number wins) by rewriting its index word; flags and record stay. Refused, with the
// image unchanged, when no entry equals Name, the entry does not fit the index word, or the name
// is not a back-reference.
[[nodiscard]] TTMF_Point_Outcome TMF_Point_Block_Name_At(TFlexible_Byte_Array& Image,
                                                         const TTMF_Challenge_Block_Address_List& List,
                                                         std::uint32_t Block_Index, const std::string& Name,
                                                         std::uint8_t Xor_Key);

// Replaces the Old_Length bytes at Offset with the bytes Plain (scrambled as they are written),
// moving everything after them, and adds the change in length to both body-size fields at
// Sizes_Offset: how every edit that changes a length in the body writes. Refused, with the image
// unchanged: Record_Outside_Image when the span does not lie inside the image,
// Sizes_Not_Before_Block when the size fields do not lie wholly in front of it, Image_Too_Large
// when the image would outgrow 32 bits.
[[nodiscard]] TTMF_Edit_Refusal TMF_Replace_Body_Span(TFlexible_Byte_Array& Image, std::uint32_t Sizes_Offset,
                                                      std::uint32_t Offset, std::uint32_t Old_Length,
                                                      const std::vector<std::uint8_t>& Plain, std::uint8_t Xor_Key);

class TTMF_Rename_Outcome
{
public:
  TTMF_Edit_Refusal Refusal = TTMF_Edit_Refusal::None;
  std::int32_t Length_Change = 0; // new length minus old, when done (0 for a name of the same length)

  [[nodiscard]] bool Done() const { return Refusal == TTMF_Edit_Refusal::None; }
};

// Rewrites a name that the block's record holds (a new string) as New_Name, keeping its flags,
// moving the rest of the image and adding the change in length to both body-size fields at
// List.Sizes_Offset. Refused, with the image unchanged, when the name is a back-reference, the
// record does not fit in the image, the size fields do not lie before it, or the image would
// outgrow 32 bits.
[[nodiscard]] TTMF_Rename_Outcome TMF_Rename_Block_Name(TFlexible_Byte_Array& Image,
                                                        const TTMF_Challenge_Block_Address_List& List,
                                                        std::uint32_t Block_Index, const std::string& New_Name,
                                                        std::uint8_t Xor_Key);

// A direction byte after a -90 turn: 0 becomes 3, others decrease by 1 (modulo 256); and after a
// +90 turn: 3 becomes 0, others increase by 1. Every turn of the editor turns directions so.
[[nodiscard]] constexpr std::uint8_t TMF_Direction_After_Minus90(std::uint8_t Direction)
{
  return Direction == 0 ? 3 : static_cast<std::uint8_t>(Direction - 1);
}
[[nodiscard]] constexpr std::uint8_t TMF_Direction_After_Plus90(std::uint8_t Direction)
{
  return Direction == 3 ? 0 : static_cast<std::uint8_t>(Direction + 1);
}

// The zone size of the +90 turn is fixed.
inline constexpr std::uint8_t TMF_Plus90_Zone_Size = 31;

// A block's cell on the grid, its X and Y bytes.
class TTMF_Cell
{
public:
  std::uint8_t X = 0;
  std::uint8_t Y = 0;
};

// The cell after a -90 turn in a zone of Zone_Size: (x, y) becomes (y, Zone_Size - x), modulo 256.
[[nodiscard]] constexpr TTMF_Cell TMF_Cell_After_Minus90(TTMF_Cell Cell, std::uint8_t Zone_Size)
{
  return {Cell.Y, static_cast<std::uint8_t>(Zone_Size - Cell.X)};
}
// The cell after a +90 turn: (x, y) becomes (31 - y, x), modulo 256.
[[nodiscard]] constexpr TTMF_Cell TMF_Cell_After_Plus90(TTMF_Cell Cell)
{
  return {static_cast<std::uint8_t>(TMF_Plus90_Zone_Size - Cell.Y), Cell.X};
}

// Turns every block -90 degrees within a square zone of Zone_Size: direction 0 becomes 3,
// others decrease by 1; (x, y) becomes (y, Zone_Size - x), all modulo 256. Z and the variation
// bytes stay. Blocks whose record does not fit in the image are skipped.
void TMF_Rotate_Minus90(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                        std::uint8_t Zone_Size, std::uint8_t Xor_Key);

// Turns every block +90 degrees within the fixed zone of 31: direction 3 becomes 0, others
// increase by 1 modulo 256; (x, y) becomes (31 - y, x). Undoes a -90 turn with zone 31.
void TMF_Rotate_Plus90(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                       std::uint8_t Xor_Key);

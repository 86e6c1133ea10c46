#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Two versions of a map set side by side: what their headers say differently (name, author, UID,
// environment, mood, the four medal times) and which blocks were moved, turned, changed, removed or
// added. Blocks are compared as a multiset of (name, direction, X, Z, Y, flags), the flags being the
// four variation bytes read as one little-endian 32-bit value: block order alone is no difference,
// so a deletion that renumbers every later block shows as that one block removed. Of the blocks that
// do not stand in both maps as they are, one of the old map and one of the new with the same name
// and flags are paired when neither has another candidate: moved (another place) or turned (the same
// place, another direction). What is still unpaired pairs as changed when one old and one new block
// alone stand at the same place with the same name (other flags; with the same flags, the direction
// alone differs: turned), and once more by name and flags, since a changed pair can leave a moved
// block of its name the one candidate each way. The rest is removed and added. Everything is linear
// in the number of blocks.

// One block as compared. Name is an index into the names of the side or comparison holding it.
class TTMF_Compared_Block
{
public:
  std::uint32_t Block = 0; // its number in its map's block list
  std::uint32_t Name = 0;
  std::uint32_t Flags = 0;
  std::uint8_t Direction = 0;
  std::uint8_t X = 0;
  std::uint8_t Z = 0;
  std::uint8_t Y = 0;

  friend bool operator==(const TTMF_Compared_Block&, const TTMF_Compared_Block&) = default;
};

// The header's facts that a comparison looks at (texts in UTF-8, as TMF_Read_Challenge_Header gives them).
class TTMF_Compared_Header
{
public:
  std::string Name; // with the game's formatting codes
  std::string Author;
  std::string Uid;
  std::string Environment;
  std::string Mood;
  // Milliseconds; absent when the header does not say.
  std::optional<std::uint32_t> Author_Time;
  std::optional<std::uint32_t> Gold_Time;
  std::optional<std::uint32_t> Silver_Time;
  std::optional<std::uint32_t> Bronze_Time;
};

// What one map brings to a comparison: its header's facts and every listed block whose record lies
// wholly inside the image, in list order, with the distinct names they take. It holds copies only,
// so a window can keep the side of a map it no longer holds.
class TTMF_Compare_Side
{
public:
  TTMF_Compared_Header Header;
  // The names as the block list shows them, unescaped: a back-reference that names no entry is
  // "<entry N missing>". Each text once.
  std::vector<std::string> Names;
  std::vector<TTMF_Compared_Block> Blocks;
};

// Reads the side of the challenge in Image, whose block list List was walked from that same image.
// Only reads the image.
[[nodiscard]] TTMF_Compare_Side TMF_Compare_Side(const TFlexible_Byte_Array& Image,
                                                 const TTMF_Challenge_Block_Address_List& List,
                                                 std::uint8_t Xor_Key);

// A map that a comparison reads straight from its image, copying only the blocks that differ: the
// image and the block list walked from that same image. It refers to both, which must outlive it.
class TTMF_Walked_Map
{
public:
  const TFlexible_Byte_Array& Image;
  const TTMF_Challenge_Block_Address_List& List;
  std::uint8_t Xor_Key = 0;
};

// The header facts, in the order a comparison lists them.
enum class TTMF_Header_Field
{
  Name,
  Author,
  Uid,
  Environment,
  Mood,
  Author_Time,
  Gold_Time,
  Silver_Time,
  Bronze_Time
};

// The word a field goes by in a difference's line and in JSON ("name", "author_time"...).
[[nodiscard]] const char* TMF_Header_Field_Key(TTMF_Header_Field Field);
[[nodiscard]] bool TMF_Is_Time_Field(TTMF_Header_Field Field);

class TTMF_Header_Difference
{
public:
  TTMF_Header_Field Field = TTMF_Header_Field::Name;
  // For a text field.
  std::string Old_Text;
  std::string New_Text;
  // For a time field (TMF_Is_Time_Field).
  std::optional<std::uint32_t> Old_Time;
  std::optional<std::uint32_t> New_Time;

  friend bool operator==(const TTMF_Header_Difference&, const TTMF_Header_Difference&) = default;
};

// In the order a comparison lists them.
enum class TTMF_Block_Change
{
  Moved,   // the same name and flags at another place (the direction may differ too)
  Turned,  // the same name, flags and place, another direction
  Changed, // the same name and place, other flags (the direction may differ too)
  Removed, // in the old map only
  Added    // in the new map only
};

// The word a change goes by ("moved", "turned", "changed", "removed", "added").
[[nodiscard]] const char* TMF_Block_Change_Key(TTMF_Block_Change Change);

class TTMF_Block_Difference
{
public:
  TTMF_Block_Change Change = TTMF_Block_Change::Added;
  // The block in the old map (meaningless for Added) and in the new one (meaningless for Removed);
  // both Names index the comparison's Names and are equal when both are meaningful.
  TTMF_Compared_Block Old;
  TTMF_Compared_Block New;

  [[nodiscard]] bool Has_Old() const { return Change != TTMF_Block_Change::Added; }
  [[nodiscard]] bool Has_New() const { return Change != TTMF_Block_Change::Removed; }

  friend bool operator==(const TTMF_Block_Difference&, const TTMF_Block_Difference&) = default;
};

class TTMF_Map_Comparison
{
public:
  // Every name a block difference takes, each text once, in the order the differences take them.
  std::vector<std::string> Names;
  // In TTMF_Header_Field order.
  std::vector<TTMF_Header_Difference> Header;
  // Moved, turned and changed blocks in the new map's order, then removed ones in the old map's
  // order, then added ones in the new map's order.
  std::vector<TTMF_Block_Difference> Blocks;
  // The blocks that stand in both maps as they are.
  std::uint32_t Unchanged_Blocks = 0;

  [[nodiscard]] bool Same() const { return Header.empty() && Blocks.empty(); }
  [[nodiscard]] std::uint64_t Difference_Count() const { return Header.size() + Blocks.size(); }
  [[nodiscard]] std::uint32_t Count(TTMF_Block_Change Change) const;
  [[nodiscard]] const std::string& Name(const TTMF_Block_Difference& Difference) const
  {
    return Names[Difference.Has_New() ? Difference.New.Name : Difference.Old.Name];
  }

  friend bool operator==(const TTMF_Map_Comparison&, const TTMF_Map_Comparison&) = default;
};

// Compares the old map with the new one. Only reads both sides.
[[nodiscard]] TTMF_Map_Comparison TMF_Compare_Maps(const TTMF_Compare_Side& Old, const TTMF_Compare_Side& New);
// The same comparison with one or both maps read from their images as it goes, without a side's
// copy of every block: what their sides would give.
[[nodiscard]] TTMF_Map_Comparison TMF_Compare_Maps(const TTMF_Compare_Side& Old, const TTMF_Walked_Map& New);
[[nodiscard]] TTMF_Map_Comparison TMF_Compare_Maps(const TTMF_Walked_Map& Old, const TTMF_Walked_Map& New);

// The place of a compared block as a difference's line shows it: "(X, Z, Y)".
[[nodiscard]] std::string TMF_Block_Place_Text(const TTMF_Compared_Block& Block);
// Flags as "0x" and 8 upper-case hexadecimal digits.
[[nodiscard]] std::string TMF_Flags_Text(std::uint32_t Flags);

// One difference as one line of text, without a line end; names and header texts escaped as
// Gbx_Escaped_Text escapes them:
//   moved NAME (12, 1, 8) -> (13, 1, 8)            ", direction 0 -> 1" follows when it turned too
//   turned NAME (12, 1, 8) direction 0 -> 1
//   changed NAME (12, 1, 8) flags 0x00000000 -> 0x00008000   (", direction 0 -> 1" as for moved)
//   removed NAME (12, 1, 8) direction 0 flags 0x00000000
//   added NAME (12, 1, 8) direction 0 flags 0x00000000
//   name "Old" -> "New"          (author, uid, environment and mood alike)
//   gold 0:37.00 -> 0:36.00      (author_time, silver, bronze alike; "none" for a time absent)
[[nodiscard]] std::string TMF_Block_Difference_Line(const TTMF_Map_Comparison& Comparison,
                                                    const TTMF_Block_Difference& Difference);
[[nodiscard]] std::string TMF_Header_Difference_Line(const TTMF_Header_Difference& Difference);

// The closing line: "1 difference: ..." or "N differences: H in the header, M moved, T turned,
// C changed, R removed, A added; U blocks unchanged" ("1 block unchanged").
[[nodiscard]] std::string TMF_Comparison_Count_Line(const TTMF_Map_Comparison& Comparison);

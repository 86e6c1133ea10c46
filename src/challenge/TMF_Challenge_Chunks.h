#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Challenge_Header.h"
#include "gbx/Gbx_Base_Structure.h"
#include "image/Base_Structure.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Where the known chunks of an expanded challenge lie and what their fixed fields hold: the
// header's chunk table, medal times (0x03043002) and identity (0x03043003), and the body's
// vehicle (0x0304300D), parameters with the medal times (0x03043011), the four skippable chunks
// 0x03043017 (checkpoints), 0x018, 0x019 and 0x01C, the map chunk 0x0304301F up to its block
// count, and the password chunk 0x03043029 with its CRC. Every offset is an image offset, so a
// writer can write at it at once. Nothing is copied that the image holds beyond a few texts; the
// result holds no reference to the image.
//
// The reading never fails and never reads outside the image (or outside a chunk's own extent):
// each part says whether it was found, and when not, why, in one English phrase without a final
// full stop ("the image ends inside chunk 0x03043017"). A part that was not found holds nothing
// else of meaning. The offsets go stale with any edit that changes a length before them: read
// again after such an edit.

namespace TMF_Body_Chunk
{
inline constexpr std::uint32_t Vehicle = 0x0304300D;
inline constexpr std::uint32_t Parameters = 0x03043011;
inline constexpr std::uint32_t Checkpoints = 0x03043017;
inline constexpr std::uint32_t Laps = 0x03043018;
inline constexpr std::uint32_t Mod = 0x03043019;
inline constexpr std::uint32_t Play_Mode = 0x0304301C;
inline constexpr std::uint32_t Map = 0x0304301F;
inline constexpr std::uint32_t Clips = 0x03043021;
inline constexpr std::uint32_t Password = 0x03043029;
inline constexpr std::uint32_t Editor_Kind = 0x0304302A;
}

// The four medals, in the order every chunk stores them.
enum class TTMF_Medal : std::size_t
{
  Bronze = 0,
  Silver = 1,
  Gold = 2,
  Author = 3
};
inline constexpr std::size_t TMF_Medal_Count = 4;

// The four medal times of one place, as stored (milliseconds, TMF_No_Time for none), and the image
// offset of each 32-bit time, indexed by TTMF_Medal.
class TTMF_Medal_Times
{
public:
  std::array<std::uint32_t, TMF_Medal_Count> Times{};
  std::array<std::uint32_t, TMF_Medal_Count> Offsets{};

  [[nodiscard]] std::uint32_t Time(TTMF_Medal Medal) const { return Times[static_cast<std::size_t>(Medal)]; }
  [[nodiscard]] std::uint32_t Offset(TTMF_Medal Medal) const { return Offsets[static_cast<std::size_t>(Medal)]; }
};

// Whether a part was found; Absent_Reason says why not.
class TTMF_Found
{
public:
  bool Found = false;
  std::string Absent_Reason = "not read";
};

// A body chunk's extent: from its identifier at Offset, Length bytes.
class TTMF_Chunk_Place : public TTMF_Found
{
public:
  std::uint32_t Offset = 0;
  std::uint32_t Length = 0;
};

// A skippable chunk: its identifier, "PIKS", the 32-bit data size at Size_Offset (Offset + 8), then
// Data_Size bytes from Data_Offset (Offset + 12). Length is 12 + Data_Size.
class TTMF_Skippable_Chunk : public TTMF_Chunk_Place
{
public:
  std::uint32_t Size_Offset = 0;
  std::uint32_t Data_Offset = 0;
  std::uint32_t Data_Size = 0;
};

// The checkpoint list 0x03043017: the count at Count_Offset (Data_Offset), then Count entries of
// three 32-bit values each from Entries_Offset. Found only when the data size is exactly
// 4 + 12 * Count, so every entry lies inside the chunk.
class TTMF_Checkpoints_Chunk : public TTMF_Skippable_Chunk
{
public:
  std::uint32_t Count_Offset = 0;
  std::uint32_t Count = 0;
  std::uint32_t Entries_Offset = 0;
};

// The parameters 0x03043011 (the walk's 96 fixed bytes): found when its identifier and the medal
// sub-chunk 0x0305B004 stand where real maps hold them; the times from its offset 56.
class TTMF_Parameters_Chunk : public TTMF_Chunk_Place
{
public:
  TTMF_Medal_Times Medals;
};

// An indexed string's place and the text it stands for (a back-reference resolved in its own
// table: the body's for body chunks, the chunk's own for a header chunk).
class TTMF_String_Field
{
public:
  TGbx_String_Place Place;
  std::string Text;
};

// A map's identity as a chunk stores it: three indexed strings (UID, environment, author), then
// the name as a 32-bit length at Name_Length_Offset and Name's bytes (UTF-8, maybe with a BOM).
class TTMF_Identity_Fields
{
public:
  TTMF_String_Field Uid;
  TTMF_String_Field Environment;
  TTMF_String_Field Author;
  std::uint32_t Name_Length_Offset = 0;
  std::string Name;
};

// The map chunk 0x0304301F up to its block count (the walk reads the blocks): the identity, the
// decoration's three strings (mood, environment, its author), the map size (x, height, z: three
// 32-bit values from Size_Offset), the block count at Block_Count_Offset. Offset is its identifier;
// Length reaches the end of the block list when the walk got there, else the block count's end.
class TTMF_Map_Chunk : public TTMF_Chunk_Place
{
public:
  TTMF_Identity_Fields Identity;
  std::array<TTMF_String_Field, 3> Decoration;
  std::uint32_t Size_Offset = 0;
  std::array<std::uint32_t, 3> Size{}; // x, height, z
  std::uint32_t Block_Count_Offset = 0;
  std::uint32_t Block_Count = 0;
};

// The password chunk 0x03043029 (skippable, data size 20): 16 hash bytes from Hash_Offset (as
// stored), then the CRC, a 32-bit value at Crc_Offset.
class TTMF_Password_Chunk : public TTMF_Skippable_Chunk
{
public:
  std::uint32_t Hash_Offset = 0;
  std::array<std::uint8_t, 16> Hash{};
  std::uint32_t Crc_Offset = 0;
  std::uint32_t Crc = 0;
  // True when every chunk from the block list's end to it was stepped through; false when it was
  // taken from its place before the body's end.
  bool Stepped_To = false;
};

// A header chunk found in the table, with its entry.
class TTMF_Header_Chunk_Place : public TTMF_Found
{
public:
  TTMF_Header_Chunk_Entry Entry;
};

// Header chunk 0x03043002: the version byte, then from data offset 5 the four medal times.
// Found when the chunk lies inside and is version 11, the one TMF writes, of at least 21 bytes.
class TTMF_Header_Times_Chunk : public TTMF_Header_Chunk_Place
{
public:
  std::uint8_t Version = 0;
  TTMF_Medal_Times Medals;
};

// Header chunk 0x03043003: the version byte, the string table's version word, the identity.
class TTMF_Header_Identity_Chunk : public TTMF_Header_Chunk_Place
{
public:
  std::uint8_t Version = 0;
  TTMF_Identity_Fields Identity;
};

class TTMF_Challenge_Chunks
{
public:
  // The header's chunk table (TMF_Read_Header_Chunk_Table): entries in order, and why it was not
  // read when Header_Table.Found is false.
  TTMF_Found Header_Table;
  std::vector<TTMF_Header_Chunk_Entry> Header_Chunks;
  TTMF_Header_Times_Chunk Header_Times;
  TTMF_Header_Identity_Chunk Header_Identity;

  // The body's extent in the image (its first byte, just past its last): both 0 when the image
  // does not hold the body its size field gives.
  std::uint32_t Body_Offset = 0;
  std::uint32_t Body_End = 0;

  TTMF_Chunk_Place Vehicle;
  TTMF_Parameters_Chunk Parameters;
  TTMF_Checkpoints_Chunk Checkpoints;
  TTMF_Skippable_Chunk Laps;
  TTMF_Skippable_Chunk Mod;
  TTMF_Skippable_Chunk Play_Mode;
  TTMF_Map_Chunk Map;
  TTMF_Password_Chunk Password;
};

// Reads the known chunks of Image, an expanded challenge, with List, the walk of that same image.
// The body's chunks before the block list are read where the walk stepped over them; the password
// chunk is reached by reading every chunk after the block list when the map holds no MediaTracker
// clips, and otherwise only as the body's third chunk from the end (before 0x0304302A and the end
// marker), where the game always writes it. Never fails; the image is only read.
[[nodiscard]] TTMF_Challenge_Chunks TMF_Read_Challenge_Chunks(const TFlexible_Byte_Array& Image,
                                                              const TTMF_Challenge_Block_Address_List& List,
                                                              std::uint8_t Xor_Key);

// "0x0304301F": a chunk identifier as the reasons and the reports write it.
[[nodiscard]] std::string TMF_Chunk_Name(std::uint32_t Identifier);

#pragma once

#include "image/Base_Structure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's own description of a challenge, kept in the user data of its GBX header (the V bytes
// from offset 17, V being the 32-bit value at offset 13): a 32-bit chunk count, a 32-bit identifier
// and a 32-bit size for each chunk (the size's top bit is a flag, not part of the size), then the
// chunks' data in the same order. The header lies before the body, so its bytes are the same in a
// file and in the expanded image the editor holds. It is only ever read here, never changed.
//
// Every text this unit returns is UTF-8: the game writes UTF-8, and bytes that are not valid UTF-8
// are read as Latin-1 and converted.

namespace TMF_Header_Chunk
{
inline constexpr std::uint32_t Times = 0x03043002;       // medal times and the map's kind (TMF_Challenge_Chunks.h)
inline constexpr std::uint32_t Identity = 0x03043003;    // UID, environment, author, name (TMF_Challenge_Chunks.h)
inline constexpr std::uint32_t Description = 0x03043005; // a length-prefixed XML text
inline constexpr std::uint32_t Thumbnail = 0x03043007;   // the thumbnail JPEG and the author's comments
}

// One entry of the header's chunk table.
class TTMF_Header_Chunk_Entry
{
public:
  std::uint32_t Identifier = 0;
  std::uint32_t Size = 0;       // the size field less its top bit
  bool Flagged = false;         // the size field's top bit
  // Where the chunk's data begins in the image; meaningful only when Inside.
  std::uint32_t Data_Offset = 0;
  // Whether all of the chunk's data lies inside both the user data and the image.
  bool Inside = false;
};

// Why something the header should hold was not read, or was read in a way worth telling.
enum class TTMF_Header_Problem_Kind
{
  Not_Challenge,                 // not a version-6 challenge file: nothing is read
  User_Data_Past_Image,          // V runs past the image's end; what lies inside is still read
  Chunk_Table_Cut_Off,           // the chunk table runs past the user data or the image: no chunk is read
  Description_Missing,           // no chunk 0x03043005
  Description_Cut_Off,           // its data runs past the user data or the image
  Description_Length_Past_Chunk, // the XML's length runs past its chunk
  Description_Not_Xml,           // the XML does not parse
  Description_Not_Header,        // the XML's root is not <header>
  Description_Element_Missing,   // <ident>, <desc> or <times> absent: their fields are empty
  Description_Bad_Number,        // a number field that holds no number: the field is empty
  Description_Not_Utf8,          // read as Latin-1
  Thumbnail_Missing,             // no chunk 0x03043007: neither thumbnail nor comments
  Thumbnail_Cut_Off,             // its data runs past the user data or the image
  Thumbnail_Malformed,           // no <Thumbnail.jpg> where it belongs, or the JPEG runs past the chunk
  Thumbnail_Empty,               // the chunk holds a picture of 0 bytes
  Comments_Unreadable,           // no <Comments> after the picture, or they run past the chunk
  Comments_Not_Utf8              // read as Latin-1
};

class TTMF_Header_Problem
{
public:
  TTMF_Header_Problem_Kind Kind = TTMF_Header_Problem_Kind::Not_Challenge;
  std::string Text; // one English sentence without a final full stop, e.g. "no description chunk 0x03043005"
};

// What the header says. Texts are empty and numbers absent when the header does not say them; a
// time of -1 in the description (the game's "none") reads as absent too.
class TTMF_Challenge_Header
{
public:
  std::vector<TTMF_Header_Chunk_Entry> Chunks;

  // True when the description chunk's XML was parsed; every field below is empty otherwise.
  bool Description_Read = false;
  std::string Uid;
  std::string Name;        // with the game's formatting codes ($o, $f00...): see TMF_Formatted_Text.h
  std::string Author;
  std::string Environment; // "Stadium", "Alpine"...
  std::string Mood;        // "Day", "Sunset"...
  std::string Type;        // "Race", "Stunts"...
  std::optional<std::uint32_t> Laps;  // 0 for a map that is not run in laps
  std::optional<std::uint32_t> Price; // in coppers
  // Milliseconds.
  std::optional<std::uint32_t> Bronze_Time;
  std::optional<std::uint32_t> Silver_Time;
  std::optional<std::uint32_t> Gold_Time;
  std::optional<std::uint32_t> Author_Time;
  std::optional<std::uint32_t> Author_Score;

  // The thumbnail's JPEG bytes exactly as stored, which is upside down: whoever shows the picture
  // flips it vertically. Empty when the header holds none. Its first byte lies at Thumbnail_Offset
  // in the image.
  std::vector<std::uint8_t> Thumbnail_Jpeg;
  std::uint32_t Thumbnail_Offset = 0;
  // True when the comments were read (they may still be empty: the author wrote none).
  bool Comments_Read = false;
  std::string Comments; // with the game's formatting codes

  // In the order they were met; empty for a header that holds all of the above.
  std::vector<TTMF_Header_Problem> Problems;

  [[nodiscard]] bool Has_Problem(TTMF_Header_Problem_Kind Kind) const;
  // The first entry of the table with that identifier, or nothing.
  [[nodiscard]] const TTMF_Header_Chunk_Entry* Find_Chunk(std::uint32_t Identifier) const;
};

// Reads the header of a scrambled image (a file's bytes or the expanded image: the header is the
// same). Never fails and never reads outside the image: whatever cannot be read stays empty and
// is told by a problem. The image is only read; the result holds copies, no reference to it.
[[nodiscard]] TTMF_Challenge_Header TMF_Read_Challenge_Header(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key);

// The header's chunk table alone (Chunks, and the problems of reading it: Not_Challenge,
// User_Data_Past_Image, Chunk_Table_Cut_Off), nothing of the chunks' contents. Never fails, as above.
[[nodiscard]] TTMF_Challenge_Header TMF_Read_Header_Chunk_Table(const TFlexible_Byte_Array& Image,
                                                                std::uint8_t Xor_Key);

// A header text as UTF-8: the bytes themselves when they are valid UTF-8 (true), else each byte
// taken as a Latin-1 character and converted (false).
[[nodiscard]] bool TMF_Decode_Header_Text(std::string_view Bytes, std::string& Text);

// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
[[nodiscard]] bool TMF_Is_Utf8(std::string_view Bytes);

// A time in milliseconds as the game shows it, m:ss.cc ("0:24.54" for 24540), or h:mm:ss.cc from
// an hour on ("1:02:03.45"). A part of a hundredth is cut, not rounded: the game keeps whole
// hundredths, so only a time written by another program has one.
[[nodiscard]] std::string TMF_Time_Text(std::uint32_t Milliseconds);

// A stored time that says "none".
inline constexpr std::uint32_t TMF_No_Time = 0xFFFFFFFF;

// A stored time as reports show it: TMF_Time_Text, or "none" for TMF_No_Time.
[[nodiscard]] std::string TMF_Time_Or_None_Text(std::uint32_t Milliseconds);

// Whether the author score means something to a player: in a Stunts map it is the author's
// points; in other maps the game leaves a copy of the time or a leftover value in it.
[[nodiscard]] bool TMF_Author_Score_Counts(const TTMF_Challenge_Header& Header);

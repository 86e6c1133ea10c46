#pragma once

#include "challenge/TMF_Medal_Targets.h"
#include "image/Base_Structure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

// The map's name, its medal times and its UID, each of which the map stores in three places: the
// name and the UID in header chunk 0x03043003, in the description's <ident> (header chunk
// 0x03043005) and in body chunk 0x0304301F; bronze, silver and gold in header chunk 0x03043002, the
// description's <times> and body chunk 0x03043011. Body chunk 0x03043029 holds a CRC made from the
// UID (TMF_Password_Crc, TMF_Map_Checks.h). An edit writes every place at once, with every size that follows from a change of length
// (the header's chunk table, keeping each size's top bit; the user-data size V at offset 13; the
// description's own length; the body's two size fields), or refuses and leaves the image as it was.
// The author and the author time are never written: only driving the map sets the author time.

// The longest name the game's own name field takes, in bytes of UTF-8.
inline constexpr std::size_t TMF_Most_Name_Bytes = 255;
// The length of every UID this program makes (the game's UIDs are 25 to 27 characters long).
inline constexpr std::size_t TMF_New_Uid_Length = 27;

// What to change; what is absent stays as it is.
class TTMF_Identity_Request
{
public:
  std::optional<std::string> Name; // UTF-8 with the game's $ codes; a leading byte-order mark is dropped
  std::optional<TTMF_Medal_Targets> Medals;
  std::optional<std::string> Uid;  // 25 to 27 characters of A-Z a-z 0-9 _

  [[nodiscard]] bool Empty() const { return !Name && !Medals && !Uid; }
};

// Why an edit left the image exactly as it was.
enum class TTMF_Identity_Refusal
{
  None,
  Nothing_Asked,
  Name_Empty,
  Name_Too_Long,       // over TMF_Most_Name_Bytes
  Name_Has_Nul,
  Name_Has_Control,    // a control character other than NUL, which the description's XML cannot carry
  Name_Not_Utf8,
  Uid_Malformed,       // not 25 to 27 characters of A-Z a-z 0-9 _
  Medals_Out_Of_Order, // author <= gold <= silver <= bronze would not hold against a place's author time
  Place_Not_Found,     // a chunk that stores what changes is missing or not laid out as the game writes it
  Image_Too_Large      // a length or size would no longer fit its 32 bits (31 for a header chunk's size)
};

class TTMF_Identity_Outcome
{
public:
  TTMF_Identity_Refusal Refusal = TTMF_Identity_Refusal::None;
  // Place_Not_Found: the chunk (0 for the header's chunk table or the body's extent), and why, in one
  // English phrase without a final full stop.
  std::uint32_t Chunk = 0;
  std::string Reason;
  // Medals_Out_Of_Order: the author time the medals had to follow (0xFFFFFFFF for none).
  std::uint32_t Author_Time = 0;
  // When done: the image's new length minus its old.
  std::int64_t Length_Change = 0;

  [[nodiscard]] bool Done() const { return Refusal == TTMF_Identity_Refusal::None; }
};

// Writes what Request asks in every place, as one edit (see above). Image is an expanded challenge;
// it is walked here, so no block list is needed, and every offset the caller holds goes stale.
[[nodiscard]] TTMF_Identity_Outcome TMF_Set_Identity(TFlexible_Byte_Array& Image, const TTMF_Identity_Request& Request,
                                                     std::uint8_t Xor_Key);

// Whether a name may be written: None, or the name refusal that TMF_Set_Identity would give it. A
// leading byte-order mark does not count.
[[nodiscard]] TTMF_Identity_Refusal TMF_Check_Name(std::string_view Name);

// Whether the text has a UID's form: 25 to 27 characters of A-Z a-z 0-9 _.
[[nodiscard]] bool TMF_Is_Uid(std::string_view Text);

// A fresh UID of TMF_New_Uid_Length characters drawn evenly from A-Z a-z 0-9 _.
[[nodiscard]] std::string TMF_Random_Uid(std::mt19937_64& Generator);
// The same from a generator seeded by the system's random source.
[[nodiscard]] std::string TMF_Random_Uid();

#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "image/Base_Structure.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What would break a map for the game or an exchange that checks it, found in an expanded image:
// the rules korvane-gbx check and the window's Checks both apply, with the words both show.

enum class TTMF_Check_Code
{
  Checkpoint_List,   // the checkpoint list does not equal its rule (TMF_Checkpoint_List.h)
  Outside_Map,       // a block's coordinates lie outside the map's size
  Medal_Order,       // not author <= gold <= silver <= bronze, or a medal time missing
  No_Author_Time,    // no author time: the map was never driven through
  Times_Mismatch,    // the header's times, the header's XML and the body's disagree
  Identity_Mismatch, // the UID, the name or the author disagree between the same three places
  Crc                // the password chunk's CRC does not match its rule
};

// The code as the reports write it: "checkpoint-list", "outside-map", "medal-order",
// "no-author-time", "times-mismatch", "identity-mismatch", "crc".
[[nodiscard]] const char* TMF_Check_Code_Name(TTMF_Check_Code Code);

class TTMF_Map_Problem
{
public:
  TTMF_Check_Code Code = TTMF_Check_Code::Checkpoint_List;
  // What and where, in one English phrase without a final full stop, e.g. "block 12
  // (StadiumRoadMain) at X 40, Z 1, Y 9 lies outside the map's size X 32, Z 32, Y 32". Texts
  // taken from the file are escaped (Gbx_Escaped_Text).
  std::string Text;
  // Whether TMF_Mend_Map can derive what is right and write it (the checkpoint list from the
  // blocks, the CRC from the UID and the hash).
  bool Mendable = false;
};

// Every problem of the map, in the order of the codes above, blocks in block order. List is the
// walk of Image; a walk cut short is checked as far as it got (the caller tells the user it was).
// The image is only read.
[[nodiscard]] std::vector<TTMF_Map_Problem> TMF_Check_Map(const TFlexible_Byte_Array& Image,
                                                          const TTMF_Challenge_Block_Address_List& List,
                                                          std::uint8_t Xor_Key);

// The CRC the password chunk's rule gives: zlib's CRC-32 of "0x", the 32 upper-case hex digits
// of the 16 hash bytes from the last to the first, "???" and the UID.
[[nodiscard]] std::uint32_t TMF_Password_Crc(const std::array<std::uint8_t, 16>& Hash, std::string_view Uid);

class TTMF_Mend_Outcome
{
public:
  std::vector<TTMF_Map_Problem> Mended; // the problems mended, as TMF_Check_Map found them
  std::int32_t Length_Change = 0;       // the image's change in length (a checkpoint list resized)

  [[nodiscard]] bool Changed() const { return !Mended.empty(); }
};

// Mends the mendable problems TMF_Check_Map finds: rewrites the checkpoint list from the blocks
// and writes the CRC its rule gives. List is the walk of Image; after a change in length walk
// again. Nothing is written when nothing is mendable.
[[nodiscard]] TTMF_Mend_Outcome TMF_Mend_Map(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                             std::uint8_t Xor_Key);

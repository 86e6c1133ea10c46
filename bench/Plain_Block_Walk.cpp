/*
 * Moves one cursor over the block records, noting where each starts and collecting the strings
 * stored inside them. A record's size shows only while it is read, so the next one starts wherever
 * the cursor stops. Input that runs out can end the walk early, leaving fewer Offsets than Count.
 * Collected characters stay XORed with Key; only words are decoded.
 */
#include "Plain_Block_Walk.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::uint32_t Skin_Class = 0x03059000;

class TPlain_Cursor
{
public:
  // Key fills all four bytes, 0x5A giving 0x5A5A5A5A, so one XOR decodes a word.
  TPlain_Cursor(const std::uint8_t* Bytes, std::uint32_t Length, std::uint8_t Key)
      : Bytes(Bytes), Length(Length), Key_Word(0x01010101u * Key)
  {
  }

  [[nodiscard]] bool Fits(std::uint64_t Count) const { return Count <= Length - At; }
  [[nodiscard]] std::uint32_t Word() const
  {
    std::uint32_t Value = 0;
    std::memcpy(&Value, Bytes + At, 4);
    return Value ^ Key_Word;
  }
  // A 32-bit length and its bytes, stepped over.
  [[nodiscard]] bool Skip_Text()
  {
    // The sum is 64-bit because a length near 4294967295 would otherwise wrap to a small count.
    if (!Fits(4) || !Fits(std::uint64_t{4} + Word()))
      return false;
    At += 4 + Word();
    return true;
  }

  const std::uint8_t* Bytes;
  std::uint32_t Length;
  std::uint32_t Key_Word;
  std::uint32_t At = 0;
};
}

TPlain_Walk Plain_Block_Walk(const std::uint8_t* Bytes, std::uint32_t Length, std::uint32_t First_Record,
                             std::uint32_t Count, std::uint8_t Key, const std::vector<std::uint32_t>& Author_Entries)
{
  TPlain_Walk Walk;
  Walk.Offsets.reserve(Count);
  TPlain_Cursor Cursor(Bytes, Length, Key);
  Cursor.At = First_Record;
  const auto Author = [&Author_Entries](std::uint32_t Index) {
    return std::find(Author_Entries.begin(), Author_Entries.end(), Index) != Author_Entries.end();
  };
  for (std::uint32_t Record = 0; Record < Count && Cursor.Fits(12); ++Record)
  {
    Walk.Offsets.push_back(Cursor.At);
    // A zero low half means the name's text follows inline; any other value carries no text.
    if ((Cursor.Word() & 0xFFFF) == 0)
    {
      Cursor.At += 4;
      const std::uint32_t Text_Length = Cursor.Word();
      Walk.Characters.append(reinterpret_cast<const char*>(Bytes) + Cursor.At + 4, Text_Length);
      Walk.Text_Ends.push_back(static_cast<std::uint32_t>(Walk.Characters.size()));
      if (!Cursor.Skip_Text())
        break;
    }
    else
      Cursor.At += 4;
    Cursor.At += 8;
    // This word is only peeked at: without an author it already belongs to the next record.
    if (!Cursor.Fits(8) || !Author(Cursor.Word() & 0xFFFF))
      continue;
    // The author is a back-reference and the node index follows it; a skin node may follow that.
    Cursor.At += 8;
    if (!Cursor.Fits(4) || Cursor.Word() != Skin_Class)
      continue;
    Cursor.At += 8;
    if (!Cursor.Skip_Text() || !Cursor.Fits(1))
      break;
    // The skin text, a byte, two path groups with a byte between them, and the end of the node.
    Cursor.At += 1;
    // Each group is a zero word or two texts, so two empty groups take 4 + 1 + 4 + 4 = 13 bytes.
    for (const std::uint32_t After_Group : {1u, 4u})
    {
      if (!Cursor.Fits(4))
        break;
      if (Cursor.Word() == 0)
        Cursor.At += 4;
      else if (!Cursor.Skip_Text() || !Cursor.Skip_Text())
        break;
      Cursor.At += After_Group;
    }
  }
  return Walk;
}

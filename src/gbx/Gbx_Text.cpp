#include "gbx/Gbx_Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

bool Gbx_Has_Control_Byte(std::string_view Text)
{
  return std::any_of(Text.begin(), Text.end(), Gbx_Is_Control_Byte);
}

namespace
{
constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t Highs = 0x8080808080808080u;

// Whether a byte of the word is below Bound (at most 128), or equals Value: the classic tests on
// a word at once, exact as answers of "any byte".
constexpr bool Has_Byte_Below(std::uint64_t Word, std::uint8_t Bound)
{
  return ((Word - Ones * Bound) & ~Word & Highs) != 0;
}

constexpr bool Has_Byte(std::uint64_t Word, std::uint8_t Value)
{
  const std::uint64_t Differences = Word ^ (Ones * Value);
  return ((Differences - Ones) & ~Differences & Highs) != 0;
}

void Append_Hex_Escape(std::string& Out, char Character)
{
  static constexpr char Hex_Digits[] = "0123456789ABCDEF";
  const auto Byte = static_cast<unsigned char>(Character);
  Out += "\\x";
  Out += Hex_Digits[Byte >> 4];
  Out += Hex_Digits[Byte & 0xF];
}
}

namespace
{
bool Has_C1_Control(std::string_view Text)
{
  for (std::size_t Place = 0; Place + 1 < Text.size(); ++Place)
    if (Gbx_Is_C1_Control(Text[Place], Text[Place + 1]))
      return true;
  return false;
}
}

namespace
{
// Sixteen bytes as one vector of the compiler's (SSE2 on x86-64): a text of some size, such as a
// map's whole string table, is looked at sixteen bytes a step, a quarter of the word steps' work.
using TText_Bytes = std::uint8_t __attribute__((vector_size(16)));

// Gbx_Needs_Escaping for a text of 16 bytes or more. The last step is the last 16 bytes, which
// may overlap the step before: a byte tested twice gives the same answer.
bool Long_Text_Needs_Escaping(std::string_view Text)
{
  constexpr std::size_t Step = sizeof(TText_Bytes);
  TText_Bytes Found{};
  TText_Bytes Seen{};
  const auto Look_At = [&Found, &Seen, &Text](std::size_t Offset) {
    TText_Bytes Bytes;
    std::memcpy(&Bytes, Text.data() + Offset, Step);
    // Each comparison sets every bit of a byte where it holds.
    Found |= (Bytes < 0x20) | (Bytes == 0x7F) | (Bytes == '\\');
    Seen |= Bytes;
  };
  for (std::size_t Done = 0; Text.size() - Done > Step; Done += Step)
    Look_At(Done);
  Look_At(Text.size() - Step);
  std::uint64_t Halves[2];
  std::memcpy(Halves, &Found, sizeof Halves);
  if ((Halves[0] | Halves[1]) != 0)
    return true;
  // A C1 control character needs a byte above 127: only then is the text looked at again for one.
  std::memcpy(Halves, &Seen, sizeof Halves);
  return ((Halves[0] | Halves[1]) & Highs) != 0 && Has_C1_Control(Text);
}
}

bool Gbx_Needs_Escaping(std::string_view Text)
{
  // Eight bytes a step: the texts asked about are block names and lines, which almost never need
  // it. A text of eight bytes or more ends with its last eight bytes, which may overlap the words
  // before them: a byte tested twice gives the same answer. A C1 control character spans two bytes,
  // perhaps two words: only a text with a byte above 127 is looked at again for one.
  const auto Word_Needs_Escaping = [](std::uint64_t Word) {
    return Has_Byte_Below(Word, 0x20) || Has_Byte(Word, 0x7F) || Has_Byte(Word, '\\');
  };
  constexpr std::size_t Word_Size = sizeof(std::uint64_t);
  if (Text.size() >= sizeof(TText_Bytes))
    return Long_Text_Needs_Escaping(Text);
  if (Text.size() < Word_Size)
    return std::any_of(Text.begin(), Text.end(),
                       [](char Character) { return Character == '\\' || Gbx_Is_Control_Byte(Character); }) ||
           Has_C1_Control(Text);
  std::uint64_t Word;
  std::uint64_t High_Bits = 0;
  for (std::size_t Done = 0; Text.size() - Done > Word_Size; Done += Word_Size)
  {
    std::memcpy(&Word, Text.data() + Done, Word_Size);
    if (Word_Needs_Escaping(Word))
      return true;
    High_Bits |= Word & Highs;
  }
  std::memcpy(&Word, Text.data() + Text.size() - Word_Size, Word_Size);
  if (Word_Needs_Escaping(Word))
    return true;
  High_Bits |= Word & Highs;
  return High_Bits != 0 && Has_C1_Control(Text);
}

std::string Gbx_Escaped_Text(std::string_view Text)
{
  std::string Shown;
  Gbx_Append_Escaped_Text(Shown, Text);
  return Shown;
}

void Gbx_Append_Escaped_Text(std::string& Out, std::string_view Text)
{
  for (std::size_t Place = 0; Place < Text.size(); ++Place)
  {
    const char Character = Text[Place];
    switch (Character)
    {
    case '\n':
      Out += "\\n";
      break;
    case '\r':
      Out += "\\r";
      break;
    case '\t':
      Out += "\\t";
      break;
    case '\\':
      Out += "\\\\";
      break;
    default:
      if (Gbx_Is_Control_Byte(Character))
        Append_Hex_Escape(Out, Character);
      else if (Place + 1 < Text.size() && Gbx_Is_C1_Control(Character, Text[Place + 1]))
      {
        Append_Hex_Escape(Out, Character);
        Append_Hex_Escape(Out, Text[++Place]);
      }
      else
        Out += Character;
    }
  }
}

std::size_t Gbx_Utf8_Character_Length(std::string_view Text)
{
  if (Text.empty())
    return 0;
  const auto Byte = [&Text](std::size_t Place) { return static_cast<unsigned char>(Text[Place]); };
  const unsigned char Lead = Byte(0);
  if (Lead < 0x80)
    return 1;
  std::size_t Length = 0;
  unsigned char Lowest = 0x80;
  unsigned char Highest = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF)
    Length = 2;
  else if (Lead >= 0xE0 && Lead <= 0xEF)
  {
    Length = 3;
    Lowest = Lead == 0xE0 ? 0xA0 : 0x80;
    Highest = Lead == 0xED ? 0x9F : 0xBF;
  }
  else if (Lead >= 0xF0 && Lead <= 0xF4)
  {
    Length = 4;
    Lowest = Lead == 0xF0 ? 0x90 : 0x80;
    Highest = Lead == 0xF4 ? 0x8F : 0xBF;
  }
  if (Length == 0 || Text.size() < Length || Byte(1) < Lowest || Byte(1) > Highest)
    return 0;
  for (std::size_t Place = 2; Place < Length; ++Place)
    if (Byte(Place) < 0x80 || Byte(Place) > 0xBF)
      return 0;
  return Length;
}

std::string Gbx_Readable_Name(std::string_view Name)
{
  std::string Shown;
  Shown.reserve(Name.size());
  std::size_t Place = 0;
  while (Place < Name.size())
  {
    // Each run of UTF-8 is escaped as any text is; a byte that is no part of a character, alone.
    std::size_t End = Place;
    for (std::size_t Length; (Length = Gbx_Utf8_Character_Length(Name.substr(End))) > 0;)
      End += Length;
    Gbx_Append_Escaped_Text(Shown, Name.substr(Place, End - Place));
    if (End < Name.size())
      Append_Hex_Escape(Shown, Name[End++]);
    Place = End;
  }
  return Shown;
}

std::string Gbx_Hex_Word_Text(std::uint32_t Word)
{
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08X", Word);
  return Text;
}

#include "gbx/Gbx_Text.h"

#include <algorithm>
#include <cstdint>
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
  static constexpr char Hex_Digits[] = "0123456789ABCDEF";
  const auto Append_Hex = [&Out](char Character) {
    const auto Byte = static_cast<unsigned char>(Character);
    Out += "\\x";
    Out += Hex_Digits[Byte >> 4];
    Out += Hex_Digits[Byte & 0xF];
  };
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
        Append_Hex(Character);
      else if (Place + 1 < Text.size() && Gbx_Is_C1_Control(Character, Text[Place + 1]))
      {
        Append_Hex(Character);
        Append_Hex(Text[++Place]);
      }
      else
        Out += Character;
    }
  }
}

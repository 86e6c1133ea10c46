/*
 * Assembles the head of each line in a stack buffer and appends the block's name behind it. Both
 * public functions share the same helpers, so they differ only in where the lines land: in
 * separate strings, or at the end of the caller's text. Names is indexed by block number
 * unchecked, so it needs an entry for every offset.
 */
#include "Plain_Block_Lines.h"

#include <charconv>
#include <cstring>

namespace
{
// "Block " + index + " (" + 8 hex digits + ")-X : " into Head; returns its length.
std::size_t Write_Head(char* Head, std::uint32_t Index, std::uint32_t Position, bool Back_Reference)
{
  static constexpr char Nibbles[] = "0123456789ABCDEF";
  char* Out = Head;
  std::memcpy(Out, "Block ", 6);
  // Ten characters hold the largest 32-bit index, 4294967295, so the conversion cannot run out of
  // room.
  Out = std::to_chars(Out + 6, Out + 16, Index).ptr;
  std::memcpy(Out, " (", 2);
  Out += 2;
  // The highest nibble goes first and leading zeros are kept, so 0x1A2B becomes 00001A2B.
  for (int Shift = 28; Shift >= 0; Shift -= 4)
    *Out++ = Nibbles[(Position >> Shift) & 0xF];
  std::memcpy(Out, Back_Reference ? ")-@ : " : ")-P : ", 6);
  return static_cast<std::size_t>(Out + 6 - Head);
}

std::string Count_Line(std::size_t Count)
{
  char Line[32];
  std::memcpy(Line, "Block Number : ", 15);
  return std::string(Line, std::to_chars(Line + 15, Line + sizeof Line, Count).ptr);
}
}

std::vector<std::string> Plain_Block_Lines(const std::vector<std::uint32_t>& Offsets,
                                           const std::vector<TPlain_Block_Name>& Names, std::int32_t Size_Delta)
{
  std::vector<std::string> Lines;
  Lines.reserve(Offsets.size() + 1);
  Lines.push_back(Count_Line(Offsets.size()));
  for (std::size_t Block = 0; Block < Offsets.size(); ++Block)
  {
    // The longest head takes 6 + 10 + 2 + 8 + 6 = 32 characters.
    char Head[40];
    const TPlain_Block_Name& Name = Names[Block];
    // The unsigned sum wraps, so a negative Size_Delta subtracts: offset 0x100 with -16 is shown
    // as 000000F0.
    const std::size_t Head_Length = Write_Head(Head, static_cast<std::uint32_t>(Block),
                                               Offsets[Block] + static_cast<std::uint32_t>(Size_Delta),
                                               Name.Back_Reference);
    std::string& Line = Lines.emplace_back();
    Line.reserve(Head_Length + Name.Text.size());
    Line.append(Head, Head_Length);
    Line.append(Name.Text);
  }
  return Lines;
}

void Plain_Append_Block_Lines(std::string& Text, const std::vector<std::uint32_t>& Offsets,
                              const std::vector<TPlain_Block_Name>& Names, std::int32_t Size_Delta)
{
  Text += Count_Line(Offsets.size());
  Text += '\n';
  for (std::size_t Block = 0; Block < Offsets.size(); ++Block)
  {
    char Head[40];
    const TPlain_Block_Name& Name = Names[Block];
    const std::size_t Head_Length = Write_Head(Head, static_cast<std::uint32_t>(Block),
                                               Offsets[Block] + static_cast<std::uint32_t>(Size_Delta),
                                               Name.Back_Reference);
    Text.append(Head, Head_Length);
    Text.append(Name.Text);
    Text += '\n';
  }
}

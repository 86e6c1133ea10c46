/*
 * Splits text holding `$` codes into runs of one style, and makes plain text by joining those
 * runs, so both results come from the same reading. The parser walks the text once, handing plain
 * stretches to a builder and turning codes into changes of the builder's current style. A style
 * change alone produces nothing: it takes effect when the next piece of text arrives.
 */
#include "challenge/TMF_Formatted_Text.h"

#include <algorithm>
#include <utility>

namespace
{
[[nodiscard]] bool Is_Hex_Digit(char Letter)
{
  return (Letter >= '0' && Letter <= '9') || (Letter >= 'a' && Letter <= 'f') || (Letter >= 'A' && Letter <= 'F');
}

[[nodiscard]] std::uint8_t Hex_Value(char Letter)
{
  // The colour reader relies on 0 for anything but a hex digit: the three characters "Foo" give
  // 15, 0, 0.
  if (Letter >= '0' && Letter <= '9')
    return static_cast<std::uint8_t>(Letter - '0');
  if (Letter >= 'a' && Letter <= 'f')
    return static_cast<std::uint8_t>(Letter - 'a' + 10);
  if (Letter >= 'A' && Letter <= 'F')
    return static_cast<std::uint8_t>(Letter - 'A' + 10);
  return 0;
}

// The bytes of the character starting at Offset, from its lead byte; a stray byte counts alone, and
// a character cut by the end takes what is left.
[[nodiscard]] std::size_t Character_Length(std::string_view Text, std::size_t Offset)
{
  const auto Lead = static_cast<unsigned char>(Text[Offset]);
  std::size_t Length = 1;
  // Lead bytes 0xF8 and up fall to the next branch and count as 1, as do the continuation bytes
  // 0x80 to 0xBF, which match no branch.
  if (Lead >= 0xF0 && Lead <= 0xF7)
    Length = 4;
  else if (Lead >= 0xE0)
    Length = Lead <= 0xEF ? 3 : 1;
  else if (Lead >= 0xC0)
    Length = 2;
  return std::min(Length, Text.size() - Offset);
}

class TRun_Builder
{
public:
  TTMF_Text_Style Style;
  bool Capitals = false;
  std::vector<TTMF_Text_Run> Runs;

  void Append(std::string_view Piece)
  {
    if (Piece.empty())
      return;
    // Comparing with the last run, not with the last code, keeps neighbours distinct: "a$o$zb"
    // gives the one run "ab".
    if (Runs.empty() || !(Runs.back().Style == Style))
      Runs.push_back(TTMF_Text_Run{std::string(), Style});
    std::string& Text = Runs.back().Text;
    // Bytes of multi-byte characters lie outside 'a' to 'z', so capitals leave them whole.
    for (const char Letter : Piece)
      Text.push_back(Capitals && Letter >= 'a' && Letter <= 'z' ? static_cast<char>(Letter - 'a' + 'A') : Letter);
  }
};
}

std::vector<TTMF_Text_Run> TMF_Formatted_Runs(std::string_view Text)
{
  TRun_Builder Builder;
  bool Link_Open = false;      // $l
  bool Hyperlink_Open = false; // $h
  std::size_t I = 0;
  while (I < Text.size())
  {
    if (Text[I] != '$')
    {
      const std::size_t Next = std::min(Text.find('$', I), Text.size());
      Builder.Append(Text.substr(I, Next - I));
      I = Next;
      continue;
    }
    ++I;
    if (I == Text.size())
      break;
    const char Code = Text[I];
    if (Is_Hex_Digit(Code))
    {
      std::uint8_t Digits[3] = {0, 0, 0};
      for (std::uint8_t& Digit : Digits)
      {
        if (I == Text.size() || Text[I] == '$')
          break;
        const std::size_t Length = Character_Length(Text, I);
        // A multi-byte character is one digit of value 0 and is stepped over whole.
        Digit = Length == 1 ? Hex_Value(Text[I]) : 0;
        I += Length;
      }
      Builder.Style.Colour = TTMF_Text_Colour{Digits[0], Digits[1], Digits[2]};
      continue;
    }
    const std::size_t Length = Character_Length(Text, I);
    const char Lower = Code >= 'A' && Code <= 'Z' ? static_cast<char>(Code - 'A' + 'a') : Code;
    TTMF_Text_Style& Style = Builder.Style;
    switch (Lower)
    {
    case '$':
      Builder.Append("$");
      break;
    case 'o':
      Style.Bold = true;
      break;
    case 'i':
      Style.Italic = true;
      break;
    case 's':
      Style.Shadow = true;
      break;
    case 'w':
      Style.Width = TTMF_Text_Width::Wide;
      break;
    case 'n':
      Style.Width = TTMF_Text_Width::Narrow;
      break;
    case 'm':
      Style.Width = TTMF_Text_Width::Normal;
      break;
    case 't':
      Builder.Capitals = true;
      break;
    case 'g':
      Style.Colour.reset();
      break;
    case 'z':
      Style = TTMF_Text_Style();
      Builder.Capitals = false;
      break;
    case 'l':
    case 'h':
    {
      // Each letter toggles its own flag, so a bracket after a closing code stays in the text.
      bool& Open = Lower == 'l' ? Link_Open : Hyperlink_Open;
      Open = !Open;
      // An opening code's target in brackets is dropped; a bracket never closed is only text.
      if (Open && I + 1 < Text.size() && Text[I + 1] == '[')
      {
        const std::size_t Close = Text.find(']', I + 2);
        if (Close != std::string_view::npos)
        {
          I = Close + 1;
          continue;
        }
      }
      break;
    }
    default:
      // An unknown code is dropped with its `$`.
      break;
    }
    I += Length;
  }
  // Runs is a member, not a local variable, so without the move it would be copied.
  return std::move(Builder.Runs);
}

std::string TMF_Plain_Text(std::string_view Formatted)
{
  std::string Plain;
  for (const TTMF_Text_Run& Run : TMF_Formatted_Runs(Formatted))
    Plain += Run.Text;
  return Plain;
}

#include "gbx/Gbx_Text.h"

#include <algorithm>

bool Gbx_Has_Control_Byte(const std::string& Text)
{
  return std::any_of(Text.begin(), Text.end(), Gbx_Is_Control_Byte);
}

bool Gbx_Needs_Escaping(const std::string& Text)
{
  return std::any_of(Text.begin(), Text.end(), [](char Character) {
    return Character == '\\' || Gbx_Is_Control_Byte(Character);
  });
}

std::string Gbx_Escaped_Text(const std::string& Text)
{
  std::string Shown;
  Gbx_Append_Escaped_Text(Shown, Text);
  return Shown;
}

void Gbx_Append_Escaped_Text(std::string& Out, const std::string& Text)
{
  static constexpr char Hex_Digits[] = "0123456789ABCDEF";
  for (const char Character : Text)
  {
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
      {
        const auto Byte = static_cast<unsigned char>(Character);
        Out += "\\x";
        Out += Hex_Digits[Byte >> 4];
        Out += Hex_Digits[Byte & 0xF];
      }
      else
        Out += Character;
    }
  }
}

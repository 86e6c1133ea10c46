#pragma once

#include <string>
#include <string_view>

// Texts read from a file are bytes. These rules say which of them may stand in a file name or on a
// line of output as they are.

// A control byte: below 0x20, or DEL (0x7F).
[[nodiscard]] constexpr bool Gbx_Is_Control_Byte(char Character)
{
  const auto Byte = static_cast<unsigned char>(Character);
  return Byte < 0x20 || Byte == 0x7F;
}

[[nodiscard]] bool Gbx_Has_Control_Byte(std::string_view Text);

// Whether Gbx_Escaped_Text would change the text.
[[nodiscard]] bool Gbx_Needs_Escaping(std::string_view Text);

// The text with nothing in it that could break a line of output or speak to a terminal: LF, CR and
// TAB as \n, \r and \t, every other control byte as \xNN (two upper-case digits), and a backslash as
// \\, so that every escape reads back one way. Other bytes stay as they are.
[[nodiscard]] std::string Gbx_Escaped_Text(std::string_view Text);
// The same, appended to Out.
void Gbx_Append_Escaped_Text(std::string& Out, std::string_view Text);

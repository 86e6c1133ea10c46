#pragma once

#include <cstddef>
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

// The length of the UTF-8 character that Text starts with, 1 to 4 bytes, or 0 when it starts with
// none: an empty text, a lone continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF, or a character cut short.
[[nodiscard]] std::size_t Gbx_Utf8_Character_Length(std::string_view Text);

// A file's name (bytes in the system's encoding, UTF-8) as a message or a line of output shows it,
// readable and on one line: its UTF-8 characters as they are, but a backslash and every control
// byte escaped as Gbx_Escaped_Text escapes them, and every byte that is no part of a UTF-8 character
// (Caf\xE9 for the Latin-1 "Café"), or that is part of a C1 control character (U+0080 to U+009F),
// as \xNN, so that every escape reads back one way.
[[nodiscard]] std::string Gbx_Readable_Name(std::string_view Name);

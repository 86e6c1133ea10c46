#pragma once

#include <cstddef>
#include <cstdint>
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

// A C1 control character (U+0080 to U+009F) as UTF-8 writes it: the byte C2, then one of 80 to 9F. A
// terminal that reads UTF-8 obeys it as it obeys ESC (C2 9B is CSI), so it is escaped as control bytes are.
[[nodiscard]] constexpr bool Gbx_Is_C1_Control(char First, char Second)
{
  const auto Next = static_cast<unsigned char>(Second);
  return static_cast<unsigned char>(First) == 0xC2 && Next >= 0x80 && Next <= 0x9F;
}

// Whether Gbx_Escaped_Text would change the text.
[[nodiscard]] bool Gbx_Needs_Escaping(std::string_view Text);

// The text with nothing in it that could break a line of output or speak to a terminal: LF, CR and
// TAB as \n, \r and \t, every other control byte as \xNN (two upper-case digits), both bytes of a C1
// control character as \xC2\xNN, and a backslash as \\, so that every escape reads back one way.
// Other bytes stay as they are, the rest of UTF-8 (and a C2 before anything else) included.
[[nodiscard]] std::string Gbx_Escaped_Text(std::string_view Text);
// The same, appended to Out.
void Gbx_Append_Escaped_Text(std::string& Out, std::string_view Text);

// The length of the UTF-8 character that Text starts with, 1 to 4 bytes, or 0 when it starts with
// none: an empty text, a lone continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF, or a character cut short.
[[nodiscard]] std::size_t Gbx_Utf8_Character_Length(std::string_view Text);

// A file's name (bytes in the system's encoding, UTF-8) as a message or a line of output shows it,
// readable and on one line: its UTF-8 escaped as Gbx_Escaped_Text escapes (its characters as they
// are, a backslash, the control bytes and the C1 control characters escaped), and every byte that is
// no part of a UTF-8 character as \xNN (Caf\xE9 for the Latin-1 "Café"), so that every escape reads
// back one way.
[[nodiscard]] std::string Gbx_Readable_Name(std::string_view Name);

// A 32-bit word as messages and reports show chunk identifiers, class numbers and flags: "0x" and
// eight upper-case hex digits ("0x03043011").
[[nodiscard]] std::string Gbx_Hex_Word_Text(std::uint32_t Word);

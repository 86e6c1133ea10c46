#include "gbx/Gbx_Text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
// Each escape reads back one way, and other bytes, the high ones included, stay as they are.
TEST(Gbx_Text, Escapes_Every_Byte_That_Could_Break_A_Line_Or_Reach_A_Terminal)
{
  const std::pair<std::string, std::string> Cases[] = {
    {"Road", "Road"},
    {"a\nb", "a\\nb"},
    {"\r\t", "\\r\\t"},
    {"back\\slash", "back\\\\slash"},
    {std::string("\0\x1B\x1F\x7F", 4), "\\x00\\x1B\\x1F\\x7F"},
    {"\x20\x7E\x80\xE9\xFF", "\x20\x7E\x80\xE9\xFF"},
    // C1 control characters as UTF-8 writes them, both bytes escaped; the rest of UTF-8, NBSP (C2 A0)
    // and a C2 before anything else stay.
    {"a\xC2\x9B" "2J", "a\\xC2\\x9B2J"},
    {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
    {"\xC2\xC2\x85\xC2", "\xC2\\xC2\\x85\xC2"},
    {"\xC2\xA0\xC3\x80\xE2\x82\xAC\xC2\x7F", "\xC2\xA0\xC3\x80\xE2\x82\xAC\xC2\\x7F"},
    {"", ""},
  };
  for (const auto& [Text, Shown] : Cases)
  {
    SCOPED_TRACE(Shown);
    EXPECT_EQ(Gbx_Escaped_Text(Text), Shown);
    std::string Appended = "kept|";
    Gbx_Append_Escaped_Text(Appended, Text);
    EXPECT_EQ(Appended, "kept|" + Shown);
  }
}

// The test eight bytes at a time answers as the escape does, whatever the text's length and
// wherever in it the one byte that matters lies: in a whole word, in the last one, or in the
// bytes that the last word shares with the word before it.
TEST(Gbx_Text, Needs_Escaping_Exactly_When_The_Escape_Changes_The_Text)
{
  const char Needing[] = {'\0', '\n', '\x1F', '\x7F', '\\'};
  // Neighbours of the bytes tested for: a word trick that is off by one finds them.
  const char Plain[] = {'\x20', '\x21', '\x7E', '\x80', '\x81', '\xFF', '\x5B', '\x5D', '\xDC', '\x9F', 'A'};
  for (std::size_t Length = 1; Length <= 25; ++Length)
    for (std::size_t Place = 0; Place < Length; ++Place)
    {
      for (const char Byte : Needing)
      {
        std::string Text(Length, 'a');
        Text[Place] = Byte;
        SCOPED_TRACE(testing::Message() << "length " << Length << ", byte " << int(Byte) << " at " << Place);
        EXPECT_TRUE(Gbx_Needs_Escaping(Text));
        EXPECT_NE(Gbx_Escaped_Text(Text), Text);
      }
      for (const char Byte : Plain)
      {
        std::string Text(Length, Plain[Place % std::size(Plain)]);
        Text[Place] = Byte;
        SCOPED_TRACE(testing::Message() << "length " << Length << ", plain byte " << int(Byte) << " at " << Place);
        EXPECT_FALSE(Gbx_Needs_Escaping(Text));
        EXPECT_EQ(Gbx_Escaped_Text(Text), Text);
      }
    }
  EXPECT_FALSE(Gbx_Needs_Escaping(""));
}

// A C1 control character spans two bytes, which may fall in two words of the test or straddle the
// last word's overlap: found at every place, and its near misses at none.
TEST(Gbx_Text, Needs_Escaping_For_A_C1_Control_Character_Wherever_It_Lies)
{
  const std::string Needing[] = {"\xC2\x80", "\xC2\x9B", "\xC2\x9F"};
  const std::string Plain[] = {"\xC2\xA0", "\xC2\x7E", "\xC3\x80", "\xC1\x9B", "\x9B\xC2"};
  for (std::size_t Length = 2; Length <= 25; ++Length)
    for (std::size_t Place = 0; Place + 2 <= Length; ++Place)
    {
      for (const std::string& Pair : Needing)
      {
        std::string Text(Length, 'a');
        Text.replace(Place, 2, Pair);
        SCOPED_TRACE(testing::Message() << "length " << Length << ", C1 at " << Place);
        EXPECT_TRUE(Gbx_Needs_Escaping(Text));
        EXPECT_EQ(Gbx_Escaped_Text(Text).find(Pair), std::string::npos);
      }
      for (const std::string& Pair : Plain)
      {
        std::string Text(Length, '\xE9');
        Text.replace(Place, 2, Pair);
        SCOPED_TRACE(testing::Message() << "length " << Length << ", near miss at " << Place);
        EXPECT_FALSE(Gbx_Needs_Escaping(Text));
        EXPECT_EQ(Gbx_Escaped_Text(Text), Text);
      }
    }
}

// A file name keeps its UTF-8 characters; a byte that is no part of one, a control byte and a C1
// control character are escaped as the block list escapes, so that the name stays readable and on
// one line, and every escape reads back one way.
TEST(Gbx_Text, Readable_Name_Keeps_Utf8_And_Escapes_Every_Other_Byte)
{
  const std::pair<std::string, std::string> Cases[] = {
    {"Track.Challenge.Gbx", "Track.Challenge.Gbx"},
    {"", ""},
    {"Caf\xC3\xA9.Challenge.Gbx", "Caf\xC3\xA9.Challenge.Gbx"},          // "Café" in UTF-8
    {"Caf\xE9.Challenge.Gbx", "Caf\\xE9.Challenge.Gbx"},                 // "Café" in Latin-1
    {"\xE2\x82\xAC \xF0\x9F\x8F\x81", "\xE2\x82\xAC \xF0\x9F\x8F\x81"},  // three and four bytes
    {"a\nb\tc\\d", "a\\nb\\tc\\\\d"},
    {std::string("\0\x1B[2J\x7F", 6), "\\x00\\x1B[2J\\x7F"},
    {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                                  // U+009B, a terminal's CSI
    {"\xC2\xA0", "\xC2\xA0"},                                             // U+00A0 is no control
    {"\x80\xBF", "\\x80\\xBF"},                                           // continuations alone
    {"\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},              // overlong forms of "/"
    {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                                  // a surrogate
    {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                         // past U+10FFFF
    {"\xE2\x82", "\\xE2\\x82"},                                           // cut short at the end
    {"\xE2\x82" "A", "\\xE2\\x82A"},                                      // cut short by ASCII
    {"\xFF\xFE", "\\xFF\\xFE"},
  };
  for (const auto& [Name, Shown] : Cases)
  {
    SCOPED_TRACE(Shown);
    EXPECT_EQ(Gbx_Readable_Name(Name), Shown);
  }
}
}

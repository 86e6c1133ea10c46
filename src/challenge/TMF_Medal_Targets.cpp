/*
 * Checks and proposes medal times, and turns typed time text into milliseconds. The proposals are
 * computed in 64 bits and narrowed only once they are known to fit. The parser splits the text at
 * its colons, hands each part to small digit helpers and joins the results; a part that breaks a
 * rule yields an empty optional, which makes the whole text fail.
 */
#include "challenge/TMF_Medal_Targets.h"

#include "challenge/TMF_Challenge_Header.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace
{
constexpr std::uint64_t Milliseconds_Per_Second = 1000;

// The product rounded up to whole seconds, in 64 bits: Author_Time x Hundredths / 100.
std::uint64_t Rounded_Medal(std::uint32_t Author_Time, std::uint64_t Hundredths)
{
  const std::uint64_t Scaled = std::uint64_t{Author_Time} * Hundredths;
  const std::uint64_t Per_Second = 100 * Milliseconds_Per_Second;
  // Adding one less than the divisor makes the integer division round up: 24540 at 106 gives
  // 2601240, so 27 seconds and 27000, while 20000 at 120 stays at exactly 24000.
  return (Scaled + Per_Second - 1) / Per_Second * Milliseconds_Per_Second;
}

bool All_Digits(std::string_view Text)
{
  // Without this an empty part, as in ":05" or "1:", would pass the loop as digits.
  if (Text.empty())
    return false;
  for (const char Character : Text)
    if (Character < '0' || Character > '9')
      return false;
  return true;
}

// A run of digits as a number; nothing past 64 bits.
std::optional<std::uint64_t> Digits_Value(std::string_view Text)
{
  if (!All_Digits(Text))
    return std::nullopt;
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size())
    return std::nullopt;
  return Value;
}

// A part below 60 written with one or two digits: the seconds, or the minutes after hours.
std::optional<std::uint64_t> Sixtieth_Part(std::string_view Text)
{
  if (Text.size() > 2)
    return std::nullopt;
  const std::optional<std::uint64_t> Value = Digits_Value(Text);
  if (!Value || *Value >= 60)
    return std::nullopt;
  return Value;
}

// "ss" or "ss.f", "ss.ff", "ss.fff": milliseconds.
std::optional<std::uint64_t> Seconds_Part(std::string_view Text)
{
  // With no point, Point is npos and substr takes the whole text as seconds.
  const std::size_t Point = Text.find('.');
  const std::optional<std::uint64_t> Seconds = Sixtieth_Part(Text.substr(0, Point));
  if (!Seconds)
    return std::nullopt;
  std::uint64_t Fraction = 0;
  if (Point != std::string_view::npos)
  {
    const std::string_view Digits = Text.substr(Point + 1);
    if (Digits.size() > 3 || !All_Digits(Digits))
      return std::nullopt;
    // Missing places count as zero, so "5" becomes 500 and "54" becomes 540.
    for (std::size_t Place = 0; Place < 3; ++Place)
      Fraction = Fraction * 10 + (Place < Digits.size() ? static_cast<std::uint64_t>(Digits[Place] - '0') : 0);
  }
  return *Seconds * Milliseconds_Per_Second + Fraction;
}

std::string_view Trimmed(std::string_view Text)
{
  while (!Text.empty() && Text.front() == ' ')
    Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == ' ')
    Text.remove_suffix(1);
  return Text;
}
}

bool TMF_Medals_In_Order(std::uint32_t Author_Time, const TTMF_Medal_Targets& Medals)
{
  // Gold and Silver need no check of their own against none: the chain keeps them at or below
  // Bronze.
  return Author_Time != TMF_No_Time && Medals.Bronze != TMF_No_Time && Author_Time <= Medals.Gold &&
         Medals.Gold <= Medals.Silver && Medals.Silver <= Medals.Bronze;
}

std::optional<TTMF_Medal_Targets> TMF_Suggested_Medal_Times(std::uint32_t Author_Time)
{
  if (Author_Time == TMF_No_Time)
    return std::nullopt;
  // Bronze has the largest factor, so if it fits, the narrowing casts of all three are lossless.
  const std::uint64_t Bronze = Rounded_Medal(Author_Time, 150);
  if (Bronze >= TMF_No_Time)
    return std::nullopt;
  return TTMF_Medal_Targets{static_cast<std::uint32_t>(Rounded_Medal(Author_Time, 106)),
                          static_cast<std::uint32_t>(Rounded_Medal(Author_Time, 120)),
                          static_cast<std::uint32_t>(Bronze)};
}

std::optional<std::uint32_t> TMF_Parse_Time_Text(std::string_view Text)
{
  Text = Trimmed(Text);
  std::array<std::string_view, 3> Parts;
  std::size_t Count = 0;
  for (;;)
  {
    if (Count == Parts.size())
      return std::nullopt; // a fourth part
    const std::size_t Colon = Text.find(':');
    Parts[Count++] = Text.substr(0, Colon);
    if (Colon == std::string_view::npos)
      break;
    Text.remove_prefix(Colon + 1);
  }

  std::optional<std::uint64_t> Milliseconds;
  // Without a colon only digits are accepted, so "24.54" is refused and "24540" is milliseconds.
  if (Count == 1)
    Milliseconds = Digits_Value(Parts[0]);
  else
  {
    const std::optional<std::uint64_t> Leading = Digits_Value(Parts[0]);
    const std::optional<std::uint64_t> Seconds = Seconds_Part(Parts[Count - 1]);
    // Two parts have no middle one, so it counts as zero; the leading minutes may then exceed 59,
    // and "90:00" gives 5400000.
    const std::optional<std::uint64_t> Minutes = Count == 3 ? Sixtieth_Part(Parts[1]) : std::optional<std::uint64_t>(0);
    // The leading part is the minutes or the hours; the bound keeps the sum inside 64 bits.
    if (Leading && Seconds && Minutes && *Leading <= TMF_No_Time)
    {
      const std::uint64_t Leading_Unit = Count == 3 ? 3600 : 60;
      // "1:02:03.45" gives (3600 + 120) * 1000 + 3450 = 3723450.
      Milliseconds = (*Leading * Leading_Unit + *Minutes * 60) * Milliseconds_Per_Second + *Seconds;
    }
  }
  if (!Milliseconds || *Milliseconds >= TMF_No_Time)
    return std::nullopt;
  return static_cast<std::uint32_t>(*Milliseconds);
}

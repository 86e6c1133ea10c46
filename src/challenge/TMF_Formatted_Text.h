#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's formatting codes in map names and comments. A `$` starts a code:
//   $RGB           a colour of three hex digits (either case), each 0..15; see below for short ones
//   $o $i $s       bold, italic, shadow: switched on until $z
//   $w $n $m       wide, narrow, normal width
//   $t             capitals: ASCII letters are shown upper-case until $z
//   $g             the default colour again;  $z  every style back to the default
//   $$             a dollar sign
//   $l $h          a link: `$l[target]text$l` or `$ltext$l` (and the same with $h); the text is
//                  kept, the target in brackets dropped
// A colour takes the three characters after the `$` (the first one a hex digit), stopping early
// only at a `$` or at the text's end; a character that is no hex digit counts as 0. The game's own
// maps show why: "$FFFLunatic $FooExtreme $EFX04" is the game's "Lunatic Extreme 04", its author's
// "$Foo" meant "$F00". A `$` before any other character drops both; a `$` at the very end is
// dropped. Texts are UTF-8 and a code never cuts a character in two.

class TTMF_Text_Colour
{
public:
  std::uint8_t Red = 0; // 0..15, as the hex digit
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;

  friend bool operator==(const TTMF_Text_Colour&, const TTMF_Text_Colour&) = default;
};

enum class TTMF_Text_Width
{
  Normal,
  Wide,
  Narrow
};

class TTMF_Text_Style
{
public:
  std::optional<TTMF_Text_Colour> Colour; // nothing: the default colour of wherever it is shown
  bool Bold = false;
  bool Italic = false;
  bool Shadow = false;
  TTMF_Text_Width Width = TTMF_Text_Width::Normal;

  friend bool operator==(const TTMF_Text_Style&, const TTMF_Text_Style&) = default;
};

// A stretch of text in one style. Text is never empty, and two runs in a row never share a style.
class TTMF_Text_Run
{
public:
  std::string Text;
  TTMF_Text_Style Style;

  friend bool operator==(const TTMF_Text_Run&, const TTMF_Text_Run&) = default;
};

// The text as the game shows it, its codes read and dropped ($t's capitals applied). It is always
// the runs' texts joined.
[[nodiscard]] std::string TMF_Plain_Text(std::string_view Formatted);

// The text in runs of one style each, for a display that draws the styles.
[[nodiscard]] std::vector<TTMF_Text_Run> TMF_Formatted_Runs(std::string_view Formatted);

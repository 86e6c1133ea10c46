/*
 * Checks how map names with $ codes are read, both as plain text and as runs of text that share
 * one style. The plain cases drop the codes and require that the joined runs give the same text,
 * so the two functions cannot drift apart. The run cases state the exact style of each stretch and
 * where neighbouring stretches merge. Both suites are driven by tables, so a new case needs only a
 * new row with a unique name.
 */
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Formatted_Text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Found by GoogleTest next to the run's own class, to show a run that differs.
void PrintTo(const TTMF_Text_Run& Run, std::ostream* Stream);
// Has to stay outside the unnamed namespace, as GoogleTest finds it by looking in the namespace of
// TTMF_Text_Run.
void PrintTo(const TTMF_Text_Run& Run, std::ostream* Stream)
{
  *Stream << '"' << Run.Text << '"';
  // A run without a colour prints none, which tells the default apart from black, printed as
  // 0,0,0. The int casts make the parts print as numbers whatever their type.
  if (Run.Style.Colour)
    *Stream << " colour " << int(Run.Style.Colour->Red) << ',' << int(Run.Style.Colour->Green) << ','
            << int(Run.Style.Colour->Blue);
  *Stream << (Run.Style.Bold ? " bold" : "") << (Run.Style.Italic ? " italic" : "")
          << (Run.Style.Shadow ? " shadow" : "") << " width " << int(Run.Style.Width);
}

namespace
{
class TPlain_Case
{
public:
  const char* Name;
  std::string Formatted;
  std::string Plain;
};

// Prints only the name, which keeps the raw codes and bytes of a case out of the test listing.
void PrintTo(const TPlain_Case& Case, std::ostream* Stream)
{
  *Stream << Case.Name;
}

class Formatted_Text_Plain : public testing::TestWithParam<TPlain_Case>
{
};

TEST_P(Formatted_Text_Plain, Drops_Every_Code)
{
  const TPlain_Case& Case = GetParam();
  const std::string Plain = TMF_Plain_Text(Case.Formatted);
  EXPECT_EQ(Plain, Case.Plain);
  // A code followed by a two-byte letter must take the letter whole; dropping one byte of it would
  // leave text that is not valid UTF-8.
  EXPECT_TRUE(TMF_Is_Utf8(Plain));
  std::string Joined;
  for (const TTMF_Text_Run& Run : TMF_Formatted_Runs(Case.Formatted))
    Joined += Run.Text;
  EXPECT_EQ(Joined, Plain);
}

// In "$$$" the first two make one dollar and the third, alone at the end, is dropped. In
// "$l[a]A$l[b]" the second $l closes the link, so "[b]" is ordinary text. In the case of the
// two-byte letter the colour takes f, the letter and 1 as its three characters, leaving "text";
// the literal is split there because the compiler would otherwise read the 1 as part of the hex
// escape before it.
INSTANTIATE_TEST_SUITE_P(
  Codes, Formatted_Text_Plain,
  testing::Values(
    TPlain_Case{"empty", "", ""}, TPlain_Case{"no_codes", "A01-Race", "A01-Race"},
    // The names of the real maps.
    TPlain_Case{"bold_and_colours", "$o$fffEHEMC $000- $f00Akantor's $fffMap", "EHEMC - Akantor's Map"},
    TPlain_Case{"colour_per_letter", "$000EHEMC - $fffD$f00i$fffz$f00z$fffy", "EHEMC - Dizzy"},
    TPlain_Case{"leading_spaces", "  $fffESL$000-$666Hockolicious", "  ESL-Hockolicious"},
    TPlain_Case{"colours_with_letters_for_digits", "$FFFLunatic $FooExtreme $EFX04", "Lunatic Extreme 04"},
    TPlain_Case{"dollar", "$$", "$"}, TPlain_Case{"dollar_in_text", "5$$ map", "5$ map"},
    TPlain_Case{"lone_dollar_at_the_end", "end$", "end"}, TPlain_Case{"dollars_and_a_lone_one", "$$$", "$"},
    TPlain_Case{"only_a_dollar", "$", ""},
    TPlain_Case{"every_style", "$i$s$w$n$m$o$g$zText", "Text"},
    TPlain_Case{"upper_case_codes", "$O$I$W$Z$GText", "Text"},
    TPlain_Case{"capitals", "$tcaps r\xC3\xA9sum\xC3\xA9", "CAPS R\xC3\xA9SUM\xC3\xA9"},
    TPlain_Case{"capitals_end_at_reset", "$tbig$zsmall", "BIGsmall"},
    TPlain_Case{"capitals_survive_a_colour_reset", "$tbig$gstill", "BIGSTILL"},
    TPlain_Case{"link_with_target", "$l[http://example.org]site$l after", "site after"},
    TPlain_Case{"link_without_target", "$lwww.example.org$l", "www.example.org"},
    TPlain_Case{"manialink", "$h[korvane]go$h!", "go!"},
    TPlain_Case{"two_links", "$l[a]A$l and $l[b]B$l", "A and B"},
    TPlain_Case{"closing_link_keeps_a_bracket", "$l[a]A$l[b]", "A[b]"},
    TPlain_Case{"bracket_never_closed", "$l[never closed", "[never closed"},
    TPlain_Case{"unknown_code", "$xunknown", "unknown"},
    TPlain_Case{"unknown_character_code", "$-dash", "dash"},
    TPlain_Case{"unknown_code_on_a_two_byte_letter", "$\xC3\xA9t\xC3\xA9", "t\xC3\xA9"},
    TPlain_Case{"colour_cut_by_the_end", "Map$f0", "Map"},
    TPlain_Case{"colour_of_one_digit_at_the_end", "Map$f", "Map"},
    TPlain_Case{"colour_stops_at_a_dollar", "$f$otext", "text"},
    TPlain_Case{"colour_takes_a_two_byte_letter_whole", "$f\xC3\xA9" "1text", "text"},
    TPlain_Case{"colour_takes_spaces", "$f0 big", "big"}),
  [](const auto& Info) { return std::string(Info.param.Name); });

// The defaults describe text with no codes, so a case spells out only what differs from that.
TTMF_Text_Style Style(std::optional<TTMF_Text_Colour> Colour = std::nullopt, bool Bold = false, bool Italic = false,
                      bool Shadow = false, TTMF_Text_Width Width = TTMF_Text_Width::Normal)
{
  TTMF_Text_Style Made;
  Made.Colour = Colour;
  Made.Bold = Bold;
  Made.Italic = Italic;
  Made.Shadow = Shadow;
  Made.Width = Width;
  return Made;
}

// Each part is the value of one hex digit, 0 to 15, and is not widened to 255: $fff gives 15, 15,
// 15.
constexpr TTMF_Text_Colour White{15, 15, 15};
constexpr TTMF_Text_Colour Black{0, 0, 0};
constexpr TTMF_Text_Colour Red{15, 0, 0};

class TRuns_Case
{
public:
  const char* Name;
  std::string Formatted;
  // Neighbours must differ in style, because text that goes on in the same style belongs to the
  // same run.
  std::vector<TTMF_Text_Run> Runs;
};

void PrintTo(const TRuns_Case& Case, std::ostream* Stream)
{
  *Stream << Case.Name;
}

class Formatted_Text_Runs : public testing::TestWithParam<TRuns_Case>
{
};

TEST_P(Formatted_Text_Runs, Split_The_Text_Where_Its_Style_Changes)
{
  EXPECT_EQ(TMF_Formatted_Runs(GetParam().Formatted), GetParam().Runs);
}

// In "$FooX" each o counts as 0, giving 15, 0, 0. In "$8$oA" the colour stops at the next code,
// its missing digits count as 0 and $o still takes effect, giving 8, 0, 0 in bold. In
// "$f00a$gb$zc" both $g and $z lead back to the default style, so b and c form one run. A link
// code changes no style, so "go" and "!" merge as well.
INSTANTIATE_TEST_SUITE_P(
  Styles, Formatted_Text_Runs,
  testing::Values(
    TRuns_Case{"nothing", "", {}},
    TRuns_Case{"plain", "Map", {{"Map", Style()}}},
    TRuns_Case{"real_name",
               "$o$fffEHEMC $000- $f00Akantor's $fffMap",
               {{"EHEMC ", Style(White, true)}, {"- ", Style(Black, true)}, {"Akantor's ", Style(Red, true)},
                {"Map", Style(White, true)}}},
    TRuns_Case{"hex_either_case", "$F0aA$f0AB", {{"AB", Style(TTMF_Text_Colour{15, 0, 10})}}},
    TRuns_Case{"letters_for_digits_count_0", "$FooX$EFXY",
               {{"X", Style(Red)}, {"Y", Style(TTMF_Text_Colour{14, 15, 0})}}},
    TRuns_Case{"colour_cut_short_by_a_code", "$8$oA", {{"A", Style(TTMF_Text_Colour{8, 0, 0}, true)}}},
    TRuns_Case{"default_colour_again_merges", "$f00a$gb$zc", {{"a", Style(Red)}, {"bc", Style()}}},
    TRuns_Case{"reset_clears_everything", "$o$i$s$w$f00A$zB",
               {{"A", Style(Red, true, true, true, TTMF_Text_Width::Wide)}, {"B", Style()}}},
    TRuns_Case{"widths", "$wW$nN$mM",
               {{"W", Style(std::nullopt, false, false, false, TTMF_Text_Width::Wide)},
                {"N", Style(std::nullopt, false, false, false, TTMF_Text_Width::Narrow)},
                {"M", Style()}}},
    TRuns_Case{"styles_switch_on_again_without_change", "a$ob$oc", {{"a", Style()}, {"bc", Style(std::nullopt, true)}}},
    TRuns_Case{"dollar_in_its_run", "$f00$$5", {{"$5", Style(Red)}}},
    TRuns_Case{"link_keeps_its_style", "$o$l[x]go$l!", {{"go!", Style(std::nullopt, true)}}}),
  [](const auto& Info) { return std::string(Info.param.Name); });
}

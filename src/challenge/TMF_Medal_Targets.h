#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The three medal times a map builder sets, and the rules they follow. The author time is not among
// them: only driving the map in the game sets it, and exchanges reject maps whose author time was
// edited.

// The three medals a builder sets, in milliseconds each.
class TTMF_Medal_Targets
{
public:
  std::uint32_t Gold = 0;
  std::uint32_t Silver = 0;
  std::uint32_t Bronze = 0;

  friend bool operator==(const TTMF_Medal_Targets&, const TTMF_Medal_Targets&) = default;
};

// Whether author <= gold <= silver <= bronze holds. 0xFFFFFFFF is the game's "none": no medal may
// be none, and an author time of none holds for no medals at all.
[[nodiscard]] bool TMF_Medals_In_Order(std::uint32_t Author_Time, const TTMF_Medal_Targets& Medals);

// The medals the game proposes for an author time: gold = author x 1.06, silver x 1.2, bronze x 1.5,
// each rounded up to a whole second (a product that is a whole second already stays). Nothing for
// the author time "none", or when a medal would not fit below it.
[[nodiscard]] std::optional<TTMF_Medal_Targets> TMF_Suggested_Medal_Times(std::uint32_t Author_Time);

// A time typed by a person: whole milliseconds ("24540"), or m:ss with an optional fraction of one
// to three digits ("0:24.54", "1:05", "0:24.543"), or h:mm:ss with one ("1:02:03.45"), as
// TMF_Time_Text writes them. Seconds (and minutes after hours) run from 0 to 59. Spaces around the
// text are allowed. Nothing for any other text, or a time the game cannot store (0xFFFFFFFF and up).
[[nodiscard]] std::optional<std::uint32_t> TMF_Parse_Time_Text(std::string_view Text);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The block list's lines written the plainest fast way, from names known beforehand: the floor
// that the core's formatter is measured against. It shares no code with the core: the digits
// come from std::to_chars and a nibble table, the texts are copied with memcpy.

class TPlain_Block_Name
{
public:
  std::string Text;
  bool Back_Reference = false; // shown with "-@", else "-P"
};

// One string per line, the count line first, as the editor's list shows them.
[[nodiscard]] std::vector<std::string> Plain_Block_Lines(const std::vector<std::uint32_t>& Offsets,
                                                         const std::vector<TPlain_Block_Name>& Names,
                                                         std::int32_t Size_Delta);

// The same lines appended to one text, each followed by a line end.
void Plain_Append_Block_Lines(std::string& Text, const std::vector<std::uint32_t>& Offsets,
                              const std::vector<TPlain_Block_Name>& Names, std::int32_t Size_Delta);

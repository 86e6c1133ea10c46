#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The block list walked the plainest way, from where its first record lies: the floor that the
// group edits are measured against with the walk they are followed by. It shares no code with the
// core: words are read with memcpy and unscrambled with one XOR, and a record's author is known by
// the entry numbers that read "Nadeo", given beforehand.

class TPlain_Walk
{
public:
  std::vector<std::uint32_t> Offsets;   // each record's first byte
  std::string Characters;               // the texts of the new strings met, one after another
  std::vector<std::uint32_t> Text_Ends; // where each of them ends in Characters
};

// Steps over Count records from First_Record of Bytes (Length of them, each XOR Key). Author_Entries
// holds every string-table entry that names the author; the new strings of the walk come after
// Table_Entries entries.
[[nodiscard]] TPlain_Walk Plain_Block_Walk(const std::uint8_t* Bytes, std::uint32_t Length, std::uint32_t First_Record,
                                           std::uint32_t Count, std::uint8_t Key,
                                           const std::vector<std::uint32_t>& Author_Entries);

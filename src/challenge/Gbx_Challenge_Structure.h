#pragma once

#include "gbx/Gbx_Base_Structure.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TImage_Reader;

// The table of the indexed strings a walk met, entry 0 first.
class TGbx_String_Table
{
public:
  TGbx_String_Table() = default;
  // The table of these texts, in order.
  explicit TGbx_String_Table(const std::vector<std::string>& Texts);

  [[nodiscard]] std::uint32_t Count() const { return static_cast<std::uint32_t>(Ends.size()); }
  [[nodiscard]] bool Empty() const { return Ends.empty(); }
  // The table read through plain pointers, valid until the next Append: for a loop that stores
  // characters, which may alias any memory, so that the table's own members would be loaded again
  // after each store.
  class TView
  {
  public:
    const char* Characters = nullptr;
    const std::size_t* Ends = nullptr;  // where each entry's text ends in Characters
    std::uint32_t Count = 0;

    // The entry's text; Entry must be below Count.
    [[nodiscard]] std::string_view operator[](std::uint32_t Entry) const
    {
      const std::size_t Start = Entry == 0 ? 0 : Ends[Entry - 1];
      return std::string_view(Characters + Start, Ends[Entry] - Start);
    }
  };
  [[nodiscard]] TView View() const { return TView{Characters.data(), Ends.data(), Count()}; }

  // The entry's text; Entry must be below Count(). It stays valid until the next Append.
  [[nodiscard]] std::string_view operator[](std::uint32_t Entry) const { return View()[Entry]; }

  // Each returns the new entry's text.
  std::string_view Append(std::string_view Text);
  // Appends the text of Count plain bytes from Offset of the reader's image, which the caller has
  // checked lie inside it.
  std::string_view Append_Text_At(const TImage_Reader& Reader, std::uint32_t Offset, std::uint32_t Count);
  // Room for Entries texts of Characters characters in all.
  void Reserve(std::size_t Entries, std::size_t Characters_Count);

  // Every entry's text, in order.
  [[nodiscard]] std::vector<std::string> Texts() const;
  // Every entry's text one after another, as one text (valid until the next Append).
  [[nodiscard]] std::string_view Joined_Texts() const { return Characters; }

  friend bool operator==(const TGbx_String_Table&, const TGbx_String_Table&) = default;

private:
  std::string Characters;
  std::vector<std::size_t> Ends;
};

// Where the walk met the body's stretches before the block count, as image offsets, for the readers of the chunks they belong to (TMF_Challenge_Chunks.h): the walk steps
// over them by position alone and checks no identifier. An offset of 0 (a place of Size 0) was
// not reached: the image ended before it.
class TTMF_Body_Stretches
{
public:
  std::uint32_t Body_Offset = 0;                    // the body's first byte
  std::uint32_t Fixed_Offset = 0;                   // the 96 fixed bytes after the leading strings
  std::array<std::uint32_t, 4> Skipped_Offsets{};   // each "8 + 4 + L" stretch, in order
  std::uint32_t Map_Offset = 0;                     // the 4 bytes before the map's strings
  std::array<TGbx_String_Place, 3> Map_Strings{};   // the three strings after them
  std::uint32_t Name_Offset = 0;                    // the length field of the text after them
  std::array<TGbx_String_Place, 3> Second_Strings{}; // the three strings after that text
  std::uint32_t Last_Fixed_Offset = 0;              // the 20 fixed bytes before the block count
};

// Everything the editor knows of a challenge's inner structure: where the two body-size fields
// lie, the environment name, the table of indexed strings met, and the offset of every block.
// It holds offsets and copies of texts only, never a reference to the image it was walked from.
class TTMF_Challenge_Block_Address_List
{
public:
  std::uint32_t Sizes_Offset = 0;
  std::string Environment;
  TGbx_String_Table String_Table;
  std::uint32_t First_Block_Name_Index = 0;
  std::vector<std::uint32_t> Block_Last_String_Index;
  std::vector<std::uint32_t> Block_Offsets;
  // Where the block count lies, and the end of the last block's record (its author and skin
  // included): where what follows the block list begins. Both 0 when the walk was cut short
  // before reaching them.
  std::uint32_t Block_Count_Offset = 0;
  std::uint32_t Block_List_End = 0;
  // The index of every listed block whose name TMF_Is_Checkpoint_Name takes, in block order: the
  // checkpoint list's rule reads these blocks alone.
  std::vector<std::uint32_t> Checkpoint_Blocks;
  TTMF_Body_Stretches Stretches;

  // True when the image ended before the walk was done: the blocks listed are those found
  // before that point, and anything the walk had not reached yet is missing.
  bool Walk_Cut_Short = false;

  [[nodiscard]] std::uint32_t Block_Count() const { return static_cast<std::uint32_t>(Block_Offsets.size()); }
};

// Whether a back-reference's Index names an entry of the table.
[[nodiscard]] inline bool Gbx_Names_Table_Entry(const TTMF_Challenge_Block_Address_List& List, std::uint32_t Index)
{
  return Index < List.String_Table.Count();
}

// The text an indexed string stands for: its own Text when Index is 0, else the table entry it
// names; a back-reference past the table's end names no entry and resolves to an empty text. The
// text lies in String or in the list's table, and lasts as long as both.
[[nodiscard]] std::string_view Gbx_Resolve_Indexed_String(const TTMF_Challenge_Block_Address_List& List,
                                                          const TGbx_Indexed_String& String);

#pragma once

#include "challenge/TMF_Block_Edit.h"
#include "challenge/Gbx_Challenge_Structure.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The map seen from above, as the "Map" page and korvane-gbx preview draw it: every block is a
// cell at its X (across) and Y (down) bytes, Z being its height. The grid holds cells 0 up to the
// largest X and the largest Y found, and never fewer than the Stadium's 32 x 32.

inline constexpr std::uint32_t TMF_Map_Least_Size = 32;

// Block_Places' mark for a listed block that is not on the map.
inline constexpr std::uint32_t TMF_Map_No_Place = 0xFFFFFFFF;

// The number of colours a block name can take, and the colour index of a back-reference that
// names no entry of the string table (one past the palette).
inline constexpr std::uint8_t TMF_Name_Colour_Count = 20;
inline constexpr std::uint8_t TMF_Missing_Name_Colour = TMF_Name_Colour_Count;

// The palette index of a block name, the same in every run and in every program: the 32-bit
// FNV-1a hash of the name's bytes (offset basis 2166136261, prime 16777619), XOR 2596210, put
// through MurmurHash3's 32-bit finaliser, modulo TMF_Name_Colour_Count. The constant 2596210 was
// chosen so that the Stadium's common neighbouring names (StadiumRoadMain, StadiumRoadMainTurbo,
// StadiumPlatform, StadiumCircuitBase, StadiumDirt...) all take different colours.
[[nodiscard]] std::uint8_t TMF_Name_Colour_Index(std::string_view Name);

// One block on the map.
class TTMF_Map_Block
{
public:
  std::uint32_t Block = 0;  // its number in the block list
  std::uint8_t X = 0;
  std::uint8_t Z = 0;
  std::uint8_t Y = 0;
  std::uint8_t Direction = 0;
  // The string-table entry of its name: a back-reference's Index as the record holds it (past the
  // table's end when it names no entry), or for a name the record holds, the entry the walk
  // appended for it (List.Block_Last_String_Index of the block).
  std::uint32_t Name_Index = 0;
  // TMF_Name_Colour_Index of its name; TMF_Missing_Name_Colour when Name_Index names no entry.
  std::uint8_t Colour = 0;

  friend bool operator==(const TTMF_Map_Block&, const TTMF_Map_Block&) = default;
};

// Every block of a challenge placed on the grid. A default layout is the empty 32 x 32 map.
class TTMF_Map_Layout
{
public:
  std::uint32_t Width = TMF_Map_Least_Size;   // cells across: largest X + 1, at least 32
  std::uint32_t Height = TMF_Map_Least_Size;  // cells down: largest Y + 1, at least 32

  // The blocks cell by cell, row after row (Y, then X); within a cell the highest Z first, and
  // of blocks at the same height the later one in the list first (the order a click steps in).
  std::vector<TTMF_Map_Block> Blocks;
  // Width * Height + 1 entries: cell (X, Y) holds Blocks[Cell_Starts[Y * Width + X]] up to, not
  // including, Blocks[Cell_Starts[Y * Width + X + 1]]. Empty in a default layout.
  std::vector<std::uint32_t> Cell_Starts;
  // For each listed block, its place in Blocks, or TMF_Map_No_Place when its record does not fit.
  std::vector<std::uint32_t> Block_Places;
  // The string table the names were resolved against: Names[Name_Index] is a block's name.
  std::vector<std::string> Names;

  // The blocks of cell (X, Y), highest first; empty for an empty cell or one outside the grid.
  [[nodiscard]] std::span<const TTMF_Map_Block> Stack(std::uint32_t X, std::uint32_t Y) const;
  // The block numbered Block, or nullptr when it is not on the map.
  [[nodiscard]] const TTMF_Map_Block* Find(std::uint32_t Block) const;
  // The block's name; an empty text when its Name_Index names no entry.
  [[nodiscard]] const std::string& Name(const TTMF_Map_Block& Block) const;

  friend bool operator==(const TTMF_Map_Layout&, const TTMF_Map_Layout&) = default;
};

// The map of the challenge in Image, whose block list List was walked from that same image.
// Blocks whose record does not lie wholly inside the image are left out. Only reads the image.
[[nodiscard]] TTMF_Map_Layout TMF_Map_Layout(const TFlexible_Byte_Array& Image,
                                             const TTMF_Challenge_Block_Address_List& List, std::uint8_t Xor_Key);

// Turns Layout, made by TMF_Map_Layout from an image, as TMF_Turn_Map(Image, List, Zone_Size, Turns,
// ...) turns that image: each cell's stack moves whole to its turned cell, its blocks' directions
// turn, and the grid takes the size the turned cells need. The result equals TMF_Map_Layout of the
// turned image; no image is read and no block walked again.
void TMF_Turn_Map_Layout(TTMF_Map_Layout& Layout, std::uint8_t Zone_Size, long Turns);

// Brings Layout, made by TMF_Map_Layout before an edit that moved no record, up to date with the
// edited Image and List (walked again after the edit, TMF_Same_Blocks of the one before): the
// Edited blocks are read again and each moved to its new place in its new cell; a turn of the whole
// map (Edited.Turns) turns the layout with TMF_Turn_Map_Layout. Makes the layout anew when Edited
// says every block otherwise, when the string table changed, or when the grid would grow or shrink
// under a few edited blocks; either way the layout equals TMF_Map_Layout of the edited image. Only
// reads the image.
void TMF_Update_Map_Layout(TTMF_Map_Layout& Layout, const TFlexible_Byte_Array& Image,
                           const TTMF_Challenge_Block_Address_List& List, const TTMF_Edited_Blocks& Edited,
                           std::uint8_t Xor_Key);

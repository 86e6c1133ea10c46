#include "challenge/TMF_Map_Layout.h"

#include "challenge/TMF_Block_Record.h"

#include <algorithm>
#include <optional>

std::uint8_t TMF_Name_Colour_Index(std::string_view Name)
{
  std::uint32_t Hash = 2166136261u;
  for (const char Letter : Name)
  {
    Hash ^= static_cast<std::uint8_t>(Letter);
    Hash *= 16777619u;
  }
  // FNV-1a's low bits follow a name's last letters closely; the finaliser spreads every letter
  // over them before the modulo, and the salt is what keeps the Stadium's common names apart.
  Hash ^= 2596210u;
  Hash ^= Hash >> 16;
  Hash *= 0x85EBCA6Bu;
  Hash ^= Hash >> 13;
  Hash *= 0xC2B2AE35u;
  Hash ^= Hash >> 16;
  return static_cast<std::uint8_t>(Hash % TMF_Name_Colour_Count);
}

std::span<const TTMF_Map_Block> TTMF_Map_Layout::Stack(std::uint32_t X, std::uint32_t Y) const
{
  if (X >= Width || Y >= Height || Cell_Starts.empty())
    return {};
  const std::size_t Cell = std::size_t{Y} * Width + X;
  return std::span<const TTMF_Map_Block>(Blocks).subspan(Cell_Starts[Cell], Cell_Starts[Cell + 1] - Cell_Starts[Cell]);
}

const TTMF_Map_Block* TTMF_Map_Layout::Find(std::uint32_t Block) const
{
  if (Block >= Block_Places.size() || Block_Places[Block] == TMF_Map_No_Place)
    return nullptr;
  return &Blocks[Block_Places[Block]];
}

const std::string& TTMF_Map_Layout::Name(const TTMF_Map_Block& Block) const
{
  static const std::string No_Entry;
  return Block.Name_Index < Names.size() ? Names[Block.Name_Index] : No_Entry;
}

TTMF_Map_Layout TMF_Map_Layout(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                               std::uint8_t Xor_Key)
{
  TTMF_Map_Layout Layout;
  Layout.Names = List.String_Table.Texts();

  // One colour per table entry, worked out once: a map has far fewer names than blocks.
  std::vector<std::uint8_t> Entry_Colours(Layout.Names.size());
  for (std::size_t Entry = 0; Entry < Layout.Names.size(); ++Entry)
    Entry_Colours[Entry] = TMF_Name_Colour_Index(Layout.Names[Entry]);

  std::vector<TTMF_Map_Block> In_List_Order;
  In_List_Order.reserve(List.Block_Count());
  std::uint32_t Largest_X = 0;
  std::uint32_t Largest_Y = 0;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Xor_Key);
    if (!Record)
      continue;
    const TTMF_Block_Bytes Bytes = TMF_Block_Bytes_At(Image, *Record, Xor_Key);
    TTMF_Map_Block Placed;
    Placed.Block = Block;
    Placed.X = Bytes[TMF_Block_Byte::X];
    Placed.Z = Bytes[TMF_Block_Byte::Z];
    Placed.Y = Bytes[TMF_Block_Byte::Y];
    Placed.Direction = Bytes[TMF_Block_Byte::Direction];
    Placed.Name_Index = Record->Name.Index != 0 ? Record->Name.Index : List.Block_Last_String_Index[Block];
    Placed.Colour =
        Placed.Name_Index < Entry_Colours.size() ? Entry_Colours[Placed.Name_Index] : TMF_Missing_Name_Colour;
    Largest_X = std::max<std::uint32_t>(Largest_X, Placed.X);
    Largest_Y = std::max<std::uint32_t>(Largest_Y, Placed.Y);
    In_List_Order.push_back(Placed);
  }
  Layout.Width = std::max(TMF_Map_Least_Size, Largest_X + 1);
  Layout.Height = std::max(TMF_Map_Least_Size, Largest_Y + 1);

  // A counting sort by cell keeps the whole build linear; only each cell's own stack is sorted.
  const std::size_t Cell_Count = std::size_t{Layout.Width} * Layout.Height;
  Layout.Cell_Starts.assign(Cell_Count + 1, 0);
  const auto Cell_Of = [&](const TTMF_Map_Block& Block) { return std::size_t{Block.Y} * Layout.Width + Block.X; };
  for (const TTMF_Map_Block& Block : In_List_Order)
    ++Layout.Cell_Starts[Cell_Of(Block) + 1];
  for (std::size_t Cell = 0; Cell < Cell_Count; ++Cell)
    Layout.Cell_Starts[Cell + 1] += Layout.Cell_Starts[Cell];

  Layout.Blocks.resize(In_List_Order.size());
  std::vector<std::uint32_t> Next_Free(Layout.Cell_Starts.begin(), Layout.Cell_Starts.end() - 1);
  for (const TTMF_Map_Block& Block : In_List_Order)
    Layout.Blocks[Next_Free[Cell_Of(Block)]++] = Block;

  // Of two blocks at the same height the later one comes first: the one written last in the file.
  const auto Higher_First = [](const TTMF_Map_Block& Left, const TTMF_Map_Block& Right)
  { return Left.Z != Right.Z ? Left.Z > Right.Z : Left.Block > Right.Block; };
  for (std::size_t Cell = 0; Cell < Cell_Count; ++Cell)
    if (Layout.Cell_Starts[Cell + 1] - Layout.Cell_Starts[Cell] > 1)
      std::sort(Layout.Blocks.begin() + Layout.Cell_Starts[Cell], Layout.Blocks.begin() + Layout.Cell_Starts[Cell + 1],
                Higher_First);

  Layout.Block_Places.assign(List.Block_Count(), TMF_Map_No_Place);
  for (std::uint32_t Place = 0; Place < Layout.Blocks.size(); ++Place)
    Layout.Block_Places[Layout.Blocks[Place].Block] = Place;
  return Layout;
}

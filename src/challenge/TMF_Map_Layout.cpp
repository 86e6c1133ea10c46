#include "challenge/TMF_Map_Layout.h"

#include "challenge/TMF_Block_Record.h"

#include <algorithm>
#include <array>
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

namespace
{
// The block as the map places it, its colour left to the caller.
TTMF_Map_Block Placed_Block(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                            std::uint32_t Block, const TTMF_Block_Record& Record, std::uint8_t Xor_Key)
{
  const TTMF_Block_Bytes Bytes = TMF_Block_Bytes_At(Image, Record, Xor_Key);
  TTMF_Map_Block Placed;
  Placed.Block = Block;
  Placed.X = Bytes[TMF_Block_Byte::X];
  Placed.Z = Bytes[TMF_Block_Byte::Z];
  Placed.Y = Bytes[TMF_Block_Byte::Y];
  Placed.Direction = Bytes[TMF_Block_Byte::Direction];
  Placed.Name_Index = Record.Name.Index != 0 ? Record.Name.Index : List.Block_Last_String_Index[Block];
  return Placed;
}

// Of two blocks at the same height the later one comes first: the one written last in the file.
bool Higher_First(const TTMF_Map_Block& Left, const TTMF_Map_Block& Right)
{
  return Left.Z != Right.Z ? Left.Z > Right.Z : Left.Block > Right.Block;
}

std::size_t Cell_Of(const TTMF_Map_Layout& Layout, const TTMF_Map_Block& Block)
{
  return std::size_t{Block.Y} * Layout.Width + Block.X;
}

bool Same_Names(const TTMF_Map_Layout& Layout, const TGbx_String_Table& Table)
{
  if (Layout.Names.size() != Table.Count())
    return false;
  for (std::uint32_t Entry = 0; Entry < Table.Count(); ++Entry)
    if (Layout.Names[Entry] != Table[Entry])
      return false;
  return true;
}

// Moves the block at From to where Placed belongs, in its cell's order; only the blocks between
// the two places shift, by one. The grid is the same before and after.
void Move_Block(TTMF_Map_Layout& Layout, std::uint32_t From, const TTMF_Map_Block& Placed)
{
  std::vector<TTMF_Map_Block>& Blocks = Layout.Blocks;
  std::vector<std::uint32_t>& Starts = Layout.Cell_Starts;
  const std::size_t Old_Cell = Cell_Of(Layout, Blocks[From]);
  const std::size_t New_Cell = Cell_Of(Layout, Placed);
  // The new cell's range and the blocks in it as they stand once the block is taken out.
  const auto Without = [&](std::uint32_t Place) { return Place < From ? Place : Place + 1; };
  const auto Start_Without = [&](std::size_t Cell) { return Starts[Cell] - (Cell > Old_Cell ? 1u : 0u); };
  std::uint32_t To = Start_Without(New_Cell);
  const std::uint32_t End = Start_Without(New_Cell + 1);
  while (To < End && !Higher_First(Placed, Blocks[Without(To)]))
    ++To;
  if (To >= From)
    std::move(Blocks.begin() + From + 1, Blocks.begin() + To + 1, Blocks.begin() + From);
  else
    std::move_backward(Blocks.begin() + To, Blocks.begin() + From, Blocks.begin() + From + 1);
  Blocks[To] = Placed;
  for (std::size_t Cell = std::min(Old_Cell, New_Cell) + 1; Cell <= std::max(Old_Cell, New_Cell); ++Cell)
    Old_Cell < New_Cell ? --Starts[Cell] : ++Starts[Cell];
  for (std::uint32_t Place = std::min(From, To); Place <= std::max(From, To); ++Place)
    Layout.Block_Places[Blocks[Place].Block] = Place;
}

// Lays the map out into Layout, whose storage it reuses: a layout made again after an edit of a big
// map then faults in no new pages. Two passes over the records, the first counting the blocks of
// each cell of the largest grid, the second placing them, so that no copy of every block is made
// on the way. The second pass goes from the list's end, so that a cell's blocks stand latest first,
// the order a click steps in, already unless they differ in height.
void Lay_Out(TTMF_Map_Layout& Layout, const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
             std::uint8_t Xor_Key)
{
  Layout.Names = List.String_Table.Texts();
  // One colour per table entry, worked out once: a map has far fewer names than blocks.
  std::vector<std::uint8_t> Entry_Colours(Layout.Names.size());
  for (std::size_t Entry = 0; Entry < Layout.Names.size(); ++Entry)
    Entry_Colours[Entry] = TMF_Name_Colour_Index(Layout.Names[Entry]);

  // X and Y are bytes: counted on the grid of 256 x 256 cells, whose order (Y, then X) is the
  // order of any smaller grid's cells.
  constexpr std::size_t Side = 256;
  std::vector<std::uint32_t> Counts(Side * Side + 1, 0);
  const TImage_Reader Reader(Image, Xor_Key);
  std::uint32_t Largest_X = 0;
  std::uint32_t Largest_Y = 0;
  std::uint32_t Placed_Count = 0;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Block);
    if (!Record)
      continue;
    const TTMF_Block_Bytes Bytes = TMF_Block_Bytes_At(Image, *Record, Xor_Key);
    const std::uint8_t X = Bytes[TMF_Block_Byte::X];
    const std::uint8_t Y = Bytes[TMF_Block_Byte::Y];
    ++Counts[std::size_t{Y} * Side + X + 1];
    Largest_X = std::max<std::uint32_t>(Largest_X, X);
    Largest_Y = std::max<std::uint32_t>(Largest_Y, Y);
    ++Placed_Count;
  }
  Layout.Width = std::max(TMF_Map_Least_Size, Largest_X + 1);
  Layout.Height = std::max(TMF_Map_Least_Size, Largest_Y + 1);
  for (std::size_t Cell = 0; Cell < Side * Side; ++Cell)
    Counts[Cell + 1] += Counts[Cell];

  const std::size_t Cell_Count = std::size_t{Layout.Width} * Layout.Height;
  Layout.Cell_Starts.resize(Cell_Count + 1);
  for (std::size_t Y = 0; Y < Layout.Height; ++Y)
    for (std::size_t X = 0; X < Layout.Width; ++X)
      Layout.Cell_Starts[Y * Layout.Width + X] = X < Side && Y < Side ? Counts[Y * Side + X] : Placed_Count;
  Layout.Cell_Starts[Cell_Count] = Placed_Count;

  Layout.Blocks.resize(Placed_Count);
  Layout.Block_Places.assign(List.Block_Count(), TMF_Map_No_Place);
  std::vector<std::uint32_t> Next_Free(Layout.Cell_Starts.begin(), Layout.Cell_Starts.end() - 1);
  for (std::uint32_t Block = List.Block_Count(); Block-- > 0;)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Block);
    if (!Record)
      continue;
    TTMF_Map_Block Placed = Placed_Block(Image, List, Block, *Record, Xor_Key);
    Placed.Colour =
        Placed.Name_Index < Entry_Colours.size() ? Entry_Colours[Placed.Name_Index] : TMF_Missing_Name_Colour;
    Layout.Blocks[Next_Free[Cell_Of(Layout, Placed)]++] = Placed;
  }
  for (std::size_t Cell = 0; Cell < Cell_Count; ++Cell)
  {
    const auto First = Layout.Blocks.begin() + Layout.Cell_Starts[Cell];
    const auto Last = Layout.Blocks.begin() + Layout.Cell_Starts[Cell + 1];
    if (Last - First > 1 && !std::is_sorted(First, Last, Higher_First))
      std::sort(First, Last, Higher_First);
  }
  for (std::uint32_t Place = 0; Place < Layout.Blocks.size(); ++Place)
    Layout.Block_Places[Layout.Blocks[Place].Block] = Place;
}
}

void TMF_Turn_Map_Layout(TTMF_Map_Layout& Layout, std::uint8_t Zone_Size, long Turns)
{
  // A default layout is the empty map, which no turn changes.
  if (Layout.Cell_Starts.empty() || Turns == 0)
    return;
  const std::uint32_t Old_Width = Layout.Width;
  const std::size_t Old_Cells = std::size_t{Old_Width} * Layout.Height;
  const auto Occupied = [&](std::size_t Cell) { return Layout.Cell_Starts[Cell] != Layout.Cell_Starts[Cell + 1]; };

  // Where each occupied cell goes, turn after turn, and what each direction byte becomes.
  std::vector<TTMF_Cell> Turned_Cells(Old_Cells);
  std::array<std::uint8_t, 256> Turned_Direction{};
  for (std::size_t Direction = 0; Direction < Turned_Direction.size(); ++Direction)
    Turned_Direction[Direction] = static_cast<std::uint8_t>(Direction);
  std::uint32_t Largest_X = 0;
  std::uint32_t Largest_Y = 0;
  for (std::size_t Cell = 0; Cell < Old_Cells; ++Cell)
  {
    if (!Occupied(Cell))
      continue;
    TTMF_Cell Turned{static_cast<std::uint8_t>(Cell % Old_Width), static_cast<std::uint8_t>(Cell / Old_Width)};
    for (long Turn = 0; Turn < Turns; ++Turn)
      Turned = TMF_Cell_After_Minus90(Turned, Zone_Size);
    for (long Turn = 0; Turn > Turns; --Turn)
      Turned = TMF_Cell_After_Plus90(Turned);
    Turned_Cells[Cell] = Turned;
    Largest_X = std::max<std::uint32_t>(Largest_X, Turned.X);
    Largest_Y = std::max<std::uint32_t>(Largest_Y, Turned.Y);
  }
  for (std::uint8_t& Direction : Turned_Direction)
  {
    for (long Turn = 0; Turn < Turns; ++Turn)
      Direction = TMF_Direction_After_Minus90(Direction);
    for (long Turn = 0; Turn > Turns; --Turn)
      Direction = TMF_Direction_After_Plus90(Direction);
  }

  // A turn takes distinct cells to distinct cells: each new cell receives at most one old stack.
  const std::uint32_t Width = std::max(TMF_Map_Least_Size, Largest_X + 1);
  const std::uint32_t Height = std::max(TMF_Map_Least_Size, Largest_Y + 1);
  const auto New_Cell = [Width](TTMF_Cell Cell) { return std::size_t{Cell.Y} * Width + Cell.X; };
  std::vector<std::uint32_t> Starts(std::size_t{Width} * Height + 1, 0);
  for (std::size_t Cell = 0; Cell < Old_Cells; ++Cell)
    if (Occupied(Cell))
      Starts[New_Cell(Turned_Cells[Cell]) + 1] = Layout.Cell_Starts[Cell + 1] - Layout.Cell_Starts[Cell];
  for (std::size_t Cell = 0; Cell + 1 < Starts.size(); ++Cell)
    Starts[Cell + 1] += Starts[Cell];

  // Each block is read from its old place and written once, whole, to its new one. The pointers are
  // taken beforehand: a store of a byte may alias anything, so a vector's own pointers would be
  // read again after each one.
  std::vector<TTMF_Map_Block> Blocks(Layout.Blocks.size());
  const TTMF_Map_Block* const Old_Blocks = Layout.Blocks.data();
  const std::uint32_t* const Old_Starts = Layout.Cell_Starts.data();
  TTMF_Map_Block* const New_Blocks = Blocks.data();
  std::uint32_t* const Places = Layout.Block_Places.data();
  for (std::size_t Cell = 0; Cell < Old_Cells; ++Cell)
  {
    const std::uint32_t First = Old_Starts[Cell];
    const std::uint32_t End = Old_Starts[Cell + 1];
    const TTMF_Cell Turned = Turned_Cells[Cell];
    const std::uint32_t To = Starts[New_Cell(Turned)];
    for (std::uint32_t From = First; From < End; ++From)
    {
      const TTMF_Map_Block& Old = Old_Blocks[From];
      New_Blocks[To + (From - First)] = TTMF_Map_Block{
          Old.Block, Turned.X, Old.Z, Turned.Y, Turned_Direction[Old.Direction], Old.Name_Index, Old.Colour};
      Places[Old.Block] = To + (From - First);
    }
  }
  Layout.Width = Width;
  Layout.Height = Height;
  Layout.Blocks = std::move(Blocks);
  Layout.Cell_Starts = std::move(Starts);
}

void TMF_Update_Map_Layout(TTMF_Map_Layout& Layout, const TFlexible_Byte_Array& Image,
                           const TTMF_Challenge_Block_Address_List& List, const TTMF_Edited_Blocks& Edited,
                           std::uint8_t Xor_Key)
{
  const auto Anew = [&] { Lay_Out(Layout, Image, List, Xor_Key); };
  const bool Same_Blocks_And_Names =
      Layout.Block_Places.size() == List.Block_Count() && Same_Names(Layout, List.String_Table);
  if (Edited.Turns != 0)
    return Same_Blocks_And_Names ? TMF_Turn_Map_Layout(Layout, Edited.Turn_Zone_Size, Edited.Turns) : Anew();
  // Past a few blocks, moving them one by one costs more than sorting them all again.
  constexpr std::size_t Most_Moved = 64;
  if (Edited.Every_Block || Edited.Blocks.size() > Most_Moved || !Same_Blocks_And_Names)
    return Anew();
  for (const std::uint32_t Block : Edited.Blocks)
  {
    if (Block >= List.Block_Count())
      continue;
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Xor_Key);
    const std::uint32_t From = Layout.Block_Places[Block];
    if (!Record || From == TMF_Map_No_Place)
      return Anew();
    TTMF_Map_Block Placed = Placed_Block(Image, List, Block, *Record, Xor_Key);
    const TTMF_Map_Block& Before = Layout.Blocks[From];
    // A block at the grid's far edge may have been the one that made it that large.
    const bool Grid_Changes = Placed.X >= Layout.Width || Placed.Y >= Layout.Height ||
                              (Before.X + 1u == Layout.Width && Layout.Width > TMF_Map_Least_Size) ||
                              (Before.Y + 1u == Layout.Height && Layout.Height > TMF_Map_Least_Size);
    if (Grid_Changes)
      return Anew();
    Placed.Colour = Placed.Name_Index < Layout.Names.size() ? TMF_Name_Colour_Index(Layout.Names[Placed.Name_Index])
                                                             : TMF_Missing_Name_Colour;
    Move_Block(Layout, From, Placed);
  }
}

TTMF_Map_Layout TMF_Map_Layout(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                               std::uint8_t Xor_Key)
{
  TTMF_Map_Layout Layout;
  Lay_Out(Layout, Image, List, Xor_Key);
  return Layout;
}

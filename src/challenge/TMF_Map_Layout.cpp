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
  if (X >= Width || Y >= Height || Cells.empty())
    return {};
  const TTMF_Map_Cell& Cell = Cells[std::size_t{Y} * Width + X];
  if (Cell.Count == 0)
    return {};
  return std::span<const TTMF_Map_Block>(Blocks).subspan(Cell.First, Cell.Count);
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

const TTMF_Map_Block* TTMF_Map_Layout::First_Occupied() const
{
  for (const TTMF_Map_Cell& Cell : Cells)
    if (Cell.Count != 0)
      return &Blocks[Cell.First];
  return nullptr;
}

bool operator==(const TTMF_Map_Layout& Left, const TTMF_Map_Layout& Right)
{
  if (Left.Width != Right.Width || Left.Height != Right.Height || Left.Blocks.size() != Right.Blocks.size() ||
      Left.Block_Places.size() != Right.Block_Places.size() || Left.Names != Right.Names)
    return false;
  for (std::uint32_t Y = 0; Y < Left.Height; ++Y)
    for (std::uint32_t X = 0; X < Left.Width; ++X)
      if (!std::ranges::equal(Left.Stack(X, Y), Right.Stack(X, Y)))
        return false;
  for (std::uint32_t Block = 0; Block < Left.Block_Places.size(); ++Block)
  {
    const TTMF_Map_Block* Left_Block = Left.Find(Block);
    const TTMF_Map_Block* Right_Block = Right.Find(Block);
    if (Left_Block && Right_Block ? !(*Left_Block == *Right_Block) : Left_Block != Right_Block)
      return false;
  }
  return true;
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
  TTMF_Map_Cell& Old_Cell = Layout.Cells[Cell_Of(Layout, Blocks[From])];
  TTMF_Map_Cell& New_Cell = Layout.Cells[Cell_Of(Layout, Placed)];
  // The places of the blocks as they stand once the block is taken out.
  const auto Without = [&](std::uint32_t Place) { return Place < From ? Place : Place + 1; };
  const std::uint32_t Others = New_Cell.Count - (&Old_Cell == &New_Cell ? 1u : 0u);
  std::uint32_t To = 0;
  if (Others == 0)
  {
    // A stack of its own, just past what is left of the old one: no stack is split and none moves.
    To = Old_Cell.First + Old_Cell.Count - 1;
  }
  else
  {
    To = New_Cell.First > From ? New_Cell.First - 1 : New_Cell.First;
    const std::uint32_t End = To + Others;
    while (To < End && !Higher_First(Placed, Blocks[Without(To)]))
      ++To;
  }
  if (To >= From)
    std::move(Blocks.begin() + From + 1, Blocks.begin() + To + 1, Blocks.begin() + From);
  else
    std::move_backward(Blocks.begin() + To, Blocks.begin() + From, Blocks.begin() + From + 1);
  Blocks[To] = Placed;
  --Old_Cell.Count;
  ++New_Cell.Count;
  // A stack whose first place changed now begins between the two places: the stacks stand whole,
  // so a block begins its stack exactly when the one before it is of another cell.
  for (std::uint32_t Place = std::min(From, To); Place <= std::max(From, To); ++Place)
  {
    const std::size_t Cell = Cell_Of(Layout, Blocks[Place]);
    Layout.Block_Places[Blocks[Place].Block] = Place;
    if (Place == 0 || Cell_Of(Layout, Blocks[Place - 1]) != Cell)
      Layout.Cells[Cell].First = Place;
  }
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

  // The stacks stand row after row. X and Y being bytes, the grid is never wider or higher than Side.
  const std::size_t Cell_Count = std::size_t{Layout.Width} * Layout.Height;
  Layout.Cells.resize(Cell_Count);
  std::vector<std::uint32_t> Next_Free(Cell_Count);
  for (std::size_t Y = 0; Y < Layout.Height; ++Y)
    for (std::size_t X = 0; X < Layout.Width; ++X)
    {
      const std::uint32_t First = Counts[Y * Side + X];
      Layout.Cells[Y * Layout.Width + X] = TTMF_Map_Cell{First, Counts[Y * Side + X + 1] - First};
      Next_Free[Y * Layout.Width + X] = First;
    }

  Layout.Blocks.resize(Placed_Count);
  Layout.Block_Places.assign(List.Block_Count(), TMF_Map_No_Place);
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
  for (const TTMF_Map_Cell& Cell : Layout.Cells)
  {
    const auto First = Layout.Blocks.begin() + Cell.First;
    const auto Last = First + Cell.Count;
    if (Last - First > 1 && !std::is_sorted(First, Last, Higher_First))
      std::sort(First, Last, Higher_First);
  }
  for (std::uint32_t Place = 0; Place < Layout.Blocks.size(); ++Place)
    Layout.Block_Places[Layout.Blocks[Place].Block] = Place;
}
}

namespace
{
// Value after Turns turns as TMF_Turn_Map makes them: Turns times Minus90, or -Turns times Plus90.
template <typename TValue, typename TMinus90, typename TPlus90>
TValue Turned_By(TValue Value, long Turns, TMinus90 Minus90, TPlus90 Plus90)
{
  for (long Turn = 0; Turn < Turns; ++Turn)
    Value = Minus90(Value);
  for (long Turn = 0; Turn > Turns; --Turn)
    Value = Plus90(Value);
  return Value;
}
}

void TMF_Turn_Map_Layout(TTMF_Map_Layout& Layout, std::uint8_t Zone_Size, long Turns)
{
  // A default layout is the empty map, which no turn changes.
  if (Layout.Cells.empty() || Turns == 0)
    return;
  const std::uint32_t Old_Width = Layout.Width;
  const std::size_t Old_Cells = Layout.Cells.size();

  // Where each occupied cell goes, turn after turn, and what each direction byte becomes.
  std::vector<TTMF_Cell> Turned_Cells(Old_Cells);
  std::array<std::uint8_t, 256> Turned_Direction{};
  for (std::size_t Direction = 0; Direction < Turned_Direction.size(); ++Direction)
    Turned_Direction[Direction] = Turned_By(static_cast<std::uint8_t>(Direction), Turns, TMF_Direction_After_Minus90,
                                            TMF_Direction_After_Plus90);
  std::uint32_t Largest_X = 0;
  std::uint32_t Largest_Y = 0;
  for (std::size_t Cell = 0; Cell < Old_Cells; ++Cell)
  {
    if (Layout.Cells[Cell].Count == 0)
      continue;
    const TTMF_Cell Turned = Turned_By(
        TTMF_Cell{static_cast<std::uint8_t>(Cell % Old_Width), static_cast<std::uint8_t>(Cell / Old_Width)}, Turns,
        [Zone_Size](TTMF_Cell Was) { return TMF_Cell_After_Minus90(Was, Zone_Size); }, TMF_Cell_After_Plus90);
    Turned_Cells[Cell] = Turned;
    Largest_X = std::max<std::uint32_t>(Largest_X, Turned.X);
    Largest_Y = std::max<std::uint32_t>(Largest_Y, Turned.Y);
  }

  // A turn takes distinct cells to distinct cells: each new cell receives at most one old stack,
  // which stays where it stands in Blocks.
  const std::uint32_t Width = std::max(TMF_Map_Least_Size, Largest_X + 1);
  const std::uint32_t Height = std::max(TMF_Map_Least_Size, Largest_Y + 1);
  std::vector<TTMF_Map_Cell> Cells(std::size_t{Width} * Height);
  for (std::size_t Cell = 0; Cell < Old_Cells; ++Cell)
    if (Layout.Cells[Cell].Count != 0)
      Cells[std::size_t{Turned_Cells[Cell].Y} * Width + Turned_Cells[Cell].X] = Layout.Cells[Cell];

  // One pass over the blocks in the order they stand, each turned in place. The pointers are taken
  // beforehand: a store of a byte may alias anything, so a vector's own pointers would be read
  // again after each one.
  TTMF_Map_Block* Block = Layout.Blocks.data();
  TTMF_Map_Block* const End = Block + Layout.Blocks.size();
  const TTMF_Cell* const Turned_Of = Turned_Cells.data();
  while (Block != End)
  {
    // A stack's blocks stand together and share their turned cell.
    const std::uint8_t X = Block->X;
    const std::uint8_t Y = Block->Y;
    const TTMF_Cell Turned = Turned_Of[std::size_t{Y} * Old_Width + X];
    do
    {
      Block->X = Turned.X;
      Block->Y = Turned.Y;
      Block->Direction = Turned_Direction[Block->Direction];
      ++Block;
    } while (Block != End && Block->X == X && Block->Y == Y);
  }
  Layout.Width = Width;
  Layout.Height = Height;
  Layout.Cells = std::move(Cells);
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

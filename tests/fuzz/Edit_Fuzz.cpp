#include "Fuzz_Inputs.h"
#include "Fuzz_Promise.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Block_Save.h"
#include "challenge/TMF_Map_Layout.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_Text.h"
#include "image/Base_Structure.h"
#include "image/Image_Reader.h"
#include "image/Memory_Tools.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// A fuzzed expanded image and a few edits chosen by control bytes: every edit of a block, the
// shared block save, the record reader, the block list's lines and the map layout must stay inside
// the image (the sanitizers watch that) and keep the promises checked below.
//
// Input layout: Edit_Input in Fuzz_Inputs.h.
//
// Kinds: write the eight bytes, re-point the name, rename, save as the window does (bytes written
// when no entry holds the name), save as korvane-gbx does (nothing written then), four -90 turns
// with zone byte 0 of the eight, a -90 turn with zone 31 then a +90 turn, one -90 turn with zone
// byte 0, one +90 turn. No_Name: a save asks for no name. Stale_List: the edit is given the list
// walked before the previous edit (stale after a rename), and only the promises that hold for any
// list are checked.
// The block is the 16-bit number modulo (block count + 1), so one past the list is asked for too;
// 0xFFFF asks for block 0xFFFFFFFF.
namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;

using TList = TTMF_Challenge_Block_Address_List;
using namespace Edit_Input;

std::uint32_t Cardinal_At(const TFlexible_Byte_Array& Image, std::uint32_t Offset)
{
  return Read_Cardinal(Image, Offset, false, Xor_Key);
}

bool Same_List(const TList& Left, const TList& Right)
{
  return Left.Sizes_Offset == Right.Sizes_Offset && Left.Environment == Right.Environment &&
         Left.String_Table == Right.String_Table && Left.First_Block_Name_Index == Right.First_Block_Name_Index &&
         Left.Block_Last_String_Index == Right.Block_Last_String_Index && Left.Block_Offsets == Right.Block_Offsets &&
         Left.Walk_Cut_Short == Right.Walk_Cut_Short;
}

// Whether the images are equal outside [From, From + Count).
bool Same_Outside(const TFlexible_Byte_Array& Left, const TFlexible_Byte_Array& Right, std::uint32_t From,
                  std::uint32_t Count)
{
  if (Left.Length() != Right.Length())
    return false;
  for (std::uint32_t Offset = 0; Offset < Left.Length(); ++Offset)
    if ((Offset < From || Offset - From >= Count) && Left[Offset] != Right[Offset])
      return false;
  return true;
}

// The record reader's answers agree with one another and with the image, for any list.
void Check_Records(const TFlexible_Byte_Array& Image, const TList& List, bool Walked_From_Image)
{
  const TImage_Reader Image_Reader(Image, Xor_Key);
  for (std::uint32_t Block = 0; Block <= List.Block_Count(); ++Block)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Xor_Key);
    const TGbx_Indexed_String Name = TMF_Read_Block_Name(Image, List, Block, Xor_Key);
    const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
    Require(TMF_Block_Record_Fits(Image, List, Block, Xor_Key) == Record.has_value(), "fits when located");
    Require(TMF_Block_Bytes_Offset(Image, List, Block, Xor_Key) == (Record ? Record->Bytes_Offset : 0),
            "the bytes' offset is the record's");
    if (!Record)
    {
      Require(Block == List.Block_Count() || !Walked_From_Image, "every block the walk lists fits");
      Require(Name.Index == 0 && Name.Flags == 0 && Name.Text.empty(), "a record outside reads as an empty name");
      Require(Bytes == TTMF_Block_Bytes{}, "a record outside reads as zero bytes");
      continue;
    }
    Require(Record->Name.Offset == List.Block_Offsets[Block], "the record lies at the listed offset");
    Require(Record->Bytes_Offset == Record->Name.Offset + Record->Name.Size, "the bytes follow the name");
    Require(std::uint64_t{Record->Bytes_Offset} + Bytes.size() <= Image.Length(), "the record inside the image");
    Require(Record->Name.Size == (Record->Name.Index == 0 ? 8 + Record->Name.Text_Length : 4), "the name's size");

    TImage_Reader Reader(Image, Xor_Key);
    TTMF_Block_Record Read;
    Require(Reader.Jump_To(Record->Name.Offset) && TMF_Read_Block_Record(Reader, Read) &&
              Reader.Position() == Record->Bytes_Offset + 8 && Read.Bytes_Offset == Record->Bytes_Offset,
            "the reader steps over the record");

    std::uint32_t Cursor = Record->Name.Offset;
    const TGbx_Indexed_String Indexed = Gbx_Read_Indexed_String(Image, Cursor, true, Xor_Key);
    Require(Indexed.Index == Name.Index && Indexed.Flags == Name.Flags && Indexed.Text == Name.Text,
            "the name as the indexed-string reader reads it");
    Require(Name.Index == 0 || Name.Text.empty(), "a back-reference carries no text");
    Require(Name.Index != 0 || Name.Text == Gbx_String_At(Image_Reader, Record->Name).Text, "the name's text");
    for (std::size_t Place = 0; Place < Bytes.size(); ++Place)
      Require(Bytes[Place] == (Image[Record->Bytes_Offset + static_cast<std::uint32_t>(Place)] ^ Xor_Key),
              "the eight bytes as stored");
    if (Walked_From_Image && Name.Index == 0)
      Require(List.String_Table[List.Block_Last_String_Index[Block]] == Name.Text,
              "a block's own name is the table's entry the walk appended for it");
  }
}

// The block's line as it is shown, written out anew with snprintf from the record's facts: its
// number, its offset in the saved file, the mark of its name's form and the name as the block has
// it, escaped.
std::string Expected_Line(const TFlexible_Byte_Array& Image, const TList& List, std::uint32_t Block,
                          std::int32_t Size_Delta)
{
  const TGbx_Indexed_String Name = TMF_Read_Block_Name(Image, List, Block, Xor_Key);
  char Head[64];
  std::snprintf(Head, sizeof Head, "Block %u (%08X)-%c : ", static_cast<unsigned>(Block),
                static_cast<unsigned>(List.Block_Offsets[Block] + static_cast<std::uint32_t>(Size_Delta)),
                Name.Index != 0 ? '@' : 'P');
  if (Name.Index == 0)
    return Head + Gbx_Escaped_Text(Name.Text);
  if (Name.Index < List.String_Table.Count())
    return Head + Gbx_Escaped_Text(List.String_Table[Name.Index]);
  return Head + ("<entry " + std::to_string(Name.Index) + " missing>");
}

// One line a block and the count line, in block order, as korvane-gbx blocks writes them in
// pieces; with any other size delta, the lines of a few blocks, each made alone as the window's
// list asks for it.
void Check_Lines(const TFlexible_Byte_Array& Image, const TList& List, std::int32_t Size_Delta,
                 std::int32_t Other_Delta)
{
  const TTMF_Block_Lines Shown(List, Size_Delta);
  std::string Written;
  TMF_Append_Block_Count_Line(Written, List.Block_Count());
  Written += '\n';
  for (std::uint32_t Block = 0; Block < List.Block_Count(); Block += 3)
    Shown.Append_Lines(Written, Image, Xor_Key, Block, Block + 3);
  // A shown line holds no line end: each ends at the next.
  std::vector<std::string> Lines;
  for (std::size_t Start = 0; Start < Written.size();)
  {
    const std::size_t End = Written.find('\n', Start);
    Lines.push_back(Written.substr(Start, End - Start));
    Start = End + 1;
  }
  Require(Lines.size() == std::size_t{List.Block_Count()} + 1, "a line a block and the count line");
  Require(Lines[0] == "Block Number : " + std::to_string(List.Block_Count()), "the count line's words");
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    Require(Lines[Block + 1] == Expected_Line(Image, List, Block, Size_Delta), "the list's line is the block's");
    Require(!Gbx_Has_Control_Byte(Lines[Block + 1]), "a shown line holds no control byte");
  }
  // Lines alone cost as much as the whole list: a few, the last one among them, are enough.
  const TTMF_Block_Lines Other(List, Other_Delta);
  const auto Alone = [&](const TTMF_Block_Lines& Lines_Of, std::uint32_t Block) {
    std::string Line;
    Lines_Of.Append_Line(Line, Image, Xor_Key, Block);
    return Line;
  };
  for (std::uint32_t Block = 0; Block < List.Block_Count(); Block += 1 + List.Block_Count() / 8)
  {
    Require(Alone(Shown, Block) == Lines[Block + 1], "a line alone is the line among all");
    Require(Alone(Other, Block) == Expected_Line(Image, List, Block, Other_Delta),
            "a line alone, with another size delta");
  }
  if (List.Block_Count() > 0)
  {
    const std::uint32_t Last = List.Block_Count() - 1;
    Require(Alone(Shown, Last) == Lines[Last + 1], "the list's last line alone is the last block's");
  }
}

// Every block whose record fits is on the map once, in its cell, in the order a click steps in.
void Check_Layout(const TFlexible_Byte_Array& Image, const TList& List)
{
  const TTMF_Map_Layout Layout = TMF_Map_Layout(Image, List, Xor_Key);
  Require(Layout.Names == List.String_Table.Texts(), "the names are the table's");
  Require(Layout.Block_Places.size() == List.Block_Count(), "a place for every listed block");
  std::uint32_t Largest_X = 0;
  std::uint32_t Largest_Y = 0;
  std::uint32_t Fitting = 0;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Xor_Key);
    const TTMF_Map_Block* Found = Layout.Find(Block);
    if (!Record)
    {
      Require(Layout.Block_Places[Block] == TMF_Map_No_Place && Found == nullptr, "a block outside is not on the map");
      continue;
    }
    ++Fitting;
    Require(Layout.Block_Places[Block] < Layout.Blocks.size(), "a fitting block has its place");
    Require(Found == &Layout.Blocks[Layout.Block_Places[Block]] && Found->Block == Block, "found at its place");
    const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
    Require(Found->X == Bytes[TMF_Block_Byte::X] && Found->Y == Bytes[TMF_Block_Byte::Y] &&
              Found->Z == Bytes[TMF_Block_Byte::Z] && Found->Direction == Bytes[TMF_Block_Byte::Direction],
            "placed by its bytes");
    const std::uint32_t Name_Index = Record->Name.Index != 0 ? Record->Name.Index : List.Block_Last_String_Index[Block];
    Require(Found->Name_Index == Name_Index, "the name's entry");
    if (Name_Index < List.String_Table.Count())
      Require(Found->Colour == TMF_Name_Colour_Index(List.String_Table[Name_Index]) &&
                &Layout.Name(*Found) == &Layout.Names[Name_Index],
              "the name's colour and text");
    else
      Require(Found->Colour == TMF_Missing_Name_Colour && Layout.Name(*Found).empty(), "a missing name's colour");
    Largest_X = std::max<std::uint32_t>(Largest_X, Found->X);
    Largest_Y = std::max<std::uint32_t>(Largest_Y, Found->Y);
  }
  Require(Layout.Blocks.size() == Fitting, "each fitting block once");
  Require(Layout.Width == std::max<std::uint32_t>(TMF_Map_Least_Size, Largest_X + 1) &&
            Layout.Height == std::max<std::uint32_t>(TMF_Map_Least_Size, Largest_Y + 1),
          "the grid holds the largest X and Y, at least 32 x 32");
  Require(Layout.Cells.size() == std::size_t{Layout.Width} * Layout.Height, "one entry a cell");
  std::size_t Counted = 0;
  for (const TTMF_Map_Cell& Cell : Layout.Cells)
    Counted += Cell.Count;
  // With every block inside its own cell's entries and none twice, as many entries as blocks means
  // each cell's entries hold its blocks and no others.
  Require(Counted == Layout.Blocks.size(), "as many entries in the cells as blocks");
  // Block by block rather than cell by cell: a grid of 256 x 256 mostly empty cells would cost more
  // than the rest of the input's checks together.
  std::vector<bool> Seen(List.Block_Count(), false);
  for (std::uint32_t Place = 0; Place < Layout.Blocks.size(); ++Place)
  {
    const TTMF_Map_Block& Block = Layout.Blocks[Place];
    Require(Block.Block < Seen.size() && !Seen[Block.Block], "no block twice");
    Seen[Block.Block] = true;
    const TTMF_Map_Cell& Cell = Layout.Cells[std::size_t{Block.Y} * Layout.Width + Block.X];
    Require(Cell.First <= Place && Place - Cell.First < Cell.Count, "a block in its own cell");
    if (Place == Cell.First)
    {
      const auto Stack = Layout.Stack(Block.X, Block.Y);
      Require(Stack.data() == &Layout.Blocks[Place] && Stack.size() == Cell.Count, "the stack is its cell");
      continue;
    }
    const TTMF_Map_Block& Above = Layout.Blocks[Place - 1];
    Require(Above.Z > Block.Z || (Above.Z == Block.Z && Above.Block > Block.Block),
            "highest first, the later one first at one height");
  }
  Require(Layout.Stack(Layout.Width, 0).empty() && Layout.Stack(0, Layout.Height).empty(), "nothing outside the grid");
  Require(Layout.Find(List.Block_Count()) == nullptr, "nothing past the list");
}

void Check_Offered(const TList& List, std::uint32_t Block)
{
  const std::vector<std::uint32_t> Offered = TMF_Offered_Name_Entries(List, Block);
  if (Block >= List.Block_Count())
  {
    Require(Offered.empty(), "nothing offered past the list");
    return;
  }
  std::size_t Expected = 0;
  for (std::uint32_t Entry = List.First_Block_Name_Index;
       Entry <= List.Block_Last_String_Index[Block] && Entry < List.String_Table.Count(); ++Entry)
    Expected += TMF_Passes_Author_Test(List.String_Table[Entry]) ? 0 : 1;
  Require(Offered.size() == Expected, "every entry of the range but the authors");
  for (std::size_t I = 0; I < Offered.size(); ++I)
  {
    Require(I == 0 || Offered[I - 1] < Offered[I], "offered in table order");
    Require(Offered[I] >= List.First_Block_Name_Index && Offered[I] <= List.Block_Last_String_Index[Block] &&
              Offered[I] < List.String_Table.Count(),
            "offered from the first block name up to the block's own");
    Require(!TMF_Passes_Author_Test(List.String_Table[Offered[I]]), "no author offered");
  }
}

// The layout is left to the image the edits leave: in a debug build its 256 x 256 grid costs more
// than all the other checks of an input together.
void Check_Readers(const TFlexible_Byte_Array& Image, const TList& List, bool Walked_From_Image,
                   std::int32_t Fuzzed_Delta, bool With_Layout)
{
  Check_Records(Image, List, Walked_From_Image);
  Check_Lines(Image, List, Gbx_Packed_Size_Delta(Image, Xor_Key), Fuzzed_Delta);
  if (With_Layout)
    Check_Layout(Image, List);
  for (std::uint32_t Block = 0; Block <= List.Block_Count() && Block < 64; ++Block)
    Check_Offered(List, Block);
}

std::uint32_t Pick_Block(const TList& List, std::uint16_t Selector)
{
  if (Selector == 0xFFFF)
    return 0xFFFFFFFF;
  return Selector % (List.Block_Count() + 1);
}

// The name an edit asks for, by its source: an entry of the table, the block's name with one byte
// changed (the same length), the free name, "Nadeo" in a mix of cases, the block's name as it is,
// the block's name and the free name after it, the block's name cut short, an entry offered for
// the block (the free name when none is).
std::string Pick_Name(const TFlexible_Byte_Array& Image, const TList& List, std::uint32_t Block,
                      const TEdit_Control& Edit, const std::string& Free_Name)
{
  const std::string Own(Gbx_Resolve_Indexed_String(List, TMF_Read_Block_Name(Image, List, Block, Xor_Key)));
  switch (Edit.Name_Source % Name_Source::Count)
  {
  case Name_Source::Entry:
    return std::string(List.String_Table[Edit.Selector % List.String_Table.Count()]);
  case Name_Source::Same_Length:
  {
    std::string Changed = Own;
    if (!Changed.empty())
      Changed[Edit.Selector % Changed.size()] ^= static_cast<char>(Edit.Selector | 1);
    return Changed;
  }
  case Name_Source::Free:
    return Free_Name;
  case Name_Source::Author:
  {
    std::string Author = "nadeo";
    for (std::size_t I = 0; I < Author.size(); ++I)
      if (Edit.Selector >> I & 1)
        Author[I] = static_cast<char>(Author[I] - 'a' + 'A');
    return Author;
  }
  case Name_Source::Own:
    return Own;
  case Name_Source::Longer:
    return Own + Free_Name;
  case Name_Source::Shorter:
    return Own.substr(0, Own.size() - std::min<std::size_t>(Own.size(), Edit.Selector % 8 + 1));
  default:
  {
    const std::vector<std::uint32_t> Offered = TMF_Offered_Name_Entries(List, Block);
    return Offered.empty() ? Free_Name : std::string(List.String_Table[Offered[Edit.Selector % Offered.size()]]);
  }
  }
}

bool Directions_Turn_Back(const TFlexible_Byte_Array& Image, const TList& List)
{
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    if (TMF_Block_Record_Fits(Image, List, Block, Xor_Key) &&
        TMF_Read_Block_Bytes(Image, List, Block, Xor_Key)[TMF_Block_Byte::Direction] > 3)
      return false;
  return true;
}

// One turn of every block as the edit's header says, checked on the walked list; only direction,
// X and Y of each record change, and the walk finds the same list.
void Check_One_Turn(const TFlexible_Byte_Array& Before, const TFlexible_Byte_Array& After, const TList& List,
                    bool By_Minus90, std::uint8_t Zone_Size)
{
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    const TTMF_Block_Bytes Old = TMF_Read_Block_Bytes(Before, List, Block, Xor_Key);
    TTMF_Block_Bytes Expected = Old;
    const std::uint8_t Direction = Old[TMF_Block_Byte::Direction];
    const std::uint8_t X = Old[TMF_Block_Byte::X];
    const std::uint8_t Y = Old[TMF_Block_Byte::Y];
    if (By_Minus90)
    {
      Expected[TMF_Block_Byte::Direction] = Direction == 0 ? 3 : static_cast<std::uint8_t>(Direction - 1);
      Expected[TMF_Block_Byte::X] = Y;
      Expected[TMF_Block_Byte::Y] = static_cast<std::uint8_t>(Zone_Size - X);
    }
    else
    {
      Expected[TMF_Block_Byte::Direction] = Direction == 3 ? 0 : static_cast<std::uint8_t>(Direction + 1);
      Expected[TMF_Block_Byte::X] = static_cast<std::uint8_t>(TMF_Plus90_Zone_Size - Y);
      Expected[TMF_Block_Byte::Y] = X;
    }
    Require(TMF_Read_Block_Bytes(After, List, Block, Xor_Key) == Expected, "a turn moves direction, X and Y only");
  }
  TFlexible_Byte_Array Only_Records = Before;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    (void)TMF_Write_Block_Bytes(Only_Records, List, Block, TMF_Read_Block_Bytes(After, List, Block, Xor_Key), Xor_Key);
  Require(Only_Records == After, "a turn writes nothing outside the blocks' bytes");
  Require(Same_List(Gbx_Read_Block_Address_List(After, Xor_Key), List), "a turn leaves the walk as it was");
}

// The walk after an edit of the name at Name_Offset finds the same blocks, those after the name
// moved by Length_Change.
void Require_Blocks_Moved(const TList& Before, const TList& After, std::uint32_t Name_Offset,
                          std::int64_t Length_Change, const char* Same_Blocks, const char* Moved)
{
  Require(After.Block_Count() == Before.Block_Count() && After.Walk_Cut_Short == Before.Walk_Cut_Short, Same_Blocks);
  for (std::uint32_t Each = 0; Each < Before.Block_Count(); ++Each)
  {
    const std::uint32_t Old_Offset = Before.Block_Offsets[Each];
    const std::uint32_t Expected =
      Old_Offset > Name_Offset ? Old_Offset + static_cast<std::uint32_t>(Length_Change) : Old_Offset;
    Require(After.Block_Offsets[Each] == Expected, Moved);
  }
}

void Check_Write_Bytes(TFlexible_Byte_Array& Image, const TList& List, bool Fresh, std::uint32_t Block,
                       const TTMF_Block_Bytes& Bytes)
{
  const TFlexible_Byte_Array Before = Image;
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Xor_Key);
  const bool Written = TMF_Write_Block_Bytes(Image, List, Block, Bytes, Xor_Key);
  Require(Written == Record.has_value(), "the bytes are written exactly when the record fits");
  if (!Written)
  {
    Require(Image == Before, "a refused write changes nothing");
    return;
  }
  Require(TMF_Read_Block_Bytes(Image, List, Block, Xor_Key) == Bytes, "the bytes read back");
  Require(Same_Outside(Image, Before, Record->Bytes_Offset, 8), "only the eight bytes change");
  if (Fresh)
    Require(Same_List(Gbx_Read_Block_Address_List(Image, Xor_Key), List), "writing bytes leaves the walk as it was");
}

void Check_Point(TFlexible_Byte_Array& Image, const TList& List, bool Fresh, std::uint32_t Block,
                 const std::string& Name)
{
  const TFlexible_Byte_Array Before = Image;
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Xor_Key);
  const TTMF_Point_Outcome Outcome = TMF_Point_Block_Name_At(Image, List, Block, Name, Xor_Key);
  const std::uint32_t Entry = TMF_Find_String_Entry(List, Name);
  TTMF_Edit_Refusal Expected = TTMF_Edit_Refusal::None;
  if (Block >= List.Block_Count())
    Expected = TTMF_Edit_Refusal::No_Such_Block;
  else if (!Record)
    Expected = TTMF_Edit_Refusal::Record_Outside_Image;
  else if (Record->Name.Index == 0)
    Expected = TTMF_Edit_Refusal::Not_A_Back_Reference;
  else if (Entry == 0)
    Expected = TTMF_Edit_Refusal::No_Such_Entry;
  else if (Entry > 0xFFFF)
    Expected = TTMF_Edit_Refusal::Entry_Past_Index_Word;
  Require(Outcome.Refusal == Expected, "a re-point refused exactly for its reason");
  Require(static_cast<bool>(Outcome) == (Expected == TTMF_Edit_Refusal::None), "done when not refused");
  if (!Outcome)
  {
    Require(Image == Before, "a refused re-point changes nothing");
    return;
  }
  Require(Outcome.Entry == Entry && Entry != 0, "the first entry holding the name");
  const TGbx_Indexed_String Now = TMF_Read_Block_Name(Image, List, Block, Xor_Key);
  Require(Now.Index == Entry && Now.Flags == Record->Name.Flags, "the index word names the entry, the flags stay");
  Require(Same_Outside(Image, Before, Record->Name.Offset, 2), "only the index word changes");
  // The walk takes a block whose name passes the author test for the author of the block before
  // it: only a re-point between two other names is sure to keep it. A back-reference adds no entry,
  // so the whole list, string table included, is compared.
  const std::string Old_Text(Gbx_Resolve_Indexed_String(List, TGbx_Indexed_String{Record->Name.Index, 0, {}}));
  if (Fresh && !TMF_Passes_Author_Test(Name) && !TMF_Passes_Author_Test(Old_Text))
    Require(Same_List(Gbx_Read_Block_Address_List(Image, Xor_Key), List), "a re-point leaves the walk as it was");
}

void Check_Rename(TFlexible_Byte_Array& Image, const TList& List, bool Fresh, std::uint32_t Block,
                  const std::string& New_Name)
{
  const TFlexible_Byte_Array Before = Image;
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block, Xor_Key);
  const TTMF_Rename_Outcome Outcome = TMF_Rename_Block_Name(Image, List, Block, New_Name, Xor_Key);
  if (!Outcome.Done())
  {
    Require(Image == Before, "a refused rename changes nothing");
    if (Block >= List.Block_Count())
      Require(Outcome.Refusal == TTMF_Edit_Refusal::No_Such_Block, "no such block");
    else if (!Record)
      Require(Outcome.Refusal == TTMF_Edit_Refusal::Record_Outside_Image, "a record outside");
    else if (Record->Name.Index != 0)
      Require(Outcome.Refusal == TTMF_Edit_Refusal::Not_Its_Own_Name, "a back-reference is not renamed");
    else
      // A walked list has its size fields in front of every block, and a fuzzed image is far
      // from 4 GiB: a rename of a name the record holds is refused only on a stale list.
      Require(!Fresh && (Outcome.Refusal == TTMF_Edit_Refusal::Sizes_Not_Before_Block ||
                         Outcome.Refusal == TTMF_Edit_Refusal::Image_Too_Large),
              "an own name of a walked list is renamed");
    return;
  }
  Require(Record && Record->Name.Index == 0, "only a name the record holds is renamed");
  const std::int64_t Delta = static_cast<std::int64_t>(New_Name.size()) - Record->Name.Text_Length;
  Require(Outcome.Length_Change == Delta, "the change is the names' difference in length");
  Require(std::int64_t{Image.Length()} == std::int64_t{Before.Length()} + Outcome.Length_Change,
          "the image's length changes by Length_Change");
  for (std::uint32_t Field = 0; Field < 8; Field += 4)
    Require(Cardinal_At(Image, List.Sizes_Offset + Field) ==
              Cardinal_At(Before, List.Sizes_Offset + Field) + static_cast<std::uint32_t>(Outcome.Length_Change),
            "both size fields change by Length_Change");
  for (std::uint32_t Offset = 0; Offset < Record->Name.Offset; ++Offset)
    if (Offset - List.Sizes_Offset >= 8)
      Require(Image[Offset] == Before[Offset], "nothing in front of the name changes but the size fields");
  std::uint32_t Cursor = Record->Name.Offset;
  const TGbx_Indexed_String Now = Gbx_Read_Indexed_String(Image, Cursor, true, Xor_Key);
  Require(Now.Index == 0 && Now.Flags == Record->Name.Flags && Now.Text == New_Name &&
            Cursor == Record->Name.Offset + 8 + New_Name.size(),
          "the new name in place, flags kept");
  Require(Image.Length() - Cursor == Before.Length() - Record->Bytes_Offset &&
            std::equal(Image.Data() + Cursor, Image.Data() + Image.Length(), Before.Data() + Record->Bytes_Offset),
          "the rest of the image moved whole");
  if (!Fresh)
    return;

  // Away from the author test, the walk finds the same blocks, those after the name moved by the
  // change, and a table that differs only in the renamed block's own entry.
  const std::string Old_Text = Gbx_String_At(TImage_Reader(Before, Xor_Key), Record->Name).Text;
  if (TMF_Passes_Author_Test(New_Name) || TMF_Passes_Author_Test(Old_Text))
    return;
  const TList After = Gbx_Read_Block_Address_List(Image, Xor_Key);
  Require_Blocks_Moved(List, After, Record->Name.Offset, Outcome.Length_Change, "a rename keeps the blocks",
                       "the blocks after the name move by the change");
  const std::uint32_t Own_Entry = List.Block_Last_String_Index[Block];
  Require(After.String_Table.Count() == List.String_Table.Count() && After.String_Table[Own_Entry] == New_Name,
          "the renamed block's entry holds the new name");
  for (std::uint32_t Entry = 0; Entry < List.String_Table.Count(); ++Entry)
    Require(Entry == Own_Entry || After.String_Table[Entry] == List.String_Table[Entry], "every other entry stays");
  Require(After.Sizes_Offset == List.Sizes_Offset && After.Environment == List.Environment &&
            After.First_Block_Name_Index == List.First_Block_Name_Index &&
            After.Block_Last_String_Index == List.Block_Last_String_Index,
          "the rest of the walk stays");
}

void Check_Save(TFlexible_Byte_Array& Image, const TList& List, bool Fresh, const TTMF_Block_Save_Request& Request,
                bool Name_Offered)
{
  const TFlexible_Byte_Array Before = Image;
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Request.Block, Xor_Key);
  const TTMF_Block_Save_Outcome Outcome = TMF_Save_Block(Image, List, Request, Xor_Key);
  if (Request.Block >= List.Block_Count())
    Require(Outcome.Refusal == TTMF_Edit_Refusal::No_Such_Block, "no such block");
  else if (!Record)
    Require(Outcome.Refusal == TTMF_Edit_Refusal::Record_Outside_Image, "a record outside");
  if (!Record)
  {
    Require(Image == Before, "a refused save changes nothing");
    return;
  }
  const TGbx_Indexed_String Old_Name = TMF_Read_Block_Name(Before, List, Request.Block, Xor_Key);
  Require(Outcome.Old_Name == Gbx_Resolve_Indexed_String(List, Old_Name), "the old name as the block showed it");
  if (!Outcome.Kept())
  {
    Require(Image == Before, "a refused save changes nothing");
    if (Outcome.Refusal == TTMF_Edit_Refusal::No_Such_Entry)
      Require(!Request.Write_Bytes_Without_Entry && Outcome.Name_Change == TTMF_Name_Change::No_Such_Entry,
              "only korvane-gbx's save is refused for a missing entry");
    // Pointing at or renaming to an offered name never moves a block, unless the block's old name
    // is one the walk takes for an author. Entry 0, "null", is offered when the first block refers to
    // its name, yet no entry from 1 up holds it: korvane-gbx's save refuses it as a missing entry.
    if (Fresh && Name_Offered)
      Require(Outcome.Refusal == TTMF_Edit_Refusal::Entry_Past_Index_Word ||
                (Outcome.Refusal == TTMF_Edit_Refusal::Blocks_Would_Move &&
                 TMF_Passes_Author_Test(Outcome.Old_Name)) ||
                (Outcome.Refusal == TTMF_Edit_Refusal::No_Such_Entry && *Request.Name == List.String_Table[0]),
              "an offered name is saved");
    return;
  }

  const TList After = Gbx_Read_Block_Address_List(Image, Xor_Key);
  // A checkpoint list resized to follow the save lies before every block: all of them move by its change.
  const std::int32_t List_Change = Outcome.Checkpoints.Length_Change;
  Require(List_Change == 0 || Outcome.Checkpoints.Rewrite == TTMF_Checkpoint_Rewrite::Resized,
          "only a resized checkpoint list changes its length");
  TList Moved = List;
  for (std::uint32_t& Offset : Moved.Block_Offsets)
    Offset += static_cast<std::uint32_t>(List_Change);
  Require_Blocks_Moved(Moved, After, Record->Name.Offset + static_cast<std::uint32_t>(List_Change),
                       Outcome.Length_Change, "a kept save keeps the blocks",
                       "a kept save finds every block where the save left it");
  Require(std::int64_t{Image.Length()} == std::int64_t{Before.Length()} + Outcome.Length_Change + List_Change,
          "the length changes by Length_Change and the checkpoint list's change");
  if (Fresh && TMF_Note_Checkpoint_List(Before, List, Xor_Key).Followed)
    Require(TMF_Note_Checkpoint_List(Image, After, Xor_Key).Followed, "a list that followed the blocks follows the save");
  Require(TMF_Read_Block_Bytes(Image, After, Request.Block, Xor_Key) == Request.Bytes, "the bytes are written");
  const TGbx_Indexed_String Now = TMF_Read_Block_Name(Image, After, Request.Block, Xor_Key);
  switch (Outcome.Name_Change)
  {
  case TTMF_Name_Change::None:
    Require(Outcome.Length_Change == 0 && (!Request.Name || *Request.Name == Outcome.Old_Name),
            "no change of name when none is asked for or it is the name already");
    Require(Now.Index == Old_Name.Index && Now.Text == Old_Name.Text, "the name stays");
    break;
  case TTMF_Name_Change::Pointed:
    Require(Request.Name && Old_Name.Index != 0 && Outcome.Length_Change == 0, "a back-reference re-pointed");
    Require(Now.Index == Outcome.Entry && Outcome.Entry == TMF_Find_String_Entry(List, *Request.Name),
            "the back-reference names the first entry holding the name");
    // A stale list's entry may hold a text that the image no longer holds there: only the walk the
    // save was given promises what the entry reads as after it.
    if (Fresh)
      Require(Gbx_Resolve_Indexed_String(After, Now) == *Request.Name, "the block shows the name asked for");
    break;
  case TTMF_Name_Change::Renamed:
    Require(Request.Name && Old_Name.Index == 0 && Now.Index == 0 && Now.Text == *Request.Name,
            "the record holds the new name");
    Require(Outcome.Length_Change == static_cast<std::int64_t>(Request.Name->size()) -
                                       static_cast<std::int64_t>(Old_Name.Text.size()),
            "the change is the names' difference in length");
    break;
  case TTMF_Name_Change::No_Such_Entry:
    Require(Request.Name && Request.Write_Bytes_Without_Entry && Old_Name.Index != 0 &&
              TMF_Find_String_Entry(List, *Request.Name) == 0,
            "the window's save writes the bytes when no entry holds the name");
    Require(Now.Index == Old_Name.Index, "the back-reference keeps its entry");
    break;
  }
}

void Check_Turns(TFlexible_Byte_Array& Image, const TList& List, bool Fresh, std::uint8_t Kind, std::uint8_t Zone)
{
  const TFlexible_Byte_Array Before = Image;
  const bool Turn_Back = Fresh && Directions_Turn_Back(Image, List);
  switch (Kind)
  {
  case Four_Turns:
    TMF_Rotate_Minus90(Image, List, Zone, Xor_Key);
    if (Fresh)
      Check_One_Turn(Before, Image, List, true, Zone);
    for (int Turn = 0; Turn < 3; ++Turn)
      TMF_Rotate_Minus90(Image, List, Zone, Xor_Key);
    if (Turn_Back)
      Require(Image == Before, "four -90 turns give the image back");
    break;
  case Turn_And_Back:
    TMF_Rotate_Minus90(Image, List, TMF_Plus90_Zone_Size, Xor_Key);
    TMF_Rotate_Plus90(Image, List, Xor_Key);
    if (Turn_Back)
      Require(Image == Before, "a +90 turn undoes a -90 turn with zone 31");
    break;
  case Minus90:
    TMF_Rotate_Minus90(Image, List, Zone, Xor_Key);
    if (Fresh)
      Check_One_Turn(Before, Image, List, true, Zone);
    break;
  default:
    TMF_Rotate_Plus90(Image, List, Xor_Key);
    if (Fresh)
      Check_One_Turn(Before, Image, List, false, TMF_Plus90_Zone_Size);
    break;
  }
  Require(Image.Length() == Before.Length(), "a turn keeps the length");
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size < 2 || Size > (1u << 20))
    return 0;
  const std::size_t Edit_Count = Data[0] % Most_Edits + 1;
  const std::size_t Free_Name_Length = Data[1] % Free_Name_Lengths;
  const std::size_t Controls_Size = 2 + Free_Name_Length + Edit_Count * Control_Size;
  if (Size < Controls_Size)
    return 0;
  const std::string Free_Name(reinterpret_cast<const char*>(Data) + 2, Free_Name_Length);
  std::vector<TEdit_Control> Edits(Edit_Count);
  const std::uint8_t* Control = Data + 2 + Free_Name_Length;
  for (TEdit_Control& Edit : Edits)
  {
    Edit.Kind = Control[0];
    Edit.Block = static_cast<std::uint16_t>(Control[1] | Control[2] << 8);
    Edit.Name_Source = Control[3];
    Edit.Selector = Control[4];
    std::copy(Control + 5, Control + Control_Size, Edit.Bytes.begin());
    Control += Control_Size;
  }

  TFlexible_Byte_Array Image = Scrambled_Image(Data + Controls_Size, Size - Controls_Size, Xor_Key);

  TList List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  TList Previous = List;
  const auto Fuzzed_Delta = static_cast<std::int32_t>(Edits[0].Bytes[0] | Edits[0].Bytes[1] << 8 |
                                                      Edits[0].Bytes[2] << 16 | std::uint32_t{Edits[0].Bytes[3]} << 24);
  Check_Readers(Image, List, true, Fuzzed_Delta, false);

  for (const TEdit_Control& Edit : Edits)
  {
    const bool Fresh = (Edit.Kind & Stale_List) == 0;
    const TList& Given = Fresh ? List : Previous;
    const std::uint32_t Block = Pick_Block(Given, Edit.Block);
    const std::uint8_t Kind = (Edit.Kind & Kind_Bits) % Kinds;
    switch (Kind)
    {
    case Write_Bytes:
      Check_Write_Bytes(Image, Given, Fresh, Block, Edit.Bytes);
      break;
    case Point:
      Check_Point(Image, Given, Fresh, Block, Pick_Name(Image, Given, Block, Edit, Free_Name));
      break;
    case Rename:
      Check_Rename(Image, Given, Fresh, Block, Pick_Name(Image, Given, Block, Edit, Free_Name));
      break;
    case Window_Save:
    case Tool_Save:
    {
      TTMF_Block_Save_Request Request;
      Request.Block = Block;
      if ((Edit.Kind & No_Name) == 0)
        Request.Name = Pick_Name(Image, Given, Block, Edit, Free_Name);
      Request.Bytes = Edit.Bytes;
      Request.Write_Bytes_Without_Entry = Kind == Window_Save;
      const bool Asked_Offered = Request.Name && Edit.Name_Source % Name_Source::Count == Name_Source::Offered &&
                                 !TMF_Offered_Name_Entries(Given, Block).empty();
      Check_Save(Image, Given, Fresh, Request, Asked_Offered);
      break;
    }
    default:
      Check_Turns(Image, Given, Fresh, Kind, Edit.Bytes[0]);
      break;
    }

    Previous = Given;
    List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  }
  // The readers are checked on the image as the edits left it, with its own list and with the list
  // the last edit was given, whose records may lie anywhere now.
  Check_Readers(Image, List, true, Fuzzed_Delta, true);
  if (!Same_List(Previous, List))
    Check_Readers(Image, Previous, false, Fuzzed_Delta, true);
  return 0;
}

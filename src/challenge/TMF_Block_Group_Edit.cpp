#include "challenge/TMF_Block_Group_Edit.h"

#include "challenge/Gbx_String_Places.h"
#include "challenge/TMF_Block_Edit.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "challenge/TMF_Block_Lines.h"
#include "image/Image_Reader.h"
#include "image/Memory_Tools.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

namespace
{
constexpr std::size_t Coordinate_Bytes[3] = {TMF_Block_Byte::X, TMF_Block_Byte::Z, TMF_Block_Byte::Y};

// One block's record as the walk stepped over it: the name and eight bytes, then, for a block
// with an author, the author, the 4-byte node index and, when the record introduces that node,
// the node's own bytes up to the record's end.
class TRecord_Parts
{
public:
  std::uint32_t Start = 0;
  std::uint32_t End = 0;
  TGbx_String_Place Name;
  std::uint32_t Bytes_Offset = 0;
  bool Has_Author = false;
  TGbx_String_Place Author;
  std::uint32_t Node = 0;
  std::uint32_t Node_Bytes_Offset = 0;

  [[nodiscard]] bool Introduces_Node() const { return Has_Author && Node_Bytes_Offset < End; }
};

std::uint32_t Record_End(const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block)
{
  return Block + 1 < List.Block_Count() ? List.Block_Offsets[Block + 1] : List.Block_List_End;
}

// The parts of the record from Start up to End, the extent the walk gave it; false when they do
// not read as a name, eight bytes and, if anything follows, an author and a node index. Always
// inline: a delete reads every later record through it, twice.
[[nodiscard, gnu::always_inline]] inline bool Read_Parts(const TImage_Reader& Image_Reader, std::uint32_t Start,
                                                         std::uint32_t End, TRecord_Parts& Parts)
{
  TImage_Reader Reader = Image_Reader;
  Parts.Start = Start;
  Parts.End = End;
  TTMF_Block_Record Record;
  if (!Reader.Jump_To(Parts.Start) || !Reader.Limit_To(Parts.End) || !TMF_Read_Block_Record(Reader, Record))
    return false;
  Parts.Name = Record.Name;
  Parts.Bytes_Offset = Record.Bytes_Offset;
  Parts.Has_Author = Reader.Position() < Parts.End;
  if (!Parts.Has_Author)
    return true;
  if (!Gbx_Read_String_Place(Reader, Parts.Author) || !Reader.Read_Cardinal(Parts.Node))
    return false;
  Parts.Node_Bytes_Offset = Reader.Position();
  return true;
}

// The same for the listed block Block.
[[nodiscard, gnu::always_inline]] inline bool Read_Parts(const TImage_Reader& Reader,
                                                         const TTMF_Challenge_Block_Address_List& List,
                                                         std::uint32_t Block, TRecord_Parts& Parts)
{
  return Read_Parts(Reader, List.Block_Offsets[Block], Record_End(List, Block), Parts);
}

// The entry a record's name or author stands for: its own new entry, or the one it refers to.
// The walk appends a new name as the record's last entry, and a new author right after it.
std::uint32_t Name_Entry(const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block,
                         const TRecord_Parts& Parts)
{
  return Parts.Name.Index == 0 ? List.Block_Last_String_Index[Block] : Parts.Name.Index;
}
std::uint32_t Author_Entry(const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block,
                           const TRecord_Parts& Parts)
{
  return Parts.Author.Index == 0 ? List.Block_Last_String_Index[Block] + 1 : Parts.Author.Index;
}

TTMF_Group_Outcome Refused(TTMF_Group_Refusal Refusal, std::uint32_t Block = 0)
{
  TTMF_Group_Outcome Outcome;
  Outcome.Refusal = Refusal;
  Outcome.Block = Block;
  return Outcome;
}

// The checks every edit makes first: a selection of listed blocks in a list walked to its end.
[[nodiscard]] TTMF_Group_Refusal Check_Selection(const TTMF_Challenge_Block_Address_List& List,
                                                 const std::vector<std::uint32_t>& Blocks, std::uint32_t& Block)
{
  if (List.Walk_Cut_Short || List.Block_List_End == 0)
    return TTMF_Group_Refusal::List_Incomplete;
  if (Blocks.empty())
    return TTMF_Group_Refusal::No_Blocks;
  for (const std::uint32_t Each : Blocks)
    if (Each >= List.Block_Count())
    {
      Block = Each;
      return TTMF_Group_Refusal::No_Such_Block;
    }
  return TTMF_Group_Refusal::None;
}

// The parts of every selected block, or the refusal for the first that does not read.
[[nodiscard]] TTMF_Group_Outcome Read_Selected(const TFlexible_Byte_Array& Image,
                                               const TTMF_Challenge_Block_Address_List& List,
                                               const std::vector<std::uint32_t>& Blocks, std::uint8_t Xor_Key,
                                               std::vector<TRecord_Parts>& Parts)
{
  std::uint32_t Named = 0;
  if (const TTMF_Group_Refusal Refusal = Check_Selection(List, Blocks, Named); Refusal != TTMF_Group_Refusal::None)
    return Refused(Refusal, Named);
  const TImage_Reader Reader(Image, Xor_Key);
  Parts.resize(Blocks.size());
  for (std::size_t I = 0; I < Blocks.size(); ++I)
    if (!Read_Parts(Reader, List, Blocks[I], Parts[I]))
      return Refused(TTMF_Group_Refusal::Record_Not_Readable, Blocks[I]);
  return {};
}

// The highest coordinate plus one on each axis: the map's size, never past what a byte holds.
std::int64_t Axis_Limit(const TTMF_Group_Map& Map, std::size_t Axis)
{
  constexpr std::int64_t Byte_Limit = 256;
  return Map.Size ? std::min<std::int64_t>((*Map.Size)[Axis], Byte_Limit) : Byte_Limit;
}

// The coordinates of a block after an edit, in the record's order; the refusal when one leaves the map.
using TCoordinates = std::array<std::int64_t, 3>;

[[nodiscard]] bool Check_Inside(const TTMF_Group_Map& Map, std::uint32_t Block, const TCoordinates& Coordinates,
                                TTMF_Group_Outcome& Outcome)
{
  for (std::size_t Axis = 0; Axis < 3; ++Axis)
    if (Coordinates[Axis] < 0 || Coordinates[Axis] >= Axis_Limit(Map, Axis))
    {
      Outcome = Refused(TTMF_Group_Refusal::Outside_Map, Block);
      Outcome.Axis = static_cast<std::uint32_t>(Axis);
      Outcome.Coordinate = Coordinates[Axis];
      return false;
    }
  return true;
}

TCoordinates Coordinates_Of(const TTMF_Block_Bytes& Bytes)
{
  return {Bytes[TMF_Block_Byte::X], Bytes[TMF_Block_Byte::Z], Bytes[TMF_Block_Byte::Y]};
}

TCoordinates Stepped(const TTMF_Block_Bytes& Bytes, TTMF_Block_Step Step)
{
  const TCoordinates Old = Coordinates_Of(Bytes);
  return {Old[0] + Step.X, Old[1] + Step.Z, Old[2] + Step.Y};
}

void Set_Coordinates(TTMF_Block_Bytes& Bytes, const TCoordinates& Coordinates)
{
  for (std::size_t Axis = 0; Axis < 3; ++Axis)
    Bytes[Coordinate_Bytes[Axis]] = static_cast<std::uint8_t>(Coordinates[Axis]);
}

void Write_Bytes_At(TFlexible_Byte_Array& Image, std::uint32_t Offset, const TTMF_Block_Bytes& Bytes,
                    std::uint8_t Xor_Key)
{
  Xor_Copy_Bytes(Bytes.data(), Image.Data() + Offset, Bytes.size(), Xor_Key);
}

// Plain bytes of records as they are written anew, to replace a span of the body.
class TRecord_Writer
{
public:
  explicit TRecord_Writer(std::uint8_t Xor_Key) : Xor_Key(Xor_Key) {}

  void Cardinal(std::uint32_t Value)
  {
    for (int Shift = 0; Shift < 32; Shift += 8)
      Plain.push_back(static_cast<std::uint8_t>(Value >> Shift));
  }
  void Reference(std::uint32_t Flags, std::uint32_t Entry) { Cardinal(Flags << 16 | Entry); }
  void New_String(std::uint32_t Flags, std::string_view Text)
  {
    Cardinal(Flags << 16);
    Cardinal(static_cast<std::uint32_t>(Text.size()));
    Plain.insert(Plain.end(), Text.begin(), Text.end());
  }
  void Bytes(const TTMF_Block_Bytes& Block_Bytes) { Plain.insert(Plain.end(), Block_Bytes.begin(), Block_Bytes.end()); }
  // Bytes of the image, unscrambled.
  void Copy(const TFlexible_Byte_Array& Image, std::uint32_t Offset, std::uint32_t Count)
  {
    // Inserted as they are, then unscrambled in place: growth by resize would clear them first.
    const std::size_t At = Plain.size();
    Plain.insert(Plain.end(), Image.Data() + Offset, Image.Data() + Offset + Count);
    Xor_Copy_Bytes(Plain.data() + At, Plain.data() + At, Count, Xor_Key);
  }

  std::vector<std::uint8_t> Plain;

private:
  std::uint8_t Xor_Key;
};

// Writes nothing: a delete's first run over its records, which only decides.
class TCounting_Writer
{
public:
  void New_String(std::uint32_t, std::string_view) {}
  void Copy(const TFlexible_Byte_Array&, std::uint32_t, std::uint32_t) {}
  void Copy_As(const TFlexible_Byte_Array&, std::uint32_t, std::uint32_t) {}
  void Patch(std::uint32_t, std::uint32_t) {}
  void Stored(const std::vector<std::uint8_t>&) {}
};

// Writes records anew in the image itself, from Cursor on, over records already read: a delete
// writes no record longer than what it read up to there (a string or node passed on to a later
// record was paid for by the deleted record that held it), so the writing never overtakes the
// reading. Bytes copied as they are gather into runs moved at once.
class TIn_Place_Writer
{
public:
  // The image's length stays as it is while the writer writes.
  TIn_Place_Writer(TFlexible_Byte_Array& Image, std::uint32_t Cursor, std::uint8_t Xor_Key)
      : Image(Image.Data()), Cursor(Cursor), Xor_Key(Xor_Key)
  {
  }

  void Cardinal(std::uint32_t Value)
  {
    Flush();
    for (int Shift = 0; Shift < 32; Shift += 8)
      Image[Cursor++] = static_cast<std::uint8_t>(Value >> Shift) ^ Xor_Key;
  }
  void New_String(std::uint32_t Flags, std::string_view Text)
  {
    Cardinal(Flags << 16);
    Cardinal(static_cast<std::uint32_t>(Text.size()));
    Xor_Copy_Bytes(Text.data(), Image + Cursor, Text.size(), Xor_Key);
    Cursor += static_cast<std::uint32_t>(Text.size());
  }
  void Copy(const TFlexible_Byte_Array&, std::uint32_t Offset, std::uint32_t Count)
  {
    if (Run_Count > 0 && Offset == Run_Offset + Run_Count)
    {
      Run_Count += Count;
      return;
    }
    Flush();
    Run_Offset = Offset;
    Run_Count = Count;
  }
  // The 4-byte word at Offset, written as Value where it lies, then moved with its run: a record
  // whose numbers change still moves in one piece with its neighbours. Its run has not moved yet,
  // and the word was read already, so only the move reads it from now on.
  void Copy_As(const TFlexible_Byte_Array& From, std::uint32_t Offset, std::uint32_t Value)
  {
    Copy(From, Offset, 4);
    Patch(Offset, Value);
  }
  // Writes Value over the 4-byte word at Offset, where it lies: a word of a run that has not
  // moved yet, read already.
  void Patch(std::uint32_t Offset, std::uint32_t Value)
  {
    // Little-endian, each byte XOR the scramble byte: the same in every byte, so one XOR.
    std::uint32_t Stored = Value;
    if constexpr (std::endian::native == std::endian::big)
      Stored = __builtin_bswap32(Stored);
    Stored ^= 0x01010101u * Xor_Key;
    std::memcpy(Image + Offset, &Stored, sizeof Stored);
  }
  void Stored(const std::vector<std::uint8_t>& Bytes)
  {
    Flush();
    std::memcpy(Image + Cursor, Bytes.data(), Bytes.size());
    Cursor += static_cast<std::uint32_t>(Bytes.size());
  }
  // Moves the run gathered; returns where the writing ends.
  std::uint32_t Flush()
  {
    if (Run_Count > 0 && Run_Offset != Cursor)
      std::memmove(Image + Cursor, Image + Run_Offset, Run_Count);
    Cursor += Run_Count;
    Run_Count = 0;
    return Cursor;
  }

private:
  std::uint8_t* Image;
  std::uint32_t Cursor;
  std::uint8_t Xor_Key;
  std::uint32_t Run_Offset = 0;
  std::uint32_t Run_Count = 0;
};

// Puts the writer's bytes in place of the body's span from Start up to End, with both body sizes,
// and adds Count_Change to the block count at Count_Offset, which lies in front of the span.
[[nodiscard]] TTMF_Group_Refusal Replace_Records(TFlexible_Byte_Array& Image,
                                                 const TTMF_Challenge_Block_Address_List& List, std::uint32_t Start,
                                                 std::uint32_t End, const TRecord_Writer& Writer,
                                                 std::uint32_t Count_Offset, std::int64_t Count_Change,
                                                 std::uint8_t Xor_Key)
{
  const TTMF_Edit_Refusal Refusal =
      TMF_Replace_Body_Span(Image, List.Sizes_Offset, Start, End - Start, Writer.Plain, Xor_Key);
  if (Refusal == TTMF_Edit_Refusal::Image_Too_Large)
    return TTMF_Group_Refusal::Image_Too_Large;
  if (Refusal != TTMF_Edit_Refusal::None)
    return TTMF_Group_Refusal::List_Incomplete;
  std::uint32_t Cursor = Count_Offset;
  const std::uint32_t Count = Read_Cardinal(Image, Cursor, false, Xor_Key);
  Write_Cardinal(Image, Cursor, Count + static_cast<std::uint32_t>(Count_Change), false, Xor_Key);
  return TTMF_Group_Refusal::None;
}

}

TTMF_Group_Map TMF_Group_Map_Of(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                std::uint8_t Xor_Key)
{
  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  TTMF_Group_Map Map;
  if (Chunks.Map.Found)
    Map.Size = Chunks.Map.Size;
  // Stepping from the block list's end to the password chunk meets every chunk there, and stops at
  // the first that refers to a clip.
  Map.Nothing_Refers_Past_List = Chunks.Password.Stepped_To;
  return Map;
}

std::vector<std::uint32_t> TMF_Sorted_Selection(std::vector<std::uint32_t> Blocks)
{
  std::sort(Blocks.begin(), Blocks.end());
  Blocks.erase(std::unique(Blocks.begin(), Blocks.end()), Blocks.end());
  return Blocks;
}

std::vector<std::uint32_t> TMF_Blocks_Named(const TFlexible_Byte_Array& Image,
                                            const TTMF_Challenge_Block_Address_List& List, const std::string& Name,
                                            std::uint8_t Xor_Key)
{
  // Which entries read Name, found once, so that a back-reference is one look-up.
  std::vector<bool> Entry_Matches(List.String_Table.Count());
  for (std::uint32_t Entry = 0; Entry < List.String_Table.Count(); ++Entry)
    Entry_Matches[Entry] = List.String_Table[Entry] == Name;
  const TImage_Reader Reader(Image, Xor_Key);
  std::vector<std::uint32_t> Blocks;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Block);
    if (!Record)
      continue;
    const TGbx_String_Place& Place = Record->Name;
    const bool Matches = Place.Index == 0 ? Place.Text_Length == Name.size() &&
                                                Reader.Text_At(Place.Text_Offset, Place.Text_Length) == Name
                                          : Place.Index < Entry_Matches.size() && Entry_Matches[Place.Index];
    if (Matches)
      Blocks.push_back(Block);
  }
  return Blocks;
}

namespace
{
// Reads the eight bytes of every selected block, lets Place make each block's new bytes from all of
// them (returning its new coordinates, which may lie anywhere), and writes them only when every
// block stays inside the map.
template <typename TPlace>
TTMF_Group_Outcome Place_Blocks(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                const std::vector<std::uint32_t>& Blocks, const TTMF_Group_Map& Map,
                                std::uint8_t Xor_Key, TPlace&& Place)
{
  const std::vector<std::uint32_t> Selected = TMF_Sorted_Selection(Blocks);
  std::vector<TRecord_Parts> Parts;
  if (TTMF_Group_Outcome Outcome = Read_Selected(Image, List, Selected, Xor_Key, Parts); !Outcome.Done())
    return Outcome;
  std::vector<TTMF_Block_Bytes> Old(Selected.size());
  for (std::size_t I = 0; I < Selected.size(); ++I)
    Old[I] = TMF_Block_Bytes_At(Image, TTMF_Block_Record{Parts[I].Name, Parts[I].Bytes_Offset}, Xor_Key);
  std::vector<TTMF_Block_Bytes> New = Old;
  for (std::size_t I = 0; I < Selected.size(); ++I)
  {
    const TCoordinates Coordinates = Place(Old, I, New[I]);
    TTMF_Group_Outcome Outcome;
    if (!Check_Inside(Map, Selected[I], Coordinates, Outcome))
      return Outcome;
    Set_Coordinates(New[I], Coordinates);
  }
  for (std::size_t I = 0; I < Selected.size(); ++I)
    Write_Bytes_At(Image, Parts[I].Bytes_Offset, New[I], Xor_Key);
  TTMF_Group_Outcome Outcome;
  Outcome.Block_Count = static_cast<std::uint32_t>(Selected.size());
  Outcome.Selection = Selected;
  return Outcome;
}
}

TTMF_Group_Outcome TMF_Move_Blocks(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                   const std::vector<std::uint32_t>& Blocks, TTMF_Block_Step Step,
                                   const TTMF_Group_Map& Map, std::uint8_t Xor_Key)
{
  return Place_Blocks(Image, List, Blocks, Map, Xor_Key,
                      [Step](const std::vector<TTMF_Block_Bytes>& Old, std::size_t I, TTMF_Block_Bytes&) {
                        return Stepped(Old[I], Step);
                      });
}

TTMF_Group_Outcome TMF_Turn_Blocks(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                   const std::vector<std::uint32_t>& Blocks, TTMF_Group_Turn Turn,
                                   const TTMF_Group_Map& Map, std::uint8_t Xor_Key)
{
  std::int64_t X0 = 255, X1 = 0, Y0 = 255, Y1 = 0;
  bool Box_Known = false;
  return Place_Blocks(
      Image, List, Blocks, Map, Xor_Key,
      [&](const std::vector<TTMF_Block_Bytes>& Old, std::size_t I, TTMF_Block_Bytes& New) {
        if (!Box_Known)
        {
          for (const TTMF_Block_Bytes& Each : Old)
          {
            X0 = std::min<std::int64_t>(X0, Each[TMF_Block_Byte::X]);
            X1 = std::max<std::int64_t>(X1, Each[TMF_Block_Byte::X]);
            Y0 = std::min<std::int64_t>(Y0, Each[TMF_Block_Byte::Y]);
            Y1 = std::max<std::int64_t>(Y1, Each[TMF_Block_Byte::Y]);
          }
          Box_Known = true;
        }
        const std::int64_t X = Old[I][TMF_Block_Byte::X];
        const std::int64_t Y = Old[I][TMF_Block_Byte::Y];
        const std::uint8_t Direction = Old[I][TMF_Block_Byte::Direction];
        const bool Minus = Turn == TTMF_Group_Turn::Minus_90;
        New[TMF_Block_Byte::Direction] =
            Minus ? TMF_Direction_After_Minus90(Direction) : TMF_Direction_After_Plus90(Direction);
        return Minus ? TCoordinates{X0 + (Y - Y0), Old[I][TMF_Block_Byte::Z], Y0 + (X1 - X)}
                     : TCoordinates{X0 + (Y1 - Y), Old[I][TMF_Block_Byte::Z], Y0 + (X - X0)};
      });
}

TTMF_Group_Outcome TMF_Duplicate_Blocks(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                        const std::vector<std::uint32_t>& Blocks, TTMF_Block_Step Step,
                                        const TTMF_Group_Map& Map, std::uint8_t Xor_Key)
{
  const std::vector<std::uint32_t> Selected = TMF_Sorted_Selection(Blocks);
  std::vector<TRecord_Parts> Parts;
  if (TTMF_Group_Outcome Outcome = Read_Selected(Image, List, Selected, Xor_Key, Parts); !Outcome.Done())
    return Outcome;
  TRecord_Writer Copies(Xor_Key);
  Copies.Plain.reserve(Selected.size() * 20);
  for (std::size_t I = 0; I < Selected.size(); ++I)
  {
    const TRecord_Parts& Part = Parts[I];
    const std::uint32_t Block = Selected[I];
    TTMF_Block_Bytes Bytes = TMF_Block_Bytes_At(Image, TTMF_Block_Record{Part.Name, Part.Bytes_Offset}, Xor_Key);
    const TCoordinates Coordinates = Stepped(Bytes, Step);
    TTMF_Group_Outcome Outcome;
    if (!Check_Inside(Map, Block, Coordinates, Outcome))
      return Outcome;
    Set_Coordinates(Bytes, Coordinates);
    const std::uint32_t Name = Name_Entry(List, Block, Part);
    const std::uint32_t Author = Part.Has_Author ? Author_Entry(List, Block, Part) : 0;
    if (Name > Gbx_Largest_String_Index || Author > Gbx_Largest_String_Index)
    {
      Outcome = Refused(TTMF_Group_Refusal::Entry_Past_Index_Word, Block);
      Outcome.Entry = std::max(Name, Author);
      return Outcome;
    }
    Copies.Reference(Part.Name.Flags, Name);
    Copies.Bytes(Bytes);
    if (Part.Has_Author)
    {
      Copies.Reference(Part.Author.Flags, Author);
      Copies.Cardinal(Part.Node);
    }
  }
  const auto Growth = static_cast<std::int64_t>(Copies.Plain.size());
  const std::uint32_t End = List.Block_List_End;
  if (const TTMF_Group_Refusal Refusal =
          Replace_Records(Image, List, End, End, Copies, List.Block_Count_Offset,
                          static_cast<std::int64_t>(Selected.size()), Xor_Key);
      Refusal != TTMF_Group_Refusal::None)
    return Refused(Refusal);
  TTMF_Group_Outcome Outcome;
  Outcome.Block_Count = static_cast<std::uint32_t>(Selected.size());
  Outcome.Length_Change = Growth;
  for (std::uint32_t Copy = 0; Copy < Selected.size(); ++Copy)
    Outcome.Selection.push_back(List.Block_Count() + Copy);
  return Outcome;
}

namespace
{
// How the strings and nodes of the records after the first deleted one are written anew: each
// entry and node number, in the order it is introduced, gets the next number free, and a string
// or node a deleted record introduced passes to the first later record that refers to it.
class TRenumbering
{
public:
  TRenumbering(const TTMF_Challenge_Block_Address_List& List, std::uint32_t First_Entry,
               std::vector<std::uint32_t> Region_Nodes)
      : List(List), First_Entry(First_Entry), Next_Entry(First_Entry), Entry_Map(List.String_Table.Count()),
        Entry_Introducer(List.String_Table.Count()), Region_Nodes(std::move(Region_Nodes))
  {
    // Entries in front of the edited stretch keep their numbers: a reference to one is the same
    // look-up as any other.
    for (std::uint32_t Entry = 0; Entry < std::min<std::size_t>(First_Entry, Entry_Map.size()); ++Entry)
      Entry_Map[Entry] = Entry;
    Node_Numbers = this->Region_Nodes;
    std::sort(Node_Numbers.begin(), Node_Numbers.end());
    for (const std::uint32_t Node : this->Region_Nodes)
      Node_State.emplace(Node, TNode_State{});
  }

  // A deleted record's string: its entry, if new, is lost until a later record refers to it.
  void Lose_String(const TGbx_String_Place& Place, std::uint32_t Entry, std::uint32_t Block)
  {
    if (Place.Index == 0 && Entry < Entry_Introducer.size())
      Entry_Introducer[Entry] = Block + 1;
  }

  // Always inline, as Read_Parts: a delete writes every later record's strings through it.
  template <typename TWriter>
  [[gnu::always_inline]] inline void Write_String(TWriter& Writer, const TFlexible_Byte_Array& Image, const TGbx_String_Place& Place,
                    std::uint32_t Entry)
  {
    if (Place.Index == 0)
    {
      if (Entry < Entry_Map.size())
        Entry_Map[Entry] = Next_Entry++;
      Writer.Copy(Image, Place.Offset, Place.Size);
      return;
    }
    // A reference past the table stays as it is.
    if (Entry >= Entry_Map.size())
    {
      Writer.Copy(Image, Place.Offset, Place.Size);
      return;
    }
    const std::uint32_t Number = Entry_Map[Entry];
    if (Number == 0)
    {
      Entry_Map[Entry] = Next_Entry++;
      Writer.New_String(Place.Flags, List.String_Table[Entry]);
      return;
    }
    // Written where it lies and moved with its run, whether its number changed or not: the same
    // bytes when it did not, and no branch that a map's mix of both would keep mispredicting.
    Writer.Copy_As(Image, Place.Offset, Place.Flags << 16 | Number);
  }

  // A kept record that refers to its name and author by entries numbered already and keeps its
  // node's number, as most records do: its references are written where they lie with their
  // numbers now, and the whole record moves with its run. False, nothing written, for any other
  // record, which the steps above write part by part. Always inline: most records go through it.
  template <typename TWriter>
  [[nodiscard, gnu::always_inline]] inline bool Move_Numbered_Record(TWriter& Writer, const TFlexible_Byte_Array& Image,
                                                                     const TImage_Reader& Reader, std::uint32_t Start,
                                                                     std::uint32_t End)
  {
    // A back-reference and the eight bytes; then a back-reference to the author and the node index.
    constexpr std::uint32_t Name_And_Bytes = 4 + std::tuple_size_v<TTMF_Block_Bytes>;
    constexpr std::uint32_t With_Author = Name_And_Bytes + 8;
    if (End < Start || End > Reader.Image_Length() || End - Start < Name_And_Bytes)
      return false;
    const std::uint32_t Name = Reader.Cardinal_At(Start);
    const std::uint32_t Name_Number = Number_Of(Name);
    if (Name_Number == 0)
      return false;
    if (End - Start > Name_And_Bytes)
    {
      if (End - Start < With_Author)
        return false;
      const std::uint32_t Author = Reader.Cardinal_At(Start + Name_And_Bytes);
      const std::uint32_t Author_Number = Number_Of(Author);
      const std::uint32_t Node = Reader.Cardinal_At(Start + Name_And_Bytes + 4);
      if (Author_Number == 0 || (!Node_State.empty() && Node_State.contains(Node)))
        return false;
      Writer.Patch(Start + Name_And_Bytes, (Author & ~Gbx_Largest_String_Index) | Author_Number);
    }
    Writer.Patch(Start, (Name & ~Gbx_Largest_String_Index) | Name_Number);
    Writer.Copy(Image, Start, End - Start);
    return true;
  }

  void Lose_Node(const TFlexible_Byte_Array& Image, const TRecord_Parts& Parts, std::uint32_t Block)
  {
    if (!Parts.Introduces_Node())
      return;
    TNode_State& State = Node_State[Parts.Node];
    State.Introducer = Block + 1;
    // Kept aside: the records written in place may reach these bytes before the record that
    // takes the node over is met.
    State.Stored_Bytes.assign(Image.Data() + Parts.Node_Bytes_Offset, Image.Data() + Parts.End);
  }

  template <typename TWriter>
  void Write_Node(TWriter& Writer, const TFlexible_Byte_Array& Image, const TRecord_Parts& Parts)
  {
    // No node introduced from the first deleted record on (as in most maps): no look-up.
    const auto Found = Node_State.empty() ? Node_State.end() : Node_State.find(Parts.Node);
    if (Found == Node_State.end())
    {
      // A node from in front of the edited stretch (or no node at all) keeps its number.
      Writer.Copy(Image, Parts.Node_Bytes_Offset - 4, Parts.End - Parts.Node_Bytes_Offset + 4);
      return;
    }
    TNode_State& State = Found->second;
    const bool Takes_Over = !Parts.Introduces_Node() && State.New_Number == 0 && State.Introducer != 0;
    if (State.New_Number == 0 && (Parts.Introduces_Node() || Takes_Over))
      State.New_Number = Node_Numbers[Nodes_Introduced++];
    // A reference met before its node (which the game never writes) keeps its number.
    Writer.Copy_As(Image, Parts.Node_Bytes_Offset - 4, State.New_Number != 0 ? State.New_Number : Parts.Node);
    if (Parts.Introduces_Node())
      Writer.Copy(Image, Parts.Node_Bytes_Offset, Parts.End - Parts.Node_Bytes_Offset);
    else if (Takes_Over)
      Writer.Stored(State.Stored_Bytes);
  }

  // Whether every entry and node kept its number; else the refusal naming the deleted block
  // whose string or node moved the numbering.
  [[nodiscard]] TTMF_Group_Outcome Numbers_Kept() const
  {
    for (std::uint32_t Entry = First_Entry; Entry < Entry_Map.size(); ++Entry)
      if (Entry_Map[Entry] != Entry)
      {
        TTMF_Group_Outcome Outcome = Refused(TTMF_Group_Refusal::Name_Still_Needed, Introducer_Of(Entry));
        Outcome.Entry = Entry;
        return Outcome;
      }
    for (const std::uint32_t Node : Region_Nodes)
      if (Node_State.at(Node).New_Number != Node)
      {
        const std::uint32_t Introducer = Node_State.at(Node).Introducer;
        TTMF_Group_Outcome Outcome =
            Refused(TTMF_Group_Refusal::Skin_Still_Needed, Introducer != 0 ? Introducer - 1 : First_Deleted);
        Outcome.Entry = Node;
        return Outcome;
      }
    return {};
  }

  // Entries and nodes still used that now have another number; and those no longer used at all.
  [[nodiscard]] std::uint32_t Entries_Renumbered() const
  {
    std::uint32_t Count = 0;
    for (std::uint32_t Entry = First_Entry; Entry < Entry_Map.size(); ++Entry)
      Count += Entry_Map[Entry] != 0 && Entry_Map[Entry] != Entry ? 1 : 0;
    return Count;
  }
  [[nodiscard]] std::uint32_t Entries_Dropped() const
  {
    std::uint32_t Count = 0;
    for (std::uint32_t Entry = First_Entry; Entry < Entry_Map.size(); ++Entry)
      Count += Entry_Map[Entry] == 0 ? 1 : 0;
    return Count;
  }
  [[nodiscard]] std::uint32_t Nodes_Renumbered() const
  {
    std::uint32_t Count = 0;
    for (const std::uint32_t Node : Region_Nodes)
      Count += Node_State.at(Node).New_Number != 0 && Node_State.at(Node).New_Number != Node ? 1 : 0;
    return Count;
  }
  [[nodiscard]] std::uint32_t Nodes_Lost() const
  {
    return static_cast<std::uint32_t>(Region_Nodes.size()) - Nodes_Introduced;
  }

  std::uint32_t First_Deleted = 0;

private:
  class TNode_State
  {
  public:
    std::uint32_t New_Number = 0;
    std::uint32_t Introducer = 0; // the deleted block that introduced it, plus one
    std::vector<std::uint8_t> Stored_Bytes; // the node's own bytes, as stored
  };

  // The number the entry a back-reference's index and flags word Words names has now; 0 for a new
  // string, an entry past the table or one not numbered yet.
  [[nodiscard]] std::uint32_t Number_Of(std::uint32_t Words) const
  {
    const std::uint32_t Entry = Gbx_String_Index_Of(Words);
    return Entry != 0 && Entry < Entry_Map.size() ? Entry_Map[Entry] : 0;
  }

  // The deleted block behind a moved entry: the one that introduced it, or, for an entry that
  // only moved because an earlier one was lost, the first deleted block.
  [[nodiscard]] std::uint32_t Introducer_Of(std::uint32_t Entry) const
  {
    return Entry_Introducer[Entry] != 0 ? Entry_Introducer[Entry] - 1 : First_Deleted;
  }

  const TTMF_Challenge_Block_Address_List& List;
  std::uint32_t First_Entry;
  std::uint32_t Next_Entry;
  std::vector<std::uint32_t> Entry_Map;        // original entry -> its number afterwards (0: not yet met)
  std::vector<std::uint32_t> Entry_Introducer; // original entry -> the deleted block that introduced it, plus one
  std::vector<std::uint32_t> Region_Nodes;     // the nodes introduced from the first deleted record on, in order
  std::vector<std::uint32_t> Node_Numbers;     // the same numbers in ascending order: given out in turn
  std::uint32_t Nodes_Introduced = 0;
  std::unordered_map<std::uint32_t, TNode_State> Node_State;
};

// Whether a record introduces a string entry or a node.
bool Introduces_Anything(const TRecord_Parts& Parts)
{
  return Parts.Name.Index == 0 || (Parts.Has_Author && Parts.Author.Index == 0) || Parts.Introduces_Node();
}

// The header's node count, four bytes in front of the external node count and the body sizes.
void Lower_Node_Count(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                      std::uint32_t Nodes_Lost, std::uint8_t Xor_Key)
{
  if (Nodes_Lost == 0 || List.Sizes_Offset < 8)
    return;
  std::uint32_t Cursor = List.Sizes_Offset - 8;
  const std::uint32_t Count = Read_Cardinal(Image, Cursor, false, Xor_Key);
  Write_Cardinal(Image, Cursor, Count > Nodes_Lost ? Count - Nodes_Lost : 0, false, Xor_Key);
}
}

namespace
{
// One run over the records from the first deleted one on: deleted ones give up what they
// introduce, the others are written through Writer with their strings and nodes numbered anew.
// Returns the writer as it stands after the last record (taken and given back by value, so that
// its state stays in registers while the image's bytes are written).
template <typename TWriter>
[[nodiscard]] TWriter Renumber_Records(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                       const std::vector<std::uint32_t>& Selected, TRenumbering& Numbers,
                                       TWriter Writer, std::uint8_t Xor_Key)
{
  const TImage_Reader Reader(Image, Xor_Key);
  TRecord_Parts Parts;
  std::size_t Next_Deleted = 0;
  const std::uint32_t* const Offsets = List.Block_Offsets.data();
  const std::uint32_t Last = List.Block_Count() - 1;
  for (std::uint32_t Block = Selected.front(); Block <= Last; ++Block)
  {
    const std::uint32_t Start = Offsets[Block];
    const std::uint32_t End = Block < Last ? Offsets[Block + 1] : List.Block_List_End;
    if ((Next_Deleted == Selected.size() || Selected[Next_Deleted] != Block) &&
        Numbers.Move_Numbered_Record(Writer, Image, Reader, Start, End))
      continue;
    if (!Read_Parts(Reader, Start, End, Parts))
    {
      // Never for a list walked to its end; such a record would be kept as it is.
      Writer.Copy(Image, Start, End - Start);
      continue;
    }
    if (Next_Deleted < Selected.size() && Selected[Next_Deleted] == Block)
    {
      ++Next_Deleted;
      Numbers.Lose_String(Parts.Name, Name_Entry(List, Block, Parts), Block);
      if (Parts.Has_Author)
        Numbers.Lose_String(Parts.Author, Author_Entry(List, Block, Parts), Block);
      Numbers.Lose_Node(Image, Parts, Block);
      continue;
    }
    Numbers.Write_String(Writer, Image, Parts.Name, Name_Entry(List, Block, Parts));
    Writer.Copy(Image, Parts.Bytes_Offset, std::tuple_size_v<TTMF_Block_Bytes>);
    if (!Parts.Has_Author)
      continue;
    Numbers.Write_String(Writer, Image, Parts.Author, Author_Entry(List, Block, Parts));
    Numbers.Write_Node(Writer, Image, Parts);
  }
  return Writer;
}
}

namespace
{
// What a delete takes out of a checkpoint list that followed the rule: the list, and the places of
// the deleted blocks' entries in it.
class TDropped_Checkpoints
{
public:
  TTMF_Checkpoints_Chunk Chunk;
  std::vector<std::uint32_t> Places;
};

// The list's entries a delete of Blocks takes out, when the list lies wholly in front of the block
// count, where the game writes it, after the body-size fields (so the delete's own move of what
// follows takes the entries' bytes out too), and no rule list of the map could outgrow a countable
// image (the check the rewrite after a walk makes); else nothing, and the result is walked again.
std::optional<TDropped_Checkpoints> Dropped_Checkpoints(const TFlexible_Byte_Array& Image,
                                                        const TTMF_Challenge_Block_Address_List& List,
                                                        const std::vector<std::uint32_t>& Blocks, std::uint8_t Xor_Key)
{
  constexpr std::uint64_t Entry_Length = 12;
  TDropped_Checkpoints Dropped;
  Dropped.Chunk = TMF_Read_Challenge_Chunks(Image, List, Xor_Key).Checkpoints;
  const TTMF_Checkpoints_Chunk& Chunk = Dropped.Chunk;
  if (!Chunk.Found || std::uint64_t{Chunk.Offset} + Chunk.Length > List.Block_Count_Offset ||
      std::uint64_t{List.Sizes_Offset} + 8 > Chunk.Data_Offset ||
      Image.Length() + Entry_Length * List.Checkpoint_Blocks.size() > Largest_Image_Length)
    return std::nullopt;
  Dropped.Places = TMF_Rule_Checkpoint_Places(Image, List, TMF_Sorted_Selection(Blocks), Xor_Key);
  return Dropped;
}

// The delete of TMF_Delete_Blocks. With Dropped, it also takes those entries out of the checkpoint
// list in front of the records, in the same move of what follows (Checkpoints and Length_Change
// say so, as TMF_Edit_Block_Group reports them).
TTMF_Group_Outcome Delete_Blocks(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                 const std::vector<std::uint32_t>& Blocks, const TTMF_Group_Map& Map,
                                 const TDropped_Checkpoints* Dropped, std::uint8_t Xor_Key)
{
  const std::vector<std::uint32_t> Selected = TMF_Sorted_Selection(Blocks);
  std::vector<TRecord_Parts> Deleted;
  if (TTMF_Group_Outcome Outcome = Read_Selected(Image, List, Selected, Xor_Key, Deleted); !Outcome.Done())
    return Outcome;
  const std::uint32_t First = Selected.front();
  const std::uint32_t Region_Start = List.Block_Offsets[First];
  const std::uint32_t Region_End = List.Block_List_End;
  // The records are written in place, so every refusal comes before the first write: the body
  // sizes must lie in front of them, as the span replacement at the end asks.
  if (std::uint64_t{List.Sizes_Offset} + 8 > Region_Start)
    return Refused(TTMF_Group_Refusal::List_Incomplete);

  // When a deleted record introduces a string or a node, the records from the first deleted one
  // on are read first for the nodes they introduce, in order, when a deleted one introduces a
  // node (else no node changes its number); then, when numbers must stay, once without writing to
  // decide; then to be written.
  std::optional<TRenumbering> Numbers;
  if (std::any_of(Deleted.begin(), Deleted.end(), Introduces_Anything))
  {
    const TImage_Reader Reader(Image, Xor_Key);
    std::vector<std::uint32_t> Region_Nodes;
    TRecord_Parts Parts;
    const bool Nodes_Move = std::any_of(Deleted.begin(), Deleted.end(),
                                        [](const TRecord_Parts& Each) { return Each.Introduces_Node(); });
    // A record of a list walked to its end always reads (the walk stepped over it so); the first
    // run reads them all only when it must, for the nodes or to decide.
    if (Nodes_Move || !Map.Nothing_Refers_Past_List)
      for (std::uint32_t Block = First; Block < List.Block_Count(); ++Block)
      {
        if (!Read_Parts(Reader, List, Block, Parts))
          return Refused(TTMF_Group_Refusal::Record_Not_Readable, Block);
        if (Nodes_Move && Parts.Introduces_Node())
          Region_Nodes.push_back(Parts.Node);
      }
    const std::uint32_t First_Entry =
        List.Block_Last_String_Index[First] + (Deleted.front().Name.Index == 0 ? 0 : 1);
    if (!Map.Nothing_Refers_Past_List)
    {
      TRenumbering Trial(List, First_Entry, Region_Nodes);
      Trial.First_Deleted = First;
      (void)Renumber_Records(Image, List, Selected, Trial, TCounting_Writer(), Xor_Key);
      if (TTMF_Group_Outcome Kept = Trial.Numbers_Kept(); !Kept.Done())
        return Kept;
    }
    Numbers.emplace(List, First_Entry, std::move(Region_Nodes));
    Numbers->First_Deleted = First;
  }

  // Decided: from here on the delete writes. The checkpoint entries go first, their bytes and
  // everything after them up to the first deleted record moved up at once, so that the records
  // are written that much further up and the one move of what follows them takes both out.
  TTMF_Group_Outcome Outcome;
  std::uint32_t Freed = 0;
  if (Dropped != nullptr && !Dropped->Places.empty())
  {
    Freed = TMF_Close_Up_Checkpoint_Entries(Image, Dropped->Chunk, Dropped->Places, Xor_Key);
    const std::uint32_t Chunk_End = Dropped->Chunk.Data_Offset + Dropped->Chunk.Data_Size;
    std::memmove(Image.Data() + Chunk_End - Freed, Image.Data() + Chunk_End, Region_Start - Chunk_End);
    Outcome.Checkpoints = TTMF_Checkpoint_Rewrite::Resized;
  }
  TIn_Place_Writer Writer(Image, Region_Start - Freed, Xor_Key);
  if (!Numbers)
  {
    // No deleted record introduces a string or node, so no number changes: the records kept are
    // moved down as they are, a run of them at a time.
    std::uint32_t Kept_From = Region_Start;
    for (const TRecord_Parts& Parts : Deleted)
    {
      Writer.Copy(Image, Kept_From, Parts.Start - Kept_From);
      Kept_From = Parts.End;
    }
    Writer.Copy(Image, Kept_From, Region_End - Kept_From);
  }
  else
  {
    Writer = Renumber_Records(Image, List, Selected, *Numbers, Writer, Xor_Key);
    Outcome.Entries_Renumbered = Numbers->Entries_Renumbered();
    Outcome.Nodes_Renumbered = Numbers->Nodes_Renumbered();
    Outcome.Entries_Dropped = Numbers->Entries_Dropped();
    Outcome.Nodes_Dropped = Numbers->Nodes_Lost();
  }

  // What is left between the records written and the list's old end goes, with both body sizes.
  const std::uint32_t Written_End = Writer.Flush();
  const TRecord_Writer Nothing_More(Xor_Key);
  if (const TTMF_Group_Refusal Refusal =
          Replace_Records(Image, List, Written_End, Region_End, Nothing_More, List.Block_Count_Offset - Freed,
                          -static_cast<std::int64_t>(Selected.size()), Xor_Key);
      Refusal != TTMF_Group_Refusal::None)
    return Refused(Refusal);
  Lower_Node_Count(Image, List, Outcome.Nodes_Dropped, Xor_Key);
  Outcome.Block_Count = static_cast<std::uint32_t>(Selected.size());
  Outcome.Length_Change = static_cast<std::int64_t>(Written_End) - Region_End;
  return Outcome;
}
}

TTMF_Group_Outcome TMF_Delete_Blocks(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                     const std::vector<std::uint32_t>& Blocks, const TTMF_Group_Map& Map,
                                     std::uint8_t Xor_Key)
{
  return Delete_Blocks(Image, List, Blocks, Map, nullptr, Xor_Key);
}

namespace
{
// Whether a selected block is a checkpoint: only then can the edit change what the checkpoint
// list's rule gives (the others keep their order and places), and only then is the list followed.
// The walk lists those blocks, in block order.
bool Selects_Checkpoint(const TTMF_Challenge_Block_Address_List& List, const std::vector<std::uint32_t>& Blocks)
{
  return std::any_of(Blocks.begin(), Blocks.end(), [&List](std::uint32_t Block) {
    return std::binary_search(List.Checkpoint_Blocks.begin(), List.Checkpoint_Blocks.end(), Block);
  });
}

TTMF_Group_Outcome Make_Edit(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                             const std::vector<std::uint32_t>& Blocks, const TTMF_Group_Edit& Edit,
                             const TTMF_Group_Map& Map, const TDropped_Checkpoints* Dropped, std::uint8_t Xor_Key)
{
  switch (Edit.Kind)
  {
  case TTMF_Group_Edit_Kind::Move:
    return TMF_Move_Blocks(Image, List, Blocks, Edit.Step, Map, Xor_Key);
  case TTMF_Group_Edit_Kind::Turn:
    return TMF_Turn_Blocks(Image, List, Blocks, Edit.Turn, Map, Xor_Key);
  case TTMF_Group_Edit_Kind::Duplicate:
    return TMF_Duplicate_Blocks(Image, List, Blocks, Edit.Step, Map, Xor_Key);
  case TTMF_Group_Edit_Kind::Delete:
    return Delete_Blocks(Image, List, Blocks, Map, Dropped, Xor_Key);
  }
  return {};
}
}

TTMF_Group_Outcome TMF_Edit_Block_Group(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                        const std::vector<std::uint32_t>& Blocks, const TTMF_Group_Edit& Edit,
                                        std::uint8_t Xor_Key)
{
  const TTMF_Group_Map Map = TMF_Group_Map_Of(Image, List, Xor_Key);
  const bool Checkpoints = Selects_Checkpoint(List, Blocks);
  const TTMF_Checkpoint_Note Note = Checkpoints ? TMF_Note_Checkpoint_List(Image, List, Xor_Key) : TTMF_Checkpoint_Note{};
  // A delete keeps every other record's name and bytes, so the rule's list after it is the one
  // before less the deleted blocks' entries: the delete takes those out where the list lies, with
  // no walk of the result.
  const std::optional<TDropped_Checkpoints> Dropped =
      Edit.Kind == TTMF_Group_Edit_Kind::Delete && Note.Followed ? Dropped_Checkpoints(Image, List, Blocks, Xor_Key)
                                                                 : std::nullopt;
  TTMF_Group_Outcome Outcome = Make_Edit(Image, List, Blocks, Edit, Map, Dropped ? &*Dropped : nullptr, Xor_Key);
  if (!Outcome.Done() || !Note.Followed || Dropped)
    return Outcome;
  // A move or a turn keeps every offset; a copy or a delete moves what follows it.
  const TTMF_Checkpoint_Outcome Followed =
      Outcome.Length_Change == 0
          ? TMF_Follow_Checkpoint_List(Image, List, Note, Xor_Key)
          : TMF_Follow_Checkpoint_List(Image, Gbx_Read_Block_Address_List(Image, Xor_Key), Note, Xor_Key);
  Outcome.Checkpoints = Followed.Rewrite;
  Outcome.Length_Change += Followed.Length_Change;
  return Outcome;
}

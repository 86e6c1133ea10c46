#include "challenge/TMF_Map_Compare.h"

#include "challenge/Gbx_String_Places.h"
#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Header.h"
#include "gbx/Gbx_Text.h"
#include "image/Image_Reader.h"

#include <bit>
#include <unordered_map>

namespace
{
constexpr std::uint32_t No_Entry = 0xFFFFFFFF;

// The distinct texts of one side or one comparison, each given a number in the order first met.
class TName_Numbers
{
public:
  explicit TName_Numbers(std::vector<std::string>& Names) : Names(Names)
  {
    for (std::uint32_t Number = 0; Number < Names.size(); ++Number)
      Numbers.emplace(Names[Number], Number);
  }

  std::uint32_t Number_Of(std::string_view Text)
  {
    if (const auto Found = Numbers.find(std::string(Text)); Found != Numbers.end())
      return Found->second;
    const auto Number = static_cast<std::uint32_t>(Names.size());
    Names.emplace_back(Text);
    Numbers.emplace(Names.back(), Number);
    return Number;
  }

private:
  std::vector<std::string>& Names;
  std::unordered_map<std::string, std::uint32_t> Numbers;
};

// A block's tuple, or part of it, as two words: the name's number, then the eight bytes after the
// name as one little-endian value (direction, X, Z and Y in the low word, the flags in the high one).
class TTuple
{
public:
  std::uint64_t High = 0;
  std::uint64_t Low = 0;

  friend bool operator==(const TTuple&, const TTuple&) = default;
};

constexpr std::uint64_t Direction_Bits = std::uint64_t{0xFF} << (8 * TMF_Block_Byte::Direction);
constexpr std::uint64_t Place_Bits = 0xFFFFFFFFu & ~Direction_Bits;

std::uint32_t Flags_Of(const TTuple& Tuple)
{
  return static_cast<std::uint32_t>(Tuple.Low >> (8 * TMF_Block_Byte::Variation_1));
}

TTuple Name_And_Flags(const TTuple& Whole)
{
  return {Whole.High, Flags_Of(Whole)};
}

TTuple Name_And_Place(const TTuple& Whole)
{
  return {Whole.High, Whole.Low & Place_Bits};
}

bool Same_Place(const TTuple& Was, const TTuple& Is)
{
  return (Was.Low & Place_Bits) == (Is.Low & Place_Bits);
}

std::uint64_t Eight_Bytes_Of(const TTMF_Compared_Block& Block)
{
  return std::uint64_t{Block.Direction} << (8 * TMF_Block_Byte::Direction) |
         std::uint64_t{Block.X} << (8 * TMF_Block_Byte::X) | std::uint64_t{Block.Z} << (8 * TMF_Block_Byte::Z) |
         std::uint64_t{Block.Y} << (8 * TMF_Block_Byte::Y) |
         std::uint64_t{Block.Flags} << (8 * TMF_Block_Byte::Variation_1);
}

TTMF_Compared_Block Block_Of(const TTuple& Tuple, std::uint32_t Block)
{
  TTMF_Compared_Block Compared;
  Compared.Block = Block;
  Compared.Name = static_cast<std::uint32_t>(Tuple.High);
  Compared.Direction = static_cast<std::uint8_t>(Tuple.Low >> (8 * TMF_Block_Byte::Direction));
  Compared.X = static_cast<std::uint8_t>(Tuple.Low >> (8 * TMF_Block_Byte::X));
  Compared.Z = static_cast<std::uint8_t>(Tuple.Low >> (8 * TMF_Block_Byte::Z));
  Compared.Y = static_cast<std::uint8_t>(Tuple.Low >> (8 * TMF_Block_Byte::Y));
  Compared.Flags = Flags_Of(Tuple);
  return Compared;
}

// The blocks of a side already read, their names numbered as the comparison numbers them.
class TSide_Blocks
{
public:
  TSide_Blocks(const TTMF_Compare_Side& Side, TName_Numbers& Numbers) : Blocks(Side.Blocks)
  {
    Name_Numbers.reserve(Side.Names.size());
    for (const std::string& Name : Side.Names)
      Name_Numbers.push_back(Numbers.Number_Of(Name));
  }

  // What the walk in step reads the blocks with while they stand in step.
  class TQuick
  {
  public:
    const TTMF_Compared_Block* Blocks;
    const std::uint32_t* Name_Numbers;

    [[nodiscard]] bool Read(std::uint32_t Position, TTuple& Tuple) const
    {
      const TTMF_Compared_Block& Block = Blocks[Position];
      Tuple = {Name_Numbers[Block.Name], Eight_Bytes_Of(Block)};
      return true;
    }
  };

  [[nodiscard]] std::uint32_t Count() const { return static_cast<std::uint32_t>(Blocks.size()); }
  [[nodiscard]] TQuick Quick() const { return {Blocks.data(), Name_Numbers.data()}; }
  [[nodiscard]] TTuple Tuple(std::uint32_t Position) const
  {
    TTuple Read_Tuple;
    (void)Quick().Read(Position, Read_Tuple);
    return Read_Tuple;
  }
  [[nodiscard]] std::uint32_t Block(std::uint32_t Position) const { return Blocks[Position].Block; }
  [[nodiscard]] bool Whole() const { return true; }

private:
  const std::vector<TTMF_Compared_Block>& Blocks;
  std::vector<std::uint32_t> Name_Numbers; // the comparison's number of each of the side's names
};

// The listed blocks of a walked image, read as they are asked for, without a copy of the list:
// the one reading of a record that a side and a comparison of images share.
class TImage_Blocks
{
public:
  TImage_Blocks(const TTMF_Walked_Map& Map, TName_Numbers& Numbers)
      : Reader(Map.Image, Map.Xor_Key), List(Map.List), Offsets(Map.List.Block_Offsets.data()),
        Entry_Count(Map.List.String_Table.Count()), Numbers(Numbers), Entry_Numbers(Entry_Count, No_Entry)
  {
  }

  [[nodiscard]] std::uint32_t Count() const { return List.Block_Count(); }

  // What the walk in step reads most blocks with, a copy that its loop keeps at hand: it reads a
  // block whose name refers to a table entry already met, and no other (false).
  class TQuick
  {
  public:
    TImage_Reader Reader;
    const std::uint32_t* Offsets;
    const std::uint32_t* Entry_Numbers;
    std::uint32_t Entry_Count;

    // Inline, as the walk's record reading is: the walk in step reads every block of both maps here.
    [[nodiscard, gnu::always_inline]] inline bool Read(std::uint32_t Position, TTuple& Tuple) const
    {
      std::uint32_t Index_Word = 0;
      if (!TMF_Read_Referring_Record(Reader, Offsets[Position], Index_Word, Tuple.Low))
        return false;
      const std::uint32_t Index = Gbx_String_Index_Of(Index_Word);
      if (Index >= Entry_Count || Entry_Numbers[Index] == No_Entry)
        return false;
      Tuple.High = Entry_Numbers[Index];
      return true;
    }
  };

  [[nodiscard]] TQuick Quick() const { return {Reader, Offsets, Entry_Numbers.data(), Entry_Count}; }

  // The tuple of the listed block at Position; false when its record does not lie wholly inside
  // the image (a list walked from another image).
  [[nodiscard]] bool Read(std::uint32_t Position, TTuple& Tuple)
  {
    return Quick().Read(Position, Tuple) || Read_Any(Position, Tuple);
  }

  // The same for a comparison, which learns whether every record was whole from Whole().
  [[nodiscard]] TTuple Tuple(std::uint32_t Position)
  {
    TTuple Read_Tuple;
    if (!Read(Position, Read_Tuple))
      Every_Record_Whole = false;
    return Read_Tuple;
  }
  [[nodiscard]] std::uint32_t Block(std::uint32_t Position) const { return Position; }
  [[nodiscard]] bool Whole() const { return Every_Record_Whole; }

private:
  // Out of line, so that the quick read's loop stays small.
  [[gnu::noinline]] bool Read_Any(std::uint32_t Position, TTuple& Tuple)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Position);
    if (!Record)
      return false;
    const TGbx_String_Place& Name = Record->Name;
    if (Name.Index != 0 && Gbx_Names_Table_Entry(List, Name.Index))
    {
      // A back-reference's name is looked up once per table entry; a map has far fewer names than blocks.
      if (Entry_Numbers[Name.Index] == No_Entry)
        Entry_Numbers[Name.Index] = Numbers.Number_Of(List.String_Table[Name.Index]);
      Tuple.High = Entry_Numbers[Name.Index];
    }
    else
    {
      // A name of its own, or a reference past the table: "<entry N missing>".
      Shown_Name.clear();
      TMF_Append_Shown_Name(Shown_Name, Reader, List, Name);
      Tuple.High = Numbers.Number_Of(Shown_Name);
    }
    // The record was read whole, so its eight bytes lie inside the image.
    Tuple.Low = TMF_Block_Bytes_Value(Reader, Record->Bytes_Offset);
    return true;
  }

  TImage_Reader Reader;
  const TTMF_Challenge_Block_Address_List& List;
  // The list's offsets and the table's size, for the quick copy.
  const std::uint32_t* Offsets;
  std::uint32_t Entry_Count;
  TName_Numbers& Numbers;
  std::vector<std::uint32_t> Entry_Numbers; // the number of each table entry met, No_Entry before
  std::string Shown_Name;
  bool Every_Record_Whole = true;
};

// An open-addressing table of tuples, sized once for the most entries it will hold: a map whose
// blocks all differ (a turned map) makes a lookup a block, which a node-based map makes several
// times slower.
template <typename TValue>
class TTuple_Table
{
public:
  explicit TTuple_Table(std::size_t Most_Entries)
  {
    std::size_t Capacity = 16;
    while (Capacity < Most_Entries * 2)
      Capacity *= 2;
    Slots.resize(Capacity);
    Mask = Capacity - 1;
  }

  // The value of Key, made default when the key is new.
  TValue& operator[](const TTuple& Key)
  {
    for (std::size_t Slot = Hash(Key) & Mask;; Slot = (Slot + 1) & Mask)
    {
      TSlot& Found = Slots[Slot];
      if (!Found.Used)
      {
        Found.Used = true;
        Found.Key = Key;
        return Found.Value;
      }
      if (Found.Key == Key)
        return Found.Value;
    }
  }

  // The value of Key, or nullptr when it is not in the table.
  TValue* Find(const TTuple& Key)
  {
    for (std::size_t Slot = Hash(Key) & Mask;; Slot = (Slot + 1) & Mask)
    {
      TSlot& Found = Slots[Slot];
      if (!Found.Used)
        return nullptr;
      if (Found.Key == Key)
        return &Found.Value;
    }
  }

private:
  class TSlot
  {
  public:
    TTuple Key;
    TValue Value{};
    bool Used = false;
  };

  static std::size_t Hash(const TTuple& Key)
  {
    // Both words mixed by multiplication (the constants of splitmix64's finaliser), so that the
    // slot's low bits depend on every byte of the tuple.
    std::uint64_t Mixed = Key.Low * 0xBF58476D1CE4E5B9u ^ std::rotl(Key.High * 0x94D049BB133111EBu, 29);
    Mixed ^= Mixed >> 31;
    Mixed *= 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(Mixed ^ (Mixed >> 29));
  }

  std::vector<TSlot> Slots;
  std::size_t Mask = 0;
};

// The unpaired blocks of both maps that share one tuple part: how many of each, and the last of each.
class TCandidates
{
public:
  std::uint32_t Old_Count = 0;
  std::uint32_t New_Count = 0;
  std::uint32_t Old_Last = 0;
  std::uint32_t New_Last = 0;
};

// The blocks of one map that the walk in step did not pair, in list order: their numbers, their
// tuples, and the partner found for each (an index into the other map's, No_Entry while unpaired).
// After the walk in step only these few are looked at again, and no longer in the map.
class TUnpaired
{
public:
  void Add(std::uint32_t Block, const TTuple& Tuple)
  {
    Blocks.push_back(Block);
    Tuples.push_back(Tuple);
  }
  [[nodiscard]] std::uint32_t Count() const { return static_cast<std::uint32_t>(Blocks.size()); }
  [[nodiscard]] TTMF_Compared_Block Compared(std::uint32_t Index) const
  {
    return Block_Of(Tuples[Index], Blocks[Index]);
  }

  std::vector<std::uint32_t> Blocks;
  std::vector<TTuple> Tuples;
  std::vector<std::uint32_t> Partner;
};

class TPairing
{
public:
  void Start()
  {
    Old.Partner.assign(Old.Count(), No_Entry);
    New.Partner.assign(New.Count(), No_Entry);
    New_Change.assign(New.Count(), TTMF_Block_Change::Added);
  }
  [[nodiscard]] std::size_t Unpaired() const { return std::size_t{Old.Count()} + New.Count() - Paired_Blocks; }
  void Pair(std::uint32_t Old_Index, std::uint32_t New_Index, TTMF_Block_Change Change)
  {
    Old.Partner[Old_Index] = New_Index;
    New.Partner[New_Index] = Old_Index;
    New_Change[New_Index] = Change;
    Paired_Blocks += 2;
  }

  TUnpaired Old;
  TUnpaired New;
  // What the new block's pairing is, where it has a partner; unchanged pairs keep Added.
  std::vector<TTMF_Block_Change> New_Change;
  std::size_t Paired_Blocks = 0; // in both maps
  std::uint32_t Unchanged = 0;
};

// Pairs every unpaired block of both maps whose Part it alone shares with one unpaired block of the
// other map; Change_Of names the pairing.
template <typename TPart, typename TChange_Of>
void Pair_Unambiguous(TPairing& Pairing, TPart&& Part, TChange_Of&& Change_Of)
{
  const std::size_t Unpaired = Pairing.Unpaired();
  if (Unpaired == 0)
    return;
  TTuple_Table<TCandidates> Table(Unpaired);
  for (std::uint32_t Index = 0; Index < Pairing.Old.Count(); ++Index)
    if (Pairing.Old.Partner[Index] == No_Entry)
    {
      TCandidates& Found = Table[Part(Pairing.Old.Tuples[Index])];
      ++Found.Old_Count;
      Found.Old_Last = Index;
    }
  for (std::uint32_t Index = 0; Index < Pairing.New.Count(); ++Index)
    if (Pairing.New.Partner[Index] == No_Entry)
    {
      TCandidates& Found = Table[Part(Pairing.New.Tuples[Index])];
      ++Found.New_Count;
      Found.New_Last = Index;
    }
  for (std::uint32_t Index = 0; Index < Pairing.New.Count(); ++Index)
  {
    if (Pairing.New.Partner[Index] != No_Entry)
      continue;
    const TCandidates* Found = Table.Find(Part(Pairing.New.Tuples[Index]));
    if (Found->Old_Count != 1 || Found->New_Count != 1)
      continue;
    Pairing.Pair(Found->Old_Last, Index, Change_Of(Pairing.Old.Tuples[Found->Old_Last], Pairing.New.Tuples[Index]));
  }
}

// How far the walk in step looks ahead on either side for the block that the other side holds next:
// far enough for a few blocks deleted or added together.
constexpr std::uint32_t Look_Ahead = 8;

// Walks both maps' blocks in step, pairing equal blocks as unchanged; where they part, skips the
// blocks of one side that the other does not hold (a deletion or an insertion within Look_Ahead) or
// one block of each. Every block it does not pair goes to Pairing's unpaired blocks. Any pairing of
// equal blocks leaves the same blocks over, tuple for tuple, so this only spares the table the blocks
// that stayed in order; and as it reads each block as it goes, nothing is copied for those.
// TOld_Blocks and TNew_Blocks (TSide_Blocks, TImage_Blocks) give Count(), Quick() (a copy whose Read
// reads most blocks, false for the others), Tuple() of any block, and Block(), its number in its list.
template <typename TOld_Blocks, typename TNew_Blocks>
void Pair_In_Step(TOld_Blocks& Old, TNew_Blocks& New, TPairing& Pairing)
{
  const std::uint32_t Old_Count = Old.Count();
  const std::uint32_t New_Count = New.Count();
  const auto Set_Aside_Old = [&](std::uint32_t Position) { Pairing.Old.Add(Old.Block(Position), Old.Tuple(Position)); };
  const auto Set_Aside_New = [&](std::uint32_t Position) { Pairing.New.Add(New.Block(Position), New.Tuple(Position)); };
  std::uint32_t Unchanged = 0;
  std::uint32_t Old_At = 0;
  std::uint32_t New_At = 0;
  const auto Old_Quick = Old.Quick();
  const auto New_Quick = New.Quick();
  while (Old_At < Old_Count && New_At < New_Count)
  {
    // Most blocks are read by copies the loop keeps at hand; the others in full.
    TTuple Was;
    TTuple Is;
    if (!Old_Quick.Read(Old_At, Was) || !New_Quick.Read(New_At, Is))
    {
      Was = Old.Tuple(Old_At);
      Is = New.Tuple(New_At);
    }
    if (Was == Is)
    {
      ++Unchanged;
      ++Old_At;
      ++New_At;
      continue;
    }
    std::uint32_t Skip = 1;
    for (; Skip <= Look_Ahead; ++Skip)
    {
      if (Old_At + Skip < Old_Count && Old.Tuple(Old_At + Skip) == Is)
      {
        for (std::uint32_t Skipped = 0; Skipped < Skip; ++Skipped)
          Set_Aside_Old(Old_At++);
        break;
      }
      if (New_At + Skip < New_Count && Was == New.Tuple(New_At + Skip))
      {
        for (std::uint32_t Skipped = 0; Skipped < Skip; ++Skipped)
          Set_Aside_New(New_At++);
        break;
      }
    }
    if (Skip > Look_Ahead)
    {
      Set_Aside_Old(Old_At++);
      Set_Aside_New(New_At++);
    }
  }
  while (Old_At < Old_Count)
    Set_Aside_Old(Old_At++);
  while (New_At < New_Count)
    Set_Aside_New(New_At++);
  Pairing.Unchanged = Unchanged;
}

std::string Escaped_Quoted(const std::string& Text)
{
  return '"' + Gbx_Escaped_Text(Text) + '"';
}

std::string Time_Or_None(std::optional<std::uint32_t> Time)
{
  return TMF_Time_Or_None_Text(Time.value_or(TMF_No_Time));
}

void Compare_Text(std::vector<TTMF_Header_Difference>& Differences, TTMF_Header_Field Field, const std::string& Old,
                  const std::string& New)
{
  if (Old != New)
    Differences.push_back({Field, Old, New, std::nullopt, std::nullopt});
}

void Compare_Time(std::vector<TTMF_Header_Difference>& Differences, TTMF_Header_Field Field,
                  std::optional<std::uint32_t> Old, std::optional<std::uint32_t> New)
{
  if (Old != New)
    Differences.push_back({Field, std::string(), std::string(), Old, New});
}

std::vector<TTMF_Header_Difference> Compare_Headers(const TTMF_Compared_Header& Old, const TTMF_Compared_Header& New)
{
  std::vector<TTMF_Header_Difference> Differences;
  Compare_Text(Differences, TTMF_Header_Field::Name, Old.Name, New.Name);
  Compare_Text(Differences, TTMF_Header_Field::Author, Old.Author, New.Author);
  Compare_Text(Differences, TTMF_Header_Field::Uid, Old.Uid, New.Uid);
  Compare_Text(Differences, TTMF_Header_Field::Environment, Old.Environment, New.Environment);
  Compare_Text(Differences, TTMF_Header_Field::Mood, Old.Mood, New.Mood);
  Compare_Time(Differences, TTMF_Header_Field::Author_Time, Old.Author_Time, New.Author_Time);
  Compare_Time(Differences, TTMF_Header_Field::Gold_Time, Old.Gold_Time, New.Gold_Time);
  Compare_Time(Differences, TTMF_Header_Field::Silver_Time, Old.Silver_Time, New.Silver_Time);
  Compare_Time(Differences, TTMF_Header_Field::Bronze_Time, Old.Bronze_Time, New.Bronze_Time);
  return Differences;
}

std::string Direction_Change(const TTMF_Compared_Block& Old, const TTMF_Compared_Block& New)
{
  return "direction " + std::to_string(Old.Direction) + " -> " + std::to_string(New.Direction);
}

TTMF_Compared_Header Compared_Header(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  return {Header.Name,        Header.Author,    Header.Uid,         Header.Environment, Header.Mood,
          Header.Author_Time, Header.Gold_Time, Header.Silver_Time, Header.Bronze_Time};
}

// Pairs what stands in both as it is among the blocks the walk in step left, then the moved, turned
// and changed ones, and lists the differences, their names numbered anew in the order the
// differences take them. Names holds the texts of the numbers the tuples hold.
TTMF_Map_Comparison Comparison_Of(std::vector<TTMF_Header_Difference> Header, TPairing& Pairing,
                                  const std::vector<std::string>& Names)
{
  TTMF_Map_Comparison Comparison;
  Comparison.Header = std::move(Header);
  Comparison.Unchanged_Blocks = Pairing.Unchanged;
  Pairing.Start();

  // Each new block takes the first old block of its tuple not yet taken. Old blocks of one tuple
  // are chained in list order from the table's head.
  if (Pairing.Old.Count() != 0 && Pairing.New.Count() != 0)
  {
    const std::uint32_t Old_Left = Pairing.Old.Count();
    TTuple_Table<std::uint32_t> Heads(Old_Left);
    std::vector<std::uint32_t> Next(Old_Left, No_Entry);
    for (std::uint32_t Index = Old_Left; Index-- > 0;)
    {
      std::uint32_t& Head = Heads[Pairing.Old.Tuples[Index]];
      // A new slot's head is 0: the chain stores each index plus one, so that 0 means "none".
      Next[Index] = Head == 0 ? No_Entry : Head - 1;
      Head = Index + 1;
    }
    for (std::uint32_t Index = 0; Index < Pairing.New.Count(); ++Index)
    {
      std::uint32_t* Head = Heads.Find(Pairing.New.Tuples[Index]);
      if (!Head || *Head == 0)
        continue;
      const std::uint32_t Partner = *Head - 1;
      *Head = Next[Partner] == No_Entry ? 0 : Next[Partner] + 1;
      Pairing.Pair(Partner, Index, TTMF_Block_Change::Added);
      ++Comparison.Unchanged_Blocks;
    }
  }

  // Pairs by name and flags, then by name and place, then by name and flags again: a block paired as
  // changed may leave the one candidate each way that a moved block of its name needed.
  const auto Same_Name_And_Flags = [](const TTuple& Was, const TTuple& Is) {
    return Same_Place(Was, Is) ? TTMF_Block_Change::Turned : TTMF_Block_Change::Moved;
  };
  const auto Same_Name_And_Place = [](const TTuple& Was, const TTuple& Is) {
    return Flags_Of(Was) == Flags_Of(Is) ? TTMF_Block_Change::Turned : TTMF_Block_Change::Changed;
  };
  Pair_Unambiguous(Pairing, Name_And_Flags, Same_Name_And_Flags);
  Pair_Unambiguous(Pairing, Name_And_Place, Same_Name_And_Place);
  Pair_Unambiguous(Pairing, Name_And_Flags, Same_Name_And_Flags);

  // The unpaired blocks were met in list order, so each kind comes out in its map's order.
  for (std::uint32_t Index = 0; Index < Pairing.New.Count(); ++Index)
  {
    const std::uint32_t Partner = Pairing.New.Partner[Index];
    if (Partner != No_Entry && Pairing.New_Change[Index] != TTMF_Block_Change::Added)
      Comparison.Blocks.push_back(
        {Pairing.New_Change[Index], Pairing.Old.Compared(Partner), Pairing.New.Compared(Index)});
  }
  for (std::uint32_t Index = 0; Index < Pairing.Old.Count(); ++Index)
    if (Pairing.Old.Partner[Index] == No_Entry)
      Comparison.Blocks.push_back({TTMF_Block_Change::Removed, Pairing.Old.Compared(Index), TTMF_Compared_Block()});
  for (std::uint32_t Index = 0; Index < Pairing.New.Count(); ++Index)
    if (Pairing.New.Partner[Index] == No_Entry)
      Comparison.Blocks.push_back({TTMF_Block_Change::Added, TTMF_Compared_Block(), Pairing.New.Compared(Index)});

  // Numbered as the differences take them, the names are the same however the maps were read.
  std::vector<std::uint32_t> Numbers(Names.size(), No_Entry);
  for (TTMF_Block_Difference& Difference : Comparison.Blocks)
  {
    std::uint32_t& Number = Numbers[Difference.Has_New() ? Difference.New.Name : Difference.Old.Name];
    if (Number == No_Entry)
    {
      Number = static_cast<std::uint32_t>(Comparison.Names.size());
      Comparison.Names.push_back(Names[Difference.Has_New() ? Difference.New.Name : Difference.Old.Name]);
    }
    if (Difference.Has_Old())
      Difference.Old.Name = Number;
    if (Difference.Has_New())
      Difference.New.Name = Number;
  }
  return Comparison;
}

// The side of a map as a comparison of sides reads it.
const TTMF_Compare_Side& Side_Of(const TTMF_Compare_Side& Side)
{
  return Side;
}

TTMF_Compare_Side Side_Of(const TTMF_Walked_Map& Map)
{
  return TMF_Compare_Side(Map.Image, Map.List, Map.Xor_Key);
}

const TTMF_Compared_Header& Header_Of(const TTMF_Compare_Side& Side)
{
  return Side.Header;
}

TTMF_Compared_Header Header_Of(const TTMF_Walked_Map& Map)
{
  return Compared_Header(Map.Image, Map.Xor_Key);
}

// Compares two maps however each is held, TOld_Blocks and TNew_Blocks reading their blocks.
template <typename TOld_Blocks, typename TNew_Blocks, typename TOld_Map, typename TNew_Map>
TTMF_Map_Comparison Compare_Maps(const TOld_Map& Old, const TNew_Map& New)
{
  std::vector<std::string> Names;
  TName_Numbers Numbers(Names);
  TOld_Blocks Old_Blocks(Old, Numbers);
  TNew_Blocks New_Blocks(New, Numbers);
  TPairing Pairing;
  Pair_In_Step(Old_Blocks, New_Blocks, Pairing);
  // A list walked from another image: its side leaves out the records that do not fit.
  if (!Old_Blocks.Whole() || !New_Blocks.Whole())
    return TMF_Compare_Maps(Side_Of(Old), Side_Of(New));
  return Comparison_Of(Compare_Headers(Header_Of(Old), Header_Of(New)), Pairing, Names);
}
}

TTMF_Compare_Side TMF_Compare_Side(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                   std::uint8_t Xor_Key)
{
  TTMF_Compare_Side Side;
  Side.Header = Compared_Header(Image, Xor_Key);
  TName_Numbers Numbers(Side.Names);
  TImage_Blocks Blocks({Image, List, Xor_Key}, Numbers);
  Side.Blocks.reserve(Blocks.Count());
  for (std::uint32_t Block = 0; Block < Blocks.Count(); ++Block)
    if (TTuple Tuple; Blocks.Read(Block, Tuple))
      Side.Blocks.push_back(Block_Of(Tuple, Block));
  return Side;
}

const char* TMF_Header_Field_Key(TTMF_Header_Field Field)
{
  switch (Field)
  {
  case TTMF_Header_Field::Name:
    return "name";
  case TTMF_Header_Field::Author:
    return "author";
  case TTMF_Header_Field::Uid:
    return "uid";
  case TTMF_Header_Field::Environment:
    return "environment";
  case TTMF_Header_Field::Mood:
    return "mood";
  case TTMF_Header_Field::Author_Time:
    return "author_time";
  case TTMF_Header_Field::Gold_Time:
    return "gold";
  case TTMF_Header_Field::Silver_Time:
    return "silver";
  case TTMF_Header_Field::Bronze_Time:
    return "bronze";
  }
  return "";
}

bool TMF_Is_Time_Field(TTMF_Header_Field Field)
{
  return Field >= TTMF_Header_Field::Author_Time;
}

const char* TMF_Block_Change_Key(TTMF_Block_Change Change)
{
  switch (Change)
  {
  case TTMF_Block_Change::Moved:
    return "moved";
  case TTMF_Block_Change::Turned:
    return "turned";
  case TTMF_Block_Change::Changed:
    return "changed";
  case TTMF_Block_Change::Removed:
    return "removed";
  case TTMF_Block_Change::Added:
    return "added";
  }
  return "";
}

std::uint32_t TTMF_Map_Comparison::Count(TTMF_Block_Change Change) const
{
  std::uint32_t Found = 0;
  for (const TTMF_Block_Difference& Difference : Blocks)
    Found += Difference.Change == Change;
  return Found;
}

TTMF_Map_Comparison TMF_Compare_Maps(const TTMF_Compare_Side& Old, const TTMF_Compare_Side& New)
{
  return Compare_Maps<TSide_Blocks, TSide_Blocks>(Old, New);
}

TTMF_Map_Comparison TMF_Compare_Maps(const TTMF_Compare_Side& Old, const TTMF_Walked_Map& New)
{
  return Compare_Maps<TSide_Blocks, TImage_Blocks>(Old, New);
}

TTMF_Map_Comparison TMF_Compare_Maps(const TTMF_Walked_Map& Old, const TTMF_Walked_Map& New)
{
  return Compare_Maps<TImage_Blocks, TImage_Blocks>(Old, New);
}

std::string TMF_Block_Place_Text(const TTMF_Compared_Block& Block)
{
  return '(' + std::to_string(Block.X) + ", " + std::to_string(Block.Z) + ", " + std::to_string(Block.Y) + ')';
}

std::string TMF_Flags_Text(std::uint32_t Flags)
{
  return Gbx_Hex_Word_Text(Flags);
}

std::string TMF_Block_Difference_Line(const TTMF_Map_Comparison& Comparison, const TTMF_Block_Difference& Difference)
{
  const TTMF_Compared_Block& Old = Difference.Old;
  const TTMF_Compared_Block& New = Difference.New;
  std::string Line = std::string(TMF_Block_Change_Key(Difference.Change)) + ' ' +
                     Gbx_Escaped_Text(Comparison.Name(Difference)) + ' ';
  switch (Difference.Change)
  {
  case TTMF_Block_Change::Moved:
    Line += TMF_Block_Place_Text(Old) + " -> " + TMF_Block_Place_Text(New);
    if (Old.Direction != New.Direction)
      Line += ", " + Direction_Change(Old, New);
    break;
  case TTMF_Block_Change::Turned:
    Line += TMF_Block_Place_Text(New) + ' ' + Direction_Change(Old, New);
    break;
  case TTMF_Block_Change::Changed:
    Line += TMF_Block_Place_Text(New) + " flags " + TMF_Flags_Text(Old.Flags) + " -> " + TMF_Flags_Text(New.Flags);
    if (Old.Direction != New.Direction)
      Line += ", " + Direction_Change(Old, New);
    break;
  case TTMF_Block_Change::Removed:
  case TTMF_Block_Change::Added:
  {
    const TTMF_Compared_Block& Block = Difference.Has_New() ? New : Old;
    Line += TMF_Block_Place_Text(Block) + " direction " + std::to_string(Block.Direction) + " flags " +
            TMF_Flags_Text(Block.Flags);
    break;
  }
  }
  return Line;
}

std::string TMF_Header_Difference_Line(const TTMF_Header_Difference& Difference)
{
  const std::string Key = TMF_Header_Field_Key(Difference.Field);
  if (TMF_Is_Time_Field(Difference.Field))
    return Key + ' ' + Time_Or_None(Difference.Old_Time) + " -> " + Time_Or_None(Difference.New_Time);
  return Key + ' ' + Escaped_Quoted(Difference.Old_Text) + " -> " + Escaped_Quoted(Difference.New_Text);
}

std::string TMF_Comparison_Count_Line(const TTMF_Map_Comparison& Comparison)
{
  const std::uint64_t Count = Comparison.Difference_Count();
  return std::to_string(Count) + (Count == 1 ? " difference: " : " differences: ") +
         std::to_string(Comparison.Header.size()) + " in the header, " +
         std::to_string(Comparison.Count(TTMF_Block_Change::Moved)) + " moved, " +
         std::to_string(Comparison.Count(TTMF_Block_Change::Turned)) + " turned, " +
         std::to_string(Comparison.Count(TTMF_Block_Change::Changed)) + " changed, " +
         std::to_string(Comparison.Count(TTMF_Block_Change::Removed)) + " removed, " +
         std::to_string(Comparison.Count(TTMF_Block_Change::Added)) + " added; " +
         std::to_string(Comparison.Unchanged_Blocks) + (Comparison.Unchanged_Blocks == 1 ? " block" : " blocks") +
         " unchanged";
}

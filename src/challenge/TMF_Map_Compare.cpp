#include "challenge/TMF_Map_Compare.h"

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

// A block's tuple, or part of it, as two words: the name's number, then flags, direction and place.
class TTuple
{
public:
  std::uint64_t High = 0;
  std::uint64_t Low = 0;

  friend bool operator==(const TTuple&, const TTuple&) = default;
};

TTuple Whole_Tuple(const TTMF_Compared_Block& Block)
{
  return {Block.Name, std::uint64_t{Block.Flags} << 32 | std::uint64_t{Block.Direction} << 24 |
                        std::uint64_t{Block.X} << 16 | std::uint64_t{Block.Z} << 8 | Block.Y};
}

TTuple Name_And_Flags(const TTMF_Compared_Block& Block)
{
  return {Block.Name, Block.Flags};
}

TTuple Name_And_Place(const TTMF_Compared_Block& Block)
{
  return {Block.Name, std::uint64_t{Block.X} << 16 | std::uint64_t{Block.Z} << 8 | Block.Y};
}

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

// The blocks not yet paired, as positions in each side's list, and the partners found for them:
// after the walk in step only these few are looked at again.
class TPairing
{
public:
  void Add_Old(std::uint32_t Position) { Old_Positions.push_back(Position); }
  void Add_New(std::uint32_t Position) { New_Positions.push_back(Position); }
  void Start()
  {
    Old_Partner.assign(Old_Positions.size(), No_Entry);
    New_Partner.assign(New_Positions.size(), No_Entry);
    New_Change.assign(New_Positions.size(), TTMF_Block_Change::Added);
  }
  [[nodiscard]] std::size_t Unpaired() const { return Old_Positions.size() + New_Positions.size() - Paired_Blocks; }
  void Pair(std::uint32_t Old, std::uint32_t New, TTMF_Block_Change Change)
  {
    Old_Partner[Old] = New;
    New_Partner[New] = Old;
    New_Change[New] = Change;
    Paired_Blocks += 2;
  }

  std::vector<std::uint32_t> Old_Positions;
  std::vector<std::uint32_t> New_Positions;
  // Indices into the other side's positions, No_Entry while unpaired.
  std::vector<std::uint32_t> Old_Partner;
  std::vector<std::uint32_t> New_Partner;
  // What the new block's pairing is, where it has a partner; unchanged pairs keep Added.
  std::vector<TTMF_Block_Change> New_Change;
  std::size_t Paired_Blocks = 0; // in both maps
};

// Pairs every unpaired block of both maps whose Part it alone shares with one unpaired block of the
// other map; Change_Of names the pairing.
template <typename TPart, typename TChange_Of>
void Pair_Unambiguous(const std::vector<TTMF_Compared_Block>& Old, const std::vector<TTMF_Compared_Block>& New,
                      TPairing& Pairing, TPart&& Part, TChange_Of&& Change_Of)
{
  const std::size_t Unpaired = Pairing.Unpaired();
  if (Unpaired == 0)
    return;
  TTuple_Table<TCandidates> Table(Unpaired);
  for (std::uint32_t Index = 0; Index < Pairing.Old_Positions.size(); ++Index)
    if (Pairing.Old_Partner[Index] == No_Entry)
    {
      TCandidates& Found = Table[Part(Old[Pairing.Old_Positions[Index]])];
      ++Found.Old_Count;
      Found.Old_Last = Index;
    }
  for (std::uint32_t Index = 0; Index < Pairing.New_Positions.size(); ++Index)
    if (Pairing.New_Partner[Index] == No_Entry)
    {
      TCandidates& Found = Table[Part(New[Pairing.New_Positions[Index]])];
      ++Found.New_Count;
      Found.New_Last = Index;
    }
  for (std::uint32_t Index = 0; Index < Pairing.New_Positions.size(); ++Index)
  {
    if (Pairing.New_Partner[Index] != No_Entry)
      continue;
    const TCandidates* Found = Table.Find(Part(New[Pairing.New_Positions[Index]]));
    if (Found->Old_Count != 1 || Found->New_Count != 1)
      continue;
    Pairing.Pair(Found->Old_Last, Index,
                 Change_Of(Old[Pairing.Old_Positions[Found->Old_Last]], New[Pairing.New_Positions[Index]]));
  }
}

// Whether two blocks stand in both maps as they are (their numbers aside).
bool Same_Tuple(const TTMF_Compared_Block& Old, const TTMF_Compared_Block& New)
{
  return Old.Name == New.Name && Old.Flags == New.Flags && Old.Direction == New.Direction && Old.X == New.X &&
         Old.Z == New.Z && Old.Y == New.Y;
}

// How far the walk in step looks ahead on either side for the block that the other side holds next:
// far enough for a few blocks deleted or added together.
constexpr std::uint32_t Look_Ahead = 8;

// Walks both lists in step, pairing equal blocks as unchanged; where they part, skips the blocks of
// one side that the other does not hold (a deletion or an insertion within Look_Ahead) or one block of
// each. Every block it does not pair goes to Pairing's positions. Any pairing of equal blocks leaves
// the same blocks over, tuple for tuple, so this only spares the table the blocks that stayed in order.
std::uint32_t Pair_In_Step(const std::vector<TTMF_Compared_Block>& Old, const std::vector<TTMF_Compared_Block>& New,
                           TPairing& Pairing)
{
  const auto Old_Count = static_cast<std::uint32_t>(Old.size());
  const auto New_Count = static_cast<std::uint32_t>(New.size());
  std::uint32_t Unchanged = 0;
  std::uint32_t Old_At = 0;
  std::uint32_t New_At = 0;
  while (Old_At < Old_Count && New_At < New_Count)
  {
    if (Same_Tuple(Old[Old_At], New[New_At]))
    {
      ++Unchanged;
      ++Old_At;
      ++New_At;
      continue;
    }
    std::uint32_t Skip = 1;
    for (; Skip <= Look_Ahead; ++Skip)
    {
      if (Old_At + Skip < Old_Count && Same_Tuple(Old[Old_At + Skip], New[New_At]))
      {
        for (std::uint32_t Skipped = 0; Skipped < Skip; ++Skipped)
          Pairing.Add_Old(Old_At++);
        break;
      }
      if (New_At + Skip < New_Count && Same_Tuple(Old[Old_At], New[New_At + Skip]))
      {
        for (std::uint32_t Skipped = 0; Skipped < Skip; ++Skipped)
          Pairing.Add_New(New_At++);
        break;
      }
    }
    if (Skip > Look_Ahead)
    {
      Pairing.Add_Old(Old_At++);
      Pairing.Add_New(New_At++);
    }
  }
  while (Old_At < Old_Count)
    Pairing.Add_Old(Old_At++);
  while (New_At < New_Count)
    Pairing.Add_New(New_At++);
  return Unchanged;
}

std::string Escaped_Quoted(const std::string& Text)
{
  return '"' + Gbx_Escaped_Text(Text) + '"';
}

std::string Time_Or_None(std::optional<std::uint32_t> Time)
{
  return Time ? TMF_Time_Text(*Time) : std::string("none");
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
}

TTMF_Compare_Side TMF_Compare_Side(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                   std::uint8_t Xor_Key)
{
  TTMF_Compare_Side Side;
  const TTMF_Challenge_Header Header = TMF_Read_Challenge_Header(Image, Xor_Key);
  Side.Header = {Header.Name,        Header.Author,    Header.Uid,         Header.Environment, Header.Mood,
                 Header.Author_Time, Header.Gold_Time, Header.Silver_Time, Header.Bronze_Time};

  TName_Numbers Numbers(Side.Names);
  // A back-reference's name is looked up once per table entry; a map has far fewer names than blocks.
  std::vector<std::uint32_t> Entry_Numbers(List.String_Table.Count(), No_Entry);
  TImage_Reader Reader(Image, Xor_Key);
  std::string Missing_Name;
  Side.Blocks.reserve(List.Block_Count());
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    TTMF_Block_Record Record;
    if (!Reader.Jump_To(List.Block_Offsets[Block]) || !TMF_Read_Block_Record(Reader, Record))
      continue;
    TTMF_Compared_Block Compared;
    Compared.Block = Block;
    const TGbx_String_Place& Name = Record.Name;
    if (Name.Index == 0)
      Compared.Name = Numbers.Number_Of(Reader.Text_At(Name.Text_Offset, Name.Text_Length));
    else if (Gbx_Names_Table_Entry(List, Name.Index))
    {
      std::uint32_t& Number = Entry_Numbers[Name.Index];
      if (Number == No_Entry)
        Number = Numbers.Number_Of(List.String_Table[Name.Index]);
      Compared.Name = Number;
    }
    else
    {
      Missing_Name.clear();
      TMF_Append_Shown_Name(Missing_Name, Reader, List, Name);
      Compared.Name = Numbers.Number_Of(Missing_Name);
    }
    // The eight bytes as two little-endian words: direction, X, Z, Y, then the flags. The record was
    // read whole, so both lie inside the image.
    const std::uint32_t Place = Reader.Cardinal_At(Record.Bytes_Offset);
    Compared.Direction = static_cast<std::uint8_t>(Place >> (8 * TMF_Block_Byte::Direction));
    Compared.X = static_cast<std::uint8_t>(Place >> (8 * TMF_Block_Byte::X));
    Compared.Z = static_cast<std::uint8_t>(Place >> (8 * TMF_Block_Byte::Z));
    Compared.Y = static_cast<std::uint8_t>(Place >> (8 * TMF_Block_Byte::Y));
    Compared.Flags = Reader.Cardinal_At(Record.Bytes_Offset + TMF_Block_Byte::Variation_1);
    Side.Blocks.push_back(Compared);
  }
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

TTMF_Map_Comparison TMF_Compare_Maps(const TTMF_Compare_Side& Old_Side, const TTMF_Compare_Side& New_Side)
{
  TTMF_Map_Comparison Comparison;
  Comparison.Header = Compare_Headers(Old_Side.Header, New_Side.Header);

  // Both sides' blocks with their names numbered alike: the old side's numbers, then the new side's
  // other names after them.
  Comparison.Names = Old_Side.Names;
  TName_Numbers Numbers(Comparison.Names);
  std::vector<std::uint32_t> New_Name_Numbers(New_Side.Names.size());
  for (std::uint32_t Name = 0; Name < New_Side.Names.size(); ++Name)
    New_Name_Numbers[Name] = Numbers.Number_Of(New_Side.Names[Name]);
  const std::vector<TTMF_Compared_Block>& Old = Old_Side.Blocks;
  // Two versions of a map mostly name their blocks in the same order: then the new blocks are
  // compared as they are, else a copy of them is numbered anew.
  bool Numbered_Alike = true;
  for (std::uint32_t Name = 0; Name < New_Name_Numbers.size(); ++Name)
    Numbered_Alike = Numbered_Alike && New_Name_Numbers[Name] == Name;
  std::vector<TTMF_Compared_Block> Renumbered;
  if (!Numbered_Alike)
  {
    Renumbered = New_Side.Blocks;
    for (TTMF_Compared_Block& Block : Renumbered)
      Block.Name = New_Name_Numbers[Block.Name];
  }
  const std::vector<TTMF_Compared_Block>& New = Numbered_Alike ? New_Side.Blocks : Renumbered;

  // What stands in both as it is: first the blocks that stayed in order, then the rest by their
  // tuples, each new block taking the first old block of its tuple not yet taken. Old blocks of one
  // tuple are chained in list order from the table's head.
  TPairing Pairing;
  Comparison.Unchanged_Blocks = Pair_In_Step(Old, New, Pairing);
  Pairing.Start();
  if (!Pairing.Old_Positions.empty() && !Pairing.New_Positions.empty())
  {
    const auto Old_Left = static_cast<std::uint32_t>(Pairing.Old_Positions.size());
    TTuple_Table<std::uint32_t> Heads(Old_Left);
    std::vector<std::uint32_t> Next(Old_Left, No_Entry);
    for (std::uint32_t Index = Old_Left; Index-- > 0;)
    {
      std::uint32_t& Head = Heads[Whole_Tuple(Old[Pairing.Old_Positions[Index]])];
      // A new slot's head is 0: the chain stores each index plus one, so that 0 means "none".
      Next[Index] = Head == 0 ? No_Entry : Head - 1;
      Head = Index + 1;
    }
    for (std::uint32_t Index = 0; Index < Pairing.New_Positions.size(); ++Index)
    {
      std::uint32_t* Head = Heads.Find(Whole_Tuple(New[Pairing.New_Positions[Index]]));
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
  const auto Same_Name_And_Flags = [](const TTMF_Compared_Block& Was, const TTMF_Compared_Block& Is) {
    return Was.X == Is.X && Was.Z == Is.Z && Was.Y == Is.Y ? TTMF_Block_Change::Turned : TTMF_Block_Change::Moved;
  };
  const auto Same_Name_And_Place = [](const TTMF_Compared_Block& Was, const TTMF_Compared_Block& Is) {
    return Was.Flags == Is.Flags ? TTMF_Block_Change::Turned : TTMF_Block_Change::Changed;
  };
  Pair_Unambiguous(Old, New, Pairing, Name_And_Flags, Same_Name_And_Flags);
  Pair_Unambiguous(Old, New, Pairing, Name_And_Place, Same_Name_And_Place);
  Pair_Unambiguous(Old, New, Pairing, Name_And_Flags, Same_Name_And_Flags);

  // The positions were met in list order, so each kind comes out in its map's order.
  for (std::uint32_t Index = 0; Index < Pairing.New_Positions.size(); ++Index)
  {
    const std::uint32_t Partner = Pairing.New_Partner[Index];
    if (Partner != No_Entry && Pairing.New_Change[Index] != TTMF_Block_Change::Added)
      Comparison.Blocks.push_back(
        {Pairing.New_Change[Index], Old[Pairing.Old_Positions[Partner]], New[Pairing.New_Positions[Index]]});
  }
  for (std::uint32_t Index = 0; Index < Pairing.Old_Positions.size(); ++Index)
    if (Pairing.Old_Partner[Index] == No_Entry)
      Comparison.Blocks.push_back(
        {TTMF_Block_Change::Removed, Old[Pairing.Old_Positions[Index]], TTMF_Compared_Block()});
  for (std::uint32_t Index = 0; Index < Pairing.New_Positions.size(); ++Index)
    if (Pairing.New_Partner[Index] == No_Entry)
      Comparison.Blocks.push_back(
        {TTMF_Block_Change::Added, TTMF_Compared_Block(), New[Pairing.New_Positions[Index]]});
  return Comparison;
}

std::string TMF_Block_Place_Text(const TTMF_Compared_Block& Block)
{
  return '(' + std::to_string(Block.X) + ", " + std::to_string(Block.Z) + ", " + std::to_string(Block.Y) + ')';
}

std::string TMF_Flags_Text(std::uint32_t Flags)
{
  static constexpr char Nibbles[] = "0123456789ABCDEF";
  std::string Text = "0x";
  for (int Shift = 28; Shift >= 0; Shift -= 4)
    Text += Nibbles[(Flags >> Shift) & 0xF];
  return Text;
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

#include "challenge/Gbx_Challenge_Read.h"

#include "challenge/Gbx_String_Places.h"
#include "challenge/TMF_Block_Record.h"
#include "image/Memory_Tools.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

TGbx_Indexed_String Gbx_Read_Indexed_String(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, bool Advance,
                                            std::uint8_t Xor_Key)
{
  // No bound test of its own: the primitives never touch memory past the image's end, where
  // they read stored 0 bytes, and Read_Chars refuses characters that do not fit. The walk below
  // checks every extent before it reads, so it never depends on what is read there.
  std::uint32_t Local = Cursor;
  TGbx_Indexed_String String;
  String.Index = Read_Word(Image, Local, true, Xor_Key);
  String.Flags = Read_Word(Image, Local, true, Xor_Key);
  if (String.Index == 0)
  {
    const std::uint32_t Length = Read_Cardinal(Image, Local, true, Xor_Key);
    String.Text = Read_Chars(Image, Local, Length, true, Xor_Key);
  }
  if (Advance)
    Cursor = Local;
  return String;
}

// ASCII letters only are folded: the game writes "Nadeo" in any mix of cases, and a byte above
// 127 is no letter in any code page the game uses for this name.
bool TMF_Passes_Author_Test(std::string_view Text)
{
  static constexpr char Nadeo[] = "nadeo";
  if (Text.size() != 5)
    return false;
  for (std::size_t I = 0; I < 5; ++I)
  {
    char Letter = Text[I];
    if (Letter >= 'A' && Letter <= 'Z')
      Letter = static_cast<char>(Letter - 'A' + 'a');
    if (Letter != Nadeo[I])
      return false;
  }
  return true;
}

namespace
{
constexpr std::string_view Checkpoint_Word = "checkpoint";

// Whether the word lies at Start, its letters in any case: every character of the word is a
// letter, so setting bit 5 of a byte folds it to lower case exactly when it is that letter in
// either case (no other byte then equals it).
bool Checkpoint_At(std::string_view Name, std::size_t Start)
{
  for (std::size_t Place = 0; Place < Checkpoint_Word.size(); ++Place)
    if (static_cast<char>(Name[Start + Place] | 0x20) != Checkpoint_Word[Place])
      return false;
  return true;
}
}

bool TMF_Is_Checkpoint_Name(std::string_view Name)
{
  // Every new name of a map passes here. Eight places at a time are looked at for a first letter
  // (c or C, set in bit 5 to c), and only those that may hold one are compared: the subtraction
  // flags every byte that is c, and perhaps bytes above one that is, never missing one.
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t Highs = 0x8080808080808080u;
  constexpr std::uint64_t First_Letters = Ones * static_cast<unsigned char>(Checkpoint_Word[0]);
  if (Name.size() < Checkpoint_Word.size())
    return false;
  const std::size_t Last_Start = Name.size() - Checkpoint_Word.size();
  for (std::size_t Start = 0; Start <= Last_Start; Start += 8)
  {
    // Eight bytes from Start lie inside: the word's ten from Last_Start do.
    std::uint64_t Word = 0;
    std::memcpy(&Word, Name.data() + Start, sizeof Word);
    if constexpr (std::endian::native == std::endian::big)
      Word = __builtin_bswap64(Word);
    const std::uint64_t Differences = (Word | Ones * 0x20) ^ First_Letters;
    for (std::uint64_t Flags = (Differences - Ones) & ~Differences & Highs; Flags != 0; Flags &= Flags - 1)
    {
      const std::size_t Candidate = Start + static_cast<std::size_t>(std::countr_zero(Flags)) / 8;
      if (Candidate <= Last_Start && Checkpoint_At(Name, Candidate))
        return true;
    }
  }
  return false;
}

namespace
{
constexpr std::uint32_t End_Chunk_Identifier = 0x03043021;
constexpr std::uint32_t Skin_Node_Class = 0x03059000;
constexpr std::uint32_t Empty_Entry = 0xFFFFFFFF;
constexpr std::uint32_t Smallest_Block = 12;  // a 4-byte back-reference and the eight bytes
constexpr std::size_t Usual_Checkpoints = 32;

// The list being filled, with marks per string-table entry telling whether it passes the author
// test and whether it names a checkpoint, so the tests after each block are one look-up each.
class TWalk_Table
{
public:
  explicit TWalk_Table(TTMF_Challenge_Block_Address_List& List) : List(List)
  {
    // A map's table holds a few dozen entries (its block types and authors), most of them some
    // tens of characters long: room for them at once saves the table's regrowth on every map.
    constexpr std::size_t Usual_Entries = 64;
    constexpr std::size_t Usual_Characters = Usual_Entries * 32;
    List.String_Table.Reserve(Usual_Entries, Usual_Characters);
    Entry_Marks.reserve(Usual_Entries + 1);
    Entry_Marks.push_back(0);
    Mark_Last_Entry(List.String_Table.Append("null"));
  }

  void Append_If_New(const TGbx_Indexed_String& String)
  {
    if (String.Index == 0)
      Mark_Last_Entry(List.String_Table.Append(String.Text));
  }

  void Append_If_New(const TImage_Reader& Reader, const TGbx_String_Place& Place)
  {
    if (Place.Index == 0)
      Mark_Last_Entry(List.String_Table.Append_Text_At(Reader, Place.Text_Offset, Place.Text_Length));
  }

  // A back-reference past the table's end names no entry, so it is no author.
  [[nodiscard]] bool Names_Author(std::uint32_t Index) const { return (Marks_Of(Index) & Author_Mark) != 0; }

  // Whether the name of a block is a checkpoint's: its own text for a new string, else the entry
  // its index word names.
  [[nodiscard]] bool Names_Checkpoint(const TGbx_String_Place& Name) const
  {
    return Name.Index == 0 ? Last_Entry_Is_Checkpoint : (Marks_Of(Name.Index) & Checkpoint_Mark) != 0;
  }

  [[nodiscard]] std::uint32_t Last_Entry() const { return List.String_Table.Count() - 1; }

  TTMF_Challenge_Block_Address_List& List;

private:
  static constexpr std::uint8_t Author_Mark = 1;
  static constexpr std::uint8_t Checkpoint_Mark = 2;

  // An index past the table's end reads the unset marks after the last entry: a clamp rather than
  // a test, so the look-up after each block takes no branch.
  [[nodiscard]] std::uint8_t Marks_Of(std::uint32_t Index) const
  {
    return Entry_Marks[std::min<std::size_t>(Index, Entry_Marks.size() - 1)];
  }

  // Marks the entry just appended, whose text is Text.
  void Mark_Last_Entry(std::string_view Text)
  {
    Last_Entry_Is_Checkpoint = TMF_Is_Checkpoint_Name(Text);
    Entry_Marks.back() = static_cast<std::uint8_t>((TMF_Passes_Author_Test(Text) ? Author_Mark : 0) |
                                                   (Last_Entry_Is_Checkpoint ? Checkpoint_Mark : 0));
    Entry_Marks.push_back(0);
  }

  // The marks of every entry, then one unset: sized by the table, not by every index a word can
  // name, since clearing 64 KiB of marks cost more than the whole walk of a small map.
  std::vector<std::uint8_t> Entry_Marks;
  bool Last_Entry_Is_Checkpoint = false;
};

[[nodiscard]] bool Read_And_Append(TImage_Reader& Cursor, TWalk_Table& Table, TGbx_String_Place& Place)
{
  if (!Gbx_Read_String_Place(Cursor, Place))
    return false;
  Table.Append_If_New(Cursor, Place);
  return true;
}

[[nodiscard]] bool Read_And_Append(TImage_Reader& Cursor, TWalk_Table& Table)
{
  TGbx_String_Place Place;
  return Read_And_Append(Cursor, Table, Place);
}

// The header and the stretches of the body before the block count; false when the image ends
// before all of it has been read.
[[nodiscard]] bool Walk_To_Block_Count(TImage_Reader& Cursor, TWalk_Table& Table)
{
  TTMF_Challenge_Block_Address_List& List = Table.List;
  std::uint32_t User_Data_Size = 0;
  if (!Cursor.Jump_To(13) || !Cursor.Read_Cardinal(User_Data_Size) || !Cursor.Skip(User_Data_Size) ||
      !Cursor.Skip(8))
    return false;
  // The size fields are recorded only when both lie inside the image, since block saves write them.
  if (!Cursor.Fits(8))
    return false;
  List.Sizes_Offset = Cursor.Position();
  TTMF_Body_Stretches& Stretches = List.Stretches;
  if (!Cursor.Skip(8) || !Cursor.Fits(4))
    return false;
  Stretches.Body_Offset = Cursor.Position();
  if (!Cursor.Skip(4))
    return false;

  // Every entry takes at least 4 bytes, so a count past what is left ends the loop at the image's end.
  std::uint32_t Leading_Count = 0;
  if (!Cursor.Read_Cardinal(Leading_Count))
    return false;
  for (std::uint32_t I = 0; I < Leading_Count; ++I)
  {
    std::uint32_t Value = 0;
    if (!Cursor.Peek_Cardinal(Value))
      return false;
    if (Value == Empty_Entry)
    {
      if (!Cursor.Skip(4))
        return false;
    }
    else if (!Read_And_Append(Cursor, Table))
      return false;
  }

  Stretches.Fixed_Offset = Cursor.Position();
  if (!Cursor.Skip(96))
    return false;
  for (std::uint32_t& Offset : Stretches.Skipped_Offsets)
  {
    Offset = Cursor.Position();
    if (!Cursor.Skip(8) || !Cursor.Skip_Length_Prefixed())
      return false;
  }
  Stretches.Map_Offset = Cursor.Position();
  if (!Cursor.Skip(4) || !Read_And_Append(Cursor, Table, Stretches.Map_Strings[0]))
    return false;

  TGbx_String_Place& Environment_Place = Stretches.Map_Strings[1];
  if (!Gbx_Read_String_Place(Cursor, Environment_Place))
    return false;
  const TGbx_Indexed_String Environment = Gbx_String_At(Cursor, Environment_Place);
  Table.Append_If_New(Environment);
  // A reference past the table's end names nothing: the environment is then empty, and the
  // window finds no block name list for it rather than one picked from a wrong entry.
  List.Environment = Gbx_Resolve_Indexed_String(List, Environment);

  if (!Read_And_Append(Cursor, Table, Stretches.Map_Strings[2]))
    return false;
  Stretches.Name_Offset = Cursor.Position();
  if (!Cursor.Skip_Length_Prefixed())
    return false;
  for (TGbx_String_Place& Place : Stretches.Second_Strings)
    if (!Read_And_Append(Cursor, Table, Place))
      return false;
  Stretches.Last_Fixed_Offset = Cursor.Position();
  return Cursor.Skip(20);
}

// A path group: a 0 takes 4 bytes, anything else is the first of two length-prefixed texts.
[[nodiscard]] bool Skip_Path_Group(TImage_Reader& Cursor)
{
  std::uint32_t First_Length = 0;
  if (!Cursor.Peek_Cardinal(First_Length))
    return false;
  if (First_Length == 0)
    return Cursor.Skip(4);
  return Cursor.Skip_Length_Prefixed() && Cursor.Skip_Length_Prefixed();
}

[[nodiscard]] bool Skip_Skin_Node(TImage_Reader& Cursor)
{
  return Cursor.Skip(8) && Cursor.Skip_Length_Prefixed() && Cursor.Skip(1) && Skip_Path_Group(Cursor) &&
         Cursor.Skip(1) && Skip_Path_Group(Cursor) && Cursor.Skip(4);
}

enum class TBlock_End
{
  Next_Block,  // the cursor stands where the next block's record would begin
  Image_End    // the image ended inside what belongs to this block
};

// What may follow a block's eight bytes: an author that passes the test, its node reference,
// and a skin node.
[[nodiscard]] TBlock_End Walk_Block_Tail(TImage_Reader& Cursor, TWalk_Table& Table)
{
  // Fewer than 4 bytes (or a peeked new string that does not fit) cannot start an author: the
  // block simply ends there. Only the next block's read, if one is due, finds the image too short.
  TGbx_String_Place Peeked;
  std::uint32_t Value = 0;
  if (!Cursor.Peek_Cardinal(Value) || Value == End_Chunk_Identifier || !Gbx_Peek_String_Place(Cursor, Peeked))
    return TBlock_End::Next_Block;
  // A new string passes by its own text only (entry 0 is "null"); a back-reference past the
  // table's end resolves to an empty text and fails, so the walk goes on and takes it for the
  // next block's name.
  const bool Author = Peeked.Index == 0 ? Peeked.Text_Length == 5 && TMF_Passes_Author_Test(Cursor.Text_At(Peeked.Text_Offset, 5))
                                        : Table.Names_Author(Peeked.Index);
  if (!Author)
    return TBlock_End::Next_Block;

  if (!Read_And_Append(Cursor, Table) || !Cursor.Skip(4))
    return TBlock_End::Image_End;
  if (!Cursor.Peek_Cardinal(Value) || Value != Skin_Node_Class)
    return TBlock_End::Next_Block;
  return Skip_Skin_Node(Cursor) ? TBlock_End::Next_Block : TBlock_End::Image_End;
}
}

TTMF_Challenge_Block_Address_List Gbx_Read_Block_Address_List(const TFlexible_Byte_Array& Image,
                                                              std::uint8_t Xor_Key)
{
  TTMF_Challenge_Block_Address_List List;
  TWalk_Table Table(List);
  TImage_Reader Cursor(Image, Xor_Key);

  std::uint32_t Block_Count = 0;
  const bool Count_Reached = Walk_To_Block_Count(Cursor, Table);
  const std::uint32_t Count_Offset = Cursor.Position();
  if (!Count_Reached || !Cursor.Read_Cardinal(Block_Count))
  {
    List.Walk_Cut_Short = true;
    return List;
  }
  List.Block_Count_Offset = Count_Offset;

  // A count that cannot fit is not trusted for the arrays' size; the loop below still walks
  // every block that does fit and stops, cut short, at the first that does not.
  const std::uint32_t Most_Blocks = Cursor.Bytes_Left() / Smallest_Block;
  List.Block_Offsets.reserve(Block_Count < Most_Blocks ? Block_Count : Most_Blocks);
  List.Block_Last_String_Index.reserve(List.Block_Offsets.capacity());

  for (std::uint32_t I = 0; I < Block_Count; ++I)
  {
    TTMF_Block_Record Record;
    // A block is listed only when its whole record (name and eight bytes) lies inside the
    // image, so every offset the list gives can be read and edited.
    if (!TMF_Read_Block_Record(Cursor, Record))
    {
      List.Walk_Cut_Short = true;
      break;
    }
    Table.Append_If_New(Cursor, Record.Name);
    const std::uint32_t Last_Entry = Table.Last_Entry();
    if (I == 0 && Record.Name.Index == 0)
      List.First_Block_Name_Index = Last_Entry;
    List.Block_Offsets.push_back(Record.Name.Offset);
    List.Block_Last_String_Index.push_back(Last_Entry);
    if (Table.Names_Checkpoint(Record.Name))
    {
      // Room for a usual map's checkpoints at the first: most maps have some, few have many.
      if (List.Checkpoint_Blocks.empty())
        List.Checkpoint_Blocks.reserve(Usual_Checkpoints);
      List.Checkpoint_Blocks.push_back(I);
    }

    // The block's record is whole, so it stays listed even when its author or skin is cut off.
    if (Walk_Block_Tail(Cursor, Table) == TBlock_End::Image_End)
    {
      List.Walk_Cut_Short = true;
      break;
    }
  }
  if (!List.Walk_Cut_Short)
    List.Block_List_End = Cursor.Position();
  return List;
}

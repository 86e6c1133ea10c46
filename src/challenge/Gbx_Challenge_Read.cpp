#include "challenge/Gbx_Challenge_Read.h"

#include "image/Memory_Tools.h"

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

namespace
{
constexpr std::uint32_t End_Chunk_Identifier = 0x03043021;
constexpr std::uint32_t Skin_Node_Class = 0x03059000;
constexpr std::uint32_t Empty_Entry = 0xFFFFFFFF;
constexpr std::uint32_t Smallest_Block = 12;  // a 4-byte back-reference and the eight bytes

// One indexed string as it lies in the image, without its characters copied out.
class TString_Place
{
public:
  std::uint32_t Index = 0;
  std::uint32_t Flags = 0;
  std::uint32_t Text_Offset = 0;
  std::uint32_t Text_Length = 0;
  std::uint32_t Size = 0;  // 4 for a back-reference, 8 + L for a new string
};

// The walk's cursor. Every step asks first whether its bytes lie inside the image; the cursor
// never passes the image's end, so "bytes left" is a subtraction that cannot wrap. A step that
// does not fit returns false and leaves the cursor where it was. Once an extent is known to lie
// inside, its bytes are read straight from the image with the primitives' rule (little-endian,
// each byte XOR the scramble byte): a walk of a million blocks stays within a few passes over
// the image that way.
class TWalk_Cursor
{
public:
  TWalk_Cursor(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
      : Bytes(Image.Data()), Length(Image.Length()), Xor_Key(Xor_Key)
  {
  }

  [[nodiscard]] std::uint32_t Position() const { return Cursor; }
  [[nodiscard]] std::uint32_t Bytes_Left() const { return Length - Cursor; }
  [[nodiscard]] bool Fits(std::uint64_t Count) const { return Count <= Bytes_Left(); }

  [[nodiscard]] bool Skip(std::uint64_t Count)
  {
    if (!Fits(Count))
      return false;
    Cursor += static_cast<std::uint32_t>(Count);
    return true;
  }

  [[nodiscard]] bool Jump_To(std::uint32_t Offset)
  {
    if (Offset > Length)
      return false;
    Cursor = Offset;
    return true;
  }

  [[nodiscard]] bool Peek_Cardinal(std::uint32_t& Value) const
  {
    if (!Fits(4))
      return false;
    Value = Cardinal_At(Cursor);
    return true;
  }

  [[nodiscard]] bool Read_Cardinal_Value(std::uint32_t& Value)
  {
    if (!Peek_Cardinal(Value))
      return false;
    Cursor += 4;
    return true;
  }

  // A 32-bit length and that many bytes, stepped over.
  [[nodiscard]] bool Skip_Length_Prefixed()
  {
    std::uint32_t Text_Length = 0;
    if (!Peek_Cardinal(Text_Length) || !Fits(std::uint64_t{4} + Text_Length))
      return false;
    Cursor += 4 + Text_Length;
    return true;
  }

  // The indexed string at the cursor, only when all of it lies inside the image.
  [[nodiscard]] bool Peek_String(TString_Place& Place) const
  {
    if (!Fits(4))
      return false;
    Place.Index = Cardinal_At(Cursor) & 0xFFFF;
    Place.Flags = Cardinal_At(Cursor) >> 16;
    Place.Text_Offset = Cursor + 8;
    Place.Text_Length = 0;
    Place.Size = 4;
    if (Place.Index == 0)
    {
      if (!Fits(8))
        return false;
      Place.Text_Length = Cardinal_At(Cursor + 4);
      if (!Fits(std::uint64_t{8} + Place.Text_Length))
        return false;
      Place.Size = 8 + Place.Text_Length;
    }
    return true;
  }

  [[nodiscard]] bool Read_String(TString_Place& Place)
  {
    if (!Peek_String(Place))
      return false;
    Cursor += Place.Size;
    return true;
  }

  [[nodiscard]] bool Read_String(TGbx_Indexed_String& String)
  {
    TString_Place Place;
    if (!Read_String(Place))
      return false;
    String.Index = Place.Index;
    String.Flags = Place.Flags;
    String.Text = Text(Place);
    return true;
  }

  [[nodiscard]] std::string Text(const TString_Place& Place) const
  {
    std::string Characters(Place.Text_Length, '\0');
    for (std::uint32_t I = 0; I < Place.Text_Length; ++I)
      Characters[I] = static_cast<char>(Bytes[Place.Text_Offset + I] ^ Xor_Key);
    return Characters;
  }

private:
  [[nodiscard]] std::uint32_t Cardinal_At(std::uint32_t Offset) const
  {
    return std::uint32_t{static_cast<std::uint8_t>(Bytes[Offset] ^ Xor_Key)} |
           std::uint32_t{static_cast<std::uint8_t>(Bytes[Offset + 1] ^ Xor_Key)} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(Bytes[Offset + 2] ^ Xor_Key)} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(Bytes[Offset + 3] ^ Xor_Key)} << 24;
  }

  const std::uint8_t* Bytes;
  std::uint32_t Length;
  std::uint8_t Xor_Key;
  std::uint32_t Cursor = 0;
};

// ASCII letters only are folded: the game writes "Nadeo" in any mix of cases, and a byte above
// 127 is no letter in any code page the game uses for this name.
bool Is_Nadeo(const std::string& Text)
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

// The list being filled, with a mark per string-table entry telling whether it passes the
// author test, so the test after each block is one look-up.
class TWalk_Table
{
public:
  explicit TWalk_Table(TTMF_Challenge_Block_Address_List& List) : List(List) { Append("null"); }

  void Append(std::string Text)
  {
    Author_Entries.push_back(Is_Nadeo(Text));
    List.String_Table.push_back(std::move(Text));
  }

  void Append_If_New(const TGbx_Indexed_String& String)
  {
    if (String.Index == 0)
      Append(String.Text);
  }

  void Append_If_New(const TWalk_Cursor& Cursor, const TString_Place& Place)
  {
    if (Place.Index == 0)
      Append(Cursor.Text(Place));
  }

  // A back-reference past the table's end names no entry, so it is no author.
  [[nodiscard]] bool Names_Author(std::uint32_t Index) const
  {
    return Index < Author_Entries.size() && Author_Entries[Index];
  }

  [[nodiscard]] std::uint32_t Last_Entry() const { return static_cast<std::uint32_t>(List.String_Table.size() - 1); }

  TTMF_Challenge_Block_Address_List& List;

private:
  std::vector<bool> Author_Entries;
};

[[nodiscard]] bool Read_And_Append(TWalk_Cursor& Cursor, TWalk_Table& Table)
{
  TString_Place Place;
  if (!Cursor.Read_String(Place))
    return false;
  Table.Append_If_New(Cursor, Place);
  return true;
}

// The header and the stretches of the body before the block count; false when the image ends
// before all of it has been read.
[[nodiscard]] bool Walk_To_Block_Count(TWalk_Cursor& Cursor, TWalk_Table& Table)
{
  TTMF_Challenge_Block_Address_List& List = Table.List;
  std::uint32_t User_Data_Size = 0;
  if (!Cursor.Jump_To(13) || !Cursor.Read_Cardinal_Value(User_Data_Size) || !Cursor.Skip(User_Data_Size) ||
      !Cursor.Skip(8))
    return false;
  // The size fields are recorded only when both lie inside the image, since block saves write them.
  if (!Cursor.Fits(8))
    return false;
  List.Sizes_Offset = Cursor.Position();
  if (!Cursor.Skip(8 + 4))
    return false;

  // Every entry takes at least 4 bytes, so a count past what is left ends the loop at the image's end.
  std::uint32_t Leading_Count = 0;
  if (!Cursor.Read_Cardinal_Value(Leading_Count))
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

  if (!Cursor.Skip(96))
    return false;
  for (int I = 0; I < 4; ++I)
    if (!Cursor.Skip(8) || !Cursor.Skip_Length_Prefixed())
      return false;
  if (!Cursor.Skip(4) || !Read_And_Append(Cursor, Table))
    return false;

  TGbx_Indexed_String Environment;
  if (!Cursor.Read_String(Environment))
    return false;
  Table.Append_If_New(Environment);
  // A reference past the table's end names nothing: the environment is then empty, and the
  // window finds no block name list for it rather than one picked from a wrong entry.
  List.Environment = Gbx_Resolve_Indexed_String(List, Environment);

  if (!Read_And_Append(Cursor, Table) || !Cursor.Skip_Length_Prefixed())
    return false;
  for (int I = 0; I < 3; ++I)
    if (!Read_And_Append(Cursor, Table))
      return false;
  return Cursor.Skip(20);
}

// A path group: a 0 takes 4 bytes, anything else is the first of two length-prefixed texts.
[[nodiscard]] bool Skip_Path_Group(TWalk_Cursor& Cursor)
{
  std::uint32_t First_Length = 0;
  if (!Cursor.Peek_Cardinal(First_Length))
    return false;
  if (First_Length == 0)
    return Cursor.Skip(4);
  return Cursor.Skip_Length_Prefixed() && Cursor.Skip_Length_Prefixed();
}

[[nodiscard]] bool Skip_Skin_Node(TWalk_Cursor& Cursor)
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
[[nodiscard]] TBlock_End Walk_Block_Tail(TWalk_Cursor& Cursor, TWalk_Table& Table)
{
  // Fewer than 4 bytes (or a peeked new string that does not fit) cannot start an author: the
  // block simply ends there. Only the next block's read, if one is due, finds the image too short.
  TString_Place Peeked;
  std::uint32_t Value = 0;
  if (!Cursor.Peek_Cardinal(Value) || Value == End_Chunk_Identifier || !Cursor.Peek_String(Peeked))
    return TBlock_End::Next_Block;
  // A new string passes by its own text only (entry 0 is "null"); a back-reference past the
  // table's end resolves to an empty text and fails, so the walk goes on and takes it for the
  // next block's name.
  const bool Author = Peeked.Index == 0 ? Peeked.Text_Length == 5 && Is_Nadeo(Cursor.Text(Peeked))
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
  TWalk_Cursor Cursor(Image, Xor_Key);

  std::uint32_t Block_Count = 0;
  if (!Walk_To_Block_Count(Cursor, Table) || !Cursor.Read_Cardinal_Value(Block_Count))
  {
    List.Walk_Cut_Short = true;
    return List;
  }

  // A count that cannot fit is not trusted for the arrays' size; the loop below still walks
  // every block that does fit and stops, cut short, at the first that does not.
  const std::uint32_t Most_Blocks = Cursor.Bytes_Left() / Smallest_Block;
  List.Block_Offsets.reserve(Block_Count < Most_Blocks ? Block_Count : Most_Blocks);
  List.Block_Last_String_Index.reserve(List.Block_Offsets.capacity());

  for (std::uint32_t I = 0; I < Block_Count; ++I)
  {
    const std::uint32_t Block_Offset = Cursor.Position();
    TString_Place Name;
    // A block is listed only when its whole record (name and eight bytes) lies inside the
    // image, so every offset the list gives can be read and edited.
    if (!Cursor.Read_String(Name))
    {
      List.Walk_Cut_Short = true;
      break;
    }
    Table.Append_If_New(Cursor, Name);
    if (!Cursor.Skip(8))
    {
      List.Walk_Cut_Short = true;
      break;
    }
    const std::uint32_t Last_Entry = Table.Last_Entry();
    if (I == 0 && Name.Index == 0)
      List.First_Block_Name_Index = Last_Entry;
    List.Block_Offsets.push_back(Block_Offset);
    List.Block_Last_String_Index.push_back(Last_Entry);

    // The block's record is whole, so it stays listed even when its author or skin is cut off.
    if (Walk_Block_Tail(Cursor, Table) == TBlock_End::Image_End)
    {
      List.Walk_Cut_Short = true;
      break;
    }
  }
  return List;
}

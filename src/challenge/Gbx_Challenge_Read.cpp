#include "challenge/Gbx_Challenge_Read.h"

#include "image/Memory_Tools.h"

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

// The walk's cursor. Every step asks first whether its bytes lie inside the image; the cursor
// never passes the image's end, so "bytes left" is a subtraction that cannot wrap. A step that
// does not fit returns false and leaves the cursor where it was.
class TWalk_Cursor
{
public:
  TWalk_Cursor(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key) : Image(Image), Xor_Key(Xor_Key) {}

  [[nodiscard]] std::uint32_t Position() const { return Cursor; }
  [[nodiscard]] std::uint32_t Bytes_Left() const { return Image.Length() - Cursor; }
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
    if (Offset > Image.Length())
      return false;
    Cursor = Offset;
    return true;
  }

  [[nodiscard]] bool Peek_Cardinal(std::uint32_t& Value) const
  {
    if (!Fits(4))
      return false;
    std::uint32_t Local = Cursor;
    Value = Read_Cardinal(Image, Local, false, Xor_Key);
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
    const std::uint32_t Start = Cursor;
    std::uint32_t Length = 0;
    if (Read_Cardinal_Value(Length) && Skip(Length))
      return true;
    Cursor = Start;
    return false;
  }

  // An indexed string, only when all of it lies inside the image: 4 bytes for a back-reference,
  // 8 + L for a new string.
  [[nodiscard]] bool Read_String(TGbx_Indexed_String& String, bool Advance)
  {
    if (!Fits(4))
      return false;
    std::uint32_t Local = Cursor;
    if (Read_Word(Image, Local, false, Xor_Key) == 0)
    {
      if (!Fits(8))
        return false;
      Local = Cursor + 4;
      const std::uint32_t Length = Read_Cardinal(Image, Local, false, Xor_Key);
      if (!Fits(std::uint64_t{8} + Length))
        return false;
    }
    Local = Cursor;
    String = Gbx_Read_Indexed_String(Image, Local, Advance, Xor_Key);
    Cursor = Local;
    return true;
  }

private:
  const TFlexible_Byte_Array& Image;
  std::uint8_t Xor_Key;
  std::uint32_t Cursor = 0;
};

void Append_If_New(TTMF_Challenge_Block_Address_List& List, const TGbx_Indexed_String& String)
{
  if (String.Index == 0)
    List.String_Table.push_back(String.Text);
}

[[nodiscard]] bool Read_And_Append(TWalk_Cursor& Cursor, TTMF_Challenge_Block_Address_List& List)
{
  TGbx_Indexed_String String;
  if (!Cursor.Read_String(String, true))
    return false;
  Append_If_New(List, String);
  return true;
}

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

// The header and the stretches of the body before the block count; false when the image ends
// before all of it has been read.
[[nodiscard]] bool Walk_To_Block_Count(TWalk_Cursor& Cursor, TTMF_Challenge_Block_Address_List& List)
{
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
    else if (!Read_And_Append(Cursor, List))
      return false;
  }

  if (!Cursor.Skip(96))
    return false;
  for (int I = 0; I < 4; ++I)
    if (!Cursor.Skip(8) || !Cursor.Skip_Length_Prefixed())
      return false;
  if (!Cursor.Skip(4) || !Read_And_Append(Cursor, List))
    return false;

  TGbx_Indexed_String Environment;
  if (!Cursor.Read_String(Environment, true))
    return false;
  Append_If_New(List, Environment);
  List.Environment = Gbx_Resolve_Indexed_String(List, Environment);

  if (!Read_And_Append(Cursor, List) || !Cursor.Skip_Length_Prefixed())
    return false;
  for (int I = 0; I < 3; ++I)
    if (!Read_And_Append(Cursor, List))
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
[[nodiscard]] TBlock_End Walk_Block_Tail(TWalk_Cursor& Cursor, TTMF_Challenge_Block_Address_List& List)
{
  // Fewer than 4 bytes (or a peeked new string that does not fit) cannot start an author: the
  // block simply ends there. Only the next block's read, if one is due, finds the image too short.
  TGbx_Indexed_String Peeked;
  std::uint32_t Value = 0;
  if (!Cursor.Peek_Cardinal(Value) || Value == End_Chunk_Identifier || !Cursor.Read_String(Peeked, false))
    return TBlock_End::Next_Block;
  // The peeked string resolves like any other, so a back-reference past the table's end is an
  // empty text and fails the test; the walk goes on and takes it for the next block's name.
  if (!Is_Nadeo(Gbx_Resolve_Indexed_String(List, Peeked)))
    return TBlock_End::Next_Block;

  if (!Read_And_Append(Cursor, List) || !Cursor.Skip(4))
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
  List.String_Table.push_back("null");
  TWalk_Cursor Cursor(Image, Xor_Key);

  std::uint32_t Block_Count = 0;
  if (!Walk_To_Block_Count(Cursor, List) || !Cursor.Read_Cardinal_Value(Block_Count))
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
    TGbx_Indexed_String Name;
    // A block is listed only when its whole record (name and eight bytes) lies inside the
    // image, so every offset the list gives can be read and edited.
    if (!Cursor.Read_String(Name, true))
    {
      List.Walk_Cut_Short = true;
      break;
    }
    Append_If_New(List, Name);
    if (!Cursor.Skip(8))
    {
      List.Walk_Cut_Short = true;
      break;
    }
    const std::uint32_t Last_Entry = static_cast<std::uint32_t>(List.String_Table.size() - 1);
    if (I == 0 && Name.Index == 0)
      List.First_Block_Name_Index = Last_Entry;
    List.Block_Offsets.push_back(Block_Offset);
    List.Block_Last_String_Index.push_back(Last_Entry);

    // The block's record is whole, so it stays listed even when its author or skin is cut off.
    if (Walk_Block_Tail(Cursor, List) == TBlock_End::Image_End)
    {
      List.Walk_Cut_Short = true;
      break;
    }
  }
  return List;
}

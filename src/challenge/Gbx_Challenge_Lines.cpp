#include "challenge/Gbx_Challenge_Lines.h"

#include "gbx/Gbx_Text.h"

#include "challenge/TMF_Block_Record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace
{
constexpr std::string_view Count_Prefix = "Block Number : ";
constexpr std::string_view Block_Prefix = "Block ";
constexpr std::string_view Offset_Prefix = " (";
constexpr std::string_view Back_Reference_Marker = ")-@ : ";
constexpr std::string_view Held_Name_Marker = ")-P : ";
constexpr std::string_view Missing_Prefix = "<entry ";
constexpr std::string_view Missing_Suffix = " missing>";
// Empty, yet pointing at characters: memcpy is never handed a null pointer.
constexpr std::string_view No_Line_End = "";
constexpr std::string_view Newline = "\n";
constexpr std::size_t Longest_Decimal = 10;
constexpr std::size_t Longest_Head = Block_Prefix.size() + Longest_Decimal + Offset_Prefix.size() + 8 +
                                     Held_Name_Marker.size();
constexpr std::size_t Longest_Missing = Missing_Prefix.size() + Longest_Decimal + Missing_Suffix.size();

// The two upper-case hex digits of every byte value: an offset takes four look-ups.
constexpr std::array<char, 512> Hex_Pairs = [] {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::array<char, 512> Pairs{};
  for (std::size_t Byte = 0; Byte < 256; ++Byte)
  {
    Pairs[2 * Byte] = Digits[Byte >> 4];
    Pairs[2 * Byte + 1] = Digits[Byte & 0xF];
  }
  return Pairs;
}();

// The Put functions write into a buffer the caller sized for the longest text and return its new end.
char* Put(char* Out, std::string_view Text)
{
  std::memcpy(Out, Text.data(), Text.size());
  return Out + Text.size();
}

char* Put_Decimal(char* Out, std::uint32_t Value)
{
  return std::to_chars(Out, Out + Longest_Decimal, Value).ptr;
}

char* Put_Hex_8(char* Out, std::uint32_t Value)
{
  for (int Shift = 24; Shift >= 0; Shift -= 8)
  {
    const std::size_t Pair = 2 * ((Value >> Shift) & 0xFF);
    *Out++ = Hex_Pairs[Pair];
    *Out++ = Hex_Pairs[Pair + 1];
  }
  return Out;
}

char* Put_Missing(char* Out, std::uint32_t Index)
{
  return Put(Put_Decimal(Put(Out, Missing_Prefix), Index), Missing_Suffix);
}

// Where a block's shown name comes from.
class TShown_Name
{
public:
  TShown_Name(const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name) : Place(Name)
  {
    if (Name.Index == 0)
      Longest_Length = Name.Text_Length;
    else if (Gbx_Names_Table_Entry(List, Name.Index))
    {
      Entry = &List.String_Table[Name.Index];
      Longest_Length = Entry->size();
    }
    else
      Longest_Length = Longest_Missing;
  }

  char* Put(char* Out, const TImage_Reader& Reader) const
  {
    if (Place.Index == 0)
      return Reader.Copy_Text_At(Place.Text_Offset, Place.Text_Length, Out);
    if (Entry != nullptr)
    {
      std::memcpy(Out, Entry->data(), Entry->size());
      return Out + Entry->size();
    }
    // A back-reference that names no entry: the table is never read there, and the line says so.
    return Put_Missing(Out, Place.Index);
  }

  std::size_t Longest_Length = 0;

private:
  const TGbx_String_Place& Place;
  const std::string* Entry = nullptr;
};

// Names up to this length are put together with their line on the stack, then appended at once.
constexpr std::size_t Buffered_Name_Length = 192;

// Writes the shown name at the end of Text, which grows by the longest it can be and is cut to
// its end.
void Append_Shown(std::string& Text, const TImage_Reader& Reader, const TShown_Name& Shown)
{
  const std::size_t Start = Text.size();
  Text.resize(Start + Shown.Longest_Length);
  char* const Out = Text.data() + Start;
  Text.resize(Start + static_cast<std::size_t>(Shown.Put(Out, Reader) - Out));
}

// Appends the line of a block whose record is known to lie wholly inside the image (or, cut
// off, is shown as an empty name held in the record), and Line_End after it. Returns where in Text
// the name begins.
std::size_t Append_Line(std::string& Text, const TImage_Reader& Reader, const TTMF_Challenge_Block_Address_List& List,
                 std::uint32_t Block_Index, std::uint32_t Position, const TGbx_String_Place& Name,
                 std::string_view Line_End)
{
  const TShown_Name Shown(List, Name);
  char Line[Longest_Head + Buffered_Name_Length + 1];
  char* Out = Put_Decimal(Put(Line, Block_Prefix), Block_Index);
  Out = Put_Hex_8(Put(Out, Offset_Prefix), Position);
  Out = Put(Out, Name.Index != 0 ? Back_Reference_Marker : Held_Name_Marker);
  const std::size_t Name_Start = Text.size() + static_cast<std::size_t>(Out - Line);
  // The buffer holds a name of up to Buffered_Name_Length characters and a one-character line end.
  if (Shown.Longest_Length + Line_End.size() <= Buffered_Name_Length + 1)
  {
    Out = Put(Shown.Put(Out, Reader), Line_End);
    Text.append(Line, static_cast<std::size_t>(Out - Line));
    return Name_Start;
  }
  Text.append(Line, static_cast<std::size_t>(Out - Line));
  Append_Shown(Text, Reader, Shown);
  Text += Line_End;
  return Name_Start;
}

std::size_t Append_Block_Line(std::string& Text, const TImage_Reader& Reader, const TFlexible_Byte_Array& Image,
                              const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                              std::int32_t Size_Delta, std::uint8_t Xor_Key, std::string_view Line_End)
{
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key);
  // A record cut off by the image's end shows as an empty name of its own, as its read gives it.
  const TGbx_String_Place Name = Record ? Record->Name : TGbx_String_Place{};
  return Append_Line(Text, Reader, List, Block_Index,
                     List.Block_Offsets[Block_Index] + static_cast<std::uint32_t>(Size_Delta), Name, Line_End);
}
}

void TMF_Append_Block_Count_Line(std::string& Text, std::uint32_t Block_Count)
{
  char Line[Count_Prefix.size() + Longest_Decimal];
  Text.append(Line, Put_Decimal(Put(Line, Count_Prefix), Block_Count));
}

std::string TMF_Block_Count_Line(std::uint32_t Block_Count)
{
  std::string Line;
  TMF_Append_Block_Count_Line(Line, Block_Count);
  return Line;
}

void TMF_Append_Shown_Name(std::string& Text, const TImage_Reader& Reader,
                           const TTMF_Challenge_Block_Address_List& List, const TGbx_String_Place& Name)
{
  Append_Shown(Text, Reader, TShown_Name(List, Name));
}

std::string TMF_Shown_Name(const TTMF_Challenge_Block_Address_List& List, const TGbx_Indexed_String& Name)
{
  if (Name.Index == 0)
    return Name.Text;
  if (Gbx_Names_Table_Entry(List, Name.Index))
    return List.String_Table[Name.Index];
  char Missing[Longest_Missing];
  return std::string(Missing, Put_Missing(Missing, Name.Index));
}

void TMF_Append_Block_List_Line(std::string& Text, const TFlexible_Byte_Array& Image,
                                const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  const TImage_Reader Reader(Image, Xor_Key);
  Append_Block_Line(Text, Reader, Image, List, Block_Index, Size_Delta, Xor_Key, No_Line_End);
}

void TMF_Append_Block_List_Lines(std::string& Text, const TFlexible_Byte_Array& Image,
                                 const TTMF_Challenge_Block_Address_List& List, std::uint32_t First_Block,
                                 std::uint32_t End_Block, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  const TImage_Reader Reader(Image, Xor_Key);
  const std::uint32_t End = std::min(End_Block, List.Block_Count());
  for (std::uint32_t Block_Index = First_Block; Block_Index < End; ++Block_Index)
    Append_Block_Line(Text, Reader, Image, List, Block_Index, Size_Delta, Xor_Key, Newline);
}

std::string TMF_Block_List_Line(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                std::uint32_t Block_Index, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  std::string Line;
  TMF_Append_Block_List_Line(Line, Image, List, Block_Index, Size_Delta, Xor_Key);
  return Line;
}

std::vector<std::string> TMF_Block_List_Lines(const TFlexible_Byte_Array& Image,
                                              const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta,
                                              std::uint8_t Xor_Key)
{
  std::vector<std::string> Lines;
  Lines.reserve(std::size_t{List.Block_Count()} + 1);
  Lines.push_back(TMF_Block_Count_Line(List.Block_Count()));
  // Each line is written in its own string, which grows once: one allocation a line.
  const TImage_Reader Reader(Image, Xor_Key);
  for (std::uint32_t Block_Index = 0; Block_Index < List.Block_Count(); ++Block_Index)
    Append_Block_Line(Lines.emplace_back(), Reader, Image, List, Block_Index, Size_Delta, Xor_Key, No_Line_End);
  return Lines;
}

void TMF_Append_Shown_Block_List_Line(std::string& Text, const TFlexible_Byte_Array& Image,
                                      const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                      std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  // Only the name, after the line's head ("Block N (XXXXXXXX)-P : "), can hold such a byte.
  const std::size_t Name_Start = Append_Block_Line(Text, TImage_Reader(Image, Xor_Key), Image, List, Block_Index,
                                                   Size_Delta, Xor_Key, No_Line_End);
  if (!Gbx_Needs_Escaping(std::string_view(Text).substr(Name_Start)))
    return;
  const std::string Name = Text.substr(Name_Start);
  Text.resize(Name_Start);
  Gbx_Append_Escaped_Text(Text, Name);
}

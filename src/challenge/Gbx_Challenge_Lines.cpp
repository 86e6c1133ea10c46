#include "challenge/Gbx_Challenge_Lines.h"

#include "challenge/TMF_Block_Record.h"

#include <charconv>

namespace
{
void Append_Decimal(std::string& Line, std::uint32_t Value)
{
  char Digits[10];
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
  Line.append(Digits, Result.ptr);
}

void Append_Hex_8(std::string& Line, std::uint32_t Value)
{
  static constexpr char Hex_Digits[] = "0123456789ABCDEF";
  for (int Shift = 28; Shift >= 0; Shift -= 4)
    Line.push_back(Hex_Digits[(Value >> Shift) & 0xF]);
}
}

std::string TMF_Block_Count_Line(std::uint32_t Block_Count)
{
  std::string Line = "Block Number : ";
  Append_Decimal(Line, Block_Count);
  return Line;
}

std::string TMF_Shown_Name(const TTMF_Challenge_Block_Address_List& List, const TGbx_Indexed_String& Name)
{
  if (Name.Index == 0)
    return Name.Text;
  if (Gbx_Names_Table_Entry(List, Name.Index))
    return List.String_Table[Name.Index];
  // A back-reference that names no entry: the table is never read there, and the line says so.
  std::string Missing = "<entry ";
  Append_Decimal(Missing, Name.Index);
  Missing += " missing>";
  return Missing;
}

std::string TMF_Block_List_Line(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                std::uint32_t Block_Index, std::int32_t Size_Delta, std::uint8_t Xor_Key)
{
  const TGbx_Indexed_String Name = TMF_Read_Block_Name(Image, List, Block_Index, Xor_Key);
  std::string Line = "Block ";
  Append_Decimal(Line, Block_Index);
  Line += " (";
  Append_Hex_8(Line, List.Block_Offsets[Block_Index] + static_cast<std::uint32_t>(Size_Delta));
  Line += Name.Index != 0 ? ")-@ : " : ")-P : ";
  Line += TMF_Shown_Name(List, Name);
  return Line;
}

std::vector<std::string> TMF_Block_List_Lines(const TFlexible_Byte_Array& Image,
                                              const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta,
                                              std::uint8_t Xor_Key)
{
  std::vector<std::string> Lines;
  Lines.reserve(std::size_t{List.Block_Count()} + 1);
  Lines.push_back(TMF_Block_Count_Line(List.Block_Count()));
  for (std::uint32_t Block_Index = 0; Block_Index < List.Block_Count(); ++Block_Index)
    Lines.push_back(TMF_Block_List_Line(Image, List, Block_Index, Size_Delta, Xor_Key));
  return Lines;
}

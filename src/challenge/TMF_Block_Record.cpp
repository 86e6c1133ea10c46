#include "challenge/TMF_Block_Record.h"

#include "challenge/Gbx_Challenge_Read.h"

bool TMF_Read_Block_Record(TImage_Reader& Reader, TTMF_Block_Record& Record)
{
  const std::uint32_t Start = Reader.Position();
  if (!Gbx_Peek_String_Place(Reader, Record.Name) ||
      !Reader.Fits(std::uint64_t{Record.Name.Size} + std::tuple_size_v<TTMF_Block_Bytes>))
    return false;
  Record.Bytes_Offset = Start + Record.Name.Size;
  return Reader.Skip(Record.Name.Size + std::tuple_size_v<TTMF_Block_Bytes>);
}

std::optional<TTMF_Block_Record> TMF_Locate_Block_Record(const TFlexible_Byte_Array& Image,
                                                         const TTMF_Challenge_Block_Address_List& List,
                                                         std::uint32_t Block_Index, std::uint8_t Xor_Key)
{
  if (Block_Index >= List.Block_Count())
    return std::nullopt;
  TImage_Reader Reader(Image, Xor_Key);
  TTMF_Block_Record Record;
  if (!Reader.Jump_To(List.Block_Offsets[Block_Index]) || !TMF_Read_Block_Record(Reader, Record))
    return std::nullopt;
  return Record;
}

TGbx_Indexed_String TMF_Read_Block_Name(const TFlexible_Byte_Array& Image,
                                        const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                        std::uint8_t Xor_Key)
{
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key);
  if (!Record)
    return {};
  return Gbx_String_At(TImage_Reader(Image, Xor_Key), Record->Name);
}

std::uint32_t TMF_Block_Bytes_Offset(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                     std::uint32_t Block_Index, std::uint8_t Xor_Key)
{
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key);
  return Record ? Record->Bytes_Offset : 0;
}

bool TMF_Block_Record_Fits(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                           std::uint32_t Block_Index, std::uint8_t Xor_Key)
{
  return TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key).has_value();
}

TTMF_Block_Bytes TMF_Read_Block_Bytes(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                      std::uint32_t Block_Index, std::uint8_t Xor_Key)
{
  TTMF_Block_Bytes Bytes{};
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key);
  if (!Record)
    return Bytes;
  for (std::size_t Place = 0; Place < Bytes.size(); ++Place)
    Bytes[Place] = Image[Record->Bytes_Offset + static_cast<std::uint32_t>(Place)] ^ Xor_Key;
  return Bytes;
}

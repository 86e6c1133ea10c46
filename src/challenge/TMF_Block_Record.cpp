/*
 * Answers single questions about one listed block: its name, where its bytes lie, whether it fits,
 * and what the bytes hold. Each call locates the record afresh from the list's offset, so nothing
 * is kept between calls and an edit of the image shows at once.
 */
#include "challenge/TMF_Block_Record.h"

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
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key);
  // The empty braces give eight zeros, which a real record may hold too; TMF_Block_Record_Fits
  // tells the two cases apart.
  return Record ? TMF_Block_Bytes_At(Image, *Record, Xor_Key) : TTMF_Block_Bytes{};
}

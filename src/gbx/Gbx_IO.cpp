#include "gbx/Gbx_IO.h"

#include "gbx/Gbx_File_Replace.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_System.h"

#include <utility>

namespace
{
// The bytes read, as the file holds them, or the load code of why there are none; system failures throw.
std::uint32_t Read_Plain(TGbx_File_Read Read, TFlexible_Byte_Array& Buffer)
{
  switch (Read.Status)
  {
  case TGbx_File_Read_Status::Ok:
    break;
  case TGbx_File_Read_Status::No_Such_File:
  case TGbx_File_Read_Status::Not_A_File:
    return Gbx_Code::Load_No_Such_File;
  case TGbx_File_Read_Status::Not_Read_Whole:
    return Gbx_Code::Load_Not_Read_Whole;
  case TGbx_File_Read_Status::System_Error:
    throw EIn_Out_Error(Read.Error_Number, Read.Message);
  }
  Buffer = std::move(Read.Bytes);
  return Gbx_Code::Ok;
}

// The same, scrambled.
std::uint32_t Read_Scrambled(TGbx_File_Read Read, std::uint8_t Xor_Key, TFlexible_Byte_Array& Buffer)
{
  const std::uint32_t Code = Read_Plain(std::move(Read), Buffer);
  if (Code == Gbx_Code::Ok)
    Xor_Bytes(Buffer, Xor_Key);
  return Code;
}
}

std::uint32_t Gbx_Load_File(const std::string& File_Name, TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  TFlexible_Byte_Array Buffer;
  const std::uint32_t Code = Read_Scrambled(Gbx_Read_File(File_Name), Xor_Key, Buffer);
  if (Code != Gbx_Code::Ok)
  {
    Image.Clear();
    return Code;
  }
  return Gbx_Unpack(Buffer, Image, Xor_Key);
}

TGbx_Loaded_File Gbx_Load_File_Any_Body(const std::string& File_Name, std::uint8_t Xor_Key)
{
  return Gbx_Load_Read_Any_Body(Gbx_Read_File(File_Name), Xor_Key);
}

TGbx_Loaded_File Gbx_Load_Read_Any_Body(TGbx_File_Read Read, std::uint8_t Xor_Key)
{
  TGbx_Loaded_File Loaded;
  TFlexible_Byte_Array Plain_File;
  Loaded.Read_Reason = Gbx_File_Read_Reason(Read);
  Loaded.Stamp = Read.Stamp;
  Loaded.Code = Read_Plain(std::move(Read), Plain_File);
  if (Loaded.Code != Gbx_Code::Ok)
    return Loaded;
  // The file is read as it is (the scramble byte 0) and only the unpacked image is scrambled, which
  // gives the same bytes as unpacking the file scrambled: a compressed body, which the unpacking
  // refuses at once, is then never scrambled and unscrambled whole for nothing, and liblzo2 reads
  // the plain bytes it needs.
  Loaded.File_Length = Plain_File.Length();
  Loaded.File_Type = Gbx_Get_File_Type(Plain_File, 0);
  Loaded.Info = Gbx_Get_Compression_Info(Plain_File, 0);
  Loaded.Code = Gbx_Unpack(Plain_File, Loaded.Image, 0);
  if (Loaded.Code == Gbx_Code::Ok)
    Xor_Bytes(Loaded.Image, Xor_Key);
  if (Loaded.Code == Gbx_Code::Ok || Loaded.Code == Gbx_Code::Unpack_Not_Gbx)
    return Loaded;
  const TGbx_Lzo_Expand_Result Expanded = Gbx_Lzo_Expand_File(Plain_File, Loaded.Image, Xor_Key);
  Loaded.Expanded_From_Lzo = Expanded.Ok;
  Loaded.Lzo_Refusal = Expanded.Reason;
  return Loaded;
}

std::uint32_t Gbx_Save_File(const std::string& File_Name, const TFlexible_Byte_Array& Image,
                            std::uint32_t Packing_Mode, std::uint8_t Xor_Key)
{
  TFlexible_Byte_Array Packed;
  const std::uint32_t Pack_Result = Gbx_Pack(Image, Packed, Packing_Mode, Xor_Key);
  Xor_Bytes(Packed, Xor_Key);
  if (!Gbx_Replace_File_Bytes(Pack_Result == Gbx_Code::Ok ? File_Name : File_Name + ".bad", Packed.Data(),
                              Packed.Length()))
    return Gbx_Code::Save_Short_Write;
  return Pack_Result;
}

#include "Fuzz_Inputs.h"
#include "Fuzz_Promise.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Base_Structure.h"
#include "image/Memory_Tools.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The expansion of the game's LZO1X bodies, on files that liblzo2 writes and on files it does not:
// Gbx_Lzo_Expand_File must stay inside its input (the sanitizers watch that), keep its memory
// within what the body can hold, and keep the promises checked below; the in-memory half of
// Gbx_Load_File_Any_Body (Gbx_Unpack first, the LZO1X expansion when it refuses the body) with it.
//
// Input layout (Lzo_Input in Fuzz_Inputs.h): byte 0 chooses the mode, the compressor and the class.
//   mode 0, raw       the rest is a whole plain file.
//   mode 1, honest    byte 1 is the user data's length V, V bytes of user data follow,
//                     then the body, which is compressed into a whole file with true sizes.
//   mode 2, lying     as honest, but 9 control bytes come before the body: which fields lie (bit 0
//                     the uncompressed size, bit 1 the compressed size; bit 2 sets the lie as the
//                     field's new value rather than an amount added to it), then the two amounts
//                     (32 bits each, little-endian).
//   mode 3, tampered  as honest, but before the body come a byte (bits 0-1: the number of changes
//                     less one; bit 2: the compressed-size field follows the new body's length)
//                     and 4 bytes a change: its kind (modulo 4: flip with a mask, cut bytes out,
//                     put bytes in, overwrite one), its place (16 bits) and its value.
//
// A lying file is always refused: a compressed-size field that is not the body's length is
// refused before anything is expanded, and a body that liblzo2 wrote for U bytes expands to U
// bytes exactly, which a smaller declared size cuts short (an output overrun) and a larger one
// never reaches. Only when every lie adds 0 is the file honest and expanded.
namespace
{
constexpr std::uint8_t Xor_Key = 0x3C;
constexpr std::size_t Largest_Input = std::size_t{64} << 20;
using namespace Lzo_Input;

std::uint32_t Plain_Cardinal(const std::vector<std::uint8_t>& Bytes, std::size_t Offset)
{
  return std::uint32_t{Bytes[Offset]} | std::uint32_t{Bytes[Offset + 1]} << 8 | std::uint32_t{Bytes[Offset + 2]} << 16 |
         std::uint32_t{Bytes[Offset + 3]} << 24;
}

void Put_Cardinal(std::vector<std::uint8_t>& Bytes, std::uint32_t Value)
{
  for (int Shift = 0; Shift < 32; Shift += 8)
    Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
}

void Set_Cardinal(std::vector<std::uint8_t>& Bytes, std::size_t Offset, std::uint32_t Value)
{
  for (std::size_t Byte = 0; Byte < 4; ++Byte)
    Bytes[Offset + Byte] = static_cast<std::uint8_t>(Value >> (8 * Byte));
}

// The 33 + V plain bytes in front of a body: magic, version 6, "BUCR", the class, the user data,
// two node counts of 0 and the two sizes.
std::vector<std::uint8_t> Header_Bytes(std::uint32_t Class_Id, const std::vector<std::uint8_t>& User_Data,
                                       std::uint32_t Uncompressed_Size, std::uint32_t Compressed_Size)
{
  std::vector<std::uint8_t> Header{0x47, 0x42, 0x58, 0x06, 0x00, 0x42, 0x55, 0x43, 0x52};
  Put_Cardinal(Header, Class_Id);
  Put_Cardinal(Header, static_cast<std::uint32_t>(User_Data.size()));
  Header.insert(Header.end(), User_Data.begin(), User_Data.end());
  Put_Cardinal(Header, 0);
  Put_Cardinal(Header, 0);
  Put_Cardinal(Header, Uncompressed_Size);
  Put_Cardinal(Header, Compressed_Size);
  return Header;
}

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& Body, bool Best_Compression)
{
  static std::vector<std::uint8_t> Work_Memory(std::max<std::size_t>(LZO1X_999_MEM_COMPRESS, LZO1X_1_MEM_COMPRESS));
  // liblzo2's documented bound on what an incompressible block grows to.
  std::vector<std::uint8_t> Packed(Body.size() + Body.size() / 16 + 64 + 3);
  lzo_uint Packed_Length = Packed.size();
  const int Result =
    Best_Compression ? lzo1x_999_compress(Body.data(), Body.size(), Packed.data(), &Packed_Length, Work_Memory.data())
         : lzo1x_1_compress(Body.data(), Body.size(), Packed.data(), &Packed_Length, Work_Memory.data());
  Require(Result == LZO_E_OK, "liblzo2 compresses the body");
  Packed.resize(Packed_Length);
  return Packed;
}

// The image an honest file expands to: the header scrambled, its compressed-size field U + 3,
// the body and 11 00 00, all scrambled.
TFlexible_Byte_Array Expected_Image(const std::vector<std::uint8_t>& Header, const std::vector<std::uint8_t>& Body)
{
  std::vector<std::uint8_t> Plain = Header;
  Set_Cardinal(Plain, Plain.size() - 4, static_cast<std::uint32_t>(Body.size()) + 3);
  Plain.insert(Plain.end(), Body.begin(), Body.end());
  Plain.insert(Plain.end(), {0x11, 0x00, 0x00});
  TFlexible_Byte_Array Image(std::move(Plain));
  Xor_Bytes(Image, Xor_Key);
  return Image;
}

// What every file must give, whatever it holds: a refusal with a reason and nothing expanded, or
// an image of D + U + 3 bytes with the file's header, U + 3 in its compressed-size field, the
// body liblzo2 reads from the file, and 11 00 00. The in-memory half of the any-body load agrees.
void Check_Any_File(const std::vector<std::uint8_t>& Plain_File, const TFlexible_Byte_Array& Expanded,
                    const TGbx_Lzo_Expand_Result& Result)
{
  const TFlexible_Byte_Array File(Plain_File);
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(File, 0);

  TFlexible_Byte_Array Scrambled = File;
  Xor_Bytes(Scrambled, Xor_Key);
  TFlexible_Byte_Array Unpacked;
  const std::uint32_t Unpack_Code = Gbx_Unpack(Scrambled, Unpacked, Xor_Key);
  Require(Unpack_Code == 0 || Unpacked.Empty(), "a refused unpack leaves nothing");
  Require((Unpack_Code == Gbx_Code::Unpack_Not_Gbx) == (Info.Data_Offset == 0),
          "unpacking and the expansion tell a GBX file alike");
  if (Unpack_Code == 0)
    (void)Gbx_Read_Block_Address_List(Unpacked, Xor_Key);

  if (!Result.Ok)
  {
    Require(Expanded.Empty(), "a refused expansion leaves nothing");
    Require(!Result.Reason.empty(), "a refusal gives its reason");
    return;
  }
  Require(Result.Reason.empty(), "no reason without a refusal");
  Require(Info.Data_Offset != 0, "only a GBX file of the handled layout expands");
  const std::uint64_t Data_Offset = Info.Data_Offset;
  Require(Plain_File.size() - Data_Offset == Info.Compressed_Size, "the body ends at the file's end");
  Require(Expanded.Length() == Data_Offset + Info.Uncompressed_Size + 3, "D + U + 3 bytes");
  for (std::uint32_t Offset = 0; Offset + 4 < Data_Offset; ++Offset)
    Require((Expanded[Offset] ^ Xor_Key) == Plain_File[Offset], "the file's header, scrambled");
  std::uint32_t Cursor = Info.Data_Offset - 8;
  Require(Read_Cardinal(Expanded, Cursor, true, Xor_Key) == Info.Uncompressed_Size, "the uncompressed size kept");
  Require(Read_Cardinal(Expanded, Cursor, true, Xor_Key) == Info.Uncompressed_Size + 3, "the compressed size U + 3");
  const std::uint32_t End = Expanded.Length() - 3;
  Require((Expanded[End] ^ Xor_Key) == 0x11 && Expanded[End + 1] == Xor_Key && Expanded[End + 2] == Xor_Key,
          "the image ends with 11 00 00");

  std::vector<std::uint8_t> Body(Info.Uncompressed_Size);
  lzo_uint Body_Length = Body.size();
  const int Code = lzo1x_decompress_safe(Plain_File.data() + Data_Offset, Info.Compressed_Size, Body.data(),
                                         &Body_Length, nullptr);
  Require(Code == LZO_E_OK && Body_Length == Body.size(), "liblzo2 reads the body whole");
  for (std::uint32_t Offset = 0; Offset < Body.size(); ++Offset)
    Require((Expanded[Info.Data_Offset + Offset] ^ Xor_Key) == Body[Offset], "the body as liblzo2 reads it");

  // The expanded image is what the editor saves: one literal run, read back as the same image.
  if (Info.Uncompressed_Size == 0 || Info.Uncompressed_Size >= 4)
  {
    TFlexible_Byte_Array Packed;
    Require(Gbx_Pack(Expanded, Packed, 0, Xor_Key) == 0, "an expanded image packs");
    TFlexible_Byte_Array Again;
    Require(Gbx_Unpack(Packed, Again, Xor_Key) == 0 && Again == Expanded, "and unpacks to itself");
  }
  (void)Gbx_Read_Block_Address_List(Expanded, Xor_Key);
}

TGbx_Lzo_Expand_Result Expand(const std::vector<std::uint8_t>& Plain_File, TFlexible_Byte_Array& Expanded)
{
  // Something in the image beforehand shows whether a refusal empties it.
  Expanded = TFlexible_Byte_Array(std::vector<std::uint8_t>{1, 2, 3});
  const TGbx_Lzo_Expand_Result Result = Gbx_Lzo_Expand_File(TFlexible_Byte_Array(Plain_File), Expanded, Xor_Key);
  Check_Any_File(Plain_File, Expanded, Result);
  return Result;
}

// A cursor over the control bytes; reading past the input gives 0.
class TControl
{
public:
  TControl(const std::uint8_t* Data, std::size_t Size) : Data(Data), Size(Size) {}
  std::uint8_t Byte() { return Place < Size ? Data[Place++] : 0; }
  std::uint32_t Cardinal()
  {
    std::uint32_t Value = 0;
    for (int Shift = 0; Shift < 32; Shift += 8)
      Value |= std::uint32_t{Byte()} << Shift;
    return Value;
  }
  std::vector<std::uint8_t> Bytes(std::size_t Count)
  {
    Count = std::min(Count, Size - Place);
    std::vector<std::uint8_t> Taken(Data + Place, Data + Place + Count);
    Place += Count;
    return Taken;
  }
  std::vector<std::uint8_t> Rest() { return Bytes(Size - Place); }

private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Place = 0;
};

void Tamper(std::vector<std::uint8_t>& Body, std::uint8_t Kind, std::uint16_t Place, std::uint8_t Value)
{
  switch (Kind % 4)
  {
  case Flip:
    if (!Body.empty())
      Body[Place % Body.size()] ^= Value;
    break;
  case Cut:
    if (!Body.empty())
    {
      const std::size_t From = Place % Body.size();
      const std::size_t Count = std::min<std::size_t>(Value % 16 + 1, Body.size() - From);
      Body.erase(Body.begin() + static_cast<std::ptrdiff_t>(From),
                 Body.begin() + static_cast<std::ptrdiff_t>(From + Count));
    }
    break;
  case Put_In:
    Body.insert(Body.begin() + static_cast<std::ptrdiff_t>(Place % (Body.size() + 1)), Value % 16 + 1, Value);
    break;
  default: // Overwrite
    if (!Body.empty())
      Body[Place % Body.size()] = Value;
    break;
  }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  static const bool Started = lzo_init() == LZO_E_OK;
  Require(Started, "liblzo2 starts");
  if (Size == 0 || Size > Largest_Input)
    return 0;
  TControl Control(Data, Size);
  const std::uint8_t Choice = Control.Byte();
  const std::uint8_t Mode = Choice & Mode_Bits;
  TFlexible_Byte_Array Expanded;

  if (Mode == Raw)
  {
    (void)Expand(Control.Rest(), Expanded);
    return 0;
  }

  const bool Best_Compression = (Choice & Best) != 0;
  const std::uint32_t Class_Id = Class_Ids[(Choice >> Class_Shift) % Class_Ids.size()];
  const std::vector<std::uint8_t> User_Data = Control.Bytes(Control.Byte());

  std::uint8_t Lies = 0;
  std::uint32_t Uncompressed_Lie = 0;
  std::uint32_t Compressed_Lie = 0;
  std::uint8_t Changes = 0;
  std::array<std::array<std::uint8_t, 4>, 4> Change_Bytes{};
  if (Mode == Lying)
  {
    Lies = Control.Byte();
    Uncompressed_Lie = Control.Cardinal();
    Compressed_Lie = Control.Cardinal();
  }
  else if (Mode == Tampered)
  {
    Changes = Control.Byte();
    for (std::size_t Change = 0; Change <= (Changes & Change_Count_Bits); ++Change)
      for (std::uint8_t& Byte : Change_Bytes[Change])
        Byte = Control.Byte();
  }

  const std::vector<std::uint8_t> Body = Control.Rest();
  const std::vector<std::uint8_t> Packed = Compress(Body, Best_Compression);
  const auto Body_Size = static_cast<std::uint32_t>(Body.size());
  const auto Packed_Size = static_cast<std::uint32_t>(Packed.size());
  const std::vector<std::uint8_t> Header = Header_Bytes(Class_Id, User_Data, Body_Size, Packed_Size);
  std::vector<std::uint8_t> File = Header;
  File.insert(File.end(), Packed.begin(), Packed.end());
  const TFlexible_Byte_Array Honest_Image = Expected_Image(Header, Body);

  if (Mode == Honest)
  {
    const TGbx_Lzo_Expand_Result Result = Expand(File, Expanded);
    Require(Result.Ok && Expanded == Honest_Image, "an honest stream expands to its body");
    // The editor's unpacker takes the file first when its body reads as literal runs: then it
    // must read the same body.
    TFlexible_Byte_Array Scrambled(File);
    Xor_Bytes(Scrambled, Xor_Key);
    TFlexible_Byte_Array Unpacked;
    if (Gbx_Unpack(Scrambled, Unpacked, Xor_Key) == 0)
      Require(Unpacked == Honest_Image, "an LZO1X body read as literal runs is the same body");
    return 0;
  }

  const std::size_t Sizes_Offset = Header.size() - 8;
  if (Mode == Lying)
  {
    const bool Set = (Lies & Lie_Is_Value) != 0;
    const std::uint32_t Uncompressed =
      (Lies & Lie_Uncompressed) ? (Set ? 0 : Body_Size) + Uncompressed_Lie : Body_Size;
    const std::uint32_t Compressed = (Lies & Lie_Compressed) ? (Set ? 0 : Packed_Size) + Compressed_Lie : Packed_Size;
    Set_Cardinal(File, Sizes_Offset, Uncompressed);
    Set_Cardinal(File, Sizes_Offset + 4, Compressed);
    const TGbx_Lzo_Expand_Result Result = Expand(File, Expanded);
    if (Uncompressed == Body_Size && Compressed == Packed_Size)
      Require(Result.Ok && Expanded == Honest_Image, "a lie of 0 is the honest stream");
    else
      Require(!Result.Ok, "a lying size is refused");
    return 0;
  }

  std::vector<std::uint8_t> Tampered = Packed;
  for (std::size_t Change = 0; Change <= (Changes & Change_Count_Bits); ++Change)
    Tamper(Tampered, Change_Bytes[Change][0],
           static_cast<std::uint16_t>(Change_Bytes[Change][1] | Change_Bytes[Change][2] << 8), Change_Bytes[Change][3]);
  File.resize(Header.size());
  File.insert(File.end(), Tampered.begin(), Tampered.end());
  if (Changes & Size_Follows)
    Set_Cardinal(File, Sizes_Offset + 4, static_cast<std::uint32_t>(Tampered.size()));
  const TGbx_Lzo_Expand_Result Result = Expand(File, Expanded);
  if (Plain_Cardinal(File, Sizes_Offset + 4) != Tampered.size())
    Require(!Result.Ok, "a compressed size that is not the body's is refused");
  else if (Tampered == Packed)
    Require(Result.Ok && Expanded == Honest_Image, "a body changed back to itself expands");
  return 0;
}

#include "gbx/Gbx_Lzo_Expand.h"

#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace
{
// An LZO1X instruction byte adds at most 255 to a match's length, so no body expands to more
// than about 256 times its size; a larger declared size is a damaged header, refused before
// anything is allocated for it.
constexpr std::uint64_t Largest_Expansion_Ratio = 256;
constexpr std::uint64_t Expansion_Slack = 4096;

TGbx_Lzo_Expand_Result Refused(std::string Reason)
{
  return TGbx_Lzo_Expand_Result{false, std::move(Reason)};
}

std::string Lzo_Reason(int Code, std::uint32_t Uncompressed_Size)
{
  switch (Code)
  {
  case LZO_E_INPUT_OVERRUN:
    return "the LZO1X body ends before its end-of-stream mark";
  case LZO_E_OUTPUT_OVERRUN:
    return "the LZO1X body expands past the declared " + std::to_string(Uncompressed_Size) + " bytes";
  case LZO_E_INPUT_NOT_CONSUMED:
    return "bytes follow the LZO1X body's end-of-stream mark";
  case LZO_E_LOOKBEHIND_OVERRUN:
    return "the LZO1X body refers back before its own start";
  default:
    return "the LZO1X body is damaged (liblzo2 error " + std::to_string(Code) + ")";
  }
}

// Why a decompression is refused: it failed, or it gave other than the declared size. None when
// it gave exactly that.
std::optional<TGbx_Lzo_Expand_Result> Decompression_Refusal(int Code, lzo_uint Length, std::uint32_t Declared)
{
  if (Code != LZO_E_OK)
    return Refused(Lzo_Reason(Code, Declared));
  if (Length != Declared)
    return Refused("the LZO1X body expands to " + std::to_string(Length) + " bytes, the header declares " +
                   std::to_string(Declared));
  return std::nullopt;
}

// The body decompressed into a buffer that starts small and doubles while liblzo2 runs out of room, up
// to the declared size, decompressing from the start each time: what stands in when the system will
// not give the address space of the declared size at once (an overcommit limit, ulimit -v).
class TGrown_Body
{
public:
  int Code = LZO_E_OK;
  lzo_uint Length = 0;
  std::unique_ptr<std::uint8_t[]> Bytes;
};

TGrown_Body Decompress_Growing(const std::uint8_t* Body, lzo_uint Body_Length, std::uint64_t Declared)
{
  TGrown_Body Grown;
  for (std::uint64_t Capacity = std::min<std::uint64_t>(Declared, Body_Length * 4 + 64 * 1024);;
       Capacity = std::min(Declared, Capacity * 2))
  {
    Grown.Bytes.reset(); // the smaller buffer goes before the larger one is made
    Grown.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(Capacity);
    Grown.Length = static_cast<lzo_uint>(Capacity);
    Grown.Code = lzo1x_decompress_safe(Body, Body_Length, Grown.Bytes.get(), &Grown.Length, nullptr);
    if (Grown.Code != LZO_E_OUTPUT_OVERRUN || Capacity >= Declared)
      return Grown;
  }
}

// An image of Length bytes, none of them written: its pages cost memory only once written, so the
// room a lying header claims costs address space alone. Empty when the system refuses that much.
TFlexible_Byte_Array Untouched_Image(std::uint32_t Length)
{
  TFlexible_Byte_Array Image;
  try
  {
    // Room for edits on top, so that the first renames after the load move nothing.
    Image.Reserve(Image_Capacity_With_Edit_Room(Length));
    Image.Set_Length_For_Overwrite(Length);
  }
  catch (const std::bad_alloc&)
  {
    Image.Clear();
  }
  return Image;
}
}

TGbx_Lzo_Expand_Result Gbx_Lzo_Expand_File(const TFlexible_Byte_Array& Plain_File, TFlexible_Byte_Array& Expanded,
                                           std::uint8_t Xor_Key)
{
  Expanded.Clear();
  // liblzo2's self-check runs once for the whole program.
  static const bool Lzo_Ready = lzo_init() == LZO_E_OK;
  if (!Lzo_Ready)
    return Refused("liblzo2 could not start");

  // The core reads the header from a plain image with the scramble byte 0.
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Plain_File, 0);
  if (Info.Data_Offset == 0)
    return Refused("not a GBX file of the handled layout");

  const std::uint64_t Data_Offset = Info.Data_Offset;
  const std::uint64_t File_Length = Plain_File.Length();
  const std::uint64_t Body_Length = File_Length - std::min(Data_Offset, File_Length);
  if (Data_Offset > File_Length || Body_Length != Info.Compressed_Size)
    return Refused("the compressed-size field (" + std::to_string(Info.Compressed_Size) +
                   ") does not match the " + std::to_string(Body_Length) + " body bytes the file holds");
  const std::uint64_t Uncompressed_Size = Info.Uncompressed_Size;
  if (Uncompressed_Size > Body_Length * Largest_Expansion_Ratio + Expansion_Slack)
    return Refused("the uncompressed-size field (" + std::to_string(Uncompressed_Size) +
                   ") is more than a body of " + std::to_string(Body_Length) + " bytes can hold");
  const std::uint64_t Expanded_Length = Data_Offset + Uncompressed_Size + 3;
  if (Expanded_Length > Largest_Image_Length)
    return Refused("the expanded challenge would be larger than 4 GiB");

  // One pass, straight into the image at the declared size: an honest body is written once and never
  // copied, and a lying one is refused below having touched only the pages it really filled.
  const std::uint8_t* const Body = Plain_File.Data() + Data_Offset;
  TFlexible_Byte_Array Image = Untouched_Image(static_cast<std::uint32_t>(Expanded_Length));
  TGrown_Body Grown;
  if (Image.Empty())
  {
    Grown = Decompress_Growing(Body, static_cast<lzo_uint>(Body_Length), Uncompressed_Size);
    if (auto Refusal = Decompression_Refusal(Grown.Code, Grown.Length, Info.Uncompressed_Size))
      return *Refusal;
    // The size is honest, so the image must now be had, or the load fails for want of memory.
    Image.Set_Length_For_Overwrite(static_cast<std::uint32_t>(Expanded_Length));
  }
  // Not cleared first: the header's copy, liblzo2, the end mark and the size field below write
  // every byte, and an image refused on the way is dropped unread.
  std::uint8_t* Out = Image.Data();
  // One pass over each byte after the decompression: the header is scrambled as it is copied,
  // the body where liblzo2 wrote it.
  Xor_Copy_Bytes(Plain_File.Data(), Out, Data_Offset, Xor_Key);
  lzo_uint Out_Length = static_cast<lzo_uint>(Uncompressed_Size);
  int Code = LZO_E_OK;
  if (Grown.Bytes)
    std::memcpy(Out + Data_Offset, Grown.Bytes.get(), Grown.Length);
  else
    Code = lzo1x_decompress_safe(Body, static_cast<lzo_uint>(Body_Length), Out + Data_Offset, &Out_Length, nullptr);
  if (auto Refusal = Decompression_Refusal(Code, Out_Length, Info.Uncompressed_Size))
    return *Refusal;
  const std::uint64_t End = Data_Offset + Uncompressed_Size;
  Out[End] = 0x11;
  Out[End + 1] = 0x00;
  Out[End + 2] = 0x00;
  Xor_Copy_Bytes(Out + Data_Offset, Out + Data_Offset, Uncompressed_Size + 3, Xor_Key);
  std::uint32_t Cursor = Info.Data_Offset - 4;
  Write_Cardinal(Image, Cursor, Info.Uncompressed_Size + 3, false, Xor_Key);
  Expanded = std::move(Image);
  return TGbx_Lzo_Expand_Result{true, {}};
}

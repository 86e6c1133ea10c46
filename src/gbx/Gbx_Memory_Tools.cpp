#include "gbx/Gbx_Memory_Tools.h"

#include "image/Memory_Tools.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::array<std::uint8_t, 9> Gbx_Magic = {0x47, 0x42, 0x58, 0x06, 0x00, 0x42, 0x55, 0x43, 0x52};
constexpr std::uint32_t Header_Before_User_Data = 17;
constexpr std::uint32_t Header_Fixed_Size = 33;
constexpr std::uint32_t Final_Bytes = 3;
constexpr std::uint32_t Short_Run_Largest_Compressed_Size = 21;

TGbx_Compress_Data_Type Refused(std::uint32_t Error_Code)
{
  TGbx_Compress_Data_Type Instruction;
  Instruction.Error_Code = Error_Code;
  return Instruction;
}

// Appends Count stored bytes, all the plain byte 0 but the last one, which is Last.
void Append_Run_Instruction(TFlexible_Byte_Array& Destination, std::uint32_t& Output, std::uint32_t Count,
                            std::uint8_t Last, std::uint8_t Xor_Key)
{
  Destination.Set_Length(Output + Count);
  std::fill(Destination.Data() + Output, Destination.Data() + Output + Count - 1, Xor_Key);
  Destination[Output + Count - 1] = Last ^ Xor_Key;
  Output += Count;
}

// How packing (mode 0) lays out a recognised image as one literal run, and the packed length it
// gives: Gbx_Pack writes it, Gbx_Packed_Size_Delta only computes it.
class TRun_Layout
{
public:
  std::uint32_t Instruction_Length = 0;
  std::uint8_t Last = 0;         // the instruction's closing byte
  std::uint32_t Copied = 0;      // body bytes copied after the instruction
  bool Body_Present = false;     // the image holds all C bytes from D
  bool Fits = false;             // the packed image fits a 32-bit length
  std::uint64_t Packed_Length = 0;
};

TRun_Layout Run_Layout(const TGbx_Compression_Info& Info, std::uint32_t Image_Length)
{
  const std::uint32_t Data_Offset = Info.Data_Offset;
  const std::uint32_t Compressed_Size = Info.Compressed_Size;
  TRun_Layout Layout;
  Layout.Instruction_Length = Gbx_Run_Instruction_Length(Compressed_Size);
  if (Layout.Instruction_Length > 1)
  {
    const std::uint32_t Remainder = (Compressed_Size - Short_Run_Largest_Compressed_Size) % 255;
    Layout.Last = static_cast<std::uint8_t>(Remainder == 0 ? 255 : Remainder);
  }
  else if (Layout.Instruction_Length == 1)
    Layout.Last = static_cast<std::uint8_t>(Compressed_Size - 6);

  // The copy of C bytes must not read past the image's end, and the packed image must fit a
  // 32-bit length; either failure is reported as a failed self-test and only the bytes present are
  // written, so the save goes to the ".bad" file.
  const std::uint64_t Body_End = std::uint64_t{Data_Offset} + Compressed_Size;
  Layout.Body_Present = Body_End <= Image_Length;
  Layout.Fits = Body_End + Layout.Instruction_Length <= Largest_Image_Length;
  Layout.Copied = Layout.Body_Present ? Compressed_Size : Image_Length - Data_Offset;
  // The header up to the compressed-size field, the field, the instruction and the body; a copy
  // never grows an image past the largest length.
  Layout.Packed_Length =
      std::min(std::uint64_t{Data_Offset} + Layout.Instruction_Length + Layout.Copied, Largest_Image_Length);
  return Layout;
}
}

std::uint32_t Gbx_Run_Instruction_Length(std::uint32_t Compressed_Size)
{
  // Long form: Z zero bytes and a closing byte R with C - 21 = 255 Z + R and R from 1 to 255.
  if (Compressed_Size > Short_Run_Largest_Compressed_Size)
    return (Compressed_Size - Short_Run_Largest_Compressed_Size - 1) / 255 + 2;
  // Short form: one byte C - 6, from 1 to 15.
  if (Compressed_Size > 6)
    return 1;
  // An empty body (C = 3) is written with no run instruction at all: unpacking reads no
  // instruction before the 3 final bytes and gives the empty body back. A body of 1 to 3 bytes
  // (C of 4 to 6) has no literal-run encoding, so it is written without one (and refused).
  return 0;
}

std::uint8_t Gbx_Get_File_Type(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  if (Image.Length() < 13)
    return Gbx_File_Type::Unknown;
  for (std::uint32_t Offset = 0; Offset < Gbx_Magic.size(); ++Offset)
    if ((Image[Offset] ^ Xor_Key) != Gbx_Magic[Offset])
      return Gbx_File_Type::Unknown;
  std::uint32_t Cursor = 9;
  switch (Read_Cardinal(Image, Cursor, false, Xor_Key))
  {
  case 0x03043000:
    return Gbx_File_Type::Challenge;
  case 0x240B5000:
    return Gbx_File_Type::Class_240B5000;
  case 0x03093000:
    return Gbx_File_Type::Class_03093000;
  default:
    return Gbx_File_Type::Unknown;
  }
}

TGbx_Compression_Info Gbx_Get_Compression_Info(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key)
{
  TGbx_Compression_Info Info;
  if (!Gbx_Is_Challenge_Type(Gbx_Get_File_Type(Image, Xor_Key)))
    return Info;
  // A recognised image too short to hold the whole header up to the data offset 33 + V (a sum
  // taken in 64 bits, so a huge V cannot wrap) is treated as unrecognised: callers then report
  // it as not a GBX file, and nothing past the image's end is read.
  if (Image.Length() < Header_Fixed_Size)
    return Info;
  std::uint32_t Cursor = 13;
  const std::uint32_t User_Data_Size = Read_Cardinal(Image, Cursor, true, Xor_Key);
  if (std::uint64_t{Header_Fixed_Size} + User_Data_Size > Image.Length())
    return Info;
  Cursor = Header_Before_User_Data + User_Data_Size + 8;
  Info.Uncompressed_Size = Read_Cardinal(Image, Cursor, true, Xor_Key);
  Info.Compressed_Size = Read_Cardinal(Image, Cursor, true, Xor_Key);
  Info.Data_Offset = Cursor;
  return Info;
}

TGbx_Compress_Data_Type Gbx_Decode_Instruction(const TFlexible_Byte_Array& Image, std::uint32_t& Cursor, bool Advance,
                                               std::uint8_t Xor_Key)
{
  const std::uint32_t Length = Image.Length();
  // An instruction cut off by the image's end is refused with 2002, the code that unpacking
  // gives a body that does not end where the file ends.
  if (Cursor >= Length)
    return Refused(Gbx_Code::Unpack_Bad_Length);
  const std::uint8_t First = Image[Cursor] ^ Xor_Key;

  TGbx_Compress_Data_Type Instruction;
  if (First == 0)
  {
    std::uint32_t Position = Cursor + 1;
    while (Position < Length && (Image[Position] ^ Xor_Key) == 0)
      ++Position;
    if (Position >= Length)
      return Refused(Gbx_Code::Unpack_Bad_Length);
    const std::uint32_t Zeros = Position - Cursor - 1;
    const std::uint64_t Literals = 18 + 255 * std::uint64_t{Zeros} + (Image[Position] ^ Xor_Key);
    // So many literals cannot follow inside any image: the image's end cuts them off.
    if (Literals > Largest_Image_Length)
      return Refused(Gbx_Code::Unpack_Bad_Length);
    Instruction.Kind = Gbx_Instruction_Kind::Long_Literal_Run;
    Instruction.Instruction_Length = Zeros + 2;
    Instruction.Literal_Length = static_cast<std::uint32_t>(Literals);
  }
  else if (First <= 15)
  {
    Instruction.Kind = Gbx_Instruction_Kind::Short_Literal_Run;
    Instruction.Instruction_Length = 1;
    Instruction.Literal_Length = First + 3u;
  }
  else
    return Refused(Gbx_Code::Instruction_Refused);

  if (Advance)
    Cursor += Instruction.Instruction_Length;
  return Instruction;
}

namespace
{
std::uint32_t Unpack_Into(const TFlexible_Byte_Array& Source, TFlexible_Byte_Array& Destination, std::uint8_t Xor_Key)
{
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Source, Xor_Key);
  if (Info.Data_Offset == 0)
    return Gbx_Code::Unpack_Not_Gbx;
  const std::uint32_t Data_Offset = Info.Data_Offset;
  const std::uint64_t Expanded_Length = std::uint64_t{Data_Offset} + Info.Uncompressed_Size + Final_Bytes;
  const std::uint32_t Source_Length = Source.Length();

  // Literal runs never make a body longer, so the expanded image is never longer than the file:
  // reserving that much is safe whatever the header claims, and no literal copy moves the image.
  // The room for edits on top lets the first renames after a load grow it in place.
  const auto Most_Length = static_cast<std::uint32_t>(std::min<std::uint64_t>(Expanded_Length, Source_Length));
  Destination.Reserve(Image_Capacity_With_Edit_Room(Most_Length));
  std::uint32_t Output = 0;
  Copy_Bytes(Source, 0, Destination, Output, Data_Offset, true);

  std::uint32_t Input = Data_Offset;
  const std::uint64_t Instructions_End = std::uint64_t{Data_Offset} + Info.Compressed_Size;
  // The decoder yields literal runs only, never a match, so there is nothing to copy from the output.
  while (std::uint64_t{Input} + Final_Bytes < Instructions_End)
  {
    const TGbx_Compress_Data_Type Instruction = Gbx_Decode_Instruction(Source, Input, true, Xor_Key);
    if (Instruction.Error_Code != Gbx_Code::Ok)
      return Instruction.Error_Code;
    if (std::uint64_t{Input} + Instruction.Literal_Length > Source_Length)
      return Gbx_Code::Unpack_Bad_Length;
    Copy_Bytes(Source, Input, Destination, Output, Instruction.Literal_Length, true);
    Input += Instruction.Literal_Length;
  }

  if (std::uint64_t{Input} + Final_Bytes > Source_Length)
    return Gbx_Code::Unpack_Bad_Length;
  Copy_Bytes(Source, Input, Destination, Output, Final_Bytes, true);
  Input += Final_Bytes;

  if (Input != Source_Length || Destination.Length() != Expanded_Length)
    return Gbx_Code::Unpack_Bad_Length;
  std::uint32_t Size_Field = Data_Offset - 4;
  Write_Cardinal(Destination, Size_Field, Info.Uncompressed_Size + Final_Bytes, false, Xor_Key);
  return Gbx_Code::Ok;
}
}

std::uint32_t Gbx_Unpack(const TFlexible_Byte_Array& Source, TFlexible_Byte_Array& Destination, std::uint8_t Xor_Key)
{
  Destination.Clear();
  const std::uint32_t Result = Unpack_Into(Source, Destination, Xor_Key);
  if (Result != Gbx_Code::Ok)
    Destination.Clear();
  return Result;
}

std::uint32_t Gbx_Pack(const TFlexible_Byte_Array& Source, TFlexible_Byte_Array& Destination,
                       std::uint32_t Packing_Mode, std::uint8_t Xor_Key)
{
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Source, Xor_Key);
  if (Info.Data_Offset == 0)
    return Gbx_Code::Pack_Not_Gbx;
  const std::uint32_t Data_Offset = Info.Data_Offset;
  const std::uint32_t Compressed_Size = Info.Compressed_Size;

  Destination.Clear();
  std::uint32_t Output = 0;
  Copy_Bytes(Source, 0, Destination, Output, Data_Offset - 4, true);
  if (Packing_Mode != 0)
    return Gbx_Code::Pack_Bad_Mode;

  const TRun_Layout Layout = Run_Layout(Info, Source.Length());
  const std::uint32_t Instruction_Length = Layout.Instruction_Length;
  Destination.Reserve(static_cast<std::uint32_t>(Layout.Packed_Length));
  Write_Cardinal(Destination, Output, Compressed_Size + Instruction_Length, true, Xor_Key);
  if (Instruction_Length > 0)
    Append_Run_Instruction(Destination, Output, Instruction_Length, Layout.Last, Xor_Key);
  Copy_Bytes(Source, Data_Offset, Destination, Output, Layout.Copied, true);

  if (!Layout.Body_Present || !Layout.Fits)
    return Gbx_Code::Pack_Self_Test_Failed;
  if (Instruction_Length == 0)
    return Compressed_Size == Final_Bytes && Info.Uncompressed_Size == 0 ? Gbx_Code::Ok
                                                                         : Gbx_Code::Pack_Self_Test_Failed;

  // Both forms are tested by decoding the instruction written: a run that does not give the
  // uncompressed size would be a file that no reader expands to this image, short form included.
  std::uint32_t Instruction_Cursor = Data_Offset;
  const TGbx_Compress_Data_Type Written = Gbx_Decode_Instruction(Destination, Instruction_Cursor, false, Xor_Key);
  if (Written.Error_Code == Gbx_Code::Ok && Written.Literal_Length == Info.Uncompressed_Size &&
      Written.Instruction_Length == Instruction_Length)
    return Gbx_Code::Ok;
  return Gbx_Code::Pack_Self_Test_Failed;
}

std::int32_t Gbx_Packed_Size_Delta(const TFlexible_Byte_Array& Expanded, std::uint8_t Xor_Key)
{
  // The header alone tells the packed length: nothing is packed, so this costs the same on any map.
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Expanded, Xor_Key);
  // Packing refuses an image it does not recognise and writes nothing at all.
  const std::uint64_t Packed_Length = Info.Data_Offset == 0 ? 0 : Run_Layout(Info, Expanded.Length()).Packed_Length;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(Packed_Length) - Expanded.Length());
}

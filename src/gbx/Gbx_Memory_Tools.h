#pragma once

#include "gbx/Gbx_Base_Structure.h"
#include "gbx/Gbx_Codes.h"
#include "image/Base_Structure.h"

#include <cstdint>

// Recognition, unpacking and packing of a GBX image. Every image is scrambled with Xor_Key.

// File-type codes of Gbx_Get_File_Type.
namespace Gbx_File_Type
{
inline constexpr std::uint8_t Challenge = 2;        // class 0x03043000
inline constexpr std::uint8_t Class_240B5000 = 13;
inline constexpr std::uint8_t Class_03093000 = 15;
inline constexpr std::uint8_t Unknown = 39;
}

// Whether files of this type are opened as challenges: the three recognised classes alike.
[[nodiscard]] constexpr bool Gbx_Is_Challenge_Type(std::uint8_t File_Type)
{
  return File_Type != Gbx_File_Type::Unknown;
}

// Reads at most the first 13 bytes; 39 for anything not a version-6 "BUCR" file of a known class.
[[nodiscard]] std::uint8_t Gbx_Get_File_Type(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key);

// Locates the body. All fields 0 when the image is not recognised, or when it ends before the
// data offset 33 + V (also when that sum would wrap 32 bits).
[[nodiscard]] TGbx_Compression_Info Gbx_Get_Compression_Info(const TFlexible_Byte_Array& Image,
                                                             std::uint8_t Xor_Key);

// Decodes the instruction at the cursor. Error_Code is 2201 for an instruction byte of 16 or
// more, and 2002 when the image's end cuts the instruction off (a cursor at or past the end,
// or a run of 0 bytes with no closing byte); a refused instruction never moves the cursor.
// With Advance and Error_Code 0 the cursor moves past the instruction, not its literals.
[[nodiscard]] TGbx_Compress_Data_Type Gbx_Decode_Instruction(const TFlexible_Byte_Array& Image,
                                                             std::uint32_t& Cursor, bool Advance,
                                                             std::uint8_t Xor_Key);

// Expands a file image (literal runs only) into an expanded image written into Destination
// from offset 0. Returns 0, 2001, 2002 or 2201; on any code but 0 Destination is empty.
// Source is never changed and never read past its end.
[[nodiscard]] std::uint32_t Gbx_Unpack(const TFlexible_Byte_Array& Source, TFlexible_Byte_Array& Destination,
                                       std::uint8_t Xor_Key);

// Packs an expanded image as one literal run into Destination (written from offset 0).
// Returns 0, 2101 (not a GBX image; Destination untouched), 2102 (a mode other than 0;
// Destination holds the header up to the compressed-size field) or 2103. 2103 means the file
// would not read back as this image: the run written does not give the uncompressed size
// (short and long form alike), the body holds 1 to 3 bytes (no literal run encodes them) or
// lacks its 3 final bytes, or the image ends before D + C (only the bytes present are copied).
// An empty body is written with no run instruction, just its 3 final bytes. Destination keeps
// whatever was written, whatever the code.
[[nodiscard]] std::uint32_t Gbx_Pack(const TFlexible_Byte_Array& Source, TFlexible_Byte_Array& Destination,
                                     std::uint32_t Packing_Mode, std::uint8_t Xor_Key);

// The length of the literal-run instruction that packing writes in front of a body whose
// compressed-size field is Compressed_Size (C = body length + 3): 1 byte for a body of 4 to 18
// bytes, 2 + (C - 22) div 255 bytes for a longer one (C - 21 = 255 zero bytes + a closing byte of
// 1 to 255), and 0 for an empty body or one of 1 to 3 bytes, which no literal run encodes.
[[nodiscard]] std::uint32_t Gbx_Run_Instruction_Length(std::uint32_t Compressed_Size);

// The length of the expanded image once packed (mode 0) minus its own length: what turns an offset
// in the image into the offset in the file as it will be saved. Computed from the header's fields
// and the image's length alone, nothing packed, so it can be asked after every edit; it is exactly
// what Gbx_Pack would give, failures included (an image not recognised gives minus its length,
// a body cut off by the image's end the instruction's length, bytes past the body are dropped).
[[nodiscard]] std::int32_t Gbx_Packed_Size_Delta(const TFlexible_Byte_Array& Expanded, std::uint8_t Xor_Key);

#pragma once

#include "image/Base_Structure.h"

#include <cstdint>
#include <string>

// Expansion of a body that the game packed with real LZO1X compression, which the editor's own
// unpacker refuses, into the editor's expanded image.

class TGbx_Lzo_Expand_Result
{
public:
  bool Ok = false;
  std::string Reason; // why the body was refused, empty when Ok
};

// From the plain (unscrambled) bytes of a GBX file of the handled layout, decompresses the body with liblzo2,
// bounded by the header's uncompressed size U, into Expanded: the header with its compressed-size
// field set to U + 3, the U plain bytes and 11 00 00, all scrambled with Xor_Key, which
// Gbx_Save_File packs as one literal run. Refused (Expanded empty) unless the body ends at the
// file's end and decompresses to exactly U bytes, consuming all of it. The body is decompressed once,
// straight into an image of U bytes that nothing writes first, so a U far above what the body holds
// costs address space, and memory only for what the body really expands to. Where the system will not
// give that address space, a buffer that grows as liblzo2 needs it stands in (slower, same result).
[[nodiscard]] TGbx_Lzo_Expand_Result Gbx_Lzo_Expand_File(const TFlexible_Byte_Array& Plain_File,
                                                 TFlexible_Byte_Array& Expanded, std::uint8_t Xor_Key);

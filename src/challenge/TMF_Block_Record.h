#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/Gbx_String_Places.h"
#include "gbx/Gbx_Base_Structure.h"
#include "image/Base_Structure.h"
#include "image/Image_Reader.h"

#include <array>
#include <cstdint>
#include <optional>

// A block record: the block's name, an indexed string, followed at once by eight single bytes
// (direction, X, Z, Y, then the four variation bytes). The walk and every edit locate records
// through this unit alone.

// The eight bytes after a block's name, in record order.
using TTMF_Block_Bytes = std::array<std::uint8_t, 8>;

namespace TMF_Block_Byte
{
inline constexpr std::size_t Direction = 0;
inline constexpr std::size_t X = 1;
inline constexpr std::size_t Z = 2;
inline constexpr std::size_t Y = 3;
inline constexpr std::size_t Variation_1 = 4;
}

// Where one block record lies: its name from Name.Offset, its eight bytes from Bytes_Offset.
class TTMF_Block_Record
{
public:
  TGbx_String_Place Name;
  std::uint32_t Bytes_Offset = 0;
};

// Reads the record at the reader's cursor and moves past its eight bytes, only when all of it
// lies inside the image; false, the cursor unmoved, when it does not.
[[nodiscard]] inline bool TMF_Read_Block_Record(TImage_Reader& Reader, TTMF_Block_Record& Record)
{
  // Inline, as is the locator below: the walk and the block list's lines locate every record
  // through them, and out of line, handing the record back costs as much as the rest of a line.
  const std::uint32_t Start = Reader.Position();
  if (!Gbx_Peek_String_Place(Reader, Record.Name) ||
      !Reader.Fits(std::uint64_t{Record.Name.Size} + std::tuple_size_v<TTMF_Block_Bytes>))
    return false;
  Record.Bytes_Offset = Start + Record.Name.Size;
  return Reader.Skip(Record.Name.Size + std::tuple_size_v<TTMF_Block_Bytes>);
}

// The eight bytes from Bytes_Offset, which the caller has checked lie inside the image, as one
// little-endian value: the direction its low byte, the four variation bytes its high word.
[[nodiscard]] inline std::uint64_t TMF_Block_Bytes_Value(const TImage_Reader& Reader, std::uint32_t Bytes_Offset)
{
  return Reader.Cardinal_At(Bytes_Offset) |
         std::uint64_t{Reader.Cardinal_At(Bytes_Offset + TMF_Block_Byte::Variation_1)}
           << (8 * TMF_Block_Byte::Variation_1);
}

// The record from Offset when its name refers to a table entry (its index, the low 16 bits of
// Index_Word as Gbx_Peek_String_Place reads them, is not 0), so that it is 12 bytes long, and all
// of it lies inside the image: its index word, and its eight bytes as TMF_Block_Bytes_Value gives
// them. False for any other record, which TMF_Read_Block_Record reads. Inline: a comparison reads
// every block of two maps through it.
[[nodiscard]] inline bool TMF_Read_Referring_Record(const TImage_Reader& Reader, std::uint32_t Offset,
                                                    std::uint32_t& Index_Word, std::uint64_t& Bytes)
{
  constexpr std::uint32_t Index_Word_Size = 4;
  TImage_Reader At = Reader;
  if (!At.Jump_To(Offset) || !At.Fits(Index_Word_Size + std::tuple_size_v<TTMF_Block_Bytes>))
    return false;
  Index_Word = At.Cardinal_At(Offset);
  if (Gbx_String_Index_Of(Index_Word) == 0)
    return false;
  Bytes = TMF_Block_Bytes_Value(At, Offset + Index_Word_Size);
  return true;
}

// The record of the listed block Block_Index as it lies now in the image Reader reads (its cursor
// is not used); nothing when the index is past the list or the record does not lie wholly inside
// the image.
[[nodiscard]] inline std::optional<TTMF_Block_Record> TMF_Locate_Block_Record(
    TImage_Reader Reader, const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index)
{
  if (Block_Index >= List.Block_Count())
    return std::nullopt;
  TTMF_Block_Record Record;
  if (!Reader.Jump_To(List.Block_Offsets[Block_Index]) || !TMF_Read_Block_Record(Reader, Record))
    return std::nullopt;
  return Record;
}

// The same in Image itself.
[[nodiscard]] inline std::optional<TTMF_Block_Record> TMF_Locate_Block_Record(
    const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
    std::uint8_t Xor_Key)
{
  return TMF_Locate_Block_Record(TImage_Reader(Image, Xor_Key), List, Block_Index);
}

// The block's name: a new string with its text, or a back-reference with its Index. A record
// that does not lie wholly inside the image reads as an empty new string.
[[nodiscard]] TGbx_Indexed_String TMF_Read_Block_Name(const TFlexible_Byte_Array& Image,
                                                      const TTMF_Challenge_Block_Address_List& List,
                                                      std::uint32_t Block_Index, std::uint8_t Xor_Key);

// Offset of the first of the eight bytes of block Block_Index (just past its name); 0 when the
// block's record does not lie wholly inside the image.
[[nodiscard]] std::uint32_t TMF_Block_Bytes_Offset(const TFlexible_Byte_Array& Image,
                                                   const TTMF_Challenge_Block_Address_List& List,
                                                   std::uint32_t Block_Index, std::uint8_t Xor_Key);

// Whether the block's record (its name and its eight bytes) lies wholly inside the image.
[[nodiscard]] bool TMF_Block_Record_Fits(const TFlexible_Byte_Array& Image,
                                         const TTMF_Challenge_Block_Address_List& List,
                                         std::uint32_t Block_Index, std::uint8_t Xor_Key);

// The eight bytes of a located record, unscrambled. Inline, one word at a time: the map reads them
// for every block.
[[nodiscard]] inline TTMF_Block_Bytes TMF_Block_Bytes_At(const TFlexible_Byte_Array& Image,
                                                         const TTMF_Block_Record& Record, std::uint8_t Xor_Key)
{
  TTMF_Block_Bytes Bytes;
  Xor_Copy_Bytes(Image.Data() + Record.Bytes_Offset, Bytes.data(), Bytes.size(), Xor_Key);
  return Bytes;
}

// The eight bytes after the block's name, unscrambled; all 0 when the record does not fit.
[[nodiscard]] TTMF_Block_Bytes TMF_Read_Block_Bytes(const TFlexible_Byte_Array& Image,
                                                    const TTMF_Challenge_Block_Address_List& List,
                                                    std::uint32_t Block_Index, std::uint8_t Xor_Key);

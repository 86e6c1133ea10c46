/*
 * Changes block records directly in the scrambled image, XORing each byte with the key as it is
 * read or written. An edit first locates the block's record through the walked list and gives up
 * before writing if that fails. Turns, byte writes and re-points overwrite bytes in place, so the
 * list's offsets stay right. A rename builds the new string in plain bytes and passes it to the
 * span replacement, which shifts the rest of the image and corrects the body sizes; the list is
 * stale after a change of length.
 */
#include "challenge/TMF_Block_Edit.h"

#include "image/Memory_Tools.h"

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace
{
// Applies Turn to the direction, X and Y bytes of every block that fits; Z and the variations stay.
template <typename TTurn>
void Turn_Every_Block(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List, std::uint8_t Xor_Key,
                      TTurn Turn)
{
  // One reader and the image's bytes taken once for every block: a turn of a big map visits a million.
  const TImage_Reader Reader(Image, Xor_Key);
  // The pointer can be kept for the whole loop because a turn never changes the image's length.
  std::uint8_t* const Image_Bytes = Image.Data();
  for (std::uint32_t Block_Index = 0; Block_Index < List.Block_Count(); ++Block_Index)
  {
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Block_Index);
    if (!Record)
      continue;
    // The eight bytes come after a name of varying length, so their place is taken from the
    // located record, not from the block's offset.
    std::uint8_t* Bytes = Image_Bytes + Record->Bytes_Offset;
    std::uint8_t Direction = Bytes[TMF_Block_Byte::Direction] ^ Xor_Key;
    std::uint8_t X = Bytes[TMF_Block_Byte::X] ^ Xor_Key;
    std::uint8_t Y = Bytes[TMF_Block_Byte::Y] ^ Xor_Key;
    Turn(Direction, X, Y);
    Bytes[TMF_Block_Byte::Direction] = Direction ^ Xor_Key;
    Bytes[TMF_Block_Byte::X] = X ^ Xor_Key;
    Bytes[TMF_Block_Byte::Y] = Y ^ Xor_Key;
  }
}
}

// The index is checked separately because the lookup reports failure only as an empty result,
// which could not tell the two refusals apart. Record is assigned only when None is returned.
TTMF_Edit_Refusal TMF_Locate_Edited_Record(const TFlexible_Byte_Array& Image,
                                           const TTMF_Challenge_Block_Address_List& List, std::uint32_t Block_Index,
                                           std::uint8_t Xor_Key, TTMF_Block_Record& Record)
{
  if (Block_Index >= List.Block_Count())
    return TTMF_Edit_Refusal::No_Such_Block;
  const std::optional<TTMF_Block_Record> Found = TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key);
  if (!Found)
    return TTMF_Edit_Refusal::Record_Outside_Image;
  Record = *Found;
  return TTMF_Edit_Refusal::None;
}

bool TMF_Write_Block_Bytes(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                           std::uint32_t Block_Index, const TTMF_Block_Bytes& Bytes, std::uint8_t Xor_Key)
{
  const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Image, List, Block_Index, Xor_Key);
  if (!Record)
    return false;
  // The located record covers all eight bytes, so one check before the loop is enough and no
  // partial write can happen.
  for (std::size_t Place = 0; Place < Bytes.size(); ++Place)
    Image[Record->Bytes_Offset + static_cast<std::uint32_t>(Place)] = Bytes[Place] ^ Xor_Key;
  return true;
}

std::uint32_t TMF_Find_String_Entry(const TTMF_Challenge_Block_Address_List& List, const std::string& Name)
{
  // Entry 0 is skipped because index 0 in a record marks a new string; that also leaves 0 free to
  // mean that nothing matched.
  for (std::uint32_t Entry = 1; Entry < List.String_Table.Count(); ++Entry)
    if (List.String_Table[Entry] == Name)
      return Entry;
  return 0;
}


TTMF_Point_Outcome TMF_Point_Block_Name_At(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                           std::uint32_t Block_Index, const std::string& Name, std::uint8_t Xor_Key)
{
  TTMF_Point_Outcome Outcome;
  TTMF_Block_Record Record;
  Outcome.Refusal = TMF_Locate_Edited_Record(Image, List, Block_Index, Xor_Key, Record);
  if (Outcome.Refusal != TTMF_Edit_Refusal::None)
    return Outcome;
  // Index 0 means a length and characters follow. Writing an entry number there would make the
  // reader take the length field for the first of the block's eight bytes.
  if (Record.Name.Index == 0)
    return {TTMF_Edit_Refusal::Not_A_Back_Reference, 0};
  const std::uint32_t Entry = TMF_Find_String_Entry(List, Name);
  if (Entry == 0)
    return {TTMF_Edit_Refusal::No_Such_Entry, 0};
  // The index word holds 16 bits: an entry above 65535 cannot be named, so nothing is written.
  if (Entry > std::numeric_limits<std::uint16_t>::max())
    return {TTMF_Edit_Refusal::Entry_Past_Index_Word, Entry};
  std::uint32_t Cursor = Record.Name.Offset;
  // Only the low 16 bits, stored first, are replaced; the flags in the next two bytes stay, and
  // the record keeps its length.
  Write_Word(Image, Cursor, static_cast<std::uint16_t>(Entry), false, Xor_Key);
  Outcome.Entry = Entry;
  return Outcome;
}

// Every refusal is decided before the first write, so a refused call leaves the image whole. An
// Old_Length of 0 inserts, and an empty Plain removes.
TTMF_Edit_Refusal TMF_Replace_Body_Span(TFlexible_Byte_Array& Image, std::uint32_t Sizes_Offset, std::uint32_t Offset,
                                        std::uint32_t Old_Length, const std::vector<std::uint8_t>& Plain,
                                        std::uint8_t Xor_Key)
{
  const std::uint64_t Old_Image_Length = Image.Length();
  // Added in 64 bits, since a 32-bit sum could wrap and let a span past the end through.
  if (std::uint64_t{Offset} + Old_Length > Old_Image_Length)
    return TTMF_Edit_Refusal::Record_Outside_Image;
  const std::int64_t Delta = static_cast<std::int64_t>(Plain.size()) - std::int64_t{Old_Length};
  // The new image must still count its length in 32 bits, and the change must fit the result.
  if (Delta > std::numeric_limits<std::int32_t>::max() ||
      static_cast<std::uint64_t>(static_cast<std::int64_t>(Old_Image_Length) + Delta) > Largest_Image_Length)
    return TTMF_Edit_Refusal::Image_Too_Large;
  // Both size fields must lie wholly in front of the span, which is where the walk finds them:
  // anywhere else the moved tail would carry them along or the update would grow the image.
  if (std::uint64_t{Sizes_Offset} + 8 > Offset)
    return TTMF_Edit_Refusal::Sizes_Not_Before_Block;

  const std::uint32_t Tail_Offset = Offset + Old_Length; // the first byte after the old span
  const auto Tail_Length = static_cast<std::uint32_t>(Old_Image_Length - Tail_Offset);
  if (Delta >= 0)
  {
    // When growing, the image is lengthened first to make room, and the tail moves before Plain is
    // written, which would otherwise overwrite the tail's first bytes. The two ranges may overlap,
    // hence memmove.
    const auto Growth = static_cast<std::uint32_t>(Delta);
    Image.Set_Length(static_cast<std::uint32_t>(Old_Image_Length) + Growth);
    std::memmove(Image.Data() + Tail_Offset + Growth, Image.Data() + Tail_Offset, Tail_Length);
    Xor_Copy_Bytes(Plain.data(), Image.Data() + Offset, Plain.size(), Xor_Key);
  }
  else
  {
    // When shrinking, the length is cut last, because the tail still reaches the old end until it
    // has moved. With Offset 100, Old_Length 13 and 11 new bytes, the tail moves from 113 to 111.
    const auto Shrink = static_cast<std::uint32_t>(-Delta);
    Xor_Copy_Bytes(Plain.data(), Image.Data() + Offset, Plain.size(), Xor_Key);
    std::memmove(Image.Data() + Tail_Offset - Shrink, Image.Data() + Tail_Offset, Tail_Length);
    Image.Set_Length(static_cast<std::uint32_t>(Old_Image_Length) - Shrink);
  }

  std::uint32_t Cursor = Sizes_Offset;
  for (int Field = 0; Field < 2; ++Field)
  {
    // The read leaves the cursor in place and the write advances it, so the second pass meets the
    // second field. A negative Delta works through unsigned wrap-around: -2 is added as
    // 0xFFFFFFFE, giving Size - 2.
    const std::uint32_t Size = Read_Cardinal(Image, Cursor, false, Xor_Key);
    Write_Cardinal(Image, Cursor, Size + static_cast<std::uint32_t>(Delta), true, Xor_Key);
  }
  return TTMF_Edit_Refusal::None;
}

TTMF_Rename_Outcome TMF_Rename_Block_Name(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                          std::uint32_t Block_Index, const std::string& New_Name,
                                          std::uint8_t Xor_Key)
{
  TTMF_Block_Record Record;
  if (const TTMF_Edit_Refusal Refusal = TMF_Locate_Edited_Record(Image, List, Block_Index, Xor_Key, Record);
      Refusal != TTMF_Edit_Refusal::None)
    return {Refusal, 0};
  if (Record.Name.Index != 0)
    return {TTMF_Edit_Refusal::Not_Its_Own_Name, 0};
  // A name longer than 4 GiB cannot be written, and cannot fit the image either.
  if (New_Name.size() > Largest_Image_Length)
    return {TTMF_Edit_Refusal::Image_Too_Large, 0};
  // Index and flags word, length, then characters: a four-letter name takes 12 bytes.
  std::vector<std::uint8_t> Plain(8 + New_Name.size());
  // The low half stays 0, which keeps the string marked as new.
  const auto Words = static_cast<std::uint32_t>(Record.Name.Flags & 0xFFFF) << 16;
  const auto Length = static_cast<std::uint32_t>(New_Name.size());
  for (int Shift = 0; Shift < 32; Shift += 8)
  {
    Plain[static_cast<std::size_t>(Shift / 8)] = static_cast<std::uint8_t>(Words >> Shift);
    Plain[static_cast<std::size_t>(4 + Shift / 8)] = static_cast<std::uint8_t>(Length >> Shift);
  }
  std::memcpy(Plain.data() + 8, New_Name.data(), New_Name.size());
  // The old size also counts the 8 leading bytes, so the body sizes change by exactly the
  // difference in text length.
  const TTMF_Edit_Refusal Refusal =
    TMF_Replace_Body_Span(Image, List.Sizes_Offset, Record.Name.Offset, Record.Name.Size, Plain, Xor_Key);
  if (Refusal != TTMF_Edit_Refusal::None)
    return {Refusal, 0};
  return {TTMF_Edit_Refusal::None, static_cast<std::int32_t>(static_cast<std::int64_t>(New_Name.size()) -
                                                             std::int64_t{Record.Name.Text_Length})};
}

void TMF_Rotate_Minus90(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                        std::uint8_t Zone_Size, std::uint8_t Xor_Key)
{
  Turn_Every_Block(Image, List, Xor_Key, [Zone_Size](std::uint8_t& Direction, std::uint8_t& X, std::uint8_t& Y) {
    Direction = TMF_Direction_After_Minus90(Direction);
    // Both new coordinates are computed from the old pair before either is stored. With zone 31,
    // (3, 5) facing 0 becomes (5, 28) facing 3.
    const TTMF_Cell Turned = TMF_Cell_After_Minus90({X, Y}, Zone_Size);
    X = Turned.X;
    Y = Turned.Y;
  });
}

void TMF_Rotate_Plus90(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                       std::uint8_t Xor_Key)
{
  Turn_Every_Block(Image, List, Xor_Key, [](std::uint8_t& Direction, std::uint8_t& X, std::uint8_t& Y) {
    Direction = TMF_Direction_After_Plus90(Direction);
    // With the fixed zone of 31, (5, 28) facing 3 returns to (3, 5) facing 0.
    const TTMF_Cell Turned = TMF_Cell_After_Plus90({X, Y});
    X = Turned.X;
    Y = Turned.Y;
  });
}

// Names are not compared: a re-pointed block, or one renamed to the same length, still counts as
// the same.
bool TMF_Same_Blocks(const TTMF_Challenge_Block_Address_List& Before, const TTMF_Challenge_Block_Address_List& After)
{
  return Before.Walk_Cut_Short == After.Walk_Cut_Short && Before.Block_Offsets == After.Block_Offsets;
}

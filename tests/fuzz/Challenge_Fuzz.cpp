#include "Fuzz_Inputs.h"
#include "Fuzz_Promise.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "challenge/TMF_Map_Checks.h"
#include "challenge/TMF_Map_Turn.h"
#include "challenge/TMF_Map_Compare.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Base_Structure.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Arbitrary bytes as a challenge file and as an expanded image: unpacking, the walk, every
// block's name, the known chunks, the map's checks, a turn with the checkpoint list following, the
// comparison of both readings and packing must stay inside their images (the sanitizers watch that)
// and keep the promises checked below.
namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;

// Every block of each side is unchanged or in one difference; a map compared with itself is the same;
// read from the images, as the window and korvane-gbx diff read them, the comparison is the one of
// their sides.
void Compare(const TFlexible_Byte_Array& Old_Image, const TTMF_Compare_Side& Old, const TFlexible_Byte_Array& New_Image,
             const TTMF_Compare_Side& New)
{
  const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Old, New);
  const TTMF_Challenge_Block_Address_List Old_List = Gbx_Read_Block_Address_List(Old_Image, Xor_Key);
  const TTMF_Challenge_Block_Address_List New_List = Gbx_Read_Block_Address_List(New_Image, Xor_Key);
  const TTMF_Walked_Map New_Map{New_Image, New_List, Xor_Key};
  Require(TMF_Compare_Maps(Old, New_Map) == Comparison &&
            TMF_Compare_Maps(TTMF_Walked_Map{Old_Image, Old_List, Xor_Key}, New_Map) == Comparison,
          "the images compare as their sides");
  std::uint64_t Old_Counted = Comparison.Unchanged_Blocks;
  std::uint64_t New_Counted = Comparison.Unchanged_Blocks;
  for (const TTMF_Block_Difference& Difference : Comparison.Blocks)
  {
    Old_Counted += Difference.Has_Old();
    New_Counted += Difference.Has_New();
  }
  Require(Old_Counted == Old.Blocks.size() && New_Counted == New.Blocks.size(), "every block compared once");
  const TTMF_Map_Comparison Itself = TMF_Compare_Maps(New, New);
  Require(Itself.Same() && Itself.Unchanged_Blocks == New.Blocks.size(), "a map is the same as itself");
}

TTMF_Compare_Side Walk_And_Read_Names(const TFlexible_Byte_Array& Image)
{
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  Require(List.Block_Last_String_Index.size() == List.Block_Offsets.size(), "per-block arrays of one length");
  Require(!List.String_Table.Empty() && List.String_Table[0] == "null", "entry 0 is null");
  std::uint64_t Previous_End = 0;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    std::uint32_t Cursor = List.Block_Offsets[Block];
    Require(Cursor >= Previous_End, "blocks in order, one after another");
    const TGbx_Indexed_String Name = Gbx_Read_Indexed_String(Image, Cursor, true, Xor_Key);
    Require(std::uint64_t{Cursor} + 8 <= Image.Length(), "every block record inside the image");
    Require(List.Block_Last_String_Index[Block] < List.String_Table.Count(), "last string index names an entry");
    Previous_End = std::uint64_t{Cursor} + 8;
    const std::string_view Text = Gbx_Resolve_Indexed_String(List, Name);
    Require(Name.Index == 0 || Text.empty() || Gbx_Names_Table_Entry(List, Name.Index), "resolution");
  }

  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  const TTMF_Chunk_Place* const Places[] = {&Chunks.Vehicle, &Chunks.Parameters, &Chunks.Checkpoints, &Chunks.Laps,
                                             &Chunks.Mod,     &Chunks.Play_Mode,  &Chunks.Map,         &Chunks.Password};
  for (const TTMF_Chunk_Place* Chunk : Places)
    Require(!Chunk->Found || std::uint64_t{Chunk->Offset} + Chunk->Length <= Image.Length(), "a chunk found lies inside");
  Require(!Chunks.Checkpoints.Found ||
            Chunks.Checkpoints.Entries_Offset + std::uint64_t{12} * Chunks.Checkpoints.Count <= Image.Length(),
          "every checkpoint entry inside");
  (void)TMF_Check_Map(Image, List, Xor_Key);

  // A list that followed the blocks before a turn follows them after it, and the turn moves nothing.
  TFlexible_Byte_Array Turned = Image;
  const bool Followed = TMF_Note_Checkpoint_List(Turned, List, Xor_Key).Followed;
  (void)TMF_Turn_Map(Turned, List, 31, 1, Xor_Key);
  Require(Turned.Length() == Image.Length(), "a turn keeps the length");
  Require(!Followed || TMF_Note_Checkpoint_List(Turned, List, Xor_Key).Followed, "the list follows a turn");

  return TMF_Compare_Side(Image, List, Xor_Key);
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  if (Size > (1u << 20))
    return 0;
  const TFlexible_Byte_Array Raw = Scrambled_Image(Data, Size, Xor_Key);

  // The bytes taken for an expanded image straight away.
  const TTMF_Compare_Side Raw_Side = Walk_And_Read_Names(Raw);
  Compare(Raw, Raw_Side, Raw, Raw_Side);
  TFlexible_Byte_Array Packed_Raw;
  (void)Gbx_Pack(Raw, Packed_Raw, 0, Xor_Key);

  // The bytes taken for a file.
  TFlexible_Byte_Array Expanded;
  if (Gbx_Unpack(Raw, Expanded, Xor_Key) != 0)
  {
    Require(Expanded.Empty(), "a refused unpack leaves nothing");
    return 0;
  }
  Compare(Raw, Raw_Side, Expanded, Walk_And_Read_Names(Expanded));

  TFlexible_Byte_Array Packed;
  const std::uint32_t Pack_Code = Gbx_Pack(Expanded, Packed, 0, Xor_Key);
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Expanded, Xor_Key);
  // A body of fewer than 4 bytes has no literal-run encoding; every other one packs and comes back.
  if (Info.Uncompressed_Size >= 4)
  {
    Require(Pack_Code == 0, "an unpacked image packs");
    TFlexible_Byte_Array Again;
    Require(Gbx_Unpack(Packed, Again, Xor_Key) == 0 && Again == Expanded, "pack then unpack gives the image back");
  }
  return 0;
}

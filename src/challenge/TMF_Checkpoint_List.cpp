#include "challenge/TMF_Checkpoint_List.h"

#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Block_Record.h"
#include "image/Image_Reader.h"
#include "image/Memory_Tools.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::uint32_t Add_On_Word = 0xFFFFFFFF;
constexpr std::uint32_t Entry_Length = 12;
constexpr std::size_t Prefetch_Distance = 16;

// Calls Visit with the index and the entry of every block the rule lists, in block order.
template <typename TVisit>
void For_Each_Rule_Checkpoint(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                              std::uint8_t Xor_Key, TVisit Visit)
{
  const TImage_Reader Reader(Image, Xor_Key);
  const std::vector<std::uint32_t>& Blocks = List.Checkpoint_Blocks;
  for (std::size_t Place = 0; Place < Blocks.size(); ++Place)
  {
    // Checkpoints lie far apart in a big map, each record and its offset a miss of the cache: the
    // offsets far ahead and the records nearer ahead (whose offsets came in by then) are asked for
    // while this one is read.
    if (const std::size_t Ahead = Place + 2 * Prefetch_Distance; Ahead < Blocks.size() && Blocks[Ahead] < List.Block_Count())
      __builtin_prefetch(List.Block_Offsets.data() + Blocks[Ahead]);
    if (const std::size_t Ahead = Place + Prefetch_Distance; Ahead < Blocks.size() && Blocks[Ahead] < List.Block_Count())
      if (const std::uint32_t Offset = List.Block_Offsets[Blocks[Ahead]]; Offset < Image.Length())
        __builtin_prefetch(Image.Data() + Offset);
    const std::optional<TTMF_Block_Record> Record = TMF_Locate_Block_Record(Reader, List, Blocks[Place]);
    if (!Record)
      continue;
    // Direction and the three coordinates, then the four flag bytes.
    const std::uint32_t Placement = Reader.Cardinal_At(Record->Bytes_Offset);
    if (Placement == Add_On_Word && Reader.Cardinal_At(Record->Bytes_Offset + 4) == Add_On_Word)
      continue;
    Visit(Blocks[Place], TTMF_Checkpoint{(Placement >> 8) & 0xFF, (Placement >> 16) & 0xFF, Placement >> 24});
  }
}

TTMF_Checkpoint Stored_Entry(const TImage_Reader& Reader, const TTMF_Checkpoints_Chunk& Chunk, std::uint32_t Entry)
{
  const std::uint32_t Offset = Chunk.Entries_Offset + Entry_Length * Entry;
  return {Reader.Cardinal_At(Offset), Reader.Cardinal_At(Offset + 4), Reader.Cardinal_At(Offset + 8)};
}

std::vector<std::uint8_t> Plain_List(const std::vector<TTMF_Checkpoint>& Entries)
{
  std::vector<std::uint8_t> Plain;
  Plain.reserve(4 + Entry_Length * Entries.size());
  const auto Put = [&Plain](std::uint32_t Value) {
    for (int Shift = 0; Shift < 32; Shift += 8)
      Plain.push_back(static_cast<std::uint8_t>(Value >> Shift));
  };
  Put(static_cast<std::uint32_t>(Entries.size()));
  for (const TTMF_Checkpoint& Entry : Entries)
    for (const std::uint32_t Value : Entry)
      Put(Value);
  return Plain;
}

// Replaces the chunk's data with Entries, another count than it holds, and writes its new size; the
// caller checked that the chunk lies inside, its size fields before it, and the image stays countable.
TTMF_Checkpoint_Outcome Resize_List(TFlexible_Byte_Array& Image, std::uint32_t Sizes_Offset,
                                    const TTMF_Checkpoints_Chunk& Chunk, const std::vector<TTMF_Checkpoint>& Entries,
                                    std::uint8_t Xor_Key)
{
  const std::vector<std::uint8_t> Plain = Plain_List(Entries);
  const auto New_Size = static_cast<std::uint32_t>(Plain.size());
  (void)TMF_Replace_Body_Span(Image, Sizes_Offset, Chunk.Data_Offset, Chunk.Data_Size, Plain, Xor_Key);
  std::uint32_t Cursor = Chunk.Size_Offset;
  Write_Cardinal(Image, Cursor, New_Size, false, Xor_Key);
  return {TTMF_Checkpoint_Rewrite::Resized,
          static_cast<std::int32_t>(static_cast<std::int64_t>(New_Size) - std::int64_t{Chunk.Data_Size})};
}
}

std::vector<TTMF_Checkpoint> TMF_Rule_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                     const TTMF_Challenge_Block_Address_List& List,
                                                     std::uint8_t Xor_Key)
{
  std::vector<TTMF_Checkpoint> Entries;
  For_Each_Rule_Checkpoint(Image, List, Xor_Key, [&Entries](std::uint32_t, const TTMF_Checkpoint& Entry) { Entries.push_back(Entry); });
  return Entries;
}

std::vector<TTMF_Checkpoint> TMF_Stored_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                       const TTMF_Checkpoints_Chunk& Chunk, std::uint8_t Xor_Key)
{
  std::vector<TTMF_Checkpoint> Entries;
  if (!Chunk.Found)
    return Entries;
  const TImage_Reader Reader(Image, Xor_Key);
  Entries.reserve(Chunk.Count);
  for (std::uint32_t Entry = 0; Entry < Chunk.Count; ++Entry)
    Entries.push_back(Stored_Entry(Reader, Chunk, Entry));
  return Entries;
}

TTMF_Checkpoint_List_State TMF_Check_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                     const TTMF_Challenge_Block_Address_List& List,
                                                     const TTMF_Checkpoints_Chunk& Chunk, std::uint8_t Xor_Key)
{
  TTMF_Checkpoint_List_State State;
  if (!Chunk.Found)
  {
    State.Absent_Reason = Chunk.Absent_Reason;
    return State;
  }
  // A list cut short holds only some of the blocks: the rule cannot be told for the rest.
  if (List.Walk_Cut_Short)
  {
    State.Absent_Reason = "the walk did not reach the end of the block list";
    return State;
  }
  State.Comparable = true;
  State.Stored_Count = Chunk.Count;
  const TImage_Reader Reader(Image, Xor_Key);
  bool Differs = false;
  For_Each_Rule_Checkpoint(Image, List, Xor_Key, [&](std::uint32_t Block, const TTMF_Checkpoint& Expected) {
    const std::uint32_t Entry = State.Rule_Count++;
    if (Differs)
      return;
    if (Entry < Chunk.Count)
    {
      const TTMF_Checkpoint Stored = Stored_Entry(Reader, Chunk, Entry);
      if (Stored == Expected)
        return;
      State.Stored = Stored;
    }
    Differs = true;
    State.First_Difference = Entry;
    State.Expected = Expected;
    State.Expected_Block = Block;
  });
  if (!Differs && State.Rule_Count < Chunk.Count)
  {
    Differs = true;
    State.First_Difference = State.Rule_Count;
    State.Stored = Stored_Entry(Reader, Chunk, State.Rule_Count);
  }
  State.Follows_Rule = !Differs;
  return State;
}

TTMF_Checkpoint_List_State TMF_Check_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                     const TTMF_Challenge_Block_Address_List& List,
                                                     std::uint8_t Xor_Key)
{
  return TMF_Check_Checkpoint_List(Image, List, TMF_Read_Challenge_Chunks(Image, List, Xor_Key).Checkpoints,
                                   Xor_Key);
}

TTMF_Checkpoint_Note TMF_Note_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                              const TTMF_Challenge_Block_Address_List& List, std::uint8_t Xor_Key)
{
  const TTMF_Checkpoint_List_State State = TMF_Check_Checkpoint_List(Image, List, Xor_Key);
  return {State.Comparable && State.Follows_Rule};
}

TTMF_Checkpoint_Outcome TMF_Write_Rule_Checkpoint_List(TFlexible_Byte_Array& Image,
                                                       const TTMF_Challenge_Block_Address_List& List,
                                                       std::uint8_t Xor_Key)
{
  const TTMF_Checkpoints_Chunk Chunk = TMF_Read_Challenge_Chunks(Image, List, Xor_Key).Checkpoints;
  if (!Chunk.Found || List.Walk_Cut_Short)
    return {TTMF_Checkpoint_Rewrite::Refused, 0};
  // Whatever the new count, the list can grow to it: the pass below writes before it knows the count.
  const std::uint64_t Most_Entries = std::max<std::uint64_t>(List.Checkpoint_Blocks.size(), Chunk.Count);
  if (std::uint64_t{List.Sizes_Offset} + 8 > Chunk.Data_Offset ||
      Image.Length() + Entry_Length * (Most_Entries - Chunk.Count) > Largest_Image_Length)
    return {TTMF_Checkpoint_Rewrite::Refused, 0};

  // Entries the list has room for are written over as the rule gives them, the list's own length
  // kept: an edit that moves blocks but adds or removes none is done in this one pass, with no copy
  // of either list.
  const TImage_Reader Reader(Image, Xor_Key);
  std::uint32_t Rule_Count = 0;
  bool Rewritten = false;
  For_Each_Rule_Checkpoint(Image, List, Xor_Key, [&](std::uint32_t, const TTMF_Checkpoint& Expected) {
    const std::uint32_t Entry = Rule_Count++;
    if (Entry >= Chunk.Count || Stored_Entry(Reader, Chunk, Entry) == Expected)
      return;
    // The entry lies inside the chunk, which lies inside the image.
    std::uint8_t* Stored = Image.Data() + Chunk.Entries_Offset + Entry_Length * Entry;
    for (const std::uint32_t Value : Expected)
      for (int Shift = 0; Shift < 32; Shift += 8)
        *Stored++ = static_cast<std::uint8_t>(Value >> Shift) ^ Xor_Key;
    Rewritten = true;
  });
  if (Rule_Count == Chunk.Count)
    return {Rewritten ? TTMF_Checkpoint_Rewrite::Rewritten : TTMF_Checkpoint_Rewrite::Unchanged, 0};

  // Checked above: the span lies inside, its size fields before it, and the image stays countable.
  return Resize_List(Image, List.Sizes_Offset, Chunk, TMF_Rule_Checkpoint_List(Image, List, Xor_Key), Xor_Key);
}

std::vector<std::uint32_t> TMF_Rule_Checkpoint_Places(const TFlexible_Byte_Array& Image,
                                                     const TTMF_Challenge_Block_Address_List& List,
                                                     const std::vector<std::uint32_t>& Blocks, std::uint8_t Xor_Key)
{
  std::vector<std::uint32_t> Places;
  std::uint32_t Place = 0;
  std::size_t Next = 0;
  For_Each_Rule_Checkpoint(Image, List, Xor_Key, [&](std::uint32_t Block, const TTMF_Checkpoint&) {
    while (Next < Blocks.size() && Blocks[Next] < Block)
      ++Next;
    if (Next < Blocks.size() && Blocks[Next] == Block)
      Places.push_back(Place);
    ++Place;
  });
  return Places;
}

std::uint32_t TMF_Close_Up_Checkpoint_Entries(TFlexible_Byte_Array& Image, const TTMF_Checkpoints_Chunk& Chunk,
                                             const std::vector<std::uint32_t>& Places, std::uint8_t Xor_Key)
{
  // Each entry kept moves up by 12 bytes for every entry taken out before it; every byte is
  // scrambled alike, so the entries move as they are stored.
  std::uint8_t* const Entries = Image.Data() + Chunk.Entries_Offset;
  std::uint32_t Kept_End = Places.empty() ? Chunk.Count : Places.front();
  for (std::size_t Next = 0; Next < Places.size(); ++Next)
  {
    const std::uint32_t From = Places[Next] + 1;
    const std::uint32_t To = Next + 1 < Places.size() ? Places[Next + 1] : Chunk.Count;
    std::memmove(Entries + Entry_Length * Kept_End, Entries + Entry_Length * From, Entry_Length * (To - From));
    Kept_End += To - From;
  }
  const auto Freed = static_cast<std::uint32_t>(Entry_Length * Places.size());
  std::uint32_t Cursor = Chunk.Count_Offset;
  Write_Cardinal(Image, Cursor, Kept_End, false, Xor_Key);
  Cursor = Chunk.Size_Offset;
  Write_Cardinal(Image, Cursor, Chunk.Data_Size - Freed, false, Xor_Key);
  return Freed;
}

TTMF_Checkpoint_Outcome TMF_Follow_Checkpoint_List(TFlexible_Byte_Array& Image,
                                                   const TTMF_Challenge_Block_Address_List& List,
                                                   const TTMF_Checkpoint_Note& Before, std::uint8_t Xor_Key)
{
  if (!Before.Followed)
    return {TTMF_Checkpoint_Rewrite::Not_Followed, 0};
  return TMF_Write_Rule_Checkpoint_List(Image, List, Xor_Key);
}

#include "challenge/TMF_Checkpoint_List.h"

#include "challenge/Gbx_String_Places.h"
#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Block_Record.h"
#include "image/Image_Reader.h"
#include "image/Memory_Tools.h"

#include <algorithm>

namespace
{
constexpr std::uint32_t Add_On_Word = 0xFFFFFFFF;
constexpr std::uint32_t Entry_Length = 12;

// Whether each entry of the walk's table is a checkpoint's name, found once for the whole list:
// most blocks refer to their name, so the test is one look-up for them.
class TCheckpoint_Entries
{
public:
  explicit TCheckpoint_Entries(const TTMF_Challenge_Block_Address_List& List)
  {
    Entries.reserve(List.String_Table.Count());
    for (std::uint32_t Entry = 0; Entry < List.String_Table.Count(); ++Entry)
      Entries.push_back(TMF_Is_Checkpoint_Name(List.String_Table[Entry]));
  }

  [[nodiscard]] bool Names_Checkpoint(const TImage_Reader& Reader, const TGbx_String_Place& Name) const
  {
    if (Name.Index != 0)
      return Name.Index < Entries.size() && Entries[Name.Index];
    return TMF_Is_Checkpoint_Name(Reader.Text_At(Name.Text_Offset, Name.Text_Length));
  }

private:
  std::vector<bool> Entries;
};

// Calls Visit with the entry of every block the rule lists, in block order.
template <typename TVisit>
void For_Each_Rule_Checkpoint(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                              std::uint8_t Xor_Key, TVisit Visit)
{
  const TCheckpoint_Entries Entries(List);
  TImage_Reader Reader(Image, Xor_Key);
  for (const std::uint32_t Offset : List.Block_Offsets)
  {
    TTMF_Block_Record Record;
    if (!Reader.Jump_To(Offset) || !TMF_Read_Block_Record(Reader, Record) ||
        !Entries.Names_Checkpoint(Reader, Record.Name))
      continue;
    // Direction and the three coordinates, then the four flag bytes.
    const std::uint32_t Placement = Reader.Cardinal_At(Record.Bytes_Offset);
    if (Placement == Add_On_Word && Reader.Cardinal_At(Record.Bytes_Offset + 4) == Add_On_Word)
      continue;
    Visit(TTMF_Checkpoint{(Placement >> 8) & 0xFF, (Placement >> 16) & 0xFF, Placement >> 24});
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
}

bool TMF_Is_Checkpoint_Name(std::string_view Name)
{
  static constexpr std::string_view Word = "checkpoint";
  if (Name.size() < Word.size())
    return false;
  for (std::size_t Start = 0; Start + Word.size() <= Name.size(); ++Start)
  {
    std::size_t Matched = 0;
    while (Matched < Word.size())
    {
      char Letter = Name[Start + Matched];
      if (Letter >= 'A' && Letter <= 'Z')
        Letter = static_cast<char>(Letter - 'A' + 'a');
      if (Letter != Word[Matched])
        break;
      ++Matched;
    }
    if (Matched == Word.size())
      return true;
  }
  return false;
}

std::vector<TTMF_Checkpoint> TMF_Rule_Checkpoint_List(const TFlexible_Byte_Array& Image,
                                                     const TTMF_Challenge_Block_Address_List& List,
                                                     std::uint8_t Xor_Key)
{
  std::vector<TTMF_Checkpoint> Entries;
  For_Each_Rule_Checkpoint(Image, List, Xor_Key, [&Entries](const TTMF_Checkpoint& Entry) { Entries.push_back(Entry); });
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
  For_Each_Rule_Checkpoint(Image, List, Xor_Key, [&](const TTMF_Checkpoint& Expected) {
    const std::uint32_t Entry = State.Rule_Count++;
    if (Differs)
      return;
    if (Entry >= Chunk.Count)
    {
      Differs = true;
      State.First_Difference = Entry;
      State.Expected = Expected;
      return;
    }
    const TTMF_Checkpoint Stored = Stored_Entry(Reader, Chunk, Entry);
    if (Stored != Expected)
    {
      Differs = true;
      State.First_Difference = Entry;
      State.Stored = Stored;
      State.Expected = Expected;
    }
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
  const std::vector<TTMF_Checkpoint> Entries = TMF_Rule_Checkpoint_List(Image, List, Xor_Key);
  if (Entries == TMF_Stored_Checkpoint_List(Image, Chunk, Xor_Key))
    return {TTMF_Checkpoint_Rewrite::Unchanged, 0};

  const std::vector<std::uint8_t> Plain = Plain_List(Entries);
  if (Entries.size() == Chunk.Count)
  {
    Xor_Copy_Bytes(Plain.data(), Image.Data() + Chunk.Data_Offset, Plain.size(), Xor_Key);
    return {TTMF_Checkpoint_Rewrite::Rewritten, 0};
  }
  const std::uint64_t New_Size = Plain.size();
  if (New_Size > Largest_Image_Length)
    return {TTMF_Checkpoint_Rewrite::Refused, 0};
  if (TMF_Replace_Body_Span(Image, List.Sizes_Offset, Chunk.Data_Offset, Chunk.Data_Size, Plain, Xor_Key) !=
      TTMF_Edit_Refusal::None)
    return {TTMF_Checkpoint_Rewrite::Refused, 0};
  std::uint32_t Cursor = Chunk.Size_Offset;
  Write_Cardinal(Image, Cursor, static_cast<std::uint32_t>(New_Size), false, Xor_Key);
  return {TTMF_Checkpoint_Rewrite::Resized,
          static_cast<std::int32_t>(static_cast<std::int64_t>(New_Size) - std::int64_t{Chunk.Data_Size})};
}

TTMF_Checkpoint_Outcome TMF_Follow_Checkpoint_List(TFlexible_Byte_Array& Image,
                                                   const TTMF_Challenge_Block_Address_List& List,
                                                   const TTMF_Checkpoint_Note& Before, std::uint8_t Xor_Key)
{
  if (!Before.Followed)
    return {TTMF_Checkpoint_Rewrite::Not_Followed, 0};
  return TMF_Write_Rule_Checkpoint_List(Image, List, Xor_Key);
}

/*
 * Writes one block's name and bytes into the image, then proves the result by walking the image
 * again. The old name, bytes and checkpoint state are taken first, because the undo and the
 * checkpoint update need them after the image has changed. A save that moves blocks unexpectedly
 * is undone with the same list, which still gives the right offset for the edited block.
 */
#include "challenge/TMF_Block_Save.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "image/Memory_Tools.h"

#include <algorithm>

std::vector<std::uint32_t> TMF_Offered_Name_Entries(const TTMF_Challenge_Block_Address_List& List,
                                                    std::uint32_t Block_Index)
{
  std::vector<std::uint32_t> Entries;
  // The test for an empty table also keeps Count() - 1 below from wrapping round to a huge index.
  if (Block_Index >= List.Block_Count() || List.String_Table.Empty())
    return Entries;
  // With 10 entries and a block whose last index is 12, Last is 9. A first index above Last offers
  // nothing.
  const std::uint32_t Last = std::min<std::uint32_t>(List.Block_Last_String_Index[Block_Index],
                                                     List.String_Table.Count() - 1);
  for (std::uint32_t Entry = List.First_Block_Name_Index; Entry <= Last; ++Entry)
    if (!TMF_Passes_Author_Test(List.String_Table[Entry]))
      Entries.push_back(Entry);
  return Entries;
}

namespace
{
// Whether the walk of the edited image finds the blocks of the list where the edit left them.
bool Same_Blocks(const TTMF_Challenge_Block_Address_List& Before, const TTMF_Challenge_Block_Address_List& After,
                 std::uint32_t Edited_Offset, std::int32_t Length_Change)
{
  if (After.Block_Count() != Before.Block_Count() || After.Walk_Cut_Short != Before.Walk_Cut_Short)
    return false;
  for (std::uint32_t Block = 0; Block < Before.Block_Count(); ++Block)
  {
    const std::uint32_t Old_Offset = Before.Block_Offsets[Block];
    // Only blocks after the edited one move. A negative change works through unsigned wrap: 500
    // with a change of -3 gives 497.
    const std::uint32_t Expected =
      Old_Offset > Edited_Offset ? Old_Offset + static_cast<std::uint32_t>(Length_Change) : Old_Offset;
    if (After.Block_Offsets[Block] != Expected)
      return false;
  }
  return true;
}

// The outcome comes in by value with what was filled in so far, so a refusal still reports the old
// name and the change tried.
TTMF_Block_Save_Outcome Refused(TTMF_Block_Save_Outcome Outcome, TTMF_Edit_Refusal Refusal)
{
  Outcome.Refusal = Refusal;
  return Outcome;
}
}

TTMF_Block_Save_Outcome TMF_Save_Block(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                       const TTMF_Block_Save_Request& Request, std::uint8_t Xor_Key)
{
  TTMF_Block_Save_Outcome Outcome;
  TTMF_Block_Record Record;
  if (const TTMF_Edit_Refusal Refusal = TMF_Locate_Edited_Record(Image, List, Request.Block, Xor_Key, Record);
      Refusal != TTMF_Edit_Refusal::None)
    return Refused(Outcome, Refusal);
  const TGbx_Indexed_String Old_Name = Gbx_String_At(TImage_Reader(Image, Xor_Key), Record.Name);
  Outcome.Old_Name = Gbx_Resolve_Indexed_String(List, Old_Name);
  const TTMF_Block_Bytes Old_Bytes = TMF_Block_Bytes_At(Image, Record, Xor_Key);
  const TTMF_Checkpoint_Note Checkpoints = TMF_Note_Checkpoint_List(Image, List, Xor_Key);

  // An index other than 0 means the record holds only a reference, so the name can change only to
  // an entry already in the table. A record with its own text takes the other branch and is
  // rewritten.
  if (Request.Name && Old_Name.Index != 0)
  {
    const std::uint32_t Entry = TMF_Find_String_Entry(List, *Request.Name);
    // Entry 0 stands for "not found". When the request allows it, control goes on to write the
    // bytes with the reference untouched.
    if (Entry == 0)
    {
      Outcome.Name_Change = TTMF_Name_Change::No_Such_Entry;
      if (!Request.Write_Bytes_Without_Entry)
        return Refused(Outcome, TTMF_Edit_Refusal::No_Such_Entry);
    }
    else if (Entry != Old_Name.Index)
    {
      const TTMF_Point_Outcome Pointed = TMF_Point_Block_Name_At(Image, List, Request.Block, *Request.Name, Xor_Key);
      Outcome.Name_Change = TTMF_Name_Change::Pointed;
      Outcome.Entry = Pointed.Entry;
      if (!Pointed)
        return Refused(Outcome, Pointed.Refusal);
    }
  }
  else if (Request.Name && *Request.Name != Old_Name.Text)
  {
    const TTMF_Rename_Outcome Renamed = TMF_Rename_Block_Name(Image, List, Request.Block, *Request.Name, Xor_Key);
    Outcome.Name_Change = TTMF_Name_Change::Renamed;
    Outcome.Length_Change = Renamed.Length_Change;
    if (!Renamed.Done())
      return Refused(Outcome, Renamed.Refusal);
  }
  // The block's own offset does not move with a rename, so the stale list still finds its bytes.
  (void)TMF_Write_Block_Bytes(Image, List, Request.Block, Request.Bytes, Xor_Key);

  // Only the eight bytes written: the walk finds every block where it was, and a big map is not
  // walked for it; the list it was given names the same checkpoint blocks.
  if (Outcome.Wrote_Bytes_Only())
  {
    Outcome.Checkpoints = TMF_Follow_Checkpoint_List(Image, List, Checkpoints, Xor_Key);
    return Outcome;
  }
  const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Image, Xor_Key);
  if (Same_Blocks(List, After, Record.Name.Offset, Outcome.Length_Change))
  {
    // After is used here, since a rename leaves the offsets in List stale for the blocks behind
    // it.
    Outcome.Checkpoints = TMF_Follow_Checkpoint_List(Image, After, Checkpoints, Xor_Key);
    return Outcome;
  }

  // Put back, in the reverse order, every byte the save wrote.
  (void)TMF_Write_Block_Bytes(Image, List, Request.Block, Old_Bytes, Xor_Key);
  if (Outcome.Name_Change == TTMF_Name_Change::Renamed)
    (void)TMF_Rename_Block_Name(Image, List, Request.Block, Old_Name.Text, Xor_Key);
  else if (Outcome.Name_Change == TTMF_Name_Change::Pointed)
  {
    std::uint32_t Cursor = Record.Name.Offset;
    // Only the low 16 bits, the index, are put back; the upper half of the index word stays as it
    // is.
    Write_Word(Image, Cursor, static_cast<std::uint16_t>(Old_Name.Index), false, Xor_Key);
  }
  return Refused(Outcome, TTMF_Edit_Refusal::Blocks_Would_Move);
}

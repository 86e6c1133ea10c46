/*
 * Puts a group edit of blocks and its outcome into words. A name needs just the edit and a block
 * count, a report of what was done also reads the outcome's numbers, and a refusal goes back to
 * the image and its block list to name the block, string or limit that stopped the edit. The
 * functions keep no state and change none of their inputs, and they share the wording of counts,
 * turns and steps, so a phrase reads alike before and after the edit.
 */
#include "qt_shared/Block_Group_Text.h"

#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "gbx/Gbx_Text.h"

namespace
{
std::string Blocks_Text(std::uint32_t Count)
{
  return std::to_string(Count) + (Count == 1 ? " block" : " blocks");
}

// Any value but Minus_90 reads as "+90", so a further kind of turn needs its own case here.
std::string Turn_Text(TTMF_Group_Turn Turn)
{
  return Turn == TTMF_Group_Turn::Minus_90 ? "-90" : "+90";
}

// "block 12 (StadiumRoadMain)"
std::string Named_Block(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                        std::uint32_t Block, std::uint8_t Xor_Key)
{
  std::string Text = "block " + std::to_string(Block);
  // A refusal may carry a number past the list's end. The name is read only for a block the list
  // holds; otherwise the text stays "block 12".
  if (Block < List.Block_Count())
    Text += " (" + Gbx_Escaped_Text(TMF_Shown_Name(List, TMF_Read_Block_Name(Image, List, Block, Xor_Key))) + ")";
  return Text;
}

// Indexed by the outcome's Axis, in the same order as the map's size: 0 is X, 1 the height, 2 Y.
const char* const Axis_Names[3] = {"X", "height", "Y"};

// Starts with a semicolon because it is appended to a finished clause.
std::string Nothing_Done(const TTMF_Group_Edit& Edit)
{
  return Edit.Kind == TTMF_Group_Edit_Kind::Delete ? "; nothing was deleted" : "; nothing was changed";
}
}

std::string Block_Group_Step_Text(TTMF_Block_Step Step)
{
  // Z is the height and stands in the middle: X -2, Y 3, Z 1 gives "(-2, 1, 3)".
  return "(" + std::to_string(Step.X) + ", " + std::to_string(Step.Z) + ", " + std::to_string(Step.Y) + ")";
}

std::string Block_Group_Edit_Name(const TTMF_Group_Edit& Edit, std::uint32_t Block_Count)
{
  const std::string Blocks = Blocks_Text(Block_Count);
  switch (Edit.Kind)
  {
  case TTMF_Group_Edit_Kind::Move:
    return "Move " + Blocks + " by " + Block_Group_Step_Text(Edit.Step);
  case TTMF_Group_Edit_Kind::Turn:
    return "Turn " + Blocks + " " + Turn_Text(Edit.Turn);
  case TTMF_Group_Edit_Kind::Duplicate:
    // The step is left out here; only the done text tells where the copies went.
    return "Duplicate " + Blocks;
  case TTMF_Group_Edit_Kind::Delete:
    return "Delete " + Blocks;
  }
  // Reached only by a Kind that is none of the cases above; the name is then empty.
  return {};
}

std::string Block_Group_Done_Text(const TTMF_Group_Edit& Edit, const TTMF_Group_Outcome& Outcome)
{
  const std::string Blocks = Blocks_Text(Outcome.Block_Count);
  switch (Edit.Kind)
  {
  case TTMF_Group_Edit_Kind::Move:
    return Blocks + " moved by " + Block_Group_Step_Text(Edit.Step);
  case TTMF_Group_Edit_Kind::Turn:
    return Blocks + " turned " + Turn_Text(Edit.Turn) + " within their bounding box";
  case TTMF_Group_Edit_Kind::Duplicate:
  {
    std::string Text = Blocks + " duplicated by " + Block_Group_Step_Text(Edit.Step);
    // Only the first and last numbers are read, so the text holds only for copies numbered in one
    // ascending run: 120, 121, 122 gives "as blocks 120 to 122".
    if (!Outcome.Selection.empty())
      Text += Outcome.Selection.size() == 1
                ? " as block " + std::to_string(Outcome.Selection.front())
                : " as blocks " + std::to_string(Outcome.Selection.front()) + " to " +
                    std::to_string(Outcome.Selection.back());
    return Text;
  }
  case TTMF_Group_Edit_Kind::Delete:
  {
    std::string Text = Blocks + " deleted";
    // Appends to Text at once, so the order of the calls is the order of the phrases. A zero
    // leaves no trace: 0 dropped and 1 renumbered entry add just ", 1 string entry numbered anew".
    const auto Count = [&Text](std::uint32_t Number, const char* One, const char* Many, const char* What) {
      if (Number > 0)
        Text += ", " + std::to_string(Number) + (Number == 1 ? One : Many) + What;
    };
    Count(Outcome.Entries_Dropped, " string entry", " string entries", " no longer used");
    Count(Outcome.Entries_Renumbered, " string entry", " string entries", " numbered anew");
    Count(Outcome.Nodes_Dropped, " skin node", " skin nodes", " no longer used");
    Count(Outcome.Nodes_Renumbered, " skin node", " skin nodes", " numbered anew");
    return Text;
  }
  }
  return {};
}

std::string Block_Group_Refusal_Text(const TTMF_Group_Edit& Edit, const TTMF_Group_Outcome& Outcome,
                                     const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                     std::uint8_t Xor_Key)
{
  // Built before the refusal is looked at, so it must cope with an outcome whose Block names no
  // block.
  const std::string Block = Named_Block(Image, List, Outcome.Block, Xor_Key);
  const std::string Nothing = Nothing_Done(Edit);
  switch (Outcome.Refusal)
  {
  case TTMF_Group_Refusal::None:
    return {};
  case TTMF_Group_Refusal::No_Blocks:
    return "no blocks are selected" + Nothing;
  case TTMF_Group_Refusal::No_Such_Block:
    return "no block " + std::to_string(Outcome.Block) + ": the map has " + Blocks_Text(List.Block_Count()) +
           Nothing;
  case TTMF_Group_Refusal::List_Incomplete:
    return "the block list runs past the end of the body, so the blocks after it are unknown" + Nothing;
  case TTMF_Group_Refusal::Record_Not_Readable:
    return Block + ": its author and skin do not read as the game writes them" + Nothing;
  case TTMF_Group_Refusal::Outside_Map:
  {
    // The size is optional. Without one the limit given is the range of a one-byte coordinate;
    // with a size of 32 on axis 1, coordinate 33 reads "its height would be 33 and the map's size
    // is 32".
    const TTMF_Group_Map Map = TMF_Group_Map_Of(Image, List, Xor_Key);
    const std::string Limit = Map.Size ? "the map's size is " + std::to_string((*Map.Size)[Outcome.Axis])
                                       : "a coordinate holds 0 to 255";
    return Block + " would leave the map: its " + Axis_Names[Outcome.Axis % 3] + " would be " +
           std::to_string(Outcome.Coordinate) + " and " + Limit + Nothing;
  }
  case TTMF_Group_Refusal::Entry_Past_Index_Word:
    return Block + ": a copy would refer to string entry " + std::to_string(Outcome.Entry) +
           ", past what a block can name" + Nothing;
  case TTMF_Group_Refusal::Name_Still_Needed:
  {
    // An entry past the table is quoted as an empty string, and its number is still given.
    const std::string Text = Outcome.Entry < List.String_Table.Count()
                               ? Gbx_Escaped_Text(List.String_Table[Outcome.Entry])
                               : std::string();
    return Block + " introduces the string \"" + Text + "\" (entry " + std::to_string(Outcome.Entry) +
           "), which the map's MediaTracker clips may refer to by number, and no later block can take it over" +
           Nothing;
  }
  // Entry holds a skin node's number here, not a string entry's, so it must not index the string
  // table.
  case TTMF_Group_Refusal::Skin_Still_Needed:
    return Block + " introduces skin node " + std::to_string(Outcome.Entry) +
           ", which the map's MediaTracker clips may refer to by number, and no later block can take it over" +
           Nothing;
  // Cursors into the image are 32-bit, which sets this limit; no single block is to blame, so none
  // is named.
  case TTMF_Group_Refusal::Image_Too_Large:
    return "the map would be larger than 4 GiB" + Nothing;
  }
  return {};
}

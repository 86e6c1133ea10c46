/*
 * Turns the whole map in place by repeated quarter turns; the sign of Turns lets at most one of
 * the two loops run.
 */
#include "challenge/TMF_Map_Turn.h"

#include "challenge/TMF_Block_Edit.h"

TTMF_Checkpoint_Outcome TMF_Turn_Map(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                     std::uint8_t Zone_Size, long Turns, std::uint8_t Xor_Key)
{
  // Taken before any turn, because the note must describe the unturned blocks.
  const TTMF_Checkpoint_Note Note = TMF_Note_Checkpoint_List(Image, List, Xor_Key);
  for (long Turn = 0; Turn < Turns; ++Turn)
    TMF_Rotate_Minus90(Image, List, Zone_Size, Xor_Key);
  for (long Turn = 0; Turn > Turns; --Turn)
    TMF_Rotate_Plus90(Image, List, Xor_Key);
  return TMF_Follow_Checkpoint_List(Image, List, Note, Xor_Key);
}

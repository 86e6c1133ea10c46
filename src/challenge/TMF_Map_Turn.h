#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "image/Base_Structure.h"

#include <cstdint>

// The quarter turns of the whole map that the window's "-90" and "+90" and korvane-gbx rotate make:
// TMF_Rotate_Minus90 / TMF_Rotate_Plus90 (TMF_Block_Edit.h) byte for byte, with the checkpoint
// list kept in step (TMF_Checkpoint_List.h).

// Turns every block of List (walked from Image) Turns times: -90 degrees in a zone of Zone_Size when
// Turns is above 0, +90 degrees in the fixed zone of 31 when below (Zone_Size is not used then); 0
// changes nothing. A turn moves no byte, so List stays valid; the list's entries are rewritten in
// place when it followed the rule before the first turn.
TTMF_Checkpoint_Outcome TMF_Turn_Map(TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List,
                                     std::uint8_t Zone_Size, long Turns, std::uint8_t Xor_Key);

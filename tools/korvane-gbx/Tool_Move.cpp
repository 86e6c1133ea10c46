/*
 * Runs the move command through the same group command runner as duplicate, choosing the Move edit
 * kind, and returns its exit code unchanged.
 */
#include "Tool_Commands.h"

#include "Tool_Block_Group.h"

int Tool_Move(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  return Tool_Run_Group_Command(
    Arguments, Xor_Key, "move",
    "Moves the blocks by a step, keeping the checkpoint list in step, and saves the map after a backup copy to the "
    "first free FILE.bak1 ... FILE.bak9. A step that would take any block out of the map's size is refused and "
    "nothing is written.",
    TTMF_Group_Edit_Kind::Move, "");
}

/*
 * Runs the delete command by handing its name, help text and edit kind, with the arguments and key
 * untouched, to the runner that Tool_Block_Group.h declares, and returns that runner's exit code
 * unchanged.
 */
#include "Tool_Commands.h"

#include "Tool_Block_Group.h"

int Tool_Delete(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  return Tool_Run_Group_Command(
    Arguments, Xor_Key, "delete",
    "Removes the blocks, keeping every other block's name, author and skin and the checkpoint list in step, and "
    "saves the map after a backup copy to the first free FILE.bak1 ... FILE.bak9. A string or skin that a "
    "deleted block introduces passes to the first later block that uses it; where the map's MediaTracker clips "
    "could lose what they refer to, the delete is refused, naming the block, and nothing is written.",
    TTMF_Group_Edit_Kind::Delete, nullptr);
}

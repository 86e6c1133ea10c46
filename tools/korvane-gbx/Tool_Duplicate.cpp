/*
 * Runs the duplicate command by handing its name, help text, edit kind and the text "0,0,0" to the
 * group command runner, and returns that runner's exit code unchanged.
 */
#include "Tool_Commands.h"

#include "Tool_Block_Group.h"

int Tool_Duplicate(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  return Tool_Run_Group_Command(
    Arguments, Xor_Key, "duplicate",
    "Appends a copy of each block after the last block, in the order of the originals, at the original's place "
    "plus a step, and saves the map after a backup copy to the first free FILE.bak1 ... FILE.bak9. A copy refers "
    "to its original's name, author and skin, so it adds no string and no node; copies of checkpoints join the "
    "checkpoint list.",
    TTMF_Group_Edit_Kind::Duplicate, "0,0,0");
}

#include "Tool_Commands.h"

#include "Tool_Block_Group.h"
#include "Tool_Report.h"

int Tool_Duplicate(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line(
    "duplicate",
    "Appends a copy of each block after the last block, in the order of the originals, at the original's place "
    "plus a step, and saves the map after a backup copy to the first free FILE.bak1 ... FILE.bak9. A copy refers "
    "to its original's name, author and skin, so it adds no string and no node; copies of checkpoints join the "
    "checkpoint list.");
  Tool_Add_Group_Options(Line, true, "0,0,0");
  Line.Positional("FILE", "The challenge file.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  TTool_Group_Request Request;
  Request.Edit.Kind = TTMF_Group_Edit_Kind::Duplicate;
  if (const std::optional<int> Exit = Tool_Parse_Group(Line, true, Request))
    return *Exit;
  return Tool_Run_Group_Edit(Request, 1, Xor_Key);
}

#include "Tool_Commands.h"

#include "Tool_Block_Group.h"
#include "Tool_Report.h"

int Tool_Delete(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line(
    "delete",
    "Removes the blocks, keeping every other block's name, author and skin and the checkpoint list in step, and "
    "saves the map after a backup copy to the first free FILE.bak1 ... FILE.bak9. A string or skin that a "
    "deleted block introduces passes to the first later block that uses it; where the map's MediaTracker clips "
    "could lose what they refer to, the delete is refused, naming the block, and nothing is written.");
  Tool_Add_Group_Options(Line, false, "");
  Line.Positional("FILE", "The challenge file.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  TTool_Group_Request Request;
  Request.Edit.Kind = TTMF_Group_Edit_Kind::Delete;
  if (const std::optional<int> Exit = Tool_Parse_Group(Line, false, Request))
    return *Exit;
  return Tool_Run_Group_Edit(Request, 1, Xor_Key);
}

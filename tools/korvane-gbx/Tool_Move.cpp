#include "Tool_Commands.h"

#include "Tool_Block_Group.h"
#include "Tool_Report.h"

int Tool_Move(const QStringList& Arguments, std::uint8_t Xor_Key)
{
  TTool_Command_Line Line("move", "Moves the blocks by a step, keeping the checkpoint list in step, and saves the "
                                  "map after a backup copy to the first free FILE.bak1 ... FILE.bak9. A step that "
                                  "would take any block out of the map's size is refused and nothing is written.");
  Tool_Add_Group_Options(Line, true, "");
  Line.Positional("FILE", "The challenge file.");
  if (const std::optional<int> Exit = Line.Parse(Arguments, 1, 1))
    return *Exit;
  TTool_Group_Request Request;
  Request.Edit.Kind = TTMF_Group_Edit_Kind::Move;
  if (const std::optional<int> Exit = Tool_Parse_Group(Line, true, Request))
    return *Exit;
  return Tool_Run_Group_Edit(Request, 1, Xor_Key);
}

#include "Tool_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"
#include "gbx/Gbx_IO.h"

#include <utility>
#include <vector>

void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names)
{
  for (std::string& Line : TMF_Split_Name_Lines(Text))
    if (!Line.empty())
      Names.insert(std::move(Line));
}

bool Tool_Write_Name_List(const std::string& Path, const TName_Set& Names, std::string& Error)
{
  std::vector<std::uint8_t> Text;
  for (const std::string& Name : Names)
  {
    Text.insert(Text.end(), Name.begin(), Name.end());
    Text.push_back('\n');
  }
  try
  {
    if (Gbx_Write_File(Path, Text))
      return true;
    Error = "the disk, the quota or the file size limit let fewer bytes be written";
  }
  catch (const EIn_Out_Error& Failure)
  {
    Error = Failure.what();
  }
  return false;
}

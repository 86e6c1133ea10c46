/*
 * Collects names from text into a sorted set and writes such a set out as bytes, so a repeated
 * name appears once and input order does not matter.
 */
#include "Tool_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"

#include <utility>
#include <vector>

void Tool_Add_Name_Lines(const std::string& Text, TName_Set& Names)
{
  for (std::string& Line : TMF_Split_Name_Lines(Text))
    if (!Line.empty())
      Names.insert(std::move(Line));
}

std::vector<std::uint8_t> Tool_Name_List_Bytes(const TName_Set& Names)
{
  std::vector<std::uint8_t> Text;
  for (const std::string& Name : Names)
  {
    Text.insert(Text.end(), Name.begin(), Name.end());
    Text.push_back('\n');
  }
  return Text;
}

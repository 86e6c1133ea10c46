#include "challenge/TMF_Block_Name_Lists.h"

#include "gbx/Gbx_Text.h"

std::string TMF_Name_List_File_Name(const std::string& Environment)
{
  return "Blocks-" + Environment + ".Lst";
}

bool TMF_Environment_Is_Usable(const std::string& Environment)
{
  if (Environment.empty() || Environment.find("..") != std::string::npos)
    return false;
  return !Gbx_Has_Control_Byte(Environment) && Environment.find_first_of("/\\") == std::string::npos;
}

bool TMF_Environment_Is_Writable(const std::string& Environment)
{
  return TMF_Environment_Is_Usable(Environment) && Environment != "." && Environment.find(':') == std::string::npos;
}

bool TMF_Name_Is_Listable(const std::string& Name)
{
  return !Name.empty() && !Gbx_Has_Control_Byte(Name);
}

std::vector<std::string> TMF_Split_Name_Lines(const std::string& Text)
{
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  while (Start < Text.size())
  {
    std::size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string::npos)
      End = Text.size();
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
  }
  return Lines;
}

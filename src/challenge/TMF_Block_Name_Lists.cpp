/*
 * Handles the block name lists of environments: it forms a list's file name, looks for the file
 * folder by folder, judges which names may stand in a path or on a line, and cuts a list's text
 * into names. The search does not test the environment itself, so a caller runs the usability
 * check first.
 */
#include "challenge/TMF_Block_Name_Lists.h"

#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Text.h"

#include <filesystem>

std::string TMF_Name_List_File_Name(const std::string& Environment)
{
  return "Blocks-" + Environment + ".Lst";
}

std::vector<std::string> TMF_Name_List_Folders(const std::string& Program_Folder, const std::string& User_Folder)
{
  const std::filesystem::path Program(Program_Folder);
  return {Program_Folder, (Program / ".." / "share" / TMF_Data_Folder_Name).lexically_normal().string(), User_Folder};
}

TTMF_Name_List_Search TMF_Find_Name_List(const std::vector<std::string>& Folders, const std::string& Environment)
{
  TTMF_Name_List_Search Search;
  for (const std::string& Folder : Folders)
  {
    // The path is noted before the test, so after a hit it is the last one in Tried, and after a
    // miss Path stays empty.
    Search.Tried.push_back((std::filesystem::path(Folder) / TMF_Name_List_File_Name(Environment)).string());
    if (Gbx_File_Exists(Search.Tried.back()))
    {
      Search.Path = Search.Tried.back();
      break;
    }
  }
  return Search;
}

bool TMF_Environment_Is_Usable(const std::string& Environment)
{
  if (Environment.find("..") != std::string::npos)
    return false;
  return !Gbx_Has_Control_Byte(Environment) && Environment.find_first_of("/\\") == std::string::npos;
}

bool TMF_Environment_Is_Writable(const std::string& Environment)
{
  return TMF_Environment_Is_Usable(Environment) && Environment != "." && Environment.find(':') == std::string::npos;
}

bool TMF_Name_Is_Listable(std::string_view Name)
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
    // "A\r\n\nB" gives "A", "" and "B". At the text's end the compare finds nothing and Start
    // passes the size, which ends the loop.
    Start = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
  }
  return Lines;
}

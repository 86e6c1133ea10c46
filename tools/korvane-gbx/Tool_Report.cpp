#include "Tool_Report.h"

#include <cstdio>

namespace
{
std::string& Working_File()
{
  static std::string File;
  return File;
}
}

void Tool_Print(const std::string& Text)
{
  std::fwrite(Text.data(), 1, Text.size(), stdout);
}

int Tool_Fail(const std::string& File, const std::string& Message)
{
  // Results printed so far come first, so that a script reading both sees them in order.
  std::fflush(stdout);
  const std::string Line = File + ": " + Message + '\n';
  std::fwrite(Line.data(), 1, Line.size(), stderr);
  return Tool_Exit::Failure;
}

void Tool_Working_On(const std::string& File)
{
  Working_File() = File;
}

const std::string& Tool_Current_File()
{
  return Working_File();
}

std::string Tool_Json_String(const std::string& Bytes)
{
  std::string Json;
  Tool_Append_Json_String(Json, Bytes);
  return Json;
}

void Tool_Append_Json_String(std::string& Out, const std::string& Bytes)
{
  static constexpr char Hex_Digits[] = "0123456789ABCDEF";
  Out += '"';
  for (const char Character : Bytes)
  {
    const auto Code = static_cast<unsigned char>(Character);
    if (Character == '"' || Character == '\\')
    {
      Out += '\\';
      Out += Character;
    }
    else if (Code < 0x20 || Code >= 0x7F)
    {
      Out += "\\u00";
      Out += Hex_Digits[Code >> 4];
      Out += Hex_Digits[Code & 0xF];
    }
    else
      Out += Character;
  }
  Out += '"';
}

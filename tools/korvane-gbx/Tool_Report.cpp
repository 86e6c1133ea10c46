#include "Tool_Report.h"

#include "gbx/Gbx_Text.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
std::string& Working_File()
{
  static std::string File;
  return File;
}

// The system's error number of the first result that could not be written, 0 while all were: it is
// kept when the write fails, since errno is long overwritten by the time the program ends.
int& Results_Error()
{
  static int Error_Number = 0;
  return Error_Number;
}

void Note_Results_Failure()
{
  if (Results_Error() == 0)
    Results_Error() = errno != 0 ? errno : EIO;
}

void Flush_Results()
{
  if (std::fflush(stdout) != 0)
    Note_Results_Failure();
}
}

void Tool_Print(const std::string& Text)
{
  if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size())
    Note_Results_Failure();
}

bool Tool_Is_Standard_Stream(const std::string& Path)
{
  return Path == "-";
}

std::string Tool_Shown_Path(const std::string& Path)
{
  return Gbx_Readable_Name(Path);
}

int Tool_Fail(const std::string& File, const std::string& Message)
{
  // Results printed so far come first, so that a script reading both sees them in order.
  Flush_Results();
  const std::string Named = Tool_Is_Standard_Stream(File) ? "standard input" : Tool_Shown_Path(File);
  const std::string Line = Named + ": " + Message + '\n';
  std::fwrite(Line.data(), 1, Line.size(), stderr);
  return Tool_Exit::Failure;
}

int Tool_Finish(int Exit_Code)
{
  Flush_Results();
  // Whatever reached the stream by other means than Tool_Print failed unseen; its error flag tells.
  if (Results_Error() == 0 && std::ferror(stdout))
    Results_Error() = EIO;
  if (Results_Error() == 0)
    return Exit_Code;
  Tool_Fail("standard output", std::string("cannot be written: ") + std::strerror(Results_Error()));
  return Exit_Code == Tool_Exit::Usage ? Exit_Code : Tool_Exit::Failure;
}

void Tool_Working_On(const std::string& File)
{
  Working_File() = File;
}

const std::string& Tool_Current_File()
{
  return Working_File();
}

namespace
{
// Bytes above 127 are escaped as the Latin-1 characters they stand for, or kept as parts of UTF-8,
// but for the C1 control characters, which are escaped as the code points they are.
void Append_Json(std::string& Out, const std::string& Text, bool Escape_High_Bytes)
{
  static constexpr char Hex_Digits[] = "0123456789ABCDEF";
  // A quote or a backslash takes a backslash before it; the bytes below are written as \u00XX.
  const auto Backslashed = [](char Character) { return Character == '"' || Character == '\\'; };
  const auto Written_As_Code = [Escape_High_Bytes](char Character) {
    return Gbx_Is_Control_Byte(Character) || (Escape_High_Bytes && static_cast<unsigned char>(Character) > 0x7F);
  };
  const auto Escaped = [&](char Character) { return Backslashed(Character) || Written_As_Code(Character); };
  const auto Append_Code = [&Out](unsigned char Code) {
    Out += "\\u00";
    Out += Hex_Digits[Code >> 4];
    Out += Hex_Digits[Code & 0xF];
  };
  Out += '"';
  if (std::none_of(Text.begin(), Text.end(), Escaped) && (Escape_High_Bytes || !Gbx_Needs_Escaping(Text)))
  {
    Out += Text;
    Out += '"';
    return;
  }
  for (std::size_t Place = 0; Place < Text.size(); ++Place)
  {
    const char Character = Text[Place];
    if (Backslashed(Character))
    {
      Out += '\\';
      Out += Character;
    }
    else if (Written_As_Code(Character))
      Append_Code(static_cast<unsigned char>(Character));
    else if (Place + 1 < Text.size() && Gbx_Is_C1_Control(Character, Text[Place + 1]))
      Append_Code(static_cast<unsigned char>(Text[++Place]));
    else
      Out += Character;
  }
  Out += '"';
}
}

void Tool_Append_Json_String(std::string& Out, const std::string& Bytes)
{
  Append_Json(Out, Bytes, true);
}

void Tool_Append_Json_Utf8(std::string& Out, const std::string& Text)
{
  Append_Json(Out, Text, false);
}

TTool_Json_Object TTool_Json_Object::Streamed_Into(std::string& Out)
{
  return TTool_Json_Object(Out);
}

std::string& TTool_Json_Object::Member(std::string_view Key)
{
  std::string& Text = *Out;
  if (!One_Line)
  {
    Text += Has_Members ? ",\n" : "\n";
    Text.append(static_cast<std::size_t>(Indent + 2), ' ');
  }
  else
    Text += Has_Members ? ", " : "{";
  Has_Members = true;
  Text += '"';
  Text += Key;
  Text += "\": ";
  return Text;
}

TTool_Json_Object& TTool_Json_Object::Number(std::string_view Key, std::uint64_t Value)
{
  char Digits[20];
  std::string& Text = Member(Key);
  const char* End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
  Text.append(Digits, static_cast<std::size_t>(End - Digits));
  return *this;
}

TTool_Json_Object& TTool_Json_Object::Number(std::string_view Key, std::optional<std::uint32_t> Value)
{
  Member(Key) += Value ? std::to_string(*Value) : std::string("null");
  return *this;
}

TTool_Json_Object& TTool_Json_Object::Boolean(std::string_view Key, bool Value)
{
  Member(Key) += Value ? "true" : "false";
  return *this;
}

TTool_Json_Object& TTool_Json_Object::Bytes(std::string_view Key, const std::string& Value)
{
  Tool_Append_Json_String(Member(Key), Value);
  return *this;
}

TTool_Json_Object& TTool_Json_Object::Utf8(std::string_view Key, const std::string& Value)
{
  Tool_Append_Json_Utf8(Member(Key), Value);
  return *this;
}

TTool_Json_Object& TTool_Json_Object::Json(std::string_view Key, const std::string& Value)
{
  Member(Key) += Value;
  return *this;
}

std::string TTool_Json_Object::Text() const
{
  return Members.empty() ? "{}" : "{" + Members + "\n" + std::string(static_cast<std::size_t>(Indent), ' ') + "}";
}

void TTool_Json_Object::End()
{
  *Out += Has_Members ? "}" : "{}";
}
